// The calendar's appointments and resources in memory.
#include "CalendarModel.h"
#include "Reminders.h"

#include <gtest/gtest.h>

using namespace hx::calendar;

namespace {

// BuildResources gives a row per user in the given order plus, for the passed user, a private row
// with the negated number right after that user's row, copying its colour 0x0000FF and text colour
// 0xFFFFFF.
TEST(CalendarResources, PrivateResourceFollowsTheOwnRowWithItsColours) {
    const std::vector<CalendarUser> users{{3, "anna", 0x00FF00, std::nullopt},
                                          {7, "bert", 0x0000FF, 0xFFFFFF},
                                          {9, "carl", std::nullopt, std::nullopt}};
    const auto resources = BuildResources(users, 7);
    ASSERT_EQ(resources.size(), 4u);
    EXPECT_EQ(resources[1].id, 7);
    EXPECT_EQ(resources[2].id, -7);
    EXPECT_EQ(resources[2].name, "Privat");
    EXPECT_EQ(resources[2].color, 0x0000FF);
    EXPECT_EQ(resources[2].textColor, 0xFFFFFF);
    EXPECT_TRUE(resources[2].isPrivate());
    EXPECT_EQ(resources[3].id, 9);
    // The private row's display name is the user's name with the private suffix; an unknown id
    // such as 12 gives an empty string.
    EXPECT_EQ(ResourceDisplayName(resources, 7), "bert");
    EXPECT_EQ(ResourceDisplayName(resources, -7), "bert(Privat)");
    EXPECT_EQ(ResourceDisplayName(resources, 12), "");
    // A user without the calendar right gets no private resource either.
    EXPECT_EQ(BuildResources(users, 5).size(), 3u);
}

// For user 7, -7 among other ids shrinks the list to -7 and returns true; a lone -7, another
// user's -9, a list without a private id and an empty list stay unchanged and return false.
TEST(CalendarResources, PrivateAmongSeveralKeepsOnlyThePrivateOne) {
    struct Case {
        ResourceIds before;
        ResourceIds after;
        bool changed;
    } cases[] = {
        {{3, -7}, {-7}, true},   {{-7, 7, 9}, {-7}, true},  {{-7}, {-7}, false},
        {{3, 7}, {3, 7}, false}, {{3, -9}, {3, -9}, false}, {{}, {}, false},
    };
    // Each case is copied, so the call edits the copy's before list, which is then compared with
    // after.
    for (auto c : cases) {
        EXPECT_EQ(ReduceToPrivateResource(c.before, 7), c.changed);
        EXPECT_EQ(c.before, c.after);
    }
    // An empty list belongs to every user; otherwise it must hold the user's number or its
    // negation, so another user's pair 3 and -3 does not match.
    EXPECT_TRUE(BelongsToUser({}, 7));
    EXPECT_TRUE(BelongsToUser({3, 7}, 7));
    EXPECT_TRUE(BelongsToUser({-7}, 7));
    EXPECT_FALSE(BelongsToUser({3, -3}, 7));
}

TEST(CalendarAppointments, StatesOptionsAndEventTypes) {
    EXPECT_EQ(StateText(StateFromValue(0)), "Frei");
    EXPECT_EQ(StateText(StateFromValue(1)), "Vorläufig");
    EXPECT_EQ(StateText(StateFromValue(2)), "Beschäftigt");
    EXPECT_EQ(StateText(StateFromValue(3)), "Nicht im Büro");
    // An unknown value such as 17 falls back to Busy.
    EXPECT_EQ(StateFromValue(17), AppointmentState::Busy);
    // Of the values -1 to 5, only 0, 1, 3 and 4 count as stored event types.
    for (int type : {0, 1, 3, 4})
        EXPECT_TRUE(IsStoredEventType(type)) << type;
    for (int type : {-1, 2, 5})
        EXPECT_FALSE(IsStoredEventType(type)) << type;
    Appointment a;
    EXPECT_EQ(a.labelColor, NoLabelColor);
    EXPECT_TRUE(a.reminderOn());
    EXPECT_FALSE(a.allDay());
    // Setting EnabledOption turns reminderOn() false, while AllDayOption turns allDay() true.
    a.options = AllDayOption | EnabledOption;
    EXPECT_TRUE(a.allDay());
    EXPECT_FALSE(a.reminderOn());
}

// Each Series row gets the Changed and Removed rows whose parentId matches it, as pointers into
// rows; the Plain row 12 under series 10 and the Removed row 14 of the unloaded parent 99 are left
// out.
TEST(CalendarAppointments, ExceptionsAreGroupedUnderTheirSeries) {
    std::vector<Appointment> rows(6);
    rows[0].id = 10, rows[0].type = EventType::Series;
    rows[1].id = 11, rows[1].type = EventType::Changed, rows[1].parentId = 10;
    rows[2].id = 12, rows[2].type = EventType::Plain, rows[2].parentId = 10;
    rows[3].id = 13, rows[3].type = EventType::Removed, rows[3].parentId = 10;
    rows[4].id = 14, rows[4].type = EventType::Removed, rows[4].parentId = 99;
    rows[5].id = 15, rows[5].type = EventType::Series;
    const auto series = CollectSeries(rows);
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(series[0].series, &rows[0]);
    EXPECT_EQ(series[0].exceptions, (std::vector<const Appointment*>{&rows[1], &rows[3]}));
    EXPECT_EQ(series[1].series, &rows[5]);
    EXPECT_TRUE(series[1].exceptions.empty());
}

QDateTime at(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), u"yyyy-MM-dd HH:mm");
}

// Under a minute either way reads as now; beyond that the count is in whole units, rounded down:
// -930 seconds is 15 minutes overdue, 150 minutes is 2 hours, 7 days less a minute is 6 days,
// exactly 7 days is 1 week.
TEST(CalendarReminders, DueTextsCountToTheStart) {
    const QDateTime now = at("2030-03-04 09:00");
    struct Case {
        qint64 seconds; // start - now
        const char* text;
    } cases[] = {
        {0, "jetzt"},
        {59, "jetzt"},
        {-59, "jetzt"},
        {15 * 60, "15 Minute(n)"},
        {-15 * 60 - 30, "15 Minute(n) überfällig"},
        {59 * 60, "59 Minute(n)"},
        {60 * 60, "1 Stunde(n)"},
        {150 * 60, "2 Stunde(n)"},
        {-25 * 3600, "1 Tag(e) überfällig"},
        {7 * 86400 - 60, "6 Tag(e)"},
        {7 * 86400, "1 Woche(n)"},
        {-20 * 86400, "2 Woche(n) überfällig"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReminderDueText(now.addSecs(c.seconds), now), QString::fromUtf8(c.text)) << c.seconds;
}

class CalendarRemindersDue : public ::testing::Test {
protected:
    // Returns a reference into rows that a later push_back may move, which is why the test
    // reserves capacity before keeping such references.
    Appointment& add(int id, const char* start, int lead, ResourceIds resources) {
        Appointment a;
        a.id = id;
        a.start = at(start);
        a.finish = a.start.addSecs(1800);
        a.reminderMinutes = lead;
        a.resources = resources;
        rows.push_back(a);
        return rows.back();
    }
    // "id" or "id#index" of each due reminder.
    QStringList due(int userNr, const char* now) const {
        QStringList out;
        for (const auto& r : DueReminders(rows, userNr, at(now)))
            out << (r.occurrenceIndex
                        ? QStringLiteral("%1#%2").arg(*r.appointment->id).arg(*r.occurrenceIndex)
                        : QString::number(*r.appointment->id));
        return out;
    }
    // The first field is the dismissal day, in the same place where WithDismissal writes it.
    static ReminderEntry dismissed(int resource, const char* day) { return {at(day), resource, QDateTime()}; }
    std::vector<Appointment> rows;
};

// At 09:00 on 4 March, appointment 7 is dismissed for user 7 that same day and so is not offered
// to 7, while 8's dismissal for 7 dates from 3 March, so it reminds again.
TEST_F(CalendarRemindersDue, OfferedToTheOwnResourcesUntilDismissedOrLapsed) {
    rows.reserve(16);
    add(1, "2030-03-04 09:10", 15, {7});
    add(2, "2030-03-04 09:30", 15, {7});                         // moment still ahead
    add(3, "2030-03-04 09:10", 15, {3});                         // another user's
    add(4, "2030-03-04 09:00", 0, {});                           // nobody's: everybody's
    add(5, "2030-03-04 08:00", 15, {7}).options = EnabledOption; // reminder off
    add(6, "2030-03-04 08:30", 15, {-7});                        // private
    add(7, "2030-03-04 08:45", 10, {3, 7}).reminderResources = {dismissed(7, "2030-03-04 00:00")};
    add(8, "2030-03-04 08:45", 10, {3, 7}).reminderResources = {dismissed(3, "2030-03-05 00:00"),
                                                                dismissed(7, "2030-03-03 00:00")};
    add(9, "2030-02-25 08:45", 10, {7}); // more than a week ago: lapsed
    // Both series begin on Monday 25 February, so 4 March is daily occurrence 7 and weekly
    // occurrence 1; row 22 moves the latter to 08:40, and it is reported under the series id as
    // 21#1.
    Appointment& daily = add(20, "2030-02-25 08:30", 15, {7});
    daily.type = EventType::Series;
    daily.recurrence = RecurrenceInfo{};
    daily.recurrence->startDate = daily.start.date();
    Appointment& weekly = add(21, "2030-02-25 11:00", 15, {3, 7});
    weekly.type = EventType::Series;
    weekly.recurrence = RecurrenceInfo{};
    weekly.recurrence->kind = RecurrenceKind::Weekly;
    weekly.recurrence->dayType = DayType::Day;
    weekly.recurrence->weekDays = MondayBit;
    weekly.recurrence->startDate = weekly.start.date();
    Appointment& earlier = add(22, "2030-03-04 08:40", 0, {3, 7});
    earlier.type = EventType::Changed;
    earlier.parentId = 21;
    earlier.recurrenceIndex = 1;

    EXPECT_EQ(due(7, "2030-03-04 09:00"), (QStringList{"6", "20#7", "21#1", "8", "1", "4"}));
    // For user 3, appointment 7 stays due because only user 7's entry is dismissed, while 8 is
    // held back by its entry for 3 dismissed on 5 March.
    EXPECT_EQ(due(3, "2030-03-04 09:00"), (QStringList{"21#1", "7", "3", "4"}));
    // the own entry dismissed today covers today's occurrence; tomorrow's reminds again
    rows[9].reminderResources = WithDismissal(rows[9].reminderResources, rows[9], 7, QDate(2030, 3, 4));
    EXPECT_FALSE(due(7, "2030-03-04 09:00").contains("20#7"));
    EXPECT_TRUE(due(7, "2030-03-05 09:00").contains("20#8"));
    EXPECT_TRUE(due(3, "2030-03-04 09:00").contains("21#1"));
}

// WithDismissal dates only the user's own entry to midnight of the given day and keeps that
// entry's third field; when no entry exists for the private resource, it appends one for -7.
TEST(CalendarReminders, DismissalChangesOnlyTheUsersEntry) {
    Appointment shared;
    shared.resources = {3, 7};
    const ReminderEntry berta{QDateTime(), 3, at("2030-03-04 08:45")};
    const ReminderEntry otto{QDateTime(), 7, at("2030-03-04 08:45")};
    const auto after = WithDismissal({berta, otto}, shared, 7, QDate(2030, 3, 4));
    EXPECT_EQ(after, (ReminderEntries{berta, {at("2030-03-04 00:00"), 7, at("2030-03-04 08:45")}}));

    Appointment privateOnly;
    privateOnly.resources = {-7};
    EXPECT_EQ(WithDismissal({berta}, privateOnly, 7, QDate(2030, 3, 4)),
              (ReminderEntries{berta, {at("2030-03-04 00:00"), -7, QDateTime()}}));
    // The private id is used when it is the appointment's only resource; otherwise the own number
    // is used, and this holds for an empty list too.
    EXPECT_EQ(ReminderResourceOf(privateOnly, 7), -7);
    EXPECT_EQ(ReminderResourceOf(shared, 7), 7);
    EXPECT_EQ(ReminderResourceOf(Appointment{}, 7), 7);
}

} // namespace
