#pragma once

#include "CalendarModel.h"

#include <QDate>
#include <QDateTime>
#include <QRect>
#include <set>
#include <vector>

// The docked appointment list: the appointments of the coming seven days, each with the one
// occurrence that it is listed, shown, sorted and navigated by.
namespace hx::calendar {

constexpr int kUpcomingDays = 7;

struct UpcomingRow {
    const Appointment* appointment = nullptr;
    QDateTime start; // of the appointment, or of the series' listed occurrence
    QDateTime finish;
    int occurrenceIndex = -1; // for a series: the index of the listed occurrence
};

struct UpcomingFilter {
    QDate today;
    int userNr = 0;
    bool onlyMine = true;           // "Nur meine Termine"
    std::set<int> visibleResources; // the calendar's visible resources (the list with "Nur meine" off)
};

// True when the span is in the window from today 00:00 to today plus 7 days: it starts in it, or
// runs across its beginning or its end.
bool InUpcomingWindow(const QDateTime& start, const QDateTime& finish, const QDate& today);

// True when the appointment's resources pass the user filter.
bool PassesUserFilter(const ResourceIds& resources, const UpcomingFilter& filter);

// The rows, sorted by start. Removed occurrences are never listed; a series is listed once, with
// its next occurrence in the window that is neither removed nor changed; a changed occurrence is
// listed as a row of its own by its own times; plain appointments by their times.
std::vector<UpcomingRow> UpcomingAppointments(const std::vector<Appointment>& appointments,
                                              const UpcomingFilter& filter);

// The list's columns "Betreff", "Start" and "Ende".
enum class UpcomingColumn { Subject, Start, End };

// Sorts the rows by a column, every row keeping the occurrence it shows: "Start" and "Ende" by the
// shown times, "Betreff" by its text regardless of case (an empty one first). Rows that compare equal
// keep their order.
void SortUpcomingRows(std::vector<UpcomingRow>& rows, UpcomingColumn column, Qt::SortOrder order);

// The list's state between runs, kept in the settings group "Termine".
struct UpcomingListState {
    bool shown = false; // shown or docked when the program ended
    bool all = false;   // "Nur meine Termine" unticked
    bool dock = false;
    QRect placement; // of the floating window; empty: none yet
};
// Read from and written to the settings' group "Termine" (Shown, All, Dock, Left, Top, Height,
// Width); a missing group gives the defaults.
UpcomingListState ReadUpcomingListState(const QString& organization, const QString& application);
void WriteUpcomingListState(const QString& organization, const QString& application,
                            const UpcomingListState& state);
// Whether the list shows at start: for users with USER_L_TERMINE, or when it was open or docked.
bool ShowUpcomingListAtStart(bool userShowsList, const UpcomingListState& state);

// "dd.MM" for all-day appointments, "dd.MM HH:mm" otherwise.
QString UpcomingTimeText(const QDateTime& moment, bool allDay);

} // namespace hx::calendar
