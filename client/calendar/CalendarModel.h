#pragma once

#include "CalendarCodec.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// The calendar's appointments and resources in memory, one struct per row of SCHEDULE and one per
// resource (a user with the calendar right, and the logged-in user's private resource).
namespace hx::calendar {

// EVENTTYPE. Occurrence is a computed occurrence of a series and is never stored.
enum class EventType : int { Plain = 0, Series = 1, Occurrence = 2, Removed = 3, Changed = 4 };
bool IsStoredEventType(int value);

// STATE, shown as "Frei", "Vorläufig", "Beschäftigt", "Nicht im Büro".
enum class AppointmentState : int { Free = 0, Tentative = 1, Busy = 2, OutOfOffice = 3 };
QString StateText(AppointmentState state);
// Unknown values count as busy.
AppointmentState StateFromValue(int value);

// Bits of OPTIONS.
enum AppointmentOption : int { AllDayOption = 1, EnabledOption = 2, ReminderOption = 4 };
constexpr int DefaultOptions = EnabledOption | ReminderOption;

// LABELCOLOR of an appointment without a label; other values are 0x00BBGGRR colours.
constexpr int NoLabelColor = 0x20000000;

// One row of SCHEDULE. id is the database ID (the scheduler's SyncIDField); objVersion follows
// OBJ_VERSION (none: never written).
struct Appointment {
    std::optional<int> id;
    std::optional<int> parentId;
    EventType type = EventType::Plain;
    QDateTime start;
    QDateTime finish;
    QDateTime actualStart;
    QDateTime actualFinish;
    QString caption;
    QString location;
    QString message;
    std::optional<int> recurrenceIndex; // exceptions: the replaced occurrence, counted from 0
    std::optional<RecurrenceInfo> recurrence;
    ResourceIds resources;
    ReminderEntries reminderResources;
    QDateTime reminderDate;
    std::optional<int> reminderMinutes;
    int labelColor = NoLabelColor;
    int options = DefaultOptions;
    AppointmentState state = AppointmentState::Busy;
    std::optional<int> userId;
    std::optional<int> objVersion;

    bool allDay() const { return options & AllDayOption; }
    bool reminderOn() const { return options & ReminderOption; }
    bool isException() const { return type == EventType::Removed || type == EventType::Changed; }
};

// The private resource of a user: minus the user number.
constexpr int PrivateResourceOf(int userNr) {
    return -userNr;
}

// An appointment that has the private resource of the user among several resources keeps only that
// one; true when the resources were changed.
bool ReduceToPrivateResource(ResourceIds& resources, int userNr);
// True when the resources are empty, or contain the user's number or private resource.
bool BelongsToUser(const ResourceIds& resources, int userNr);

// A resource of the calendar. Colours are 0x00BBGGRR values; none: the system's window colour and
// window-text colour.
struct Resource {
    int id = 0;
    QString name;
    std::optional<int> color;
    std::optional<int> textColor;
    bool isPrivate() const { return id < 0; }
};

// A user with the calendar right, in the order of the resource list (upper-case name).
struct CalendarUser {
    int nr = 0;
    QString name;
    std::optional<int> color;
    std::optional<int> textColor;
};

// The resources: one per user, and directly after the logged-in user's own row the private
// resource "Privat" with the same colours.
std::vector<Resource> BuildResources(const std::vector<CalendarUser>& users, int loggedInUserNr);
// The name shown for a resource: the user name, for a private resource the user name followed by
// "(Privat)"; empty for an unknown resource.
QString ResourceDisplayName(const std::vector<Resource>& resources, int resourceId);

// A series with its exception rows: Removed rows take occurrences away, Changed rows replace them.
struct SeriesWithExceptions {
    const Appointment* series = nullptr;
    std::vector<const Appointment*> exceptions;
};
// Groups the exception rows of the loaded appointments under their series (by parentId = series
// id); exceptions without a loaded series are left out.
std::vector<SeriesWithExceptions> CollectSeries(const std::vector<Appointment>& appointments);

} // namespace hx::calendar
