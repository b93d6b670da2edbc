/*
 * Builds what a view shows for a time range, and the row that a drag and drop writes. ShownEvents
 * expands each series with its exceptions and adds the plain appointments that overlap the range,
 * then sorts everything by start. MovedAppointment turns one of those events into an appointment
 * row with the new times and resources. Plain events point into the appointments vector passed in,
 * so that vector must stay alive and unchanged while the events are used.
 */
#include "SchedulerEvents.h"

#include "Recurrence.h"

#include <algorithm>

namespace hx::calendar {

std::vector<ShownEvent> ShownEvents(const std::vector<Appointment>& appointments, const QDateTime& from,
                                    const QDateTime& to) {
    std::vector<ShownEvent> events;
    for (const SeriesWithExceptions& s : CollectSeries(appointments)) {
        // A changed occurrence keeps its own row as appointment, while a computed one points at
        // the series row; MovedAppointment tells them apart by type.
        for (const Occurrence& o : ExpandSeries(*s.series, s.exceptions, from, to)) {
            const bool changed = o.type == EventType::Changed;
            events.push_back({changed ? o.source : s.series, s.series, o.index,
                              changed ? EventType::Changed : EventType::Occurrence, o.start, o.finish});
        }
    }
    for (const Appointment& a : appointments) {
        if (a.type != EventType::Plain) continue;
        // Overlap with the half-open range means it starts before `to` and ends after `from`. A
        // zero-length item (finish == start) has no extent, so it counts when its start lies in
        // [from, to); a 10:00–10:00 item is kept for a range starting at 10:00.
        const bool overlaps = a.start < to && (a.finish > from || (a.finish == a.start && a.start >= from));
        if (overlaps) events.push_back({&a, nullptr, -1, EventType::Plain, a.start, a.finish});
    }
    // stable_sort keeps the series occurrences ahead of plain appointments with an equal start,
    // and keeps the expansion order among them.
    std::stable_sort(events.begin(), events.end(),
                     [](const ShownEvent& a, const ShownEvent& b) { return a.start < b.start; });
    return events;
}

Appointment MovedAppointment(const ShownEvent& event, const std::optional<QDateTime>& newStart,
                             const std::optional<ResourceChange>& resourceChange) {
    Appointment row;
    // A computed occurrence has no row of its own, so a new Changed row copies the series' fields
    // and records parentId and recurrenceIndex to mark which occurrence it replaces. Plain and
    // Changed events are copied whole.
    if (event.type == EventType::Occurrence) {
        const Appointment& series = *event.series;
        row.type = EventType::Changed;
        row.parentId = series.id;
        row.recurrenceIndex = event.occurrenceIndex;
        row.caption = series.caption;
        row.location = series.location;
        row.message = series.message;
        row.resources = series.resources;
        row.labelColor = series.labelColor;
        row.options = series.options;
        row.state = series.state;
        row.reminderMinutes = series.reminderMinutes;
        row.start = event.start;
        row.finish = event.finish;
    } else {
        row = *event.appointment;
    }
    if (newStart) {
        // The length is kept in seconds: an event from 09:00 to 10:30 dropped at 14:00 becomes
        // 14:00–15:30.
        const qint64 length = event.start.secsTo(event.finish);
        row.start = *newStart;
        row.finish = newStart->addSecs(length);
    }
    // Worked cases: {3,5} moved from 5 to 8 gives {3,8}; moved from 9 (absent) gives {3,5,8}; {3}
    // or {} gives {8}; {3,8} stays as it is.
    if (resourceChange && !row.resources.contains(resourceChange->to)) {
        const qsizetype at = row.resources.indexOf(resourceChange->from);
        if (row.resources.size() <= 1)
            row.resources = {resourceChange->to};
        else if (at >= 0)
            row.resources[at] = resourceChange->to;
        else
            row.resources << resourceChange->to;
    }
    return row;
}

} // namespace hx::calendar
