// The main window's periodic work against a real database: sign-off marks, due to-dos, today's
// hours and the hours line, the colleague list and its tips, the group list; and the ways the
// client ends (publishing the last state), the window placement and the fax folder count.
#include "Booking.h"
#include "ClientStartup.h"
#include "Clock.h"
#include "Colleagues.h"
#include "ClientDataModule.h"
#include "Login.h"
#include "MainTick.h"
#include "Messages.h"
#include "Operation.h"
#include "Shutdown.h"
#include "TestDatabase.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace hx::db {
// Lets googletest print db::Decimal values in failure messages as their text form; it must sit in
// namespace hx::db so lookup finds it next to the type.
void PrintTo(const Decimal& value, std::ostream* os) {
    *os << value.toString().toStdString();
}
} // namespace hx::db

using namespace hx;
using namespace hx::client;

namespace {

// The texts the client shows or returns when it must end. The two sign-off texts differ only in
// their first sentence, which names who signed the user off.
const QString kConnectionLost =
    QStringLiteral("Verbindung zur Datenbank wurde unterbrochen, Programm wird beendet!");
const QString kSignedOffElsewhere =
    QStringLiteral("USER wurde an einer anderen Stelle erneut angemeldet!\r\nHoravia wird nun beendet!");
const QString kSignedOffByDatabase =
    QStringLiteral("USER wurde von der Datenbank abgemeldet!\r\nHoravia wird nun beendet!");

// Creates one QCoreApplication on first call and keeps it for the whole test run. argc and argv
// are static because QCoreApplication keeps referring to them, so they must outlive it.
QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "main_tick_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Day 0 of the weekday tables: 2024-03-04 is a Monday, so kMonday.addDays(n) hits weekday n of
// session.targetMinutes.
const QDate kMonday(2024, 3, 4);

// Reduces a colleague list to its names, in list order, so whole lists can be compared in one
// EXPECT_EQ.
std::vector<QString> names(const std::vector<Colleague>& colleagues) {
    std::vector<QString> result;
    for (const Colleague& c : colleagues)
        result.push_back(c.name);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Tick readings, today's hours, colleagues

class MainTickTest : public ::testing::Test {
protected:
    // Builds a fresh database for each test with two projects (10 Alpha, 20 Beta), three groups
    // including group number 0, eight users and their contact lists, and a session for user 1
    // (anna) in group 1.
    void SetUp() override {
        HX_REQUIRE_TARGET();
        application();
        // German number formatting gives the hours line its decimal comma and thousands dot, e.g.
        // "6,5 h" and "2.006,50 h"; TearDown puts back the C locale.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Clock::reset();
        database = std::make_unique<test::TestDatabase>();
        dm.emplace();
        database->connect(*dm);
        // Group 0 "Zentrale" is inserted too, so a group number of zero has a real row and list
        // entry.
        for (auto [nr, name] : {std::pair{10, "Alpha"}, {20, "Beta"}})
            database->exec(
                QStringLiteral("insert into PROJ (PROJ_NR, PROJ_NAME) values (%1, '%2')").arg(nr).arg(name));
        for (auto [nr, name] : {std::pair{1, "Vertrieb"}, {2, "Technik"}, {0, "Zentrale"}})
            database->exec(QStringLiteral("insert into GROUPS (GROUP_NR, GROUP_NAME) values (%1, '%2')")
                               .arg(nr)
                               .arg(name));
        // anna is the user; her group 1 has bert, carl (not logged in) and gina; her contacts are
        // dora, finn, gina, hugo (not logged in) and herself.
        struct User {
            // One USERS row: group and active flag are spliced into the SQL as raw text, so "null"
            // becomes SQL NULL; a project of 0 is written as NULL as well.
            int nr;
            const char* name;
            const char* group;
            const char* active;
            int status, proj;
        } users[] = {
            {1, "anna", "1", "Y", 1, 10}, {2, "bert", "1", "Y", 1, 10}, {3, "carl", "1", "N", 0, 0},
            {4, "dora", "2", "Y", 2, 20}, {5, "emil", "2", "Y", 0, 20}, {6, "finn", "null", "Y", 0, 0},
            {7, "gina", "1", "Y", 0, 0},  {8, "hugo", "2", "N", 1, 10},
        };
        // USER_STATUS 1, 2 and 0 stand for working, do-not-disturb and away in these tests. carl
        // and hugo have USER_ACTIVE 'N', so they count as not logged in.
        for (const User& u : users)
            database->exec(QStringLiteral("insert into USERS (USER_NR, USER_NAME, USER_PASS, USER_GROUP, "
                                          "USER_ACTIVE, USER_STATUS, USER_PROJ) values (%1, '%2', 'pw', %3, "
                                          "'%4', %5, %6)")
                               .arg(u.nr)
                               .arg(QLatin1String(u.name), QLatin1String(u.group), QLatin1String(u.active))
                               .arg(u.status)
                               .arg(u.proj == 0 ? QStringLiteral("null") : QString::number(u.proj)));
        // Pairs of (user, shown user). User 1 lists 4, 6, 7, 8 and herself; the lists of users 2
        // and 5 must never leak into what user 1 sees.
        for (auto [nr, show] :
             {std::pair{1, 4}, {1, 6}, {1, 7}, {1, 8}, {1, 1}, {2, 5}, {2, 6}, {2, 7}, {5, 7}})
            database->exec(QStringLiteral("insert into SHOWUSERS (SHOWUSERS_USER_NR, SHOWUSERS_USER_SHOW) "
                                          "values (%1, %2)")
                               .arg(nr)
                               .arg(show));
        // The session must agree with anna's row: userNr 1 and groupNr 1 are what the colleague
        // queries filter on.
        session.userNr = 1;
        session.groupNr = 1;
    }
    // The data module is destroyed here, before the database member, because TearDown runs before
    // the fixture's own member destructors.
    void TearDown() override {
        dm.reset();
        Clock::reset();
        QLocale::setDefault(QLocale::c());
    }

    // Inserts one booking for project 10 with status 1. DATA_NR counts up from 1 per test, so the
    // third call in a test creates DATA_NR 3.
    void book(int user, const QDate& from, const char* timeFrom, const QDate& to, const char* timeTo) {
        database->exec(
            QStringLiteral("insert into DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, "
                           "DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) values (%1, %2, 10, 1, '%3', "
                           "'%4', '%5', '%6')")
                .arg(++lastDataNr)
                .arg(user)
                .arg(from.toString(Qt::ISODate), QLatin1String(timeFrom), to.toString(Qt::ISODate),
                     QLatin1String(timeTo)));
    }
    // Automatic pause: from 6 hours of work a break of 45 minutes is due.
    void switchOnAutomaticPause() {
        // Only the first pause rule is set (45 minutes from 6 hours); the second and third
        // thresholds are zeroed and voluntary pauses are off. The session flag is set as well,
        // since the reading also consults session.autoPause.
        database->exec(
            "update KONF set KONF_USER_AUTOPAUSE = 'Y', KONF_USER_AUTOP1_AB = 6, KONF_USER_AUTOP1 = 45, "
            "KONF_USER_AUTOP2_AB = 0, KONF_USER_AUTOP3_AB = 0, KONF_USER_AUTOPFR = 'N' "
            "where KONF_A_INDEX = 1");
        session.autoPause = true;
    }
    // Returns -1 when no hours were read, so a missing value fails a comparison visibly instead of
    // throwing.
    db::Decimal todayHours(const QDate& day) {
        return ReadTickValues(*dm, session, day, true).hoursToday.value_or(db::Decimal(-1, 0));
    }

    std::unique_ptr<test::TestDatabase> database;
    // Held in an optional so each test can emplace a new one and TearDown can destroy it at a
    // chosen point.
    std::optional<TDM1> dm;
    ScriptedMessages messages;
    UserSession session;
    int lastDataNr = 0;
};

// USER_KILLED 'Y' wins over USER_ACTIVE and gives the "signed on elsewhere" text. USER_KILLED 'N'
// with USER_ACTIVE 'N' means the database signed the user off. A NULL active flag does not sign
// off.
TEST_F(MainTickTest, SignOffMarksEndTheSession) {
    struct Case {
        const char* killed;
        const char* active;
        bool signedOff;
        QString message; // the client's last words when signed off
    } cases[] = {
        {"'N'", "'Y'", false, {}},
        {"'Y'", "'Y'", true, kSignedOffElsewhere},
        {"'N'", "'N'", true, kSignedOffByDatabase},
        {"'Y'", "'N'", true, kSignedOffElsewhere},
        {"'N'", "null", false, {}}, // only an explicit 'N' signs off
    };
    // The same session row is rewritten for each case, so every reading sees only that case's
    // flags.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.killed) + "/" + c.active);
        database->exec(QStringLiteral("update USERS set USER_KILLED = %1, USER_ACTIVE = %2 where USER_NR = 1")
                           .arg(QLatin1String(c.killed), QLatin1String(c.active)));
        const TickReadings readings = ReadTickValues(*dm, session, kMonday, false);
        EXPECT_EQ(readings.marks.signedOff(), c.signedOff);
        if (c.signedOff) {
            EXPECT_EQ(SignOffMessage(readings.marks), c.message);
        }
        // Each reading must leave the main transaction closed, whatever marks it found.
        EXPECT_FALSE(dm->IBTransMain.active());
    }
    EXPECT_TRUE(messages.entries().empty());

    // The user's row deleted: as signed off, with its own message.
    database->exec("delete from USERS where USER_NR = 1");
    // A missing user row sets marks.deleted, which signedOff() also reports, and SignOffMessage
    // picks a third text for it.
    const TickReadings readings = ReadTickValues(*dm, session, kMonday, false);
    EXPECT_TRUE(readings.marks.deleted);
    EXPECT_TRUE(readings.marks.signedOff());
    EXPECT_EQ(SignOffMessage(readings.marks),
              QStringLiteral("USER wurde aus der Datenbank gelöscht!\r\nHoravia wird nun beendet!"));
}

// A to-do counts when it belongs to user 1, is not done and is due today or earlier. Future, done,
// foreign and undated to-dos are left out, so 3 of the 8 rows count.
TEST_F(MainTickTest, DueTodosCountUntilToday) {
    struct Todo {
        int user;
        const char* due;
        const char* done;
        bool counts;
    } todos[] = {
        {1, "current_date - 1", "'N'", true},  {1, "current_date", "'N'", true},
        {1, "current_date - 30", "'N'", true}, {1, "current_date + 1", "'N'", false},
        {1, "current_date - 1", "'Y'", false}, {1, "current_date", "'Y'", false},
        {2, "current_date - 1", "'N'", false}, {1, "null", "'N'", false},
    };
    // expected adds each case's bool, so it becomes the number of counting rows, here 3.
    int id = 0, expected = 0;
    for (const Todo& t : todos) {
        database->exec(QStringLiteral("insert into TODO (TODO_ID, TODO_WAS, TODO_USER, TODO_BIS_DAT, "
                                      "TODO_ERLEDIGT) values (%1, 'Aufgabe', %2, %3, %4)")
                           .arg(++id)
                           .arg(t.user)
                           .arg(QLatin1String(t.due), QLatin1String(t.done)));
        expected += t.counts;
    }
    const TickReadings readings = ReadTickValues(*dm, session, kMonday, false);
    EXPECT_FALSE(readings.marks.signedOff());
    EXPECT_EQ(readings.dueTodos, expected);
    // With the last argument false the hours are not read at all and hoursToday stays empty.
    EXPECT_FALSE(readings.hoursToday) << "the hours line is not shown";

    database->exec("update TODO set TODO_ERLEDIGT = 'Y' where TODO_USER = 1");
    EXPECT_EQ(ReadTickValues(*dm, session, kMonday, false).dueTodos, 0);
    EXPECT_TRUE(messages.entries().empty());
}

// With the connection gone, the read error surfaces as a db::DbError. Its text starts with the
// numbered prefix and a blank line; only the prefix is checked, because the database's own message
// follows.
TEST_F(MainTickTest, TickReadFailureIsRaisedWithItsPrefix) {
    dm->IBDatabase1.disconnect();
    try {
        ReadTickValues(*dm, session, kMonday, true);
        FAIL() << "no error raised";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.text().startsWith(
            QStringLiteral("Fehler(014), User-Status kann nicht gelesen werden!\r\n\r\n")))
            << e.text().toStdString();
    }
}

// Only user 1's bookings that start on the given day count, each up to its stored end: 2 + 2.5 + 2
// = 6.5 hours. The bookings of the day before and after, and bert's ten hours, are ignored.
TEST_F(MainTickTest, TodayHoursTakeOnlyTodaysBookingsUpToTheLastAdvance) {
    book(1, kMonday, "08:00:00", kMonday, "10:00:00");
    book(1, kMonday, "10:00:00", kMonday, "12:30:00");
    // The open booking: its end is the last advance.
    book(1, kMonday, "13:00:00", kMonday, "15:00:00");
    // Not today's: started yesterday, tomorrow, or another user's.
    book(1, kMonday.addDays(-1), "22:00:00", kMonday.addDays(-1), "23:59:59");
    book(1, kMonday.addDays(1), "08:00:00", kMonday.addDays(1), "17:00:00");
    book(2, kMonday, "07:00:00", kMonday, "17:00:00");

    // The hours are decimals with two places: {650, 2} is 6.50. A day with no bookings still
    // yields 0 rather than an empty value.
    struct Case {
        bool autoPause;
        QDate day;
        db::Decimal hours;
        QString line;
    } cases[] = {
        {false, kMonday, {650, 2}, QStringLiteral("Arbeitszeit heute: 6,5 h")},
        // 30 minutes between the bookings, 45 due: 15 minutes are deducted.
        {true, kMonday, {625, 2}, QStringLiteral("Arbeitszeit heute: 6,25 h")},
        {false, kMonday.addDays(2), {0, 2}, QStringLiteral("Arbeitszeit heute: 0 h")},
        {true, kMonday.addDays(2), {0, 2}, QStringLiteral("Arbeitszeit heute: 0 h")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString() + (c.autoPause ? " with pause" : ""));
        // Nothing switches the pause off again, so once the second case turns it on it stays on
        // for the later cases and for the check after the loop.
        if (c.autoPause) switchOnAutomaticPause();
        const TickReadings readings = ReadTickValues(*dm, session, c.day, true);
        ASSERT_TRUE(readings.hoursToday);
        EXPECT_EQ(*readings.hoursToday, c.hours) << readings.hoursToday->toString().toStdString();
        EXPECT_EQ(HoursLineText(*readings.hoursToday, session, c.day), c.line);
    }

    // The next advance of the open booking shows at the next tick.
    database->exec(QStringLiteral("update DATA set DATA_ZEIT_BIS = '15:30:00' where DATA_NR = 3"));
    // Moving the open booking's end to 15:30 gives 7 hours of work. The automatic pause is still
    // on, and the 30-minute gap is 15 short of 45, so 6.75.
    EXPECT_EQ(todayHours(kMonday), db::Decimal(675, 2)) << "7 h less 15 minutes";
    EXPECT_TRUE(messages.entries().empty());
}

TEST_F(MainTickTest, HoursLineFollowsTheTwoSettings) {
    session.targetMinutes = {480, 480, 480, 481, 360, 0, 0};
    // The month values in minutes exclude today. 9600 min is 160 h, plus 6.5 h today gives 166,50.
    // 9120 min is 152 h, plus Monday's 8 h target gives 160, and 160 - 166.5 = -6,50.
    session.monthWorkedMinutes = 9600;
    session.monthTargetMinutes = 9120;
    // Without the month values the line starts with "Arbeitszeit heute"; with them it is shortened
    // to "heute".
    struct Case {
        bool day, month; // show day difference, show month values
        int hundredths;  // today's hours
        int weekday;     // 0: Monday
        const char* line;
    } cases[] = {
        {false, false, 650, 0, "Arbeitszeit heute: 6,5 h"},
        {true, false, 650, 0, "Arbeitszeit heute: 6,5 h / Diff: 1,50 h"},
        // The month difference counts today's target also without the day difference.
        {false, true, 650, 0, "heute: 6,5 h / Monat: 166,50 h / Diff: -6,50 h"},
        {true, true, 650, 0, "heute: 6,5 h / Diff: 1,50 h / Monat: 166,50 h / Diff: -6,50 h"},
        {true, true, 0, 0, "heute: 0 h / Diff: 8,00 h / Monat: 160,00 h / Diff: 0,00 h"},
        {true, false, 800, 0, "Arbeitszeit heute: 8 h / Diff: 0,00 h"},
        {true, false, 825, 0, "Arbeitszeit heute: 8,25 h / Diff: -0,25 h"},
        {true, false, 802, 3, "Arbeitszeit heute: 8,02 h / Diff: 0,00 h"}, // never "-0,00"
        {true, false, 633, 4, "Arbeitszeit heute: 6,33 h / Diff: -0,33 h"},
        {true, false, 875, 5, "Arbeitszeit heute: 8,75 h / Diff: -8,75 h"},
    };
    // Both settings are session flags read by HoursLineText alone; no database access is involved.
    for (const Case& c : cases) {
        session.showDayDifference = c.day;
        session.showMonthValues = c.month;
        EXPECT_EQ(HoursLineText({c.hundredths, 2}, session, kMonday.addDays(c.weekday)),
                  QString::fromUtf8(c.line));
    }

    // Month values in the thousands.
    session.showDayDifference = true;
    session.showMonthValues = true;
    // 120000 min is 2000 h, plus 6.5 h today gives 2006.50. 200000 min is 3333.33 h, plus the 8 h
    // target gives 3341.33, and 3341.33 - 2006.50 = 1334,83. Thousands get a grouping dot.
    session.monthWorkedMinutes = 120000;
    session.monthTargetMinutes = 200000;
    EXPECT_EQ(HoursLineText({650, 2}, session, kMonday),
              QStringLiteral("heute: 6,5 h / Diff: 1,50 h / Monat: 2.006,50 h / Diff: 1.334,83 h"));
}

// On the first of the month, LoadMonthValues finds nothing before today: the February 29 booking
// is not counted. The month part then repeats today: 6,50 worked and 8 - 6.5 = 1,50 difference.
TEST_F(MainTickTest, FirstOfTheMonthShowsOnlyToday) {
    const QDate first(2024, 3, 1); // a Friday
    book(1, first.addDays(-1), "08:00:00", first.addDays(-1), "16:00:00");
    book(1, first, "08:00:00", first, "14:30:00");
    session.targetMinutes = {480, 480, 480, 480, 480, 0, 0};
    session.showDayDifference = true;
    session.showMonthValues = true;
    Clock::set(QDateTime(first, QTime(14, 30)));
    // The month values depend on the clock's date, so the clock is pinned to the first before
    // loading.
    ASSERT_TRUE(LoadMonthValues(*dm, session));
    EXPECT_EQ(session.monthWorkedMinutes, 0);
    EXPECT_EQ(session.monthTargetMinutes, 0);
    const TickReadings readings = ReadTickValues(*dm, session, first, true);
    ASSERT_TRUE(readings.hoursToday);
    EXPECT_EQ(HoursLineText(*readings.hoursToday, session, first),
              QStringLiteral("heute: 6,5 h / Diff: 1,50 h / Monat: 6,50 h / Diff: 1,50 h"));
}

// An ordinary user sees the logged-in members of his own group plus his logged-in contacts, never
// himself. carl and hugo (not active) stay hidden, and a user without a group sees only his
// contacts.
TEST_F(MainTickTest, OrdinaryUserSeesHisGroupAndHisContacts) {
    struct Case {
        std::optional<int> group;
        int groupCode; // what the (hidden) group list carries
        std::vector<QString> seen;
    } cases[] = {
        {1, kGroupStandard, {"bert", "dora", "finn", "gina"}},
        {1, kGroupAll, {"bert", "dora", "finn", "gina"}}, // the group list is not his to use
        {2, kGroupStandard, {"dora", "emil", "finn", "gina"}},
        {std::nullopt, kGroupStandard, {"dora", "finn", "gina"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group ? c.group.value() : -1);
        database->exec(QStringLiteral("update USERS set USER_GROUP = %1 where USER_NR = 1")
                           .arg(c.group ? QString::number(*c.group) : QStringLiteral("null")));
        session.groupNr = c.group;
        // The group code is passed, but for a non-admin kGroupAll gives the same list as
        // kGroupStandard.
        const std::vector<Colleague> seen = RefreshColleagues(*dm, session, c.groupCode);
        EXPECT_EQ(names(seen), c.seen);
    }
    // The checks below show each colleague keeps his stored USER_STATUS: bert 1, dora 2, finn 0.
    session.groupNr = 1;
    const std::vector<Colleague> seen = RefreshColleagues(*dm, session, kGroupStandard);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].userNr, 2);
    EXPECT_EQ(seen[0].status, 1);
    EXPECT_EQ(seen[1].userNr, 4);
    EXPECT_EQ(seen[1].status, 2);
    EXPECT_EQ(seen[2].userNr, 6);
    EXPECT_EQ(seen[2].status, 0);
    EXPECT_FALSE(dm->IBTransactionUserStatus.active());

    // A colleague who ends his client leaves the list; one who is away stays.
    database->exec("update USERS set USER_ACTIVE = 'N' where USER_NR = 2");
    database->exec("update USERS set USER_STATUS = 0 where USER_NR = 4");
    const std::vector<Colleague> later = RefreshColleagues(*dm, session, kGroupStandard);
    EXPECT_EQ(names(later), (std::vector<QString>{"dora", "finn", "gina"}));
    EXPECT_EQ(later[0].status, 0);
    EXPECT_TRUE(messages.entries().empty());
}

// bert's last sign of life is 60 seconds old and dora's 20, so the cut-off lies between the two.
// finn has no USERSESSIONS row and keeps his stored status.
TEST_F(MainTickTest, ColleaguesWithoutSignOfLifeAreShownAbsent) {
    // bert (2, In Arbeit) was killed a minute ago; dora (4, Bitte nicht stören) is alive; finn's
    // client is from before sessions were recorded.
    database->exec("insert into USERSESSIONS (SESSION_USER_NR, SESSION_STAMP, SESSION_SEEN) values "
                   "(2, 'a', dateadd(-60 second to CURRENT_TIMESTAMP))");
    database->exec("insert into USERSESSIONS (SESSION_USER_NR, SESSION_STAMP, SESSION_SEEN) values "
                   "(4, 'b', dateadd(-20 second to CURRENT_TIMESTAMP))");
    database->exec("update USERS set USER_PROJ = 10 where USER_NR in (2, 4)");
    session.groupNr = 1;
    // Both the standard and the admin "all" query must apply the sign-of-life check.
    for (int groupCode : {kGroupStandard, kGroupAll}) {
        session.admin = groupCode == kGroupAll;
        std::map<int, int> status;
        for (const Colleague& c : RefreshColleagues(*dm, session, groupCode))
            status[c.userNr] = c.status;
        EXPECT_EQ(status[2], 0) << groupCode;
        EXPECT_EQ(status[4], 2) << groupCode;
    }
    EXPECT_EQ(ColleagueInfoTip(*dm, 2), QStringLiteral("Abwesend"));
    EXPECT_EQ(ColleagueInfoTip(*dm, 4), QStringLiteral("Alpha"));
    EXPECT_TRUE(messages.entries().empty());
}

// Only admin or seesEverybody unlock the group choice: kGroupAll lists every logged-in user but
// herself, and group number plus kGroupOffset lists that group. kGroupStandard falls back to group
// and contacts even for an admin.
TEST_F(MainTickTest, AdministratorChoosesWhomToSee) {
    struct Case {
        bool admin, seesEverybody;
        int groupCode;
        std::vector<QString> seen;
    } cases[] = {
        {true, false, kGroupAll, {"bert", "dora", "emil", "finn", "gina"}},
        {false, true, kGroupAll, {"bert", "dora", "emil", "finn", "gina"}},
        {true, false, 1 + kGroupOffset, {"bert", "gina"}},
        {false, true, 2 + kGroupOffset, {"dora", "emil"}},
        {true, false, 0 + kGroupOffset, {}},
        {true, true, kGroupStandard, {"bert", "dora", "finn", "gina"}},
    };
    // Moving carl into group 0 shows that a group is filtered by login too: group 0 then lists
    // nobody.
    database->exec("update USERS set USER_GROUP = 0 where USER_NR = 3"); // not logged in
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groupCode);
        session.admin = c.admin;
        session.seesEverybody = c.seesEverybody;
        EXPECT_EQ(names(RefreshColleagues(*dm, session, c.groupCode)), c.seen);
    }
    // Herself in her own group: never listed.
    session.admin = true;
    // anna is in group 1, so this query would reach her row if self were not excluded.
    for (const Colleague& c : RefreshColleagues(*dm, session, 1 + kGroupOffset))
        EXPECT_NE(c.userNr, 1);
    EXPECT_TRUE(messages.entries().empty());
}

// Colleague failures are shown as messages rather than raised. The list comes back empty, and the
// tip still answers "Abwesend" after its own message.
TEST_F(MainTickTest, ColleagueListFailuresAreReported) {
    dm->IBDatabase1.disconnect();
    EXPECT_TRUE(RefreshColleagues(*dm, session, kGroupStandard).empty());
    EXPECT_EQ(messages.texts(),
              std::vector<QString>{QStringLiteral("(Fehler 020) User-Status kann nicht gelesen werden!")});
    messages.clear();
    EXPECT_EQ(ColleagueInfoTip(*dm, 2), QStringLiteral("Abwesend"));
    EXPECT_EQ(messages.texts(),
              std::vector<QString>{QStringLiteral("(Fehler 025) Username wurde nicht gefunden!")});
}

// RunTick reads the tick values and, unless the user is signed off, the same colleague list
// RefreshColleagues returns. Afterwards no transaction may remain open.
TEST_F(MainTickTest, TickReadsTheColleaguesWithItsChecks) {
    // The booking is left in its initial state; per the trailing comment that is away, leaving the
    // heartbeat nothing to do.
    Booking booking(*dm, session); // away: the heartbeat has nothing to do
    const TickResult tick = RunTick(*dm, session, booking, kMonday, true, kGroupStandard);
    EXPECT_FALSE(tick.ended());
    EXPECT_EQ(names(tick.colleagues), names(RefreshColleagues(*dm, session, kGroupStandard)));
    EXPECT_EQ(names(tick.colleagues), (std::vector<QString>{"bert", "dora", "finn", "gina"}));
    EXPECT_FALSE(dm->IBTransMain.active());
    EXPECT_FALSE(dm->IBTransactionUserStatus.active());

    // Signed off: the tick ends before the list.
    database->exec("update USERS set USER_KILLED = 'Y' where USER_NR = 1");
    // Once a sign-off mark is read, the tick stops: no colleague list is fetched and
    // readings.colleagues stays empty.
    const TickResult ended = RunTick(*dm, session, booking, kMonday, true, kGroupStandard);
    EXPECT_TRUE(ended.ended());
    EXPECT_TRUE(ended.colleagues.empty());
    EXPECT_FALSE(ended.readings.colleagues);
    EXPECT_TRUE(messages.entries().empty());
}

// The tip shows the project name only for a status above 0 on a row that is neither deleted nor
// disabled; any other case, an unknown user included, gives "Abwesend". hugo shows that the active
// flag is not consulted here.
TEST_F(MainTickTest, ColleagueTipShowsTheProjectOrAbwesend) {
    database->exec(
        "insert into USERS (USER_NR, USER_NAME, USER_ACTIVE, USER_STATUS, USER_PROJ, USER_DELETED) "
        "values (20, 'olga', 'Y', 1, 10, 'Y')");
    database->exec(
        "insert into USERS (USER_NR, USER_NAME, USER_ACTIVE, USER_STATUS, USER_PROJ, USER_DISABLED) "
        "values (21, 'paul', 'Y', 1, 10, 'Y')");
    database->exec("insert into USERS (USER_NR, USER_NAME, USER_ACTIVE, USER_STATUS, USER_PROJ) "
                   "values (22, 'quirin', 'Y', -1, 10)");
    struct Case {
        int userNr;
        QString tip;
    } cases[] = {
        {2, "Alpha"},     // in Arbeit
        {4, "Beta"},      // bitte nicht stören
        {5, "Abwesend"},  // away, project kept
        {8, "Alpha"},     // not logged in but his row says working
        {20, "Abwesend"}, // deleted
        {21, "Abwesend"}, // disabled
        {22, "Abwesend"}, // status below 0
        {99, "Abwesend"}, // gone
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColleagueInfoTip(*dm, c.userNr), c.tip) << c.userNr;
    EXPECT_FALSE(dm->IBTransaction2.active());
    EXPECT_TRUE(messages.entries().empty());
}

// The list always starts with Standard (-10) and Alle (-20). Each group follows with its number
// plus 255 (0 → 255, 1 → 256, 2 → 257); their order is not checked, hence the map.
TEST_F(MainTickTest, GroupListStartsWithStandardAndAlle) {
    const std::vector<GroupListEntry> entries = FillGroupList(*dm);
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].caption, "Standard");
    EXPECT_EQ(entries[0].code, -10);
    EXPECT_EQ(entries[1].caption, "Alle");
    EXPECT_EQ(entries[1].code, -20);
    std::map<QString, int> groups;
    for (size_t i = 2; i < entries.size(); ++i)
        groups[entries[i].caption] = entries[i].code;
    EXPECT_EQ(groups, (std::map<QString, int>{{"Vertrieb", 256}, {"Technik", 257}, {"Zentrale", 255}}));
    EXPECT_FALSE(dm->IBTrans1.active());

    database->exec("delete from GROUPS");
    // With no groups left, only the two fixed entries remain.
    EXPECT_EQ(FillGroupList(*dm).size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// Ending the client

class ShutdownTest : public ::testing::Test {
protected:
    // Logs anna in properly and gives the booking two projects with Alpha selected, so the
    // shutdown paths start from a real session.
    void SetUp() override {
        HX_REQUIRE_TARGET();
        application();
        Clock::reset();
        database = std::make_unique<test::TestDatabase>();
        dm.emplace();
        database->connect(*dm);
        for (auto [nr, name] : {std::pair{10, "Alpha"}, {20, "Beta"}})
            database->exec(
                QStringLiteral("insert into PROJ (PROJ_NR, PROJ_NAME) values (%1, '%2')").arg(nr).arg(name));
        // The row has only name and password; the login fills in the rest that the shutdown tests
        // read back.
        database->exec("insert into USERS (USER_NR, USER_NAME, USER_PASS) values (1, 'anna', 'pw')");
        StartOptions options;
        options.userName = "anna";
        options.password = "pw";
        ASSERT_TRUE(LoginUser(*dm, options, session, {}));
        booking = std::make_unique<Booking>(*dm, session);
        booking->setProjectList({{"Alpha", 10}, {"Beta", 20}});
        booking->selectProject(0);
    }
    void TearDown() override {
        booking.reset();
        dm.reset();
        Clock::reset();
    }

    // Reads user 1's row as "status/project/active", with a missing project shown as 0, e.g.
    // "1/10/N".
    QString userRow() {
        return database
            ->scalar("select USER_STATUS || '/' || coalesce(USER_PROJ, 0) || '/' || USER_ACTIVE from USERS "
                     "where USER_NR = 1")
            .toString();
    }
    // Joins the booking's end date and time into one timestamp, so it can be compared with the
    // server clock.
    QDateTime bookingEnd(int dataNr) {
        return database
            ->scalar(QStringLiteral("select cast(DATA_DATE_BIS + DATA_ZEIT_BIS as timestamp) from DATA where "
                                    "DATA_NR = %1")
                         .arg(dataNr))
            .toDateTime();
    }
    db::Value closeCode(int dataNr) {
        return database->scalar(
            QStringLiteral("select DATA_MANUELL from DATA where DATA_NR = %1").arg(dataNr));
    }
    // Server time, not the client clock, because the bookings are stamped by the server.
    QDateTime serverNow() {
        return database->scalar("select current_timestamp from RDB$DATABASE").toDateTime();
    }
    // Pretends the last advance of every booking lies back at the start of the day.
    void endBookingsEarly() {
        // Every booking then ends at 00:00:02 with no close code, so any later end near the server
        // time proves the shutdown wrote it.
        database->exec(
            "update DATA set DATA_ZEIT_VON = '00:00:01', DATA_ZEIT_BIS = '00:00:02', DATA_MANUELL = null");
    }
    // The final write of USER_ACTIVE = 'N' fails; everything before it works.
    void refuseLoggingOff() {
        // The trigger rejects only the change of USER_ACTIVE from 'Y' to 'N', so the writes before
        // the final one still succeed.
        database->exec("create exception HX_FAIL 'fault'");
        database->exec(
            "create trigger HX_LOGOFF for USERS before update as begin if (new.USER_ACTIVE = 'N' and "
            "old.USER_ACTIVE = 'Y') then exception HX_FAIL; end");
        test::TestDatabase::reprepare(*dm);
    }

    std::unique_ptr<test::TestDatabase> database;
    std::optional<TDM1> dm;
    ScriptedMessages messages;
    UserSession session;
    std::unique_ptr<Booking> booking;
};

using EndWay = void (*)(TDM1&, Booking&, const UserSession&);
// One way of ending the client, with the message it should show when writing USER_ACTIVE = 'N'
// fails; an empty text means that way stays silent.
struct Way {
    const char* name;
    EndWay end;
    QString failure; // shown when the final status cannot be written
};
// The three ways share one signature, so every shutdown test runs each in turn. Quit and session
// end show differently numbered errors; power end shows none.
const Way kWays[] = {
    {"QuitClient", QuitClient, QStringLiteral("(Fehler 024) User-Status kann nicht gespeichert werden!")},
    {"OnWindowsQueryEndSession", OnWindowsQueryEndSession,
     QStringLiteral("(Fehler 014) User-Status kann nicht gespeichert werden!")},
    {"OnPowerEnd", OnPowerEnd, {}},
};

// When working (status 1 or 2), each way ends the open booking at the current server time, sets
// its close code to a blank value that is not NULL, and writes 'N' while keeping status and
// project.
TEST_F(ShutdownTest, EndingWhileWorkingEndsTheBookingNowAndKeepsTheStatus) {
    struct Case {
        int status;
        int position;
    } cases[] = {{InArbeit, 0}, {BitteNichtStoeren, 1}};
    for (const Way& way : kWays) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(way.name) + " " + std::to_string(c.status));
            // The previous way wrote 'N', so the row is made active again before the next run.
            database->exec("update USERS set USER_ACTIVE = 'Y' where USER_NR = 1");
            booking->selectProject(c.position);
            booking->SetStatus(c.status);
            const int open = booking->openBooking();
            ASSERT_NE(open, 0);
            endBookingsEarly();
            way.end(*dm, *booking, session);
            EXPECT_LE(std::abs(bookingEnd(open).secsTo(serverNow())), 2)
                << "the booking ends at the moment of ending";
            EXPECT_FALSE(closeCode(open).isNull());
            EXPECT_EQ(closeCode(open).toString().trimmed(), "");
            // Position 0 is Alpha (project 10), position 1 is Beta (project 20).
            EXPECT_EQ(userRow(), QStringLiteral("%1/%2/N").arg(c.status).arg(c.position == 0 ? 10 : 20));
            EXPECT_FALSE(dm->IBTransMain.active());
            // Going away again closes the booking, so the next case opens a fresh one.
            booking->SetStatus(Abwesend);
        }
    }
    EXPECT_TRUE(messages.entries().empty());
}

// The earlier booking is closed by going away, so the shutdown finds nothing open: its 00:00:02
// end and NULL close code survive. The row still becomes "0/10/N".
TEST_F(ShutdownTest, EndingWhileAwayLeavesTheBookingsAlone) {
    booking->SetStatus(InArbeit);
    const int earlier = booking->openBooking();
    booking->SetStatus(Abwesend);
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        database->exec("update USERS set USER_ACTIVE = 'Y' where USER_NR = 1");
        endBookingsEarly();
        way.end(*dm, *booking, session);
        EXPECT_EQ(bookingEnd(earlier).time(), QTime(0, 0, 2));
        EXPECT_TRUE(closeCode(earlier).isNull());
        EXPECT_EQ(userRow(), "0/10/N");
    }
    EXPECT_TRUE(messages.entries().empty());
}

// With no project selected (-1), suspending does not end the open booking and only writes 'N'.
// Status 1 and project 10 stay in the row.
TEST_F(ShutdownTest, SuspendWithoutProjectOnlySignsOff) {
    booking->SetStatus(InArbeit);
    const int open = booking->openBooking();
    endBookingsEarly();
    booking->selectProject(-1);
    OnPowerEnd(*dm, *booking, session);
    EXPECT_EQ(bookingEnd(open).time(), QTime(0, 0, 2));
    EXPECT_EQ(userRow(), "1/10/N");
    EXPECT_TRUE(messages.entries().empty());
}

// The trigger makes only the last write fail: the booking is already ended near server time, the
// row keeps "1/10/Y", and the main transaction is still closed afterwards.
TEST_F(ShutdownTest, FailingFinalWriteIsReportedExceptOnSuspend) {
    refuseLoggingOff();
    database->exec("update USERS set USER_ACTIVE = 'Y' where USER_NR = 1");
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        messages.clear();
        booking->SetStatus(InArbeit);
        const int open = booking->openBooking();
        endBookingsEarly();
        way.end(*dm, *booking, session);
        // OnPowerEnd's empty failure text means no message at all, not an empty one.
        if (way.failure.isEmpty())
            EXPECT_TRUE(messages.entries().empty());
        else
            EXPECT_EQ(messages.texts(), std::vector<QString>{way.failure});
        EXPECT_LE(std::abs(bookingEnd(open).secsTo(serverNow())), 2) << "the booking was ended before";
        EXPECT_EQ(userRow(), "1/10/Y");
        EXPECT_FALSE(dm->IBTransMain.active());
        booking->SetStatus(Abwesend);
    }
}

// Quitting without a connection shows the connection-lost text instead of a status error.
// Suspending stays silent, and the row is untouched.
TEST_F(ShutdownTest, QuitWithoutConnectionSaysSo) {
    database->exec("update USERS set USER_ACTIVE = 'Y' where USER_NR = 1");
    booking->SetStatus(InArbeit);
    dm->IBDatabase1.disconnect();
    QuitClient(*dm, *booking, session);
    EXPECT_EQ(messages.texts(), std::vector<QString>{kConnectionLost});
    messages.clear();
    OnPowerEnd(*dm, *booking, session);
    EXPECT_TRUE(messages.entries().empty()) << "suspending is silent";
    EXPECT_EQ(userRow(), "1/10/Y");
}

// ---------------------------------------------------------------------------------------------
// Window placement and fax folder

class PlacementTest : public ::testing::Test {
protected:
    // Each test gets its own temporary folder, so every placement starts from an empty ini file.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Opens a fresh QSettings on the same ini file each call, so a value written by one object can
    // be read back by another.
    QSettings settings() { return QSettings(dir.filePath("horavia.ini"), QSettings::IniFormat); }
    QTemporaryDir dir;
};

// With nothing saved, the window opens at 20,20. A width and height of 0 mean no saved size, and
// lastProject -1 means no project.
TEST_F(PlacementTest, FirstStartOpensAt20With20AndTheDesignSize) {
    QSettings s = settings();
    const Placement p = RestorePlacement(s, QRect(0, 0, 1920, 1080));
    EXPECT_EQ(p.left, 20);
    EXPECT_EQ(p.top, 20);
    EXPECT_EQ(p.width, 0);
    EXPECT_EQ(p.height, 0);
    EXPECT_EQ(p.lastProject, -1);
}

// On a 1920 x 1080 screen each coordinate is checked on its own. Left up to 1910 and top up to
// 1070 are kept; beyond that the value becomes 10. Negative values are kept as saved.
TEST_F(PlacementTest, SavedPlacementComesBackInsideTheScreen) {
    struct Case {
        Placement saved;
        int left, top; // as restored on a 1920 x 1080 screen
    } cases[] = {
        {{300, 200, 244, 571, 3}, 300, 200},    {{1910, 1070, 244, 571, 0}, 1910, 1070}, // just inside
        {{1911, 1070, 244, 571, -1}, 10, 1070}, // a second monitor that is gone
        {{2500, 1071, 300, 600, 2}, 10, 10},    {{-200, 5, 153, 149, 1}, -200, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved.left);
        {
            // The writer lives in its own block, so it is destroyed, and its values written out,
            // before the reader opens the file.
            QSettings s = settings();
            SavePlacement(s, c.saved);
        }
        QSettings s = settings();
        EXPECT_EQ(s.value("Left").toInt(), c.saved.left);
        EXPECT_EQ(s.value("last_Projekt").toInt(), c.saved.lastProject);
        // Size and last project come back unchanged; only left and top may be moved.
        const Placement p = RestorePlacement(s, QRect(0, 0, 1920, 1080));
        EXPECT_EQ(p.left, c.left);
        EXPECT_EQ(p.top, c.top);
        EXPECT_EQ(p.width, c.saved.width);
        EXPECT_EQ(p.height, c.saved.height);
        EXPECT_EQ(p.lastProject, c.saved.lastProject);
    }
}

// Moves only the top-left point so the whole window fits in the desktop rectangle; the size never
// changes. A 244-wide window on a 1920-wide desktop gets x at most 1920 - 244 = 1676, and y at
// most 1080 - 571 = 509.
TEST(KeepOnDesktopTest, PushesTheWindowBackInside) {
    const QRect desktop(0, 0, 1920, 1080);
    const QRect twoMonitors(-1280, 0, 3200, 1080);
    struct Case {
        QRect desktop, window;
        QPoint kept;
    } cases[] = {
        {desktop, {100, 100, 244, 571}, {100, 100}},
        {desktop, {0, 0, 244, 571}, {0, 0}},
        {desktop, {1676, 509, 244, 571}, {1676, 509}}, // touching the right and bottom edges
        {desktop, {-50, 100, 244, 571}, {0, 100}},
        {desktop, {1800, 100, 244, 571}, {1676, 100}},
        {desktop, {100, -20, 244, 571}, {100, 0}},
        {desktop, {100, 900, 244, 571}, {100, 509}},
        {desktop, {2000, 1200, 244, 571}, {1676, 509}},
        {desktop, {-300, -300, 244, 571}, {0, 0}},
        {twoMonitors, {-600, 100, 244, 571}, {-600, 100}},
        {twoMonitors, {-1300, 100, 244, 571}, {-1280, 100}},
        {twoMonitors, {1800, 100, 244, 571}, {1676, 100}},
    };
    for (const Case& c : cases) {
        // The two-monitor desktop starts at -1280, so -600 is left alone and -1300 is pushed to
        // -1280. Its right edge is still 1920, giving 1676 again.
        const QRect kept = KeepOnDesktop(c.window, c.desktop);
        EXPECT_EQ(kept.topLeft(), c.kept) << c.window.x() << "," << c.window.y();
        EXPECT_EQ(kept.size(), c.window.size());
    }
}

// Counts files whose name ends in ".tif" in any case, including a name starting with a dot. A file
// named just "tif" does not count, nor does a file in a subfolder, so 28 + 2 = 30.
TEST(FaxFolderTest, CountsTheTifFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto touch = [&](const QString& name) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("II*");
    };
    EXPECT_EQ(CountFaxFiles(dir.path()), 0);
    for (int i = 1; i <= 28; ++i)
        touch(QStringLiteral("fax%1.tif").arg(i, 3, 10, QLatin1Char('0')));
    touch("SCAN.TIF");
    touch(".eingang.tif");
    for (const char* other : {"deckblatt.pdf", "liesmich.txt", "tif"})
        touch(QLatin1String(other));
    ASSERT_TRUE(QDir(dir.path()).mkdir("archiv"));
    QFile(dir.filePath("fax001.tif")).copy(dir.filePath("archiv/alt.tif"));
    EXPECT_EQ(CountFaxFiles(dir.path()), 30);
    // A missing folder and an empty path both give no count, not 0; an existing empty folder gives
    // 0.
    EXPECT_EQ(CountFaxFiles(dir.filePath("fehlt")), std::nullopt);
    EXPECT_EQ(CountFaxFiles(QString()), std::nullopt);
}

} // namespace
