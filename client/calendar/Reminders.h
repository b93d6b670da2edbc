#pragma once

#include "CalendarModel.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

// Reminders of the calendar. Every resource of an appointment keeps its own reminder state in
// REMINDERRESOURCES: a user dismisses his reminder (for his own number or his private resource),
// and every workstation that loads the row sees it dismissed for him, while the other resources
// of the appointment keep theirs. A reminder is offered only to a user to whom the appointment
// belongs (one without resources belongs to everybody).
namespace hx::calendar {

// Lead time of an appointment with the reminder on but no lead time stored.
constexpr int kDefaultReminderMinutes = 15;
// A reminder not dismissed within this many days after its moment lapses.
constexpr int kReminderLapseDays = 7;

// A reminder that is due: of a plain appointment, or of one occurrence of a series (computed or
// changed). The dismissal is kept on appointment, the plain appointment or the series.
struct DueReminder {
    const Appointment* appointment = nullptr;
    std::optional<int> occurrenceIndex; // for an occurrence of a series
    QDateTime start;
    QDateTime finish;
    QDateTime moment; // start minus the lead time
};

// The resource under which the user keeps his reminder state on the appointment: his private
// resource when only that one is among its resources, else his own number.
int ReminderResourceOf(const Appointment& appointment, int userNr);

// True when the user dismissed reminders of the appointment on or after the day of the moment
// (under his own number or his private resource).
bool IsReminderDismissed(const Appointment& appointment, int userNr, const QDateTime& moment);

// The reminders due for the user at now, by moment: each appointment of his with the reminder on
// whose moment lies in the last kReminderLapseDays days up to now and that he did not dismiss; of a
// series only its latest such occurrence.
std::vector<DueReminder> DueReminders(const std::vector<Appointment>& appointments, int userNr,
                                      const QDateTime& now);

// The reminder state after the user dismissed the appointment's reminders on the day: his entry
// gets the day as dismiss date (a new entry when he has none); the other entries stay.
ReminderEntries WithDismissal(ReminderEntries entries, const Appointment& appointment, int userNr,
                              const QDate& day);

// How long until the start, or how long it is overdue: "jetzt", "15 Minute(n)",
// "2 Stunde(n) überfällig", "3 Tag(e)", "1 Woche(n) überfällig".
QString ReminderDueText(const QDateTime& start, const QDateTime& now);

} // namespace hx::calendar
