#pragma once

#include "AppointmentRules.h"

#include "db/Connection.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>
#include <set>

// The reads of the calendar window and the appointment editor: working hours, the group controls
// and the user list, on the calendar's connection.
namespace hx::calendar {

constexpr int kAllGroups = -99; // the entry "Alle"

struct GroupEntry {
    QString name;
    int nr = 0;
};
struct UserEntry {
    QString name;
    int resourceId = 0; // the user number, or minus it for "Privat"
};

// The calendar settings of the configuration row: reminders on (KONF_REMINDER, empty counts as on)
// and new appointments "Frei" (KONF_TERMINDEFFREI).
struct CalendarConfig {
    bool reminders = true;
    bool newAppointmentsFree = false;
};
CalendarConfig ReadCalendarConfig(db::Transaction& transaction);

// USER_AZ_MO_VON ... USER_AZ_SO_BIS of the user. Errors are raised.
WorkingHours ReadWorkingHours(db::Transaction& transaction, int userNr);
// The groups the own group sees (group chooser; "Alle" is the caller's), by name.
QList<GroupEntry> FillGroupChooser(db::Transaction& transaction, std::optional<int> ownGroup);
// The same groups without the own one (the group box "Gruppen").
QList<GroupEntry> FillGroupBox(db::Transaction& transaction, std::optional<int> ownGroup);
// The calendar users of a group, or of all groups the own group sees (kAllGroups), with "Privat"
// directly after the own entry.
QList<UserEntry> FillUserList(db::Transaction& transaction, int groupNr, std::optional<int> ownGroup,
                              int userNr);
// The users of a group (any state of the calendar right), for the editor's "Gruppen:" ticks.
std::set<int> UsersOfGroup(db::Transaction& transaction, int groupNr);
// The users the own group sees.
std::set<int> UsersVisibleTo(db::Transaction& transaction, std::optional<int> ownGroup);
// The group of every calendar user.
QMap<int, int> GroupOfCalendarUsers(db::Transaction& transaction);

} // namespace hx::calendar
