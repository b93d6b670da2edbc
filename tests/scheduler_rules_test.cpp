// The scheduler's rules without a window: where appointments are placed in the views, the
// editor's resource rules, the texts, and the next-occurrence rule of the appointment list.
#include "AppointmentRules.h"
#include "Recurrence.h"
#include "SchedulerGeometry.h"
#include "UpcomingAppointments.h"
#include "WindowSnap.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace hx::calendar;

// Lets gtest print a QString in a failed expectation as quoted UTF-8 text, via toStdString,
// instead of dumping the object's bytes.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Parses local date-times written as yyyy-MM-dd HH:mm. A text in any other shape gives an invalid
// QDateTime, so every literal in these tests must match this format exactly.
QDateTime at(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), u"yyyy-MM-dd HH:mm");
}

// Builds a PlacedItem in the aggregate's field order: start, finish, all-day flag, key. The key is
// what boxes() prints first, so each case can tell its appointments apart.
PlacedItem item(int key, const char* start, const char* finish, bool allDay = false) {
    return {at(start), at(finish), allDay, key};
}

// "key:x,y,w,h" with the box's rectangle, in key order and then by x.
QStringList boxes(std::vector<EventBox> list) {
    // Orders by key and, within one key, by left edge, so an appointment cut into several boxes (a
    // night across midnight) lists its pieces from left to right. The vector is taken by value, so
    // the caller's layout is not reordered.
    std::stable_sort(list.begin(), list.end(), [](const EventBox& a, const EventBox& b) {
        return a.key != b.key ? a.key < b.key : a.rect.x() < b.rect.x();
    });
    QStringList out;
    // Each box becomes key:x,y,w,h, with a trailing ~ when it continues before or after the shown
    // part, e.g. 1:300,1340,100,120~ for the evening half of a night.
    for (const auto& b : list)
        out << QStringLiteral("%1:%2,%3,%4,%5%6")
                   .arg(b.key)
                   .arg(b.rect.x())
                   .arg(b.rect.y())
                   .arg(b.rect.width())
                   .arg(b.rect.height())
                   .arg(b.continuesBefore || b.continuesAfter ? QStringLiteral("~") : QString());
    return out;
}

// Monday 2 March 2026 ... Sunday 8 March 2026; 100 px ruler, 7 columns of 100 px, 60 px per hour.
TimeGridFrame weekSpec() {
    TimeGridFrame spec;
    // The Week view of Wednesday 4 March gives Monday 2 to Sunday 8 March. Column 0 is therefore
    // Monday, and Wednesday sits at x 100 + 2 * 100 = 300.
    spec.days = ViewDays(SchedulerViewKind::Week, QDate(2026, 3, 4));
    spec.rulerWidth = 100;
    // The width includes the ruler: 800 - 100 leaves 700 px, split into seven day columns of 100.
    spec.width = 800;
    spec.headerHeight = 20;
    spec.allDayRowHeight = 20;
    // At 60 px per hour one minute is one pixel, so a time's offset in the time area is its
    // minutes since midnight; 08:00 gives 480.
    spec.hourHeight = 60;
    return spec;
}

} // namespace

// Week and WorkWeek start on the Monday of the given day's week, even when that day is a Sunday.
// Month covers whole Monday-to-Sunday weeks: March 2026 begins on a Sunday, so the grid runs from
// 23 February to 5 April, 42 days.
TEST(SchedulerGeometry, ViewsShowTheirDays) {
    const QDate wednesday(2026, 3, 4);
    EXPECT_EQ(ViewDays(SchedulerViewKind::Day, wednesday), QList<QDate>{wednesday});
    EXPECT_EQ(ViewDays(SchedulerViewKind::WorkWeek, wednesday).first(), QDate(2026, 3, 2));
    EXPECT_EQ(ViewDays(SchedulerViewKind::WorkWeek, wednesday).last(), QDate(2026, 3, 6));
    EXPECT_EQ(ViewDays(SchedulerViewKind::Week, QDate(2026, 3, 8)).first(), QDate(2026, 3, 2)) << "Sunday";
    const QList<QDate> month = ViewDays(SchedulerViewKind::Month, wednesday);
    EXPECT_EQ(month.first(), QDate(2026, 2, 23));
    EXPECT_EQ(month.last(), QDate(2026, 4, 5));
    EXPECT_EQ(month.size() % 7, 0);
}

TEST(SchedulerGeometry, TimeGridPlacesAppointments) {
    struct Case {
        const char* name;
        std::vector<PlacedItem> items;
        // Two overlapping 2 h items get lanes of 100 / 2 = 50 px, at x 300 and 350 and y 20 + 480
        // and 20 + 540. The third item of a chain starts when the first ends, so it reuses lane 0
        // and keeps the cluster's 50 px. Back-to-back items do not overlap, and a later cluster on
        // the same day gets the full 100 px again.
        QStringList expected;
        // Rows of the all-day area are 20 px each and push the time area down; with one row, 08:00
        // is at 20 + 20 + 480 = 520. In the multi-day case the Tuesday-to-Thursday item takes row
        // 0 across three columns. The Thursday-to-Friday item meets it on Thursday and drops to
        // row 1 at y 40. Saturday's item fits in row 0, so two rows result.
        int allDayRows;
    };
    // Without all-day items the time area starts at y 20 (the header); 08:00 is y 20 + 480.
    const Case cases[] = {
        {"one appointment fills its day's column",
         {item(1, "2026-03-04 08:00", "2026-03-04 09:30")},
         {"1:300,500,100,90"},
         0},
        {"two overlapping ones share the column side by side",
         {item(1, "2026-03-04 08:00", "2026-03-04 10:00"), item(2, "2026-03-04 09:00", "2026-03-04 11:00")},
         {"1:300,500,50,120", "2:350,560,50,120"},
         0},
        {"three in a chain: the third reuses the first lane",
         {item(1, "2026-03-04 08:00", "2026-03-04 10:00"), item(2, "2026-03-04 09:00", "2026-03-04 11:00"),
          item(3, "2026-03-04 10:00", "2026-03-04 12:00")},
         {"1:300,500,50,120", "2:350,560,50,120", "3:300,620,50,120"},
         0},
        {"back to back they do not overlap",
         {item(1, "2026-03-04 08:00", "2026-03-04 09:00"), item(2, "2026-03-04 09:00", "2026-03-04 10:00")},
         {"1:300,500,100,60", "2:300,560,100,60"},
         0},
        {"a later cluster of the same day has the full width again",
         {item(1, "2026-03-04 08:00", "2026-03-04 09:00"), item(2, "2026-03-04 08:30", "2026-03-04 09:00"),
          item(3, "2026-03-04 14:00", "2026-03-04 15:00")},
         {"1:300,500,50,60", "2:350,530,50,30", "3:300,860,100,60"},
         0},
        {"a night across midnight is cut into two days",
         {item(1, "2026-03-04 22:00", "2026-03-05 02:00")},
         {"1:300,1340,100,120~", "1:400,20,100,120~"},
         0},
        {"an all-day appointment takes a row of the all-day area",
         {item(1, "2026-03-04 00:00", "2026-03-05 00:00", true),
          item(2, "2026-03-04 08:00", "2026-03-04 09:00")},
         {"1:300,20,100,20", "2:300,520,100,60"},
         1},
        {"a multi-day appointment spans its columns; a second one below where they meet",
         {item(1, "2026-03-03 09:00", "2026-03-05 12:00"),
          item(2, "2026-03-05 00:00", "2026-03-07 00:00", true),
          item(3, "2026-03-07 00:00", "2026-03-08 00:00", true)},
         {"1:200,20,300,20", "2:400,40,200,20", "3:600,20,100,20"},
         2},
        {"a stay reaching beyond the week is cut at its edges",
         {item(1, "2026-02-27 00:00", "2026-03-11 00:00", true)},
         {"1:100,20,700,20~"},
         1},
        {"a short appointment is at least a quarter of an hour high",
         {item(1, "2026-03-02 12:00", "2026-03-02 12:00")},
         {"1:100,740,100,15"},
         0},
        {"outside the shown days nothing is placed",
         {item(1, "2026-03-09 08:00", "2026-03-09 09:00"), item(2, "2026-03-01 08:00", "2026-03-01 09:00")},
         {},
         0},
    };
    // In the night case 22:00 is at y 20 + 1320 = 1340, with 120 px down to midnight; the morning
    // half starts at y 20 in Thursday's column. A zero-length item at 12:00 on Monday still gets
    // 15 px. Items on the days just before and after the shown week get no box.
    for (const Case& c : cases) {
        const TimeGridLayout layout = LayoutTimeGrid(weekSpec(), c.items);
        EXPECT_EQ(boxes(layout.boxes), c.expected) << c.name;
        EXPECT_EQ(layout.allDayRows, c.allDayRows) << c.name;
    }
}

// With firstHour 8 and lastHour 18 only ten hours are drawn, from y 20 to 20 + 600 = 620, and the
// single column is 800 - 100 = 700 px wide. The 07:00-09:00 item is cut to start at 08:00 (y 20,
// 60 px high). The 19:00 item, outside the range, becomes a 15 px sliver ending at the bottom: y
// 620 - 15 = 605.
TEST(SchedulerGeometry, DayViewAndWorkingHoursRange) {
    TimeGridFrame spec = weekSpec();
    spec.days = ViewDays(SchedulerViewKind::Day, QDate(2026, 3, 4));
    spec.firstHour = 8;
    spec.lastHour = 18;
    const auto layout = LayoutTimeGrid(spec, {item(1, "2026-03-04 07:00", "2026-03-04 09:00"),
                                              item(2, "2026-03-04 19:00", "2026-03-04 20:00")});
    EXPECT_EQ(boxes(layout.boxes), (QStringList{"1:100,20,700,60", "2:100,605,700,15"}))
        << "cut at the first shown hour; one after the last shows as a sliver at the bottom";
    // y 110 is 90 px below the time area's top, which is 90 minutes after the first shown hour
    // 08:00: 09:30.
    EXPECT_EQ(PointToTime(spec, layout, 0, 20 + 90), at("2026-03-04 09:30"));
    // In the week frame, x 350 is 250 px past the 100 px ruler, giving column 250 / 100 = 2
    // (Wednesday). x 50 lies in the ruler and gives -1.
    EXPECT_EQ(ColumnAt(weekSpec(), 350), 2);
    EXPECT_EQ(ColumnAt(weekSpec(), 50), -1);
}

// NavigatorFirstMonth keeps the given first month while all shown days lie within it and the two
// months after it (March to May here). Otherwise it moves to the first of the month of the first
// shown day, e.g. 27 May to 2 June goes to 1 May.
TEST(SchedulerGeometry, DateNavigatorKeepsItsMonthsWhileTheShownDaysFit) {
    const QDate march(2024, 3, 1);
    struct Case {
        QDate first, last, expected;
    } cases[] = {
        {{2024, 3, 4}, {2024, 3, 10}, march},          // inside the first month
        {{2024, 5, 27}, {2024, 5, 31}, march},         // inside the third month
        {{2024, 5, 27}, {2024, 6, 2}, {2024, 5, 1}},   // runs past the third month
        {{2024, 2, 26}, {2024, 3, 3}, {2024, 2, 1}},   // starts before the first month
        {{2024, 11, 28}, {2025, 1, 5}, {2024, 11, 1}}, // month view across the year
    };
    for (const auto& c : cases)
        EXPECT_EQ(NavigatorFirstMonth(march, c.first, c.last), c.expected)
            << c.first.toString().toStdString();
    // Without a current first month, the navigator starts at the month of the first shown day.
    EXPECT_EQ(NavigatorFirstMonth(QDate(), QDate(2024, 7, 9), QDate(2024, 7, 9)), QDate(2024, 7, 1));
}

// SnapBeside moves a window whose edge is at most 15 px from the main window's side, overlapping
// or not, so that it touches that side. x 510 and 515 go to 500 (the main window's right() of 499,
// plus one); 516 stays. The top is aligned only when it is within that distance too: 110 goes to
// 100, but 120 stays.
TEST(WindowSnap, SnapsBesideTheMainWindowWithinTheDistance) {
    const QRect main(100, 100, 400, 600); // right edge at x 499
    struct Case {
        const char* what;
        QRect moving;
        QPoint expected;
    } cases[] = {
        {"10 px right of the right edge, top 20 px lower", {510, 120, 300, 500}, {500, 120}},
        {"10 px right, top 10 px lower", {510, 110, 300, 500}, {500, 100}},
        {"15 px right: still snaps", {515, 300, 300, 500}, {500, 300}},
        {"16 px right: stays", {516, 120, 300, 500}, {516, 120}},
        {"overlapping by 12 px", {488, 90, 300, 500}, {500, 100}},
        {"left of the left edge", {-195, 130, 300, 500}, {-200, 130}},
        {"right edge 15 px into the main window", {-185, 105, 300, 500}, {-200, 100}},
        {"far below the main window", {500, 720, 300, 500}, {500, 720}},
        {"just below, within the distance", {505, 710, 300, 500}, {500, 710}},
        {"far away", {900, 100, 300, 500}, {900, 100}},
    };
    // On the left side, a 300 px window at x -195 has right() 104, so its edge is 5 px past the
    // main window's left edge at 100. It moves to x -200, whose right() of 99 touches from
    // outside. Below the main window (bottom() 699), a top at 710 still snaps sideways, but a top
    // at 720 does not.
    for (const auto& c : cases)
        EXPECT_EQ(SnapBeside(c.moving, main), c.expected) << c.what;
    // SitsBeside needs exact contact: x 500 beside right() 499, or right() 99 beside left 100. A
    // one-pixel gap (x 501) or a top at 701, below the main window, fails.
    EXPECT_TRUE(SitsBeside(QRect(500, 100, 300, 500), main));
    EXPECT_TRUE(SitsBeside(QRect(-200, 300, 300, 500), main));
    EXPECT_FALSE(SitsBeside(QRect(501, 100, 300, 500), main));
    EXPECT_FALSE(SitsBeside(QRect(500, 701, 300, 500), main));
}

// The month grid starts on Monday 23 February. 700 x 600 over seven days and six weeks gives 100 x
// 100 cells, each with an 18 px day header and 18 px lanes below it.
TEST(SchedulerGeometry, MonthGridBarsAndOverflow) {
    MonthGridSpec spec;
    spec.firstDay = QDate(2026, 2, 23);
    spec.weeks = 6;
    spec.width = 700;
    spec.height = 600; // cells of 100 x 100: header 18, four lanes of 18
    const std::vector<PlacedItem> items = {
        item(1, "2026-03-04 09:00", "2026-03-04 10:00"),
        item(2, "2026-03-04 08:00", "2026-03-04 08:30"),
        item(3, "2026-03-07 00:00", "2026-03-11 00:00", true), // Saturday to Tuesday: two rows
        item(4, "2026-03-18 10:00", "2026-03-18 11:00"),
        item(5, "2026-03-18 11:00", "2026-03-18 12:00"),
        item(6, "2026-03-18 12:00", "2026-03-18 13:00"),
        item(7, "2026-03-18 13:00", "2026-03-18 14:00"),
        item(8, "2026-03-18 14:00", "2026-03-18 15:00"),
    };
    // Wednesday 4 March is day 9 of the grid: row 1, column 2, so x 200 with lanes at y 100 + 18 =
    // 118 and 136. Within the day the 08:00 item takes the first lane even though it is listed
    // second. The Saturday-to-Tuesday stay is split at the week row: Saturday and Sunday at x 500
    // in row 1, Monday and Tuesday at x 0, y 218 in row 2.
    const MonthLayout layout = LayoutMonthGrid(spec, items);
    EXPECT_EQ(boxes(layout.boxes),
              (QStringList{"1:200,136,100,18", "2:200,118,100,18", "3:0,218,200,18~", "3:500,118,200,18~",
                           "4:200,318,100,18", "5:200,336,100,18", "6:200,354,100,18", "7:200,372,100,18"}))
        << "by start time within a day, the stay across the weekend split at the row";
    // 18 March holds five items, but a cell has room for four lanes (18 + 4 * 18 = 90 of 100 px).
    // The fifth, at 14:00, gets no box and is counted as one hidden item for that day.
    EXPECT_EQ(layout.hidden, (QList<QPair<QDate, int>>{{QDate(2026, 3, 18), 1}}));
    // Point (250, 150) falls in column 250 / 100 = 2 and row 150 / 100 = 1, which is day 9 of the
    // grid: 4 March.
    EXPECT_EQ(MonthDayAt(spec, QPointF(250, 150)), QDate(2026, 3, 4));

    // With weekdays 1 to 5 and width 500, the cells stay 100 px wide. The stay keeps its Monday
    // and Tuesday box, and its Saturday and Sunday part has no column to go to.
    spec.weekdays = {1, 2, 3, 4, 5};
    spec.width = 500;
    const MonthLayout workDays = LayoutMonthGrid(spec, {items[2]});
    EXPECT_EQ(boxes(workDays.boxes), QStringList{"3:0,218,200,18~"}) << "hidden weekend";
}

TEST(AppointmentRules, EditorOffersVisibleUsersAndOwnPrivateOnly) {
    // Users are given as id and name plus two empty values, together with the own user 7, whose
    // private resource the offer list contains.
    const std::vector<Resource> resources = BuildResources(
        {{3, "berta", {}, {}}, {5, "Carl", {}, {}}, {7, "otto", {}, {}}, {9, "Anton", {}, {}}}, 7);
    // Only users listed as visible (3, 7, 9) are offered. They are sorted by name without regard
    // to case, and the own private resource, id -7 named Privat, is inserted right after its
    // owner.
    const auto offered = OfferedResources(resources, {3, 7, 9}, 7);
    QStringList names;
    for (const auto& r : offered)
        names << QStringLiteral("%1 %2").arg(r.id).arg(r.name);
    EXPECT_EQ(names, (QStringList{"9 Anton", "3 berta", "7 otto", "-7 Privat"}))
        << "Carl is not visible; case-insensitive order; Privat right after its owner";

    struct Case {
        const char* name;
        ResourceIds original;
        std::set<int> ticked;
        ResourceIds expected;
    };
    // ResourcesAfterEditing keeps the original order for ids that stay and appends newly ticked
    // ones. Ids the editor does not offer, such as user 5 or another user's private -5, are kept
    // whether ticked or not, while offered ids follow the ticks: {5, 7} with only 3 ticked gives
    // {5, 3}.
    const Case cases[] = {
        {"ticking adds", {7}, {7, 3}, {7, 3}},
        {"unticking removes", {7, 3}, {7}, {7}},
        {"a colleague the editor does not offer stays", {5, 7}, {3}, {5, 3}},
        {"another user's private resource stays", {-5}, {}, {-5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResourcesAfterEditing(c.original, offered, c.ticked), c.expected) << c.name;

    // True whenever a private (negative) id comes with any other id, including its own owner. A
    // private id alone, or users alone, give false.
    EXPECT_TRUE(MixesPrivateWithOthers({-7, 7}));
    EXPECT_TRUE(MixesPrivateWithOthers({-7, 3}));
    EXPECT_FALSE(MixesPrivateWithOthers({-7}));
    EXPECT_FALSE(MixesPrivateWithOthers({3, 7}));
}

// ApplyGroupTick sets the tick of each group member already present in the map and leaves private
// entries such as -7 untouched. Members without an entry (11, 12) are not added, so a group with
// no offered member changes nothing.
TEST(AppointmentRules, GroupTicksChangeUsersButNeverPrivate) {
    QMap<int, bool> ticks{{3, false}, {7, true}, {-7, true}, {9, false}};
    ApplyGroupTick(ticks, {3, 7, 9, 11}, true);
    EXPECT_EQ(ticks, (QMap<int, bool>{{3, true}, {7, true}, {-7, true}, {9, true}})) << "11 is not offered";
    ApplyGroupTick(ticks, {3, 7, 9}, false);
    EXPECT_EQ(ticks, (QMap<int, bool>{{3, false}, {7, false}, {-7, true}, {9, false}}));
    ApplyGroupTick(ticks, {12}, true);
    EXPECT_EQ(ticks, (QMap<int, bool>{{3, false}, {7, false}, {-7, true}, {9, false}}))
        << "no offered member";
    // Each resource is mapped through the user-to-group map: 3 to 1 and 7 to 2. -7 has no entry,
    // and user 9, though in group 2, is not among the resources.
    EXPECT_EQ(GroupsOfResources({3, 7, -7}, {{3, 1}, {7, 2}, {9, 2}}), (std::set<int>{1, 2}));
}

TEST(AppointmentRules, DatesStatesAndTexts) {
    const QDate today(2026, 3, 4);
    // When the second date is before the first, the result is today (9 March after 10 March gives
    // 4 March); equal dates are kept.
    EXPECT_EQ(CorrectedEndDate(QDate(2026, 3, 10), QDate(2026, 3, 9), today), today);
    EXPECT_EQ(CorrectedEndDate(QDate(2026, 3, 10), QDate(2026, 3, 10), today), QDate(2026, 3, 10));
    // The start rule is mirrored: a first date after the second, or an invalid one, gives today.
    EXPECT_EQ(CorrectedStartDate(QDate(2026, 3, 11), QDate(2026, 3, 10), today), today);
    EXPECT_EQ(CorrectedStartDate(QDate(), QDate(2026, 3, 10), today), today);
    // Free is chosen only when both flags are set. With the first flag false (an opened
    // appointment) or the third false, the given Busy is kept.
    EXPECT_EQ(InitialState(true, AppointmentState::Busy, true), AppointmentState::Free);
    EXPECT_EQ(InitialState(false, AppointmentState::Busy, true), AppointmentState::Busy)
        << "an opened appointment keeps its state";
    EXPECT_EQ(InitialState(true, AppointmentState::Busy, false), AppointmentState::Busy);

    // A timed appointment gets its start and end as HH:mm before the caption; an all-day one shows
    // only the caption.
    EXPECT_EQ(EventDisplayText(at("2026-03-04 09:00"), at("2026-03-04 10:30"), false, "Jour fixe"),
              "09:00-10:30 Jour fixe");
    EXPECT_EQ(EventDisplayText(at("2026-03-04 00:00"), at("2026-03-05 00:00"), true, "Messe"), "Messe");

    const auto resources = BuildResources(
        {{1, "a", {}, {}}, {2, "b", {}, {}}, {3, "c", {}, {}}, {4, "d", {}, {}}, {5, "e", {}, {}}}, 1);
    // The hint names the resources three per line, continuing with two leading spaces, then a
    // blank line, then Betreff and Ort, each line ended by CR LF. The 45-character description is
    // cut to 40 characters followed by three dots.
    EXPECT_EQ(EventHintText({1, 2, 3, 4, 5}, "Planung", "Raum 2", QString(45, u'x'), resources),
              "Für : a, b, c,\r\n  d, e\r\n\r\nBetreff : Planung\r\nOrt : Raum 2\r\n" + QString(40, u'x') +
                  "...");
    // A private id -1 shows as its owner's name with (Privat), and an empty subject, place and
    // description leave their lines out.
    EXPECT_EQ(EventHintText({-1}, "", "", "", resources), "Für : a(Privat)\r\n");

    // StandardFirstDay is the Monday of the day's week (2 March for Wednesday 4 March), except on
    // a Sunday, where the following Monday is taken.
    EXPECT_EQ(StandardFirstDay(QDate(2026, 3, 4)), QDate(2026, 3, 2));
    EXPECT_EQ(StandardFirstDay(QDate(2026, 3, 8)), QDate(2026, 3, 9)) << "on a Sunday the coming week";
    EXPECT_EQ(StandardFirstDay(QDate(2026, 3, 2)), QDate(2026, 3, 2));

    WorkingHours hours;
    // from and to are indexed from Monday as 0, so index 2 is Wednesday: 07:30 lies within
    // 07:00-15:00, and 16:00 does not.
    hours.from[2] = QTime(7, 0); // Wednesday
    hours.to[2] = QTime(15, 0);
    EXPECT_TRUE(IsWorkTime(hours, at("2026-03-04 07:30")));
    EXPECT_FALSE(IsWorkTime(hours, at("2026-03-04 16:00")));
    EXPECT_TRUE(IsWorkTime(hours, at("2026-03-05 16:00"))) << "Thursday unset: the default hours";
    // Setting Thursday to 00:00-00:00 makes 18:00 not work time, whereas the unset Thursday
    // counted 16:00 as work time.
    hours.from[3] = hours.to[3] = QTime(0, 0);
    EXPECT_FALSE(IsWorkTime(hours, at("2026-03-05 18:00")));

    // An unknown resource gives Unknown, and one known resource gives that resource. With several,
    // the id passed third (1) is picked when present; otherwise the result is Unknown. The
    // selected flag gives Selected.
    EXPECT_EQ(StyleOfEvent({9}, false, 1, resources).kind, EventStyle::Unknown);
    EXPECT_EQ(StyleOfEvent({2}, false, 1, resources).resourceId, 2);
    EXPECT_EQ(StyleOfEvent({2, 1}, false, 1, resources).resourceId, 1);
    EXPECT_EQ(StyleOfEvent({2, 3}, false, 1, resources).kind, EventStyle::Unknown);
    EXPECT_EQ(StyleOfEvent({2}, true, 1, resources).kind, EventStyle::Selected);
}

TEST(AppointmentRules, GermanRecurrenceTexts) {
    // The lambda sets only kind, periodicity, day type, day number and weekday bits; every other
    // RecurrenceInfo field keeps its default.
    auto rule = [](RecurrenceKind kind, int periodicity, DayType type, int dayNumber, std::uint8_t days) {
        RecurrenceInfo info;
        info.kind = kind;
        info.periodicity = periodicity;
        info.dayType = type;
        info.dayNumber = dayNumber;
        info.weekDays = days;
        return RecurrenceRuleText(info);
    };
    EXPECT_EQ(rule(RecurrenceKind::Daily, 1, DayType::EveryDay, 0, 0), "jeden Tag");
    EXPECT_EQ(rule(RecurrenceKind::Daily, 3, DayType::EveryDay, 0, 0), "jeden 3 Tag");
    EXPECT_EQ(rule(RecurrenceKind::Daily, 1, DayType::WeekDay, 0, 0), "jeden Wochentag");
    EXPECT_EQ(rule(RecurrenceKind::Weekly, 1, DayType::Day, 0, MondayBit), "jeden Montag");
    EXPECT_EQ(rule(RecurrenceKind::Weekly, 1, DayType::Day, 0, MondayBit | WednesdayBit | FridayBit),
              "jeden Montag, Mittwoch und Freitag");
    EXPECT_EQ(rule(RecurrenceKind::Weekly, 2, DayType::Day, 0, TuesdayBit | SundayBit),
              "jede 2 Woche an Dienstag und Sonntag");
    // Monthly by day prints the day number, with the interval inserted only when it is above 1.
    EXPECT_EQ(rule(RecurrenceKind::Monthly, 1, DayType::Day, 15, 0), "jeden 15 jedes Monats");
    EXPECT_EQ(rule(RecurrenceKind::Monthly, 2, DayType::Day, 15, 0), "jeden 15 Tag jeden 2 Monats");
    // Monthly by weekday takes the day number as position: 5 prints letzte and 1 prints erste.
    EXPECT_EQ(rule(RecurrenceKind::Monthly, 1, DayType::Friday, 5, 0), "Den letzte Freitag jedes Monats");
    EXPECT_EQ(rule(RecurrenceKind::Monthly, 3, DayType::WeekDay, 1, 0), "Den erste Wochentag jedes 3 Monats");
    // For Yearly the periodicity carries the month: 12 gives Dezember and 5 gives Mai.
    EXPECT_EQ(rule(RecurrenceKind::Yearly, 12, DayType::Day, 24, 0), "jeden Dezember 24");
    EXPECT_EQ(rule(RecurrenceKind::Yearly, 5, DayType::Monday, 2, 0), "Die zweite Montag des Mai");

    Appointment series;
    series.type = EventType::Series;
    series.start = at("2026-03-02 09:00");
    series.finish = at("2026-03-02 09:30");
    RecurrenceInfo info;
    info.kind = RecurrenceKind::Weekly;
    info.dayType = DayType::Day;
    info.weekDays = MondayBit;
    // Three weekly occurrences from Monday 2 March fall on 2, 9 and 16 March, so the full
    // description ends the period on 16.03.2026.
    info.occurrenceCount = 3;
    info.startDate = series.start.date();
    series.recurrence = info;
    // The full form adds Häufigkeit, the period from the start date to the last occurrence as
    // dd.MM.yyyy, and a closing full stop; the short form keeps only the rule and the times.
    EXPECT_EQ(RecurrenceDescription(series, true),
              "Häufigkeit : jeden Montag wirksam ab 02.03.2026 bis 16.03.2026 von 09:00 bis 09:30.");
    EXPECT_EQ(RecurrenceDescription(series, false), "jeden Montag von 09:00 bis 09:30");
}

namespace {

// Every appointment made here has object version 1, caption T followed by its id and, unless
// given, resource 7; listed() prints the caption, so rows are told apart by it.
Appointment appointment(int id, const char* start, const char* finish, ResourceIds resources = {7}) {
    Appointment a;
    a.id = id;
    a.start = at(start);
    a.finish = at(finish);
    a.resources = resources;
    a.caption = QStringLiteral("T%1").arg(id);
    a.objVersion = 1;
    return a;
}

// A weekly series on the start date's weekday; WeekDayBitOf turns the dayOfWeek value (1 to 7)
// into its bit. The pattern gets no count or end date here.
Appointment weeklySeries(int id, const char* start, const char* finish) {
    Appointment s = appointment(id, start, finish);
    s.type = EventType::Series;
    RecurrenceInfo info;
    info.kind = RecurrenceKind::Weekly;
    info.dayType = DayType::Day;
    info.weekDays = WeekDayBitOf(s.start.date().dayOfWeek());
    info.startDate = s.start.date();
    s.recurrence = info;
    return s;
}

// Prints each row's own start, which for a series is the listed occurrence rather than the series'
// first start. The two-string arg fills %1 and %2 in one pass, so a caption containing %2 is not
// substituted again.
QStringList listed(const std::vector<UpcomingRow>& rows) {
    QStringList out;
    for (const auto& r : rows)
        out << QStringLiteral("%1 %2").arg(r.appointment->caption, r.start.toString(u"dd.MM HH:mm"));
    return out;
}

} // namespace

// With today Wednesday 4 March and seven days, an appointment in six days is listed and one in
// eight days is not. One still running from yesterday is listed, and one ending after the window
// is listed by its start. One that ended before today is dropped. Rows come ordered by start.
TEST(UpcomingAppointments, WindowOfSevenDays) {
    const QDate today(2026, 3, 4); // Wednesday
    UpcomingFilter filter{today, 7, true, {}};
    const std::vector<Appointment> all = {
        appointment(1, "2026-03-10 09:00", "2026-03-10 10:00"), // in six days
        appointment(2, "2026-03-12 09:00", "2026-03-12 10:00"), // in eight days
        appointment(3, "2026-03-03 09:00", "2026-03-05 10:00"), // yesterday to tomorrow
        appointment(4, "2026-03-10 09:00", "2026-03-13 10:00"), // across today + 7
        appointment(5, "2026-03-02 09:00", "2026-03-03 10:00"), // over
    };
    EXPECT_EQ(listed(UpcomingAppointments(all, filter)),
              (QStringList{"T3 03.03 09:00", "T1 10.03 09:00", "T4 10.03 09:00"}));
}

TEST(UpcomingAppointments, SeriesListedOnceWithTheOccurrenceItNavigatesTo) {
    const QDate today(2026, 3, 4);
    UpcomingFilter filter{today, 7, true, {}};
    std::vector<Appointment> all = {weeklySeries(10, "2026-02-02 14:00", "2026-02-02 15:00")}; // Mondays
    // The Monday series from 2 February is listed once, with its first occurrence in the window:
    // Monday 9 March.
    EXPECT_EQ(listed(UpcomingAppointments(all, filter)), QStringList{"T10 09.03 14:00"});

    // The Monday in the window is removed: no other occurrence in the window, not listed.
    Appointment removed = appointment(11, "2026-03-09 14:00", "2026-03-09 15:00");
    removed.type = EventType::Removed;
    removed.parentId = 10;
    // Occurrences are counted from 0 at the series' start: 2, 9, 16 and 23 February and 2 March
    // are 0 to 4, so index 5 is 9 March, the only Monday in the window.
    removed.recurrenceIndex = 5;
    all.push_back(removed);
    EXPECT_TRUE(UpcomingAppointments(all, filter).empty());

    // A daily series with a moved occurrence: listed with its next occurrence, the moved one as its own row.
    std::vector<Appointment> daily = {weeklySeries(20, "2026-03-01 08:00", "2026-03-01 08:15")};
    daily[0].recurrence->kind = RecurrenceKind::Daily;
    daily[0].recurrence->dayType = DayType::EveryDay;
    daily[0].caption = QStringLiteral("Stand-up");
    Appointment moved = appointment(21, "2026-03-04 11:00", "2026-03-04 11:15"); // index 3 (4 March)
    moved.type = EventType::Changed;
    moved.parentId = 20;
    moved.recurrenceIndex = 3;
    moved.caption = QStringLiteral("Stand-up verlegt");
    daily.push_back(moved);
    const auto rows = UpcomingAppointments(daily, filter);
    EXPECT_EQ(listed(rows), (QStringList{"Stand-up verlegt 04.03 11:00", "Stand-up 05.03 08:00"}))
        << "the series with an exception still shows its next occurrence";
    // The exception takes the place of the 4 March occurrence, so the series row shows its next
    // own occurrence, 5 March, and carries its index 4; the moved one gets its own row at 11:00.
    EXPECT_EQ(rows[1].occurrenceIndex, 4);
}

// The rows are built once and sorted per case on a copy. Start and End give the same order here
// because no end overtakes another: 05.03 11:00, 05.03 18:00, 06.03 08:30, 09.03 15:00. Subject
// compares without regard to case with the empty caption first, so beratung falls between Angebot
// and Wochenrunde.
TEST(UpcomingAppointments, SortedByAColumnEachRowKeepsItsOccurrence) {
    const QDate today(2026, 3, 4);
    std::vector<Appointment> all = {
        appointment(1, "2026-03-05 09:00", "2026-03-05 18:00"),
        appointment(2, "2026-03-03 10:00", "2026-03-05 11:00"),
        weeklySeries(3, "2026-02-02 14:00", "2026-02-02 15:00"), // Mondays: listed on 9 March
        appointment(4, "2026-03-06 08:00", "2026-03-06 08:30"),
    };
    all[0].caption = QStringLiteral("beratung");
    all[1].caption = QString();
    all[2].caption = QStringLiteral("Wochenrunde");
    all[3].caption = QStringLiteral("Angebot");
    const std::vector<UpcomingRow> listedRows = UpcomingAppointments(all, {today, 7, true, {}});
    const struct {
        UpcomingColumn column;
        Qt::SortOrder order;
        QStringList expected;
    } cases[] = {
        {UpcomingColumn::Start,
         Qt::AscendingOrder,
         {" 03.03 10:00", "beratung 05.03 09:00", "Angebot 06.03 08:00", "Wochenrunde 09.03 14:00"}},
        {UpcomingColumn::Start,
         Qt::DescendingOrder,
         {"Wochenrunde 09.03 14:00", "Angebot 06.03 08:00", "beratung 05.03 09:00", " 03.03 10:00"}},
        {UpcomingColumn::End,
         Qt::AscendingOrder,
         {" 03.03 10:00", "beratung 05.03 09:00", "Angebot 06.03 08:00", "Wochenrunde 09.03 14:00"}},
        {UpcomingColumn::Subject,
         Qt::AscendingOrder,
         {" 03.03 10:00", "Angebot 06.03 08:00", "beratung 05.03 09:00", "Wochenrunde 09.03 14:00"}},
        {UpcomingColumn::Subject,
         Qt::DescendingOrder,
         {"Wochenrunde 09.03 14:00", "beratung 05.03 09:00", "Angebot 06.03 08:00", " 03.03 10:00"}},
    };
    for (const auto& c : cases) {
        std::vector<UpcomingRow> rows = listedRows;
        SortUpcomingRows(rows, c.column, c.order);
        EXPECT_EQ(listed(rows), c.expected) << int(c.column) << " " << int(c.order);
        // Sorting moves rows whole: the series row still ends with its listed occurrence at 9
        // March 15:00, not with the series' first end in February.
        for (const UpcomingRow& r : rows)
            if (r.appointment->type == EventType::Series) EXPECT_EQ(r.finish, at("2026-03-09 15:00"));
    }
    // "Ende" orders by the end: a long appointment after a short later one.
    all[3].start = at("2026-03-05 10:00");
    all[3].finish = at("2026-03-05 10:30");
    std::vector<UpcomingRow> rows = UpcomingAppointments(all, {today, 7, true, {}});
    SortUpcomingRows(rows, UpcomingColumn::End, Qt::AscendingOrder);
    EXPECT_EQ(listed(rows), (QStringList{"Angebot 05.03 10:00", " 03.03 10:00", "beratung 05.03 09:00",
                                         "Wochenrunde 09.03 14:00"}));
}

TEST(UpcomingAppointments, UserFilter) {
    const QDate today(2026, 3, 4);
    const std::vector<Appointment> all = {
        appointment(1, "2026-03-05 09:00", "2026-03-05 10:00", {7}),
        appointment(2, "2026-03-05 10:00", "2026-03-05 11:00", {-7}),
        appointment(3, "2026-03-05 11:00", "2026-03-05 12:00", {3}),
        appointment(4, "2026-03-05 12:00", "2026-03-05 13:00", {5}),
        appointment(5, "2026-03-05 13:00", "2026-03-05 14:00", {3, 7}),
        appointment(6, "2026-03-05 14:00", "2026-03-05 15:00", {-3}),
    };
    // With the flag set, only appointments carrying resource 7 or -7 are listed. With it cleared,
    // those of the given resources 3 and 7 plus the private -7 are listed, but not user 5's nor
    // the private -3.
    EXPECT_EQ(listed(UpcomingAppointments(all, {today, 7, true, {3, 7}})),
              (QStringList{"T1 05.03 09:00", "T2 05.03 10:00", "T5 05.03 13:00"}));
    EXPECT_EQ(listed(UpcomingAppointments(all, {today, 7, false, {3, 7}})),
              (QStringList{"T1 05.03 09:00", "T2 05.03 10:00", "T3 05.03 11:00", "T5 05.03 13:00"}))
        << "visible resources and the own private ones, not other users' private ones";
    // Times show as dd.MM HH:mm; all-day ones show the date alone.
    EXPECT_EQ(UpcomingTimeText(at("2026-03-05 09:05"), false), "05.03 09:05");
    EXPECT_EQ(UpcomingTimeText(at("2026-03-05 00:00"), true), "05.03");
}

// The recurrence dialog's choices as stored patterns: the occurrences they give, and how they end.
TEST(RecurrenceDialogRules, ChoicesGiveTheirOccurrences) {
    // 31 January 2030 is a Thursday and the last day of its month, so the cases also exercise the
    // start's weekday and the month-length limit. Each choice ends after three occurrences unless
    // changed.
    const QDate start(2030, 1, 31); // a Thursday
    auto choice = [](RecurrenceKind kind, int every) {
        RecurrenceChoice c;
        c.kind = kind;
        c.every = every;
        c.end = RecurrenceEnd::AfterCount;
        c.count = 3;
        return c;
    };
    RecurrenceChoice daily = choice(RecurrenceKind::Daily, 2);
    // weekdaysOnly overrides the every value: the occurrences are consecutive working days
    // (Thursday, Friday and the next Monday), not five days apart.
    RecurrenceChoice weekdays = choice(RecurrenceKind::Daily, 5);
    weekdays.weekdaysOnly = true;
    RecurrenceChoice weekly = choice(RecurrenceKind::Weekly, 1);
    weekly.weekDays = MondayBit | FridayBit;
    RecurrenceChoice noDay = choice(RecurrenceKind::Weekly, 2); // no day ticked: the start's weekday
    RecurrenceChoice monthly = choice(RecurrenceKind::Monthly, 1);
    monthly.day = 15;
    RecurrenceChoice yearly = choice(RecurrenceKind::Yearly, 1);
    yearly.month = 4;
    yearly.day = 31; // limited to the month's length
    RecurrenceChoice until = choice(RecurrenceKind::Daily, 1);
    until.end = RecurrenceEnd::ByDate;
    until.until = QDate(2030, 2, 2);
    RecurrenceChoice untilBefore = until;
    untilBefore.until = QDate(2030, 1, 1); // before the start: the start's day only
    const struct {
        const char* name;
        RecurrenceChoice choice;
        QList<QDate> days;
    } cases[] = {
        {"every 2 days", daily, {QDate(2030, 1, 31), QDate(2030, 2, 2), QDate(2030, 2, 4)}},
        {"weekdays only", weekdays, {QDate(2030, 1, 31), QDate(2030, 2, 1), QDate(2030, 2, 4)}},
        {"Monday and Friday", weekly, {QDate(2030, 2, 1), QDate(2030, 2, 4), QDate(2030, 2, 8)}},
        {"every 2 weeks", noDay, {QDate(2030, 1, 31), QDate(2030, 2, 14), QDate(2030, 2, 28)}},
        {"15th of every month", monthly, {QDate(2030, 2, 15), QDate(2030, 3, 15), QDate(2030, 4, 15)}},
        {"yearly in April", yearly, {QDate(2030, 4, 30), QDate(2031, 4, 30), QDate(2032, 4, 30)}},
        {"until a date", until, {QDate(2030, 1, 31), QDate(2030, 2, 1), QDate(2030, 2, 2)}},
        {"until before the start", untilBefore, {QDate(2030, 1, 31)}},
    };
    // Each case is expanded over three years from the start's midnight. Monday-and-Friday begins
    // on Friday 1 February because the Thursday start is not ticked. Every two weeks on the
    // start's weekday gives 31 January, 14 and 28 February. The 15th starts in February since 15
    // January has passed, and April 31 becomes April 30 each year. The until date is included.
    for (const auto& c : cases) {
        Appointment series;
        series.type = EventType::Series;
        series.start = QDateTime(start, QTime(9, 0));
        series.finish = QDateTime(start, QTime(10, 0));
        series.recurrence = RecurrenceFromChoice(c.choice, start);
        ASSERT_TRUE(IsValidRecurrence(*series.recurrence)) << c.name;
        QList<QDate> days;
        for (const Occurrence& o : ExpandSeries(series, {}, QDateTime(start, QTime(0, 0)),
                                                QDateTime(start.addYears(3), QTime(0, 0))))
            days << o.start.date();
        EXPECT_EQ(days, c.days) << c.name;
        // the dialog opens a stored pattern as it was chosen
        const RecurrenceChoice back = ChoiceForRecurrence(series.recurrence, start);
        EXPECT_EQ(RecurrenceFromChoice(back, start), *series.recurrence) << c.name;
    }
    // An open end stores neither a count nor a finish date: a count of 0 and an invalid QDate.
    RecurrenceChoice never = choice(RecurrenceKind::Weekly, 1);
    never.end = RecurrenceEnd::Never;
    const RecurrenceInfo open = RecurrenceFromChoice(never, start);
    EXPECT_EQ(open.occurrenceCount, 0);
    EXPECT_FALSE(open.finishDate.isValid());
}
