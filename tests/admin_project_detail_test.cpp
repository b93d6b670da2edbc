// The lists of the project windows of "Auswertung Zeitraum" against the small company of the admin
// evaluation tests: a project's hours per user, the bookings of one project, a main project with
// its sub-projects and all projects within the bounds, in each sort order; projects and users told
// apart by number; bookings over midnight counted to the second.
#include "AdminEvaluationFixture.h"
#include "ProjectDetail.h"

#include <gtest/gtest.h>

using namespace hx;
using namespace hx::admin::evaluation;

namespace {

Decimal d(const char* text) {
    return *Decimal::parse(QString::fromLatin1(text));
}

// Besides the company: a booking of anna on Alpha (10) over midnight (45.5 minutes), a second one of
// bert on the other Alpha (16) before his first, and bookings on Alpha (10) of a deleted and of a
// not evaluated user.
class ProjectDetailLists : public ::testing::Test {
protected:
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        test::FillCompany(*database);
        database->exec(QStringLiteral(
            "insert into USERS (USER_NR, USER_NAME, USER_NAME_FULL, USER_PASS, USER_EVALUATION, "
            "USER_DELETED) values (6, 'dora', 'Dora Eck', 'x', 'Y', 'Y')"));
        database->exec(QStringLiteral(
            "insert into USERS (USER_NR, USER_NAME, USER_NAME_FULL, USER_PASS, USER_EVALUATION, "
            "USER_DELETED) values (7, 'emil', 'Emil Fink', 'x', 'N', 'N')"));
        struct Booking {
            int nr, user, project;
            const char *dayFrom, *from, *dayTo, *to;
        } bookings[] = {{110, 2, 10, "2024-03-06", "23:30:00", "2024-03-07", "00:15:30"},
                        {111, 6, 10, "2024-03-04", "13:00", "2024-03-04", "14:00"},
                        {112, 3, 16, "2024-03-04", "07:30", "2024-03-04", "07:45"},
                        {113, 7, 10, "2024-03-04", "14:00", "2024-03-04", "15:00"}};
        for (const Booking& b : bookings)
            database->exec(QStringLiteral("insert into DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, "
                                          "DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) "
                                          "values (%1, %2, %3, 1, '%4', '%5', '%6', '%7')")
                               .arg(b.nr)
                               .arg(b.user)
                               .arg(b.project)
                               .arg(QLatin1String(b.dayFrom), QLatin1String(b.from), QLatin1String(b.dayTo),
                                    QLatin1String(b.to)));
        transaction = std::make_unique<db::Transaction>(database->attachment(),
                                                        db::TransactionParams::readCommittedWait(), "Test");
        transaction->start();
    }
    void TearDown() override {
        if (transaction) transaction->commit();
    }
    static Period march() { return Period{QDate(2024, 3, 1), QDate(2024, 3, 31), {}, {}}; }
    static std::vector<int> numbers(const std::vector<PeriodBooking>& rows) {
        std::vector<int> nrs;
        for (const PeriodBooking& b : rows)
            nrs.push_back(b.dataNr);
        return nrs;
    }

    std::unique_ptr<test::TestDatabase> database;
    std::unique_ptr<db::Transaction> transaction;
};

// Hours per evaluated, not deleted user of the project with this number, to the second; the other
// project of the same name and the hidden project count nothing here.
TEST_F(ProjectDetailLists, ProjectUsersSumTheProjectsBookingsPerUserByNumber) {
    struct Case {
        int projNr;
        std::vector<std::pair<QString, const char*>> users;
        const char* total;
    } cases[] = {
        // anna 4 h + 45.5 min over midnight; carl 1 h; dora (deleted) and emil (not evaluated) left out.
        {10, {{QStringLiteral("anna"), "4.76"}, {QStringLiteral("carl"), "1.00"}}, "5.76"},
        {16, {{QStringLiteral("bert"), "1.75"}}, "1.75"},
        {15, {}, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.projNr);
        const ProjectUsers result = LoadProjectUsers(*transaction, march(), c.projNr);
        ASSERT_EQ(result.users.size(), c.users.size());
        for (std::size_t i = 0; i < c.users.size(); ++i) {
            EXPECT_EQ(result.users[i].userName, c.users[i].first);
            EXPECT_EQ(result.users[i].hours, d(c.users[i].second));
        }
        EXPECT_EQ(result.totalHours, d(c.total));
        const auto chart = result.chartHours();
        ASSERT_EQ(chart.size(), c.users.size());
        if (!chart.empty()) {
            EXPECT_EQ(chart.front().projectName, c.users.front().first);
        }
    }
    // The user numbers come with the rows; April is outside the period.
    const ProjectUsers alpha = LoadProjectUsers(*transaction, march(), 10);
    EXPECT_EQ(alpha.users[0].userNr, 2);
    EXPECT_EQ(alpha.users[1].userNr, 4);
}

// Every sort order of every scope, over the bookings of evaluated users on visible projects.
TEST_F(ProjectDetailLists, EachSortOrderOfEachScopeListsItsBookings) {
    const ProjectDetailScope all = ProjectDetailScope::allProjects();
    const ProjectDetailScope alpha = ProjectDetailScope::project(10, QStringLiteral("Alpha"));
    const ProjectDetailScope haupt = ProjectDetailScope::mainProject(13, QStringLiteral("Haupt"));
    struct Case {
        const char* name;
        ProjectDetailScope scope;
        ProjectDetailSort sort;
        std::vector<int> dataNrs;
    } cases[] = {
        {"alle, nach Datum", all, ProjectDetailSort::ByDate, {105, 112, 100, 103, 104, 101, 106, 107, 110}},
        {"alle, nach User", all, ProjectDetailSort::ByUser, {100, 101, 106, 107, 110, 112, 103, 104, 105}},
        // Alpha (10) before Alpha (16), each by date: the two are never mixed.
        {"alle, Projekt + Datum",
         all,
         ProjectDetailSort::ByProjectDate,
         {105, 100, 110, 112, 103, 101, 106, 104, 107}},
        {"alle, Projekt + User",
         all,
         ProjectDetailSort::ByProjectUser,
         {100, 110, 105, 112, 103, 101, 106, 104, 107}},
        {"Alpha, nach Datum", alpha, ProjectDetailSort::ByDate, {105, 100, 110}},
        {"Alpha, nach User", alpha, ProjectDetailSort::ByUser, {100, 110, 105}},
        // The main project's own booking and its sub-project's.
        {"Haupt, Projekt + Datum", haupt, ProjectDetailSort::ByProjectDate, {104, 107}},
        {"Haupt, nach User", haupt, ProjectDetailSort::ByUser, {107, 104}},
        {"Haupt-Sub als Hauptprojekt",
         ProjectDetailScope::mainProject(14, QStringLiteral("Haupt-Sub")),
         ProjectDetailSort::ByDate,
         {107}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(numbers(LoadProjectDetail(*transaction, march(), c.scope, c.sort)), c.dataNrs);
    }
}

TEST_F(ProjectDetailLists, RowsCarryNamesPricesAndMinutesToTheSecond) {
    const auto rows = LoadProjectDetail(*transaction, march(), ProjectDetailScope::mainProject(13, "Haupt"),
                                        ProjectDetailSort::ByProjectDate);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].projNr, 13);
    EXPECT_EQ(rows[0].projectName, QStringLiteral("Haupt"));
    EXPECT_EQ(rows[0].userNr, 3);
    EXPECT_EQ(rows[0].userName, QStringLiteral("bert"));
    EXPECT_EQ(rows[0].nameFull, QStringLiteral("Bert Cramer"));
    EXPECT_EQ(rows[0].day, QDate(2024, 3, 4));
    EXPECT_EQ(rows[0].zeitVon, QTime(10, 30));
    EXPECT_EQ(rows[0].minutes, d("30.00"));
    EXPECT_EQ(rows[0].projPrice, d("60.00"));
    EXPECT_EQ(rows[0].projPriceType, 0);
    EXPECT_EQ(rows[1].projNr, 14);
    EXPECT_EQ(rows[1].projPrice, d("90.00"));

    const auto alpha = LoadProjectDetail(*transaction, march(), ProjectDetailScope::project(10, "Alpha"),
                                         ProjectDetailSort::ByDate);
    ASSERT_EQ(alpha.size(), 3u);
    EXPECT_EQ(alpha[2].dataNr, 110);
    EXPECT_EQ(alpha[2].minutes, d("45.50")) << "over midnight, to the second";
    EXPECT_EQ(alpha[1].minutes, d("240.00"));
}

// "Alle Projekte" keeps to the bounds by name and number; without bounds every visible project.
TEST_F(ProjectDetailLists, AllProjectsKeepToThePeriodsBounds) {
    struct Case {
        const char* name;
        std::optional<ProjectChoice> lower, upper;
        std::vector<int> dataNrs;
    } cases[] = {
        {"ohne Grenzen", std::nullopt, std::nullopt, {105, 112, 100, 103, 104, 101, 106, 107, 110}},
        // From the second Alpha: the first one (10) lies before it.
        {"Alpha (16) bis Beta", ProjectChoice{16, "Alpha"}, ProjectChoice{11, "Beta"}, {112, 103, 101}},
        {"bis Alpha (10)", std::nullopt, ProjectChoice{10, "Alpha"}, {105, 100, 110}},
        {"ab Gamma", ProjectChoice{12, "Gamma"}, std::nullopt, {104, 106, 107}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Period period = march();
        period.lowerBound = c.lower;
        period.upperBound = c.upper;
        EXPECT_EQ(numbers(LoadProjectDetail(*transaction, period, ProjectDetailScope::allProjects(),
                                            ProjectDetailSort::ByDate)),
                  c.dataNrs);
        // The bounds limit neither one project nor a main project.
        EXPECT_EQ(
            numbers(LoadProjectDetail(*transaction, period, ProjectDetailScope::mainProject(13, "Haupt"),
                                      ProjectDetailSort::ByDate)),
            (std::vector<int>{104, 107}));
    }
}

TEST_F(ProjectDetailLists, ScopesOfferTheirSortOrdersHeadingsAndReportSuffix) {
    struct Case {
        ProjectDetailScope scope;
        int sortOrders;
        ProjectDetailSort initial;
        const char *heading, *name, *suffix;
    } cases[] = {
        {ProjectDetailScope::project(10, "Alpha"), 2, ProjectDetailSort::ByDate, "Projekt", "Alpha",
         " Projekt Alpha"},
        {ProjectDetailScope::mainProject(13, "Haupt"), 4, ProjectDetailSort::ByProjectDate, "Hauptprojekt",
         "Haupt", " Projekt Haupt"},
        {ProjectDetailScope::allProjects(), 4, ProjectDetailSort::ByDate, "Alle Projekte", "Alle Projekte",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        const QStringList names = ProjectDetailSortNames(c.scope);
        ASSERT_EQ(names.size(), c.sortOrders);
        EXPECT_EQ(names[0], QStringLiteral("nach Datum"));
        EXPECT_EQ(names[1], QStringLiteral("nach User"));
        if (c.sortOrders == 4) {
            EXPECT_EQ(names[2], QStringLiteral("Projekt + Datum"));
            EXPECT_EQ(names[3], QStringLiteral("Projekt + User"));
        }
        EXPECT_EQ(InitialProjectDetailSort(c.scope), c.initial);
        EXPECT_EQ(c.scope.heading(), QString::fromUtf8(c.heading));
        EXPECT_EQ(c.scope.name(), QString::fromUtf8(c.name));
        EXPECT_EQ(ProjectDetailSuffix(c.scope), QString::fromUtf8(c.suffix));
    }
    // The report's minutes are numbers with their sum; the note is the last column.
    const auto rows = LoadProjectDetail(*transaction, march(), ProjectDetailScope::project(10, "Alpha"),
                                        ProjectDetailSort::ByDate);
    const reports::ReportTable table = ProjectDetailReport(rows);
    ASSERT_EQ(table.rowCount(), 3);
    EXPECT_EQ(table.columns()[7].title, QStringLiteral("Minuten"));
    EXPECT_EQ(table.sum(7), d("345.50"));
    EXPECT_EQ(table.columns().back().title, QStringLiteral("Notiz"));
}

} // namespace
