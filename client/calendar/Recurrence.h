#pragma once

#include "CalendarModel.h"

#include <QDateTime>
#include <QString>
#include <vector>

// Expansion of a series into its occurrences. All times are wall-clock times: an occurrence starts
// at the series' time of day on every day it falls on, across changes of daylight-saving time, and
// lasts as long on the clock as the series' first occurrence.
namespace hx::calendar {

// The iCalendar rule of a pattern (RFC 5545, without "RRULE:"), e.g.
// "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;WKST=MO"; empty for an invalid pattern. An end date is
// given as UNTIL at 23:59:59 of that day, in floating time.
QString ToRRule(const RecurrenceInfo& info);

// One occurrence of a series. index counts the occurrences the pattern generates from 0, removed
// and changed ones included (the RECURRENCEINDEX of an exception row). type is Occurrence for a
// computed one and Changed for one that an exception row replaces (with that row's times).
struct Occurrence {
    int index = 0;
    EventType type = EventType::Occurrence;
    QDateTime start;
    QDateTime finish;
    const Appointment* source = nullptr; // the series or the exception row
};

// The first occurrence starts at the pattern's start date with the series' time of day.
QDateTime SeriesFirstStart(const Appointment& series);

// The occurrences of the series that overlap the range [from, to) (an occurrence without duration
// counts when it starts in the range), ordered by start. Removed occurrences are left out, changed
// ones appear with their own times. Empty for an appointment without a valid pattern.
std::vector<Occurrence> ExpandSeries(const Appointment& series,
                                     const std::vector<const Appointment*>& exceptions, const QDateTime& from,
                                     const QDateTime& to);

// ACTUALSTART and ACTUALFINISH as the writer stores them. A series: the first start and the last
// end over all its generated occurrences; an endless series has no last end (ACTUALFINISH NULL),
// and neither has one that ends only after kExactActualLimit occurrences and not by a date. A
// series whose pattern ends by a date after that many occurrences gets the end of its last
// possible day as an upper bound. Every other row, and a series without a valid pattern or
// without any occurrence: its own start and finish.
constexpr int kExactActualLimit = 100000;
void SetActualRange(Appointment& appointment);

// The wall-clock starts of the pattern's occurrences with index 0 .. count-1 (fewer when the
// series ends before); used to name occurrences by index.
std::vector<QDateTime> OccurrenceStarts(const Appointment& series, int count);

} // namespace hx::calendar
