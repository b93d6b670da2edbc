// The company-wide day and period evaluations against a small company whose figures are worked out
// by hand: hours, pause deduction, costs, prices by price type, targets, the year grid, main
// projects, the shared period and the booking edits of administrators and statistics-only users.
#include "AdminEvaluationFixture.h"
#include "AdminSession.h"
#include "DayStatistics.h"
#include "Messages.h"
#include "PasswordHash.h"
#include "PeriodEvaluation.h"
#include "PeriodReports.h"
#include "TestDatabase.h"

#include <QTemporaryDir>
#include <QTime>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

using namespace hx;
using namespace hx::admin;
using namespace hx::admin::evaluation;

namespace {

// Dereferences the parse result without a check, so only valid decimal literals may be passed.
Decimal d(const char* text) {
    return *Decimal::parse(QString::fromLatin1(text));
}

// Each test fills the company afresh and reads through one read-committed waiting transaction
// named "Test". TearDown commits it only if it exists, so a SetUp that stops early leaves nothing
// to commit.
class AdminEvaluation : public ::testing::Test {
protected:
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        test::FillCompany(*database);
        transaction = std::make_unique<db::Transaction>(database->attachment(),
                                                        db::TransactionParams::readCommittedWait(), "Test");
        transaction->start();
    }
    void TearDown() override {
        if (transaction) transaction->commit();
    }
    // All of March 2024, with both trailing fields left empty; the bound tests later fill them
    // through setLowerBound and setUpperBound.
    Period march() const { return Period{QDate(2024, 3, 1), QDate(2024, 3, 31), {}, {}}; }

    ScriptedMessages messages;
    std::unique_ptr<test::TestDatabase> database;
    std::unique_ptr<db::Transaction> transaction;
};

TEST_F(AdminEvaluation, DayOverviewDeductsTheMissingPartOfTheBreakAndPricesTheUsersHours) {
    // anna: 6.5 h visible work with a booked gap of 10 minutes, 30 required: 20 minutes deducted.
    const DayOverview day = LoadDayOverview(*transaction, QDate(2024, 3, 4), true);
    // Worked figures for anna: 6.50 h minus 20 deducted minutes gives 6.17 h, and 6 h 10 min at
    // 40.00 gives 246.67. The company totals are 6.17 + 2.00 + 1.00 = 9.17 h and 246.67 + 100.00 +
    // 0 = 346.67.
    ASSERT_EQ(day.users.size(), 3u);
    struct Expected {
        const char *name, *hours, *costs, *pause;
    } expected[] = {
        {"anna", "6.17", "246.67", "20.00"}, {"bert", "2.00", "100.00", "0"}, {"carl", "1.00", "0", "0"}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(day.users[i].userName, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(day.users[i].hours, d(expected[i].hours));
        EXPECT_EQ(day.users[i].costs, d(expected[i].costs));
        EXPECT_EQ(day.users[i].pauseMinutes, d(expected[i].pause));
    }
    EXPECT_EQ(day.totalHours, d("9.17"));
    EXPECT_EQ(day.totalCosts, d("346.67")) << "6 h 10 min at 40.00 and 2 h at 50.00";
    EXPECT_EQ(day.totalPauseHours, d("0.33"));
    // Without the automatic pause the hours are gross.
    EXPECT_EQ(LoadDayOverview(*transaction, QDate(2024, 3, 4), false).users[0].hours, d("6.50"));

    // Even with the pause flag set, the per-project hours stay gross. They are 4.00 + 2.50 = 6.50,
    // and Alpha's 4 h at 40.00 gives 160.00.
    const UserDay anna = LoadUserDay(*transaction, 2, QDate(2024, 3, 4), true);
    ASSERT_EQ(anna.projects.size(), 2u);
    EXPECT_EQ(anna.projects[0].projectName, QStringLiteral("Alpha"));
    EXPECT_EQ(anna.projects[0].hours, d("4.00"));
    EXPECT_EQ(anna.projects[0].costs, d("160.00"));
    EXPECT_EQ(anna.projects[1].hours, d("2.50"));
    EXPECT_EQ(anna.totalHours, d("6.50"));
}

TEST_F(AdminEvaluation, UserBoxOffersEveryEvaluatedUserOnceAndNoDisabledOne) {
    std::vector<QString> names;
    for (const EvaluatedUser& u : LoadEvaluatedUsers(*transaction, false))
        names.push_back(u.name);
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("anna"), QStringLiteral("bert")}));
    // The flag widens the box: false yields anna and bert only, and true yields a third user.
    EXPECT_EQ(LoadEvaluatedUsers(*transaction, true).size(), 3u);
}

TEST_F(AdminEvaluation, DetailListsTheDaysBookingsOfExistingProjectsWithMarkAndChanger) {
    // Booking 500 points at project 99, which the detail list must skip. The update marks booking
    // 101 as changed ('A') by user 1, whose name Chef is expected as the changer.
    database->exec(
        QStringLiteral("insert into DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_DATE_VON, DATA_ZEIT_VON, "
                       "DATA_DATE_BIS, DATA_ZEIT_BIS) values (500, 2, 99, '2024-03-04', '17:00', "
                       "'2024-03-04', '17:30')"));
    database->exec(
        QStringLiteral("update DATA set DATA_MANUELL = 'A', DATA_CHANGEUSER = 1 where DATA_NR = 101"));
    const auto rows = LoadDetailBookings(*transaction, 2, QDate(2024, 3, 4));
    ASSERT_EQ(rows.size(), 3u) << "the booking of the vanished project 99 is not listed";
    EXPECT_EQ(rows[1].booking.dataNr, 101);
    // 150 minutes is the 2.50 h of anna's second project on that day.
    EXPECT_EQ(rows[1].booking.minutes, 150);
    EXPECT_EQ(rows[1].mark, QStringLiteral("A"));
    EXPECT_EQ(rows[1].changedBy, QStringLiteral("Chef"));
}

TEST_F(AdminEvaluation, PeriodPagesAgreeWithTheHandWorkedFigures) {
    const Period period = march();
    const PeriodOverview overview = LoadPeriodOverview(*transaction, period, true);
    ASSERT_EQ(overview.users.size(), 3u);
    EXPECT_EQ(overview.users[0].userNr, 2);
    EXPECT_EQ(overview.users[0].hours, d("9.17"));
    // 9 h 10 min is 550 minutes, and 550 × 40.00 / 60 = 366.666…, which rounds once to 366.67. The
    // total 12.17 adds bert's 2.00 and carl's 1.00.
    EXPECT_EQ(overview.users[0].costs, d("366.67")) << "9 h 10 min at 40.00, rounded once";
    EXPECT_EQ(overview.users[0].pauseHours, d("0.33"));
    EXPECT_EQ(overview.totalHours, d("12.17"));

    // Prices: per hour 4 x 100; per day 2.5 h x 800 / 8 h; per week 2 h x 4000 / 40 h.
    const ProjectList anna = LoadUserProjects(*transaction, period, 2);
    struct Row {
        int nr;
        const char *hours, *price, *costs;
    } expected[] = {{10, "4.00", "400.00", "160.00"},
                    {11, "2.50", "250.00", "100.00"},
                    {12, "2.00", "200.00", "80.00"},
                    {14, "1.00", "90.00", "40.00"}};
    // Costs use anna's rate of 40.00 per hour: 4 × 40 = 160, 2.5 × 40 = 100, 2 × 40 = 80 and 1 ×
    // 40 = 40. The prices add up to 400 + 250 + 200 + 90 = 940.00.
    ASSERT_EQ(anna.projects.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].nr);
        EXPECT_EQ(anna.projects[i].projNr, expected[i].nr);
        EXPECT_EQ(anna.projects[i].hours, d(expected[i].hours));
        EXPECT_EQ(anna.projects[i].price, d(expected[i].price));
        EXPECT_EQ(anna.projects[i].costs, d(expected[i].costs));
    }
    EXPECT_EQ(anna.totalHours, d("9.50")) << "gross, without the hidden project";
    EXPECT_EQ(anna.totalPrice, d("940.00"));

    // On 4 March anna has 6.17 net hours, 10 booked pause minutes (0.17) and 20 deducted minutes
    // against a target of 8.00, so the difference is 6.17 − 8.00 = −1.83. The second day has
    // target 0, so its difference equals its 3.00 hours, and 6.17 + 3.00 = 9.17.
    const UserDays days = LoadUserDays(*transaction, period, 2, true);
    ASSERT_EQ(days.days.size(), 2u);
    EXPECT_EQ(days.days[0].day, QDate(2024, 3, 4));
    EXPECT_EQ(days.days[0].hours, d("6.17"));
    EXPECT_EQ(days.days[0].bookedPause, d("0.17"));
    EXPECT_EQ(days.days[0].pauseMinutes, d("20.00"));
    EXPECT_EQ(days.days[0].projects, QStringLiteral("Alpha, Beta"));
    EXPECT_EQ(days.days[0].target, d("8.00"));
    EXPECT_EQ(days.days[0].difference, d("-1.83"));
    EXPECT_EQ(days.days[1].target, d("0"));
    EXPECT_EQ(days.days[1].difference, d("3.00"));
    EXPECT_EQ(days.totalHours, d("9.17"));

    // Group 1 gives three rows; nullopt lifts the group filter and gives four.
    const auto group = LoadGroupDays(*transaction, period, true, 1);
    ASSERT_EQ(group.size(), 3u);
    EXPECT_EQ(group[0].userName, QStringLiteral("anna"));
    EXPECT_EQ(group[0].pauseHours, d("0.33"));
    EXPECT_EQ(group[2].userName, QStringLiteral("carl"));
    EXPECT_EQ(LoadGroupDays(*transaction, period, true, std::nullopt).size(), 4u);
}

// Bookings to the second with awkward rates: every page shows the same figure for the same thing,
// worked out from the exact seconds and rounded once.
TEST_F(AdminEvaluation, PagesShowTheSameFiguresForTheSameThing) {
    // Adds dora as user 6 and gives user 3 an awkward rate. The rates are kept in cents in
    // rateCents, so the expected figures are computed in exact integers.
    database->exec(QStringLiteral(
        "insert into USERS (USER_NR, USER_NAME, USER_NAME_FULL, USER_PASS, USER_EVALUATION, USER_GROUP, "
        "USER_N_STUNDENSATZ) values (6, 'dora', 'Dora Ernst', 'x', 'Y', 1, 58.37)"));
    database->exec(QStringLiteral("update USERS set USER_N_STUNDENSATZ = 47.35 where USER_NR = 3"));
    struct Booking {
        int user, project;
        const char *day, *from, *to;
    } bookings[] = {
        {6, 10, "2024-05-06", "08:00:07", "11:41:53"}, {6, 11, "2024-05-06", "12:03:11", "15:17:29"},
        {6, 14, "2024-05-06", "15:20:00", "16:09:41"}, {6, 12, "2024-05-07", "07:58:13", "12:31:02"},
        {6, 13, "2024-05-07", "13:00:00", "17:12:19"}, {6, 10, "2024-05-08", "09:00:00", "09:19:59"},
        {3, 10, "2024-05-06", "08:00:01", "10:00:00"}, {3, 13, "2024-05-06", "10:00:00", "16:47:13"},
        {3, 14, "2024-05-08", "11:11:11", "12:34:56"}};
    std::map<int, std::int64_t> seconds; // per user
    std::map<int, std::int64_t> rateCents{{6, 5837}, {3, 4735}};
    std::int64_t all = 0;
    int nr = 500;
    for (const Booking& b : bookings) {
        database->exec(
            QStringLiteral(
                "insert into DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, "
                "DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) values (%1, %2, %3, 1, '%4', '%5', '%4', "
                "'%6')")
                .arg(nr++)
                .arg(b.user)
                .arg(b.project)
                .arg(QLatin1String(b.day), QLatin1String(b.from), QLatin1String(b.to)));
        // Each booking starts and ends on the same day, so secsTo between the two times gives its
        // exact length in seconds.
        const int s = QTime::fromString(QLatin1String(b.from)).secsTo(QTime::fromString(QLatin1String(b.to)));
        seconds[b.user] += s;
        all += s;
    }
    // Half up to hundredths of value / divisor.
    auto rounded = [](std::int64_t value, std::int64_t divisor) {
        // The integer result is in hundredths, and half rounds up for positive values. For
        // example, rounded(5, 2) = (10 + 2) / 4 = 3, that is 0.03.
        return Decimal((2 * value + divisor) / (2 * divisor), 2);
    };
    const Period may{QDate(2024, 5, 1), QDate(2024, 5, 31), {}, {}};
    // Multiplying seconds by cents per hour gives cent-seconds; dividing by 3600 in rounded()
    // turns them into cents.
    const std::int64_t allCosts = seconds[6] * rateCents[6] + seconds[3] * rateCents[3]; // cent-seconds

    // Gross (without the automatic pause): the overview, the user pages and the projects.
    const PeriodOverview gross = LoadPeriodOverview(*transaction, may, false);
    ASSERT_EQ(gross.users.size(), 2u);
    EXPECT_EQ(gross.totalCosts, rounded(allCosts, 3600)) << "not the sum of the rounded rows";
    // Multiplying all by 100 before dividing by 3600 makes rounded() return hundredths of an hour.
    EXPECT_EQ(gross.totalHours, rounded(all * 100, 3600));
    const ProjectList projects = LoadProjects(*transaction, may, false);
    const ProjectList mains = LoadProjects(*transaction, may, true);
    // The plain and the main-project lists must both reproduce the overview's gross totals
    // exactly.
    for (const ProjectList* list : {&projects, &mains}) {
        EXPECT_EQ(list->totalCosts, gross.totalCosts);
        EXPECT_EQ(list->totalHours, gross.totalHours);
    }
    // Each user's cost is rounded once from that user's exact seconds. The user's projects page
    // and days page must show the same costs and hours.
    for (const PeriodUserRow& u : gross.users) {
        SCOPED_TRACE(u.userName.toStdString());
        EXPECT_EQ(u.costs, rounded(seconds[u.userNr] * rateCents[u.userNr], 3600));
        const ProjectList own = LoadUserProjects(*transaction, may, u.userNr);
        EXPECT_EQ(own.totalCosts, u.costs) << "User / Projekte";
        EXPECT_EQ(own.totalHours, u.hours);
        const UserDays days = LoadUserDays(*transaction, may, u.userNr, false);
        EXPECT_EQ(days.totalHours, u.hours) << "User / Tage";
    }
    // A main project: its own and its sub-project's exact seconds, rounded once.
    std::int64_t hauptSeconds = 0, hauptCosts = 0;
    for (const Booking& b : bookings)
        if (b.project == 13 || b.project == 14) {
            const int s =
                QTime::fromString(QLatin1String(b.from)).secsTo(QTime::fromString(QLatin1String(b.to)));
            hauptSeconds += s;
            hauptCosts += s * rateCents[b.user];
        }
    const auto haupt = std::find_if(mains.projects.begin(), mains.projects.end(),
                                    [](const ProjectRow& p) { return p.projNr == 13; });
    ASSERT_NE(haupt, mains.projects.end());
    EXPECT_EQ(haupt->hours, rounded(hauptSeconds * 100, 3600));
    EXPECT_EQ(haupt->costs, rounded(hauptCosts, 3600));

    // The day of the company: dora's costs of Monday from its exact seconds.
    const DayOverview monday = LoadDayOverview(*transaction, QDate(2024, 5, 6), false);
    const auto doraMonday = std::find_if(monday.users.begin(), monday.users.end(), [](const UserDayRow& u) {
        return u.userName == QStringLiteral("dora");
    });
    ASSERT_NE(doraMonday, monday.users.end());
    // Dora's three Monday bookings last 13306 s (08:00:07–11:41:53), 11658 s (12:03:11–15:17:29)
    // and 2981 s (15:20:00–16:09:41).
    EXPECT_EQ(doraMonday->costs, rounded((13306 + 11658 + 2981) * rateCents[6], 3600));

    // Net (with the automatic pause): the overview and the user's days agree on hours and pauses.
    const PeriodOverview net = LoadPeriodOverview(*transaction, may, true);
    for (const PeriodUserRow& u : net.users) {
        SCOPED_TRACE(u.userName.toStdString());
        const UserDays days = LoadUserDays(*transaction, may, u.userNr, true);
        EXPECT_EQ(days.totalHours, u.hours);
        EXPECT_EQ(days.totalPauseHours, u.pauseHours);
        // Pairs net and gross users by position, which relies on both overviews listing the users
        // in the same order. The net cost must be lower once pauses are deducted.
        EXPECT_LT(u.costs, gross.users[&u - net.users.data()].costs);
    }
}

TEST_F(AdminEvaluation, ProjectsAreToldApartByNumberAndMainProjectsIncludeTheirOwnBookings) {
    Period period = march();
    const ProjectList plain = LoadProjects(*transaction, period, false);
    std::vector<std::pair<int, Decimal>> rows;
    for (const ProjectRow& p : plain.projects)
        rows.emplace_back(p.projNr, p.hours);
    // Projects 10 and 16 share a name and stay separate rows next to each other. The hours add up
    // to 5 + 1.5 + 2.5 + 2 + 0.5 + 1 = 12.50.
    EXPECT_EQ(rows, (std::vector<std::pair<int, Decimal>>{{10, d("5.00")},
                                                          {16, d("1.50")},
                                                          {11, d("2.50")},
                                                          {12, d("2.00")},
                                                          {13, d("0.50")},
                                                          {14, d("1.00")}}));
    EXPECT_EQ(plain.projects[0].price, d("500.00"));
    EXPECT_EQ(plain.projects[1].costs, d("75.00"));
    EXPECT_EQ(plain.totalHours, d("12.50"));

    const ProjectList main = LoadProjects(*transaction, period, true);
    // Six plain rows become five, because sub-project 14 is folded into main project 13.
    ASSERT_EQ(main.projects.size(), 5u);
    const ProjectRow& haupt = main.projects[4];
    EXPECT_EQ(haupt.projNr, 13);
    EXPECT_EQ(haupt.hours, d("1.50")) << "its own half hour and the sub-project's hour";
    EXPECT_EQ(haupt.price, d("120.00")) << "each part by its project's price";
    EXPECT_EQ(haupt.costs, d("65.00"));

    // Bounds by name and number: Beta to Gamma; an upper bound before the lower one moves it.
    period.setLowerBound(ProjectChoice{11, QStringLiteral("Beta")});
    period.setUpperBound(ProjectChoice{12, QStringLiteral("Gamma")});
    const ProjectList bounded = LoadProjects(*transaction, period, false);
    ASSERT_EQ(bounded.projects.size(), 2u);
    // Beta's 2.50 h plus Gamma's 2.00 h gives 4.50.
    EXPECT_EQ(bounded.totalHours, d("4.50"));
    // An upper bound of Alpha 16 lies before the lower bound Beta, so the lower bound is moved to
    // 16. Setting the lower bound to Alpha 10 then selects both Alpha projects.
    period.setUpperBound(ProjectChoice{16, QStringLiteral("Alpha")});
    EXPECT_EQ(period.lowerBound->nr, 16);
    period.setLowerBound(ProjectChoice{10, QStringLiteral("Alpha")});
    ASSERT_EQ(LoadProjects(*transaction, period, false).projects.size(), 2u) << "Alpha 10 to Alpha 16";
}

TEST_F(AdminEvaluation, PriceOfADayWithoutHoursPerDayIsPracticallyNothing) {
    // Zero hours per day and no hours per week would be the divisors of the day and week prices.
    // Those prices must come out as 0.00 instead, while price type 7 gives no price at all.
    database->exec(QStringLiteral("update KONF set KONF_PROJ_TIME_TAG = 0, KONF_PROJ_TIME_WOCHE = null"));
    database->exec(QStringLiteral("update PROJ set PROJ_PREISTYP = 7 where PROJ_NR = 10"));
    const ProjectList anna = LoadUserProjects(*transaction, march(), 2);
    EXPECT_FALSE(anna.projects[0].price.has_value()) << "an unknown price type has no price";
    EXPECT_EQ(anna.projects[1].price, d("0.00"));
    EXPECT_EQ(anna.projects[2].price, d("0.00"));
}

TEST_F(AdminEvaluation, YearGridsTotalRowIsTheSumOfItsMonths) {
    const YearOverview year = LoadYearOverview(*transaction, 2024);
    std::vector<int> order;
    for (const YearRow& r : year.projects)
        order.push_back(r.projNr);
    // months is indexed from 0, so months[2] is March and months[3] is April. Project 10's 5.00 in
    // March matches the March period list.
    EXPECT_EQ(order, (std::vector<int>{10, 16, 11, 12, 13, 14, 15})) << "hidden projects count here";
    EXPECT_EQ(year.projects[0].months[2], d("5.00"));
    EXPECT_EQ(year.projects[0].months[3], d("1.00"));
    EXPECT_EQ(year.projects[0].months[0], d("0"));
    EXPECT_EQ(year.projects[0].total, d("6.00"));
    EXPECT_EQ(year.allProjects.projectName, QStringLiteral("Alle Projekte"));
    EXPECT_EQ(year.allProjects.months[2], d("13.50"));
    EXPECT_EQ(year.allProjects.months[3], d("1.00"));
    EXPECT_EQ(year.allProjects.total, d("14.50"));
    // Checks every month's total against the sum of its project rows added with reports::add.
    for (int m = 0; m < 12; ++m) {
        Decimal sum;
        for (const YearRow& r : year.projects)
            sum = reports::add(sum, r.months[m]);
        EXPECT_EQ(year.allProjects.months[m], sum) << "month " << m + 1;
    }
    EXPECT_EQ(LoadBookingYears(*transaction), std::vector<int>{2024});
}

TEST_F(AdminEvaluation, ReportsCarryThePeriodAndLeaveOutHiddenColumns) {
    Period period = march();
    period.setLowerBound(ProjectChoice{11, QStringLiteral("Beta")});
    const PeriodSettings settings = LoadPeriodSettings(*transaction);
    EXPECT_TRUE(settings.mainProjects);
    const auto header = ReportHeader(period, settings, UserProjectsSuffix(period, QStringLiteral("anna")),
                                     QStringLiteral("User:  anna"));
    // With only a lower bound set, the text ends after "bis " with nothing following.
    EXPECT_EQ(header.value(QStringLiteral("ueberschrift_liste")),
              QStringLiteral("Zeitraum vom 01.03.2024 bis 31.03.2024 / User anna / Projekte von Beta bis "));
    // Hiding columns through the flag triple leaves 4 columns. Column 2 sums to the 12.17 net
    // hours of the March overview.
    const auto table = OverviewReport(LoadPeriodOverview(*transaction, period, true), {false, true, false});
    EXPECT_EQ(table.columnCount(), 4);
    EXPECT_EQ(table.sum(2), d("12.17"));
}

// Statistics-only administrators see the evaluations but cannot change a booking; administrators
// insert with mark 'I' and change with mark 'A', both recorded with their number.
TEST_F(AdminEvaluation, BookingEditsNeedTheFullRight) {
    // Lets the session below connect to the test database the same way the programs do. Each case
    // logs in separately and builds an access object for user 2's bookings.
    database->useForPrograms();
    QTemporaryDir folder;
    struct Case {
        const char *user, *password;
        bool allowed;
    } cases[] = {{"statistik", "zahlen", false}, {"chef", "geheim", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        AdminSession session;
        session.parseArguments(
            {database->path(), QString::fromLatin1(c.user), QString::fromLatin1(c.password)});
        ASSERT_TRUE(session.connect(folder.path()));
        ASSERT_TRUE(session.CheckAdminLogin());
        AdminBookingAccess access(session, 2);
        EXPECT_EQ(access.mayEdit(), c.allowed);
        messages.clear();
        const auto editor = access.editor();
        EXPECT_EQ(editor.has_value(), c.allowed);
        EXPECT_EQ(access.noteTransaction() != nullptr, c.allowed);
        // The refused case needs no editor and no note transaction. Its deleteBooking must fail,
        // leave booking 100 in place and report a message that starts with Berechtigung.
        if (!c.allowed) {
            EXPECT_FALSE(access.deleteBooking(100));
            EXPECT_EQ(
                database->scalar(QStringLiteral("select count(*) from DATA where DATA_NR = 100")).toInt(), 1);
            ASSERT_FALSE(messages.entries().empty());
            EXPECT_TRUE(messages.entries().front().text.startsWith(QStringLiteral("Berechtigung")));
            continue;
        }
        const auto nr =
            editor->auswert_einfuegen({10, QDate(2024, 3, 6), QTime(8, 0), QTime(9, 0), QString()});
        ASSERT_TRUE(nr.has_value());
        EXPECT_EQ(
            database
                ->scalar(QStringLiteral("select DATA_MANUELL || DATA_CHANGEUSER from DATA where DATA_NR = %1")
                             .arg(*nr))
                .toString(),
            QStringLiteral("I1"));
        // LoadDetailBookings reads through the session's own transaction, which is started and
        // committed around the call.
        session.IBTransaction1.start();
        const auto rows = LoadDetailBookings(session.IBTransaction1, 2, QDate(2024, 3, 6));
        session.IBTransaction1.commit();
        ASSERT_EQ(rows.size(), 1u);
        // Moving the start to 8:30 must store mark A, user 1 and the new time, so the three fields
        // join to "A108:30:00.0000". The booking is then deleted and its count must be 0.
        EXPECT_EQ(editor->buchung_aendern(rows[0].booking.ref(), QTime(8, 30), QTime(9, 0), std::nullopt),
                  hx::evaluation::BookingEditor::ChangeOutcome::Saved);
        EXPECT_EQ(
            database
                ->scalar(QStringLiteral("select DATA_MANUELL || DATA_CHANGEUSER || DATA_ZEIT_VON from DATA "
                                        "where DATA_NR = %1")
                             .arg(*nr))
                .toString(),
            QStringLiteral("A108:30:00.0000"));
        EXPECT_TRUE(access.deleteBooking(*nr));
        EXPECT_EQ(
            database->scalar(QStringLiteral("select count(*) from DATA where DATA_NR = %1").arg(*nr)).toInt(),
            0);
    }
}

} // namespace
