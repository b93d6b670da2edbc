// The bookings behind "Auswertung Zeitraum" for one user: the user's days and the user's project,
// known by numbers, with minutes to the second (over midnight too), their printouts and the
// booking deletes of administrators and statistics-only administrators.
#include "AdminEvaluationFixture.h"
#include "AdminSession.h"
#include "Messages.h"
#include "PeriodBookings.h"
#include "PeriodUserDetails.h"
#include "TestDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hx;
using namespace hx::admin;
using namespace hx::admin::evaluation;

namespace {

Decimal d(const char* text) {
    return *Decimal::parse(QString::fromLatin1(text));
}

std::vector<int> numbers(const std::vector<PeriodBooking>& bookings) {
    std::vector<int> nrs;
    for (const PeriodBooking& b : bookings)
        nrs.push_back(b.dataNr);
    return nrs;
}

// The company of the evaluation tests and, for anna: a booking from 22:00 to 01:30 the next day,
// one of the deleted project 99 lasting 90 seconds, one over the end of March; a user "ehemals"
// who is no longer evaluated, with an Alpha booking.
class PeriodDetail : public ::testing::Test {
protected:
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        test::FillCompany(*database);
        database->exec(QStringLiteral(
            "insert into USERS (USER_NR, USER_NAME, USER_NAME_FULL, USER_PASS, USER_EVALUATION) values "
            "(6, 'ehemals', 'Ehemals', 'x', 'N')"));
        struct Booking {
            int nr, user, project;
            const char *dayFrom, *from, *dayTo, *to, *text;
        } extra[] = {{200, 2, 10, "2024-03-06", "22:00:00", "2024-03-07", "01:30:00", "Nachtschicht"},
                     {201, 2, 99, "2024-03-07", "10:00:00", "2024-03-07", "10:01:30", "ohne Projekt"},
                     {202, 2, 10, "2024-03-31", "23:00:00", "2024-04-01", "01:00:00", ""},
                     {203, 6, 10, "2024-03-04", "13:00:00", "2024-03-04", "14:00:00", ""}};
        for (const Booking& b : extra)
            database->exec(QStringLiteral("insert into DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, "
                                          "DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS, "
                                          "DATA_TEXT) values (%1, %2, %3, 1, '%4', '%5', '%6', '%7', '%8')")
                               .arg(b.nr)
                               .arg(b.user)
                               .arg(b.project)
                               .arg(QLatin1String(b.dayFrom), QLatin1String(b.from), QLatin1String(b.dayTo),
                                    QLatin1String(b.to), QLatin1String(b.text)));
        database->exec(QStringLiteral(
            "update DATA set DATA_MANUELL = 'A', DATA_CHANGEUSER = 1, DATA_TEXT = 'Kundentermin' where "
            "DATA_NR = 101"));
        transaction = std::make_unique<db::Transaction>(database->attachment(),
                                                        db::TransactionParams::readCommittedWait(), "Test");
        transaction->start();
    }
    void TearDown() override {
        if (transaction) transaction->commit();
    }
    static Period march() { return Period{QDate(2024, 3, 1), QDate(2024, 3, 31), {}, {}}; }
    std::unique_ptr<AdminSession> login(const char* user, const char* password) {
        database->useForPrograms();
        auto session = std::make_unique<AdminSession>();
        session->parseArguments({database->path(), QString::fromLatin1(user), QString::fromLatin1(password)});
        EXPECT_TRUE(session->connect(folder.path()));
        EXPECT_TRUE(session->CheckAdminLogin());
        return session;
    }

    ScriptedMessages messages;
    QTemporaryDir folder;
    std::unique_ptr<test::TestDatabase> database;
    std::unique_ptr<db::Transaction> transaction;
};

// Every booking of the user within the days of the period, hidden and deleted projects included,
// by date and time, with minutes to the second and the administrator who changed it.
TEST_F(PeriodDetail, UserDayDetailListsEveryBookingOfTheUsersDays) {
    const auto rows = LoadUserDayDetail(*transaction, 2, QDate(2024, 3, 1), QDate(2024, 3, 31));
    EXPECT_EQ(numbers(rows), (std::vector<int>{100, 101, 102, 106, 107, 200, 201}))
        << "the booking ending on 1 April lies outside March";
    struct Expected {
        int row, projNr;
        const char *project, *minutes;
    } expected[] = {{0, 10, "Alpha", "240.00"},
                    {2, 15, "Versteckt", "60.00"},
                    {5, 10, "Alpha", "210.00"},
                    {6, 99, "", "1.50"}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.row);
        const PeriodBooking& b = rows[e.row];
        EXPECT_EQ(b.userNr, 2);
        EXPECT_EQ(b.userName, QStringLiteral("anna"));
        EXPECT_EQ(b.projNr, e.projNr);
        EXPECT_EQ(b.projectName, QString::fromLatin1(e.project));
        EXPECT_EQ(b.minutes, d(e.minutes));
    }
    EXPECT_EQ(rows[5].day, QDate(2024, 3, 6));
    EXPECT_EQ(rows[5].zeitVon, QTime(22, 0));
    EXPECT_EQ(rows[5].zeitBis, QTime(1, 30));
    EXPECT_EQ(rows[1].manuell, QStringLiteral("A"));
    EXPECT_EQ(rows[1].changedBy, QStringLiteral("Chef"));
    EXPECT_EQ(rows[1].text, QStringLiteral("Kundentermin"));
    EXPECT_TRUE(rows[0].changedBy.isEmpty());
    // The user who is not evaluated still has days.
    EXPECT_EQ(numbers(LoadUserDayDetail(*transaction, 6, QDate(2024, 3, 1), QDate(2024, 3, 31))),
              std::vector<int>{203});
}

// A project is the one of its number (two projects are called "Alpha"); none of a hidden project
// and none for a user who is not evaluated.
TEST_F(PeriodDetail, UserProjectDetailListsTheBookingsOfOneProjectNumber) {
    struct Case {
        const char* what;
        int user, project;
        std::vector<int> bookings;
    } cases[] = {{"anna Alpha, over midnight included", 2, 10, {100, 200}},
                 {"anna Haupt-Sub", 2, 14, {107}},
                 {"hidden project", 2, 15, {}},
                 {"bert's Alpha is project 16", 3, 16, {103}},
                 {"bert has no booking of project 10", 3, 10, {}},
                 {"disabled carl is evaluated", 4, 10, {105}},
                 {"user not evaluated", 6, 10, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto rows = LoadUserProjectDetail(*transaction, c.user, c.project, march().von, march().bis);
        EXPECT_EQ(numbers(rows), c.bookings);
        for (const PeriodBooking& b : rows) {
            EXPECT_EQ(b.projNr, c.project);
            EXPECT_EQ(b.userNr, c.user);
        }
    }
    const auto night = LoadUserProjectDetail(*transaction, 2, 10, march().von, march().bis);
    ASSERT_EQ(night.size(), 2u);
    EXPECT_EQ(night[1].minutes, d("210.00"));
    EXPECT_EQ(night[1].text, QStringLiteral("Nachtschicht"));
}

// The printouts: the layout by the notes box, the notes column only with it, the window's period
// and the company's names in the heading, the project's name after it for the project detail.
TEST_F(PeriodDetail, ReportsFollowTheNotesBoxAndCarryThePeriod) {
    auto session = login("statistik", "zahlen");
    UserDayDetail days(*session, march(), 2, QStringLiteral("anna"));
    EXPECT_EQ(days.caption(), QStringLiteral("Auswertung User/Tage Detailansicht User anna"));
    ASSERT_TRUE(days.load());
    UserProjectDetail project(*session, march(), 2, QStringLiteral("anna"), {10, QStringLiteral("Alpha")});
    EXPECT_EQ(project.caption(), QStringLiteral("Auswertung User anna / Detailansicht Projekt Alpha"));
    ASSERT_TRUE(project.load());
    struct Case {
        DetailReport report;
        const char *layout, *heading;
        int columns;
        const char* sum;
    } cases[] = {
        {days.report(true), "ad_time6a", "Zeitraum vom 01.03.2024 bis 31.03.2024", 9, "841.50"},
        {days.report(false), "ad_time6", "Zeitraum vom 01.03.2024 bis 31.03.2024", 8, "841.50"},
        {project.report(true), "ad_time5a", "Zeitraum vom 01.03.2024 bis 31.03.2024 / Projekt Alpha", 6,
         "450.00"},
        {project.report(false), "ad_time5", "Zeitraum vom 01.03.2024 bis 31.03.2024 / Projekt Alpha", 5,
         "450.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        EXPECT_EQ(c.report.layout, QString::fromLatin1(c.layout));
        EXPECT_EQ(c.report.header.value(QStringLiteral("ueberschrift_liste")),
                  QString::fromLatin1(c.heading));
        EXPECT_EQ(c.report.header.value(QStringLiteral("username")), QStringLiteral("User:  anna"));
        EXPECT_EQ(c.report.header.value(QStringLiteral("firma_name1")), QStringLiteral("Muster GmbH"));
        ASSERT_EQ(c.report.table.columnCount(), c.columns);
        const bool notes = c.columns == 9 || c.columns == 6;
        bool hasNotes = false;
        int minutes = -1;
        for (int i = 0; i < c.report.table.columnCount(); ++i) {
            hasNotes |= c.report.table.columns()[i].title == QStringLiteral("Notiz");
            if (c.report.table.columns()[i].title == QStringLiteral("Minuten")) minutes = i;
        }
        EXPECT_EQ(hasNotes, notes);
        ASSERT_GE(minutes, 0);
        EXPECT_EQ(c.report.table.sum(minutes), d(c.sum));
    }
}

// Deleting needs the full right: a statistics-only administrator is refused and nothing changes; an
// administrator's delete is committed at once (another connection no longer sees the booking) and
// the list is read again.
TEST_F(PeriodDetail, DeleteNeedsTheFullRightAndCommitsAtOnce) {
    transaction->commit();
    transaction.reset();
    struct Case {
        const char *user, *password;
        bool allowed;
    } cases[] = {{"statistik", "zahlen", false}, {"chef", "geheim", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        auto session = login(c.user, c.password);
        UserDayDetail detail(*session, march(), 2, QStringLiteral("anna"));
        ASSERT_TRUE(detail.load());
        EXPECT_EQ(detail.access().mayEdit(), c.allowed);
        ASSERT_EQ(detail.bookings().size(), 7u);
        messages.clear();
        EXPECT_EQ(detail.deleteBooking(200), c.allowed);
        const int stored =
            database->scalar(QStringLiteral("select count(*) from DATA where DATA_NR = 200")).toInt();
        EXPECT_EQ(stored, c.allowed ? 0 : 1);
        EXPECT_EQ(detail.bookings().size(), c.allowed ? 6u : 7u);
        if (!c.allowed) {
            ASSERT_FALSE(messages.entries().empty());
            EXPECT_TRUE(messages.entries().front().text.startsWith(QStringLiteral("Berechtigung")));
        } else {
            EXPECT_TRUE(messages.entries().empty());
            EXPECT_FALSE(session->IBTransaction1.active());
        }
        EXPECT_EQ(detail.access().editor().has_value(), c.allowed);
        EXPECT_EQ(detail.access().noteTransaction() != nullptr, c.allowed);
    }
}

// A list that cannot be read shows its numbered message and stays empty.
TEST_F(PeriodDetail, UnreadableListsShowTheirMessage) {
    AdminSession session; // never connected
    UserDayDetail days(session, march(), 2, QStringLiteral("anna"));
    UserProjectDetail project(session, march(), 2, QStringLiteral("anna"), {10, QStringLiteral("Alpha")});
    struct Case {
        std::function<bool()> load;
        const char* message;
    } cases[] = {{[&] { return days.load(); }, "(Fehler 957) Userprojekte können nicht gelesen werden!"},
                 {[&] { return project.load(); }, "(Fehler 956) Userprojekte können nicht gelesen werden!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        messages.clear();
        EXPECT_FALSE(c.load());
        EXPECT_TRUE(messages.contains(QString::fromUtf8(c.message)));
    }
    EXPECT_TRUE(days.bookings().empty());
    EXPECT_TRUE(project.bookings().empty());
}

} // namespace
