// The calendar's appointments and resources in memory.
#include "CalendarModel.h"

#include <gtest/gtest.h>

using namespace hx::calendar;

namespace {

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
    EXPECT_EQ(ResourceDisplayName(resources, 7), "bert");
    EXPECT_EQ(ResourceDisplayName(resources, -7), "bert(Privat)");
    EXPECT_EQ(ResourceDisplayName(resources, 12), "");
    // A user without the calendar right gets no private resource either.
    EXPECT_EQ(BuildResources(users, 5).size(), 3u);
}

TEST(CalendarResources, PrivateAmongSeveralKeepsOnlyThePrivateOne) {
    struct Case {
        ResourceIds before;
        ResourceIds after;
        bool changed;
    } cases[] = {
        {{3, -7}, {-7}, true},   {{-7, 7, 9}, {-7}, true},  {{-7}, {-7}, false},
        {{3, 7}, {3, 7}, false}, {{3, -9}, {3, -9}, false}, {{}, {}, false},
    };
    for (auto c : cases) {
        EXPECT_EQ(ReduceToPrivateResource(c.before, 7), c.changed);
        EXPECT_EQ(c.before, c.after);
    }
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
    EXPECT_EQ(StateFromValue(17), AppointmentState::Busy);
    for (int type : {0, 1, 3, 4})
        EXPECT_TRUE(IsStoredEventType(type)) << type;
    for (int type : {-1, 2, 5})
        EXPECT_FALSE(IsStoredEventType(type)) << type;
    Appointment a;
    EXPECT_EQ(a.labelColor, NoLabelColor);
    EXPECT_TRUE(a.reminderOn());
    EXPECT_FALSE(a.allDay());
    a.options = AllDayOption | EnabledOption;
    EXPECT_TRUE(a.allDay());
    EXPECT_FALSE(a.reminderOn());
}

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

} // namespace
