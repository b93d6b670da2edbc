// Expansion of series into occurrences, in Berlin's local time.
#include "Recurrence.h"

#include <QStringList>
#include <cstring>
#include <ctime>
#include <gtest/gtest.h>

using namespace hx::calendar;

namespace {

// Setting TZ and calling tzset at namespace scope makes every local QDateTime here follow Berlin's
// rules, so 31 March and 27 October 2024 are the daylight-saving changes the expectations are
// built around; the bool exists only so the lambda is run once.
const bool berlin = [] {
    qputenv("TZ", "Europe/Berlin");
    tzset();
    return true;
}();

// Parses exactly the "yyyy-MM-dd HH:mm" shape as a local time under the TZ set above; text in any
// other shape gives an invalid QDateTime, and the comparison that uses it fails.
QDateTime at(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), u"yyyy-MM-dd HH:mm");
}

// Every series gets id 1, which the exception appointments in the exceptions test point back to
// through parentId, and the Series type, unlike the plain appointment in the actual-range test.
Appointment series(const char* start, const char* finish, RecurrenceInfo info) {
    Appointment a;
    a.id = 1;
    a.type = EventType::Series;
    a.start = at(start);
    a.finish = at(finish);
    // The pattern's start date is always the appointment's own start day, so callers never set it;
    // the pattern may still put the first occurrence later, as with the Monday 2024-01-01 series
    // whose first Wednesday occurrence is 2024-01-03.
    info.startDate = a.start.date();
    a.recurrence = info;
    return a;
}

// The defaults leave dayNumber at 0 and no week days, which suits the daily patterns; it is also
// exactly what makes the weekly pattern in the RRule test invalid.
RecurrenceInfo pattern(RecurrenceKind kind, int periodicity, DayType dayType = DayType::Day,
                       int dayNumber = 0, std::uint8_t weekDays = 0) {
    RecurrenceInfo info;
    info.kind = kind;
    info.periodicity = periodicity;
    info.dayType = dayType;
    info.dayNumber = dayNumber;
    info.weekDays = weekDays;
    return info;
}
// Both helpers take the info by value and return the changed copy, so they wrap pattern()
// directly; a pattern given neither a count nor a finish date is endless, as the Tuesday series
// shows.
RecurrenceInfo count(RecurrenceInfo info, int n) {
    info.occurrenceCount = n;
    return info;
}
RecurrenceInfo until(RecurrenceInfo info, QDate date) {
    info.finishDate = date;
    return info;
}

// "index:yyyy-MM-dd HH:mm-HH:mm" per occurrence.
QStringList listed(const std::vector<Occurrence>& occurrences) {
    QStringList out;
    for (const auto& o : occurrences) {
        // The finish shows only its time, so an overnight occurrence reads 22:00-06:00 and a
        // whole-day one 00:00-00:00; the index is the occurrence's place in the whole series,
        // which is why lists with exceptions or late ranges skip numbers or start above 0.
        out << QStringLiteral("%1:%2-%3")
                   .arg(o.index)
                   .arg(o.start.toString(u"yyyy-MM-dd HH:mm"), o.finish.toString(u"HH:mm"));
    }
    return out;
}

// The default range from 2000 to 2100 is wide enough that every bounded series in these tests is
// listed in full.
QStringList expand(const Appointment& a, const char* from = "2000-01-01 00:00",
                   const char* to = "2100-01-01 00:00",
                   const std::vector<const Appointment*>& exceptions = {}) {
    return listed(ExpandSeries(a, exceptions, at(from), at(to)));
}

TEST(Recurrence, EachKindGeneratesTheHandListedDates) {
    struct Case {
        const char* what;
        Appointment series;
        QStringList expected;
    } cases[] = {
        {"every 2 days over 29 February",
         series("2024-02-27 09:00", "2024-02-27 10:00",
                count(pattern(RecurrenceKind::Daily, 2, DayType::EveryDay), 4)),
         {"0:2024-02-27 09:00-10:00", "1:2024-02-29 09:00-10:00", "2:2024-03-02 09:00-10:00",
          "3:2024-03-04 09:00-10:00"}},
        {"every weekday until a date, over the spring change",
         series("2024-03-29 08:00", "2024-03-29 16:30",
                until(pattern(RecurrenceKind::Daily, 1, DayType::WeekDay), QDate(2024, 4, 3))),
         {"0:2024-03-29 08:00-16:30", "1:2024-04-01 08:00-16:30", "2:2024-04-02 08:00-16:30",
          "3:2024-04-03 08:00-16:30"}},
        {"every 2 weeks on Monday and Wednesday",
         series("2024-03-18 14:00", "2024-03-18 15:00",
                count(pattern(RecurrenceKind::Weekly, 2, DayType::Day, 0, MondayBit | WednesdayBit), 5)),
         {"0:2024-03-18 14:00-15:00", "1:2024-03-20 14:00-15:00", "2:2024-04-01 14:00-15:00",
          "3:2024-04-03 14:00-15:00", "4:2024-04-15 14:00-15:00"}},
        {"weekly on Saturday and Sunday over the autumn change",
         series("2024-10-26 10:00", "2024-10-26 11:00",
                until(pattern(RecurrenceKind::Weekly, 1, DayType::Day, 0, SaturdayBit | SundayBit),
                      QDate(2024, 11, 2))),
         {"0:2024-10-26 10:00-11:00", "1:2024-10-27 10:00-11:00", "2:2024-11-02 10:00-11:00"}},
        {"monthly on day 31 skips shorter months",
         series("2024-01-31 09:00", "2024-01-31 09:30",
                count(pattern(RecurrenceKind::Monthly, 1, DayType::Day, 31), 4)),
         {"0:2024-01-31 09:00-09:30", "1:2024-03-31 09:00-09:30", "2:2024-05-31 09:00-09:30",
          "3:2024-07-31 09:00-09:30"}},
        {"every 2 months on day 29",
         series("2023-12-29 09:00", "2023-12-29 09:30",
                count(pattern(RecurrenceKind::Monthly, 2, DayType::Day, 29), 3)),
         {"0:2023-12-29 09:00-09:30", "1:2024-02-29 09:00-09:30", "2:2024-04-29 09:00-09:30"}},
        {"monthly on the last Friday",
         series("2024-01-26 12:00", "2024-01-26 13:00",
                count(pattern(RecurrenceKind::Monthly, 1, DayType::Friday, LastOrdinal), 3)),
         {"0:2024-01-26 12:00-13:00", "1:2024-02-23 12:00-13:00", "2:2024-03-29 12:00-13:00"}},
        {"monthly on the second weekday",
         series("2024-01-02 08:00", "2024-01-02 08:15",
                count(pattern(RecurrenceKind::Monthly, 1, DayType::WeekDay, 2), 3)),
         {"0:2024-01-02 08:00-08:15", "1:2024-02-02 08:00-08:15", "2:2024-03-04 08:00-08:15"}},
        {"monthly on the last day",
         series("2024-01-31 17:00", "2024-01-31 18:00",
                count(pattern(RecurrenceKind::Monthly, 1, DayType::EveryDay, LastOrdinal), 3)),
         {"0:2024-01-31 17:00-18:00", "1:2024-02-29 17:00-18:00", "2:2024-03-31 17:00-18:00"}},
        {"monthly on the first weekend day",
         series("2024-06-01 10:00", "2024-06-01 12:00",
                count(pattern(RecurrenceKind::Monthly, 1, DayType::WeekendDay, 1), 3)),
         {"0:2024-06-01 10:00-12:00", "1:2024-07-06 10:00-12:00", "2:2024-08-03 10:00-12:00"}},
        {"yearly on 29 February only in leap years",
         series("2024-02-29 00:00", "2024-03-01 00:00",
                until(pattern(RecurrenceKind::Yearly, 2, DayType::Day, 29), QDate(2032, 12, 31))),
         {"0:2024-02-29 00:00-00:00", "1:2028-02-29 00:00-00:00", "2:2032-02-29 00:00-00:00"}},
        {"yearly on the fourth Thursday of November",
         series("2024-11-28 18:00", "2024-11-28 22:00",
                count(pattern(RecurrenceKind::Yearly, 11, DayType::Thursday, 4), 2)),
         {"0:2024-11-28 18:00-22:00", "1:2025-11-27 18:00-22:00"}},
    };
    // Streaming c.what names the failing case, since all cases share one EXPECT line.
    for (const auto& c : cases)
        EXPECT_EQ(expand(c.series), c.expected) << c.what;

    // Every second year on 31 March, a day of the spring change in both years.
    auto twoYears = pattern(RecurrenceKind::Yearly, 3, DayType::Day, 31);
    // For the Yearly kind periodicity carries the month (3 here, 11 in the fourth-Thursday case,
    // which ToRRule turns into BYMONTH=11), while yearPeriodicity sets the step in years, giving
    // 2024 and then 2026.
    twoYears.yearPeriodicity = 2;
    EXPECT_EQ(expand(series("2024-03-31 09:00", "2024-03-31 10:00", count(twoYears, 2))),
              (QStringList{"0:2024-03-31 09:00-10:00", "1:2026-03-31 09:00-10:00"}));
}

TEST(Recurrence, WallClockTimesHoldAcrossDaylightSavingChanges) {
    // Overnight from 22:00 to 06:00: the night of the autumn change lasts nine hours, the spring one seven.
    const auto night = series("2024-10-26 22:00", "2024-10-27 06:00",
                              count(pattern(RecurrenceKind::Daily, 1, DayType::EveryDay), 3));
    // A range over all of 2024 holds all three nights, so the checks below see every occurrence of
    // the series.
    const auto occurrences = ExpandSeries(night, {}, at("2024-01-01 00:00"), at("2025-01-01 00:00"));
    ASSERT_EQ(occurrences.size(), 3u);
    EXPECT_EQ(listed(occurrences), (QStringList{"0:2024-10-26 22:00-06:00", "1:2024-10-27 22:00-06:00",
                                                "2:2024-10-28 22:00-06:00"}));
    EXPECT_EQ(occurrences[0].start.secsTo(occurrences[0].finish), 9 * 3600);
    // The second night, 27 to 28 October, has no change and lasts the usual eight hours; so the
    // finish keeps its wall-clock time rather than the first occurrence's nine-hour length, which
    // would have ended it at 07:00.
    EXPECT_EQ(occurrences[1].start.secsTo(occurrences[1].finish), 8 * 3600);
    const auto spring = ExpandSeries(series("2024-03-30 22:00", "2024-03-31 06:00",
                                            count(pattern(RecurrenceKind::Daily, 1, DayType::EveryDay), 1)),
                                     {}, at("2024-01-01 00:00"), at("2025-01-01 00:00"));
    ASSERT_EQ(spring.size(), 1u);
    // Adding the eight wall-clock hours from 22:00 to 06:00 as elapsed time would give 07:00 here;
    // the expected 06:00 with seven elapsed hours shows the finish is set by local date and time.
    EXPECT_EQ(spring[0].finish, at("2024-03-31 06:00"));
    EXPECT_EQ(spring[0].start.secsTo(spring[0].finish), 7 * 3600);
}

TEST(Recurrence, EndlessSeriesIsExpandedOnlyInTheRange) {
    const auto tuesdays = series("2024-01-02 09:00", "2024-01-02 10:00",
                                 pattern(RecurrenceKind::Weekly, 1, DayType::Day, 0, TuesdayBit));
    // From Tuesday 2024-01-02 to 2030-01-01 is 2191 days, exactly 313 weeks, so the two Tuesdays
    // in the January 2030 range carry indexes 313 and 314: the index counts from the series start,
    // not from the range.
    const int weeks = int(QDate(2024, 1, 2).daysTo(QDate(2030, 1, 1)) / 7);
    EXPECT_EQ(expand(tuesdays, "2030-01-01 00:00", "2030-01-15 00:00"),
              (QStringList{QStringLiteral("%1:2030-01-01 09:00-10:00").arg(weeks),
                           QStringLiteral("%1:2030-01-08 09:00-10:00").arg(weeks + 1)}));
    // Overlap: an occurrence running into the range counts, one ending at its start does not.
    EXPECT_EQ(expand(tuesdays, "2024-01-02 09:30", "2024-01-09 09:00"),
              QStringList{"0:2024-01-02 09:00-10:00"});
    // The range end is exclusive as well: in both calls the 2024-01-09 occurrence starts exactly
    // at the 09:00 end and is not listed.
    EXPECT_EQ(expand(tuesdays, "2024-01-02 10:00", "2024-01-09 09:00"), QStringList());
}

TEST(Recurrence, ExceptionsRemoveOrReplaceOccurrencesByIndex) {
    const auto daily = series("2024-03-29 09:00", "2024-03-29 10:00",
                              count(pattern(RecurrenceKind::Daily, 1, DayType::EveryDay), 5));
    // An exception matches the series through parentId, equal to the id series() assigns, and the
    // occurrence through its zero-based recurrenceIndex; index 1 is 30 March, which disappears.
    Appointment removed;
    removed.type = EventType::Removed;
    removed.parentId = 1;
    removed.recurrenceIndex = 1;
    Appointment changed;
    changed.type = EventType::Changed;
    changed.parentId = 1;
    // Index 3 is 1 April; the changed copy carries its own times, here 5 April 15:00-16:00.
    changed.recurrenceIndex = 3;
    changed.start = at("2024-04-05 15:00");
    changed.finish = at("2024-04-05 16:00");
    const auto all =
        ExpandSeries(daily, {&removed, &changed}, at("2024-01-01 00:00"), at("2025-01-01 00:00"));
    // The changed occurrence keeps index 3 but comes after index 4, so the result is not in index
    // order, and the removed and moved indexes leave no placeholders.
    EXPECT_EQ(listed(all), (QStringList{"0:2024-03-29 09:00-10:00", "2:2024-03-31 09:00-10:00",
                                        "4:2024-04-02 09:00-10:00", "3:2024-04-05 15:00-16:00"}));
    EXPECT_EQ(all[3].type, EventType::Changed);
    // source points at the exception object passed in, so the exception appointments must outlive
    // any use of the result.
    EXPECT_EQ(all[3].source, &changed);
    EXPECT_EQ(all[0].type, EventType::Occurrence);
    // A changed occurrence moved out of the range is gone from it, its original day stays empty.
    EXPECT_EQ(expand(daily, "2024-04-01 00:00", "2024-04-02 00:00", {&removed, &changed}), QStringList());
    // OccurrenceStarts takes no exceptions, so 30 March and 1 April appear at their original
    // 09:00, and asking for nine starts yields only five because the series ends after
    // occurrenceCount 5.
    EXPECT_EQ(OccurrenceStarts(daily, 9),
              (std::vector<QDateTime>{at("2024-03-29 09:00"), at("2024-03-30 09:00"), at("2024-03-31 09:00"),
                                      at("2024-04-01 09:00"), at("2024-04-02 09:00")}));
}

// Points the cases pin down: a daily weekday pattern becomes FREQ=WEEKLY with five BYDAY entries,
// weekly days are listed from Monday whatever order the bits are given in, a finish date becomes
// UNTIL at 23:59:59 of that day, LastOrdinal becomes BYSETPOS=-1, and a yearly periodicity becomes
// BYMONTH.
TEST(Recurrence, PatternsBecomeRRules) {
    struct Case {
        RecurrenceInfo info;
        const char* rule;
    } cases[] = {
        {pattern(RecurrenceKind::Daily, 3, DayType::EveryDay), "FREQ=DAILY;INTERVAL=3;WKST=MO"},
        {count(pattern(RecurrenceKind::Daily, 1, DayType::WeekDay), 4),
         "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;COUNT=4;WKST=MO"},
        {until(pattern(RecurrenceKind::Weekly, 2, DayType::Day, 0, SundayBit | MondayBit),
               QDate(2024, 6, 30)),
         "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,SU;UNTIL=20240630T235959;WKST=MO"},
        {pattern(RecurrenceKind::Monthly, 1, DayType::Day, 15),
         "FREQ=MONTHLY;INTERVAL=1;BYMONTHDAY=15;WKST=MO"},
        {pattern(RecurrenceKind::Monthly, 1, DayType::Friday, LastOrdinal),
         "FREQ=MONTHLY;INTERVAL=1;BYDAY=FR;BYSETPOS=-1;WKST=MO"},
        {pattern(RecurrenceKind::Yearly, 11, DayType::Thursday, 4),
         "FREQ=YEARLY;INTERVAL=1;BYMONTH=11;BYDAY=TH;BYSETPOS=4;WKST=MO"},
    };
    // Each case is copied so its start date can be filled in without touching the array; pattern()
    // leaves startDate unset.
    for (auto c : cases) {
        c.info.startDate = QDate(2024, 1, 1);
        EXPECT_EQ(ToRRule(c.info), QString::fromLatin1(c.rule));
    }
    // An invalid pattern has no rule and no occurrences.
    auto broken = series("2024-01-01 09:00", "2024-01-01 10:00", pattern(RecurrenceKind::Weekly, 1));
    // pattern(Weekly, 1) leaves weekDays at 0, so the weekly pattern names no day to repeat on.
    EXPECT_EQ(ToRRule(*broken.recurrence), QString());
    EXPECT_EQ(expand(broken), QStringList());
}

TEST(Recurrence, ActualStartAndFinishSpanTheWholeSeries) {
    // plain has no recurrence and keeps the default type, so its actual range is just its own
    // start and finish.
    auto plain = [] {
        Appointment a;
        a.start = at("2024-05-06 09:00");
        a.finish = at("2024-05-06 10:00");
        return a;
    };
    // A Changed appointment keeps its own times even though it carries a three-day pattern.
    auto changed = [&] {
        Appointment a = plain();
        a.type = EventType::Changed;
        a.recurrence = count(pattern(RecurrenceKind::Daily, 1, DayType::EveryDay), 3);
        return a;
    };
    auto withoutPattern = [] {
        Appointment a = series("2024-05-06 09:00", "2024-05-06 10:00", pattern(RecurrenceKind::Daily, 1));
        // A Series whose pattern was reset falls back to its own start and finish as well.
        a.recurrence.reset();
        return a;
    };
    // Worked values: the Monday/Thursday series from 4 March runs 4, 7, 11, 14 and 18 March,
    // ending 18 March 15:30; the last-Friday series stops at 31 May because June's last Friday,
    // the 28th, lies after the 27 June finish date; the leap-day series skips years without 29
    // February and ends on 2032-02-29.
    struct Case {
        const char* what;
        Appointment appointment;
        const char* actualStart;
        const char* actualFinish; // nullptr: none
    } cases[] = {
        {"plain appointment", plain(), "2024-05-06 09:00", "2024-05-06 10:00"},
        {"changed occurrence: its own times", changed(), "2024-05-06 09:00", "2024-05-06 10:00"},
        {"series without a pattern", withoutPattern(), "2024-05-06 09:00", "2024-05-06 10:00"},
        {"weekly, ends after 5",
         series("2024-03-04 14:00", "2024-03-04 15:30",
                count(pattern(RecurrenceKind::Weekly, 1, DayType::Day, 0, MondayBit | ThursdayBit), 5)),
         "2024-03-04 14:00", "2024-03-18 15:30"},
        {"monthly on the last Friday until a date",
         series("2024-01-26 16:00", "2024-01-26 17:00",
                until(pattern(RecurrenceKind::Monthly, 1, DayType::Friday, LastOrdinal), QDate(2024, 6, 27))),
         "2024-01-26 16:00", "2024-05-31 17:00"},
        {"first occurrence after the series' own day",
         series("2024-01-01 08:00", "2024-01-01 08:30",
                count(pattern(RecurrenceKind::Weekly, 2, DayType::Day, 0, WednesdayBit), 2)),
         "2024-01-03 08:00", "2024-01-17 08:30"},
        {"overnight, ending on the day of the autumn change",
         series("2024-10-24 22:00", "2024-10-25 06:00",
                count(pattern(RecurrenceKind::Daily, 1, DayType::EveryDay), 3)),
         "2024-10-24 22:00", "2024-10-27 06:00"},
        {"29 February, every year, three times",
         series("2024-02-29 10:00", "2024-02-29 11:00",
                count(pattern(RecurrenceKind::Yearly, 2, DayType::Day, 29), 3)),
         "2024-02-29 10:00", "2032-02-29 11:00"},
        {"endless",
         series("2024-01-02 09:00", "2024-01-02 10:00",
                pattern(RecurrenceKind::Weekly, 1, DayType::Day, 0, TuesdayBit)),
         "2024-01-02 09:00", nullptr},
        {"daily for longer than is counted exactly, by date",
         series("2000-01-01 07:00", "2000-01-01 07:15",
                until(pattern(RecurrenceKind::Daily, 1, DayType::EveryDay), QDate(2400, 1, 1))),
         "2000-01-01 07:00", "2400-01-02 00:14:59"},
        {"daily for longer than is counted exactly, by count",
         series("2000-01-01 07:00", "2000-01-01 07:15",
                count(pattern(RecurrenceKind::Daily, 1, DayType::EveryDay), kExactActualLimit + 5)),
         "2000-01-01 07:00", nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Appointment a = c.appointment;
        // SetActualRange fills actualStart and actualFinish on the copy; the tests expect an
        // invalid actualFinish for an endless series and for a count beyond kExactActualLimit.
        SetActualRange(a);
        EXPECT_EQ(a.actualStart, at(c.actualStart));
        // Only as much of the seconds-formatted finish is compared as the expected text is long,
        // so most cases check to the minute while the year-2400 case checks seconds: 23:59:59 on
        // its finish day plus the 15-minute length gives 00:14:59 the next day.
        if (c.actualFinish)
            EXPECT_EQ(a.actualFinish.toString(u"yyyy-MM-dd HH:mm:ss").left(int(strlen(c.actualFinish))),
                      QLatin1String(c.actualFinish));
        else
            EXPECT_FALSE(a.actualFinish.isValid());
    }
}

} // namespace
