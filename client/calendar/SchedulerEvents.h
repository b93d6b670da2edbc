#pragma once

#include "CalendarModel.h"

#include <QDateTime>
#include <optional>
#include <vector>

// What the views show: plain appointments, and the occurrences of the series (changed ones with
// their own times), and what a drag and drop writes.
namespace hx::calendar {

struct ShownEvent {
    const Appointment* appointment = nullptr; // the plain row, the changed occurrence's row, or the series
    const Appointment* series = nullptr;      // the series of an occurrence or a changed occurrence
    int occurrenceIndex = -1;
    EventType type = EventType::Plain; // Plain, Occurrence (computed) or Changed
    QDateTime start;
    QDateTime finish;
};

// The events that overlap [from, to), by start.
std::vector<ShownEvent> ShownEvents(const std::vector<Appointment>& appointments, const QDateTime& from,
                                    const QDateTime& to);

// Moving an event from one resource to another: the resource it was dragged from and the one it
// was dropped on.
struct ResourceChange {
    int from = 0;
    int to = 0;
};

// The row a drop writes: a plain appointment or a changed occurrence with its new start (the length
// kept) and resources; a computed occurrence becomes a new changed occurrence of its series.
// Without a new start the times stay. An event of one resource (or none) gets the to-resource;
// among several the from-resource is replaced by it, or it is added; nothing changes when the event
// has the to-resource already.
Appointment MovedAppointment(const ShownEvent& event, const std::optional<QDateTime>& newStart,
                             const std::optional<ResourceChange>& resourceChange);

} // namespace hx::calendar
