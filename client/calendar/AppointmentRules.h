#pragma once

#include "CalendarModel.h"

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QTime>
#include <array>
#include <optional>
#include <set>
#include <vector>

// The rules of the calendar window and the appointment editor: which resources the editor offers
// and what it stores, the refusal of "Privat" together with others, date corrections, the texts of
// appointments (view text, tooltip, German recurrence description), working time and navigation.
namespace hx::calendar {

// A resource entry of the editor's resource list.
struct OfferedResource {
    int id = 0;
    QString name;
};

// The resources the editor offers: the users visible to the own group and the own "Privat"
// (never another user's private resource), by name case-insensitively, the private entry directly
// after its owner.
std::vector<OfferedResource> OfferedResources(const std::vector<Resource>& resources,
                                              const std::set<int>& visibleUsers, int userNr);

// The resources stored after editing: the ticked offered entries, and every resource the editor did
// not offer that the appointment had (colleagues outside the visible groups keep their
// appointment). Order: the appointment's previous order first, new ones after.
ResourceIds ResourcesAfterEditing(const ResourceIds& original, const std::vector<OfferedResource>& offered,
                                  const std::set<int>& ticked);

// True when the ticked resources hold a user and a private resource at once.
bool MixesPrivateWithOthers(const std::set<int>& ticked);
QString MixedPrivateText();

// Ticks or unticks the users' entries of the resource list (resource ID -> ticked); private
// entries are never changed this way, users that are not offered are not added.
void ApplyGroupTick(QMap<int, bool>& resourceTicks, const std::set<int>& users, bool tick);

// The groups to tick for the ticked resources: the group of every ticked user (map: user -> group).
std::set<int> GroupsOfResources(const std::set<int>& ticked, const QMap<int, int>& groupOfUser);

// Dates taken on leaving a date field: a start after the end, or an end before the start, becomes
// today (as does an invalid date).
QDate CorrectedStartDate(const QDate& start, const QDate& end, const QDate& today);
QDate CorrectedEndDate(const QDate& start, const QDate& end, const QDate& today);

// The state a new appointment starts with; KONF_TERMINDEFFREI makes it "Frei". Existing
// appointments keep theirs.
AppointmentState InitialState(bool isNew, AppointmentState current, bool newAppointmentsFree);

// "09:00-10:30 Betreff", or the subject alone for an all-day appointment.
QString EventDisplayText(const QDateTime& start, const QDateTime& finish, bool allDay,
                         const QString& caption);

// The tooltip: "Für : " with the resource names (three per line), subject, place and the first 40
// characters of the note.
QString EventHintText(const ResourceIds& resources, const QString& caption, const QString& location,
                      const QString& message, const std::vector<Resource>& allResources);

// The German rule of a pattern, e.g. "jeden Montag, Mittwoch und Freitag".
QString RecurrenceRuleText(const RecurrenceInfo& info);
// The German description of a series: short form (rule and times) or full form ("Häufigkeit : ",
// the rule, " wirksam ab " and the first day, " bis " and the last day when the series ends).
QString RecurrenceDescription(const Appointment& series, bool fullForm);

// The user's working time per weekday (Monday first); from == to, or from 00:00, means the default
// working time (08:00 to 17:00) on that day.
struct WorkingHours {
    std::array<QTime, 7> from{};
    std::array<QTime, 7> to{};
};
constexpr int kDefaultWorkStartHour = 8;
constexpr int kDefaultWorkEndHour = 17;
bool IsWorkTime(const WorkingHours& hours, const QDateTime& moment);

// "Standard" (F5): the seven days from Monday of the current week; on a Sunday the coming week.
QDate StandardFirstDay(const QDate& today);

// The display style of an appointment: 0 selected, 1 no known resource, otherwise the resource
// whose colours it takes (the own resource among several).
struct EventStyle {
    enum Kind { Selected, Unknown, OfResource } kind = Unknown;
    int resourceId = 0;
};
EventStyle StyleOfEvent(const ResourceIds& resources, bool selected, int userNr,
                        const std::vector<Resource>& allResources);

// What the recurrence dialog asks: the pattern (every n days, weekdays only; every n weeks on the
// ticked days; every n months on a day; every n years on a day of a month) and how it ends.
enum class RecurrenceEnd { Never, AfterCount, ByDate };
struct RecurrenceChoice {
    RecurrenceKind kind = RecurrenceKind::Weekly;
    int every = 1;
    bool weekdaysOnly = false; // daily
    std::uint8_t weekDays = 0; // weekly
    int day = 1;               // monthly and yearly: day of the month
    int month = 1;             // yearly
    RecurrenceEnd end = RecurrenceEnd::Never;
    int count = 10;
    QDate until;
};
// The dialog's preset for a series starting on the day (or the series' own pattern).
RecurrenceChoice ChoiceForRecurrence(const std::optional<RecurrenceInfo>& info, const QDate& start);
// The stored pattern of a choice for a series starting on the day: nothing is ever invalid (at
// least one occurrence, the day limited to the month's length, an end date not before the start,
// the start's weekday when no day is ticked).
RecurrenceInfo RecurrenceFromChoice(const RecurrenceChoice& choice, const QDate& start);

} // namespace hx::calendar
