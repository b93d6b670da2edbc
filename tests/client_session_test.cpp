// The client's session without a window: start-up, ticks, the pause of the main timer around
// windows that change bookings, and quitting.
#include "ClientDataModule.h"
#include "ClientSession.h"
#include "Messages.h"
#include "PasswordHash.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace hx;
using namespace hx::client;

namespace {

using test::waitFor;

// The QCoreApplication is built on the first call and kept for the whole test binary, so each
// SetUp can call this without making a second one; argc and argv are static because Qt requires
// them to stay valid for as long as the application object lives.
QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "client_session_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

class ClientSessionTest : public ::testing::Test {
protected:
    // Each test starts on a fresh database holding user 5 and project 1. The password is stored
    // through HashPassword, so the session's login with the plain text can match it. The data
    // module is emplaced only after the rows exist.
    void SetUp() override {
        HX_REQUIRE_TARGET();
        application();
        database = std::make_unique<test::TestDatabase>();
        database->useForPrograms();
        database->exec(
            QString("insert into USERS (USER_NR, USER_NAME, USER_PASS, USER_CHANGE_DAYS) values (5, "
                    "'anna', '%1', 3)")
                .arg(HashPassword("geheim")));
        database->exec("insert into PROJ (PROJ_NR, PROJ_NAME) values (1, 'Alpha')");
        dm.emplace();
    }
    void TearDown() override {
        // The session is built on *dm, so it is destroyed before the data module.
        client.reset();
        dm.reset();
    }
    // Starts a session as the window does: the project list, then the rest of the start-up.
    bool start(const QStringList& arguments, const StartupDialogs& dialogs = {}) {
        client = std::make_unique<ClientSession>(*dm, arguments);
        // A 100 ms tick lets the waits below, at most 5000 ms, see many ticks.
        client->setTickInterval(100);
        // exitCode stays -1 until clientEnds fires, which is what the tests wait on.
        QObject::connect(client.get(), &ClientSession::clientEnds, [this](int code) { exitCode = code; });
        // When StartUp refuses, for example without arguments or after a cancelled login, this
        // returns before any project list is set.
        if (!client->StartUp(dialogs)) return false;
        client->booking().setProjectList({{"Alpha", 1}});
        client->booking().selectProject(0);
        return client->CompleteStartUp();
    }
    QString userColumns() {
        // The two flags come back as one string: "Y0" while logged in and idle, "Y1" after
        // SetStatus(InArbeit), and "N1" after quitting while working.
        return database->scalar("select USER_ACTIVE || USER_STATUS from USERS where USER_NR = 5").toString();
    }

    std::unique_ptr<test::TestDatabase> database;
    std::optional<TDM1> dm;
    std::unique_ptr<ClientSession> client;
    ScriptedMessages messages;
    int exitCode = -1;
};

TEST_F(ClientSessionTest, StartsTicksBooksAndQuits) {
    int completed = 0, ticks = 0;
    ASSERT_TRUE(start({database->path(), "anna", "geheim"}));
    // These counters are connected only after start() returns, so they count only the ticks that
    // follow start-up.
    QObject::connect(client.get(), &ClientSession::startupCompleted, [&] { ++completed; });
    QObject::connect(client.get(), &ClientSession::tickShown, [&] { ++ticks; });
    EXPECT_TRUE(client->loggedIn());
    EXPECT_EQ(userColumns(), "Y0");
    EXPECT_TRUE(client->Timer1.isActive());
    EXPECT_TRUE(client->TimerPresence.isActive());
    // Waiting for two ticks, not one, shows that a later tick does not complete the start-up a
    // second time.
    ASSERT_TRUE(waitFor([&] { return ticks >= 2; }, 5000));
    EXPECT_EQ(completed, 1) << "the first tick completes the start-up, once";
    EXPECT_TRUE(client->startupComplete());

    client->booking().SetStatus(InArbeit);
    EXPECT_EQ(userColumns(), "Y1");
    client->QuitClient();
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(userColumns(), "N1") << "quitting while working keeps the status";
    EXPECT_FALSE(client->Timer1.isActive());
    EXPECT_FALSE(client->TimerPresence.isActive());
    EXPECT_TRUE(messages.entries().empty());
}

TEST_F(ClientSessionTest, DeletedUserEndsTheSessionAtTheNextTick) {
    ASSERT_TRUE(start({database->path(), "anna", "geheim"}));
    client->booking().SetStatus(InArbeit);
    // Pinning the open booking's end to 08:00 gives a known value: if any tick still booked after
    // the deletion, it would move this value.
    database->exec("update DATA set DATA_ZEIT_BIS = '08:00:00' where DATA_USER = 5");
    database->exec("delete from USERS where USER_NR = 5");
    ASSERT_TRUE(waitFor([&] { return exitCode != -1; }, 5000)) << "the client goes on booking";
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(messages.texts(), std::vector<QString>{QStringLiteral(
                                    "USER wurde aus der Datenbank gelöscht!\r\nHoravia wird nun beendet!")});
    EXPECT_TRUE(client->ending());
    EXPECT_FALSE(client->Timer1.isActive());
    EXPECT_EQ(database->scalar("select DATA_ZEIT_BIS from DATA where DATA_USER = 5").toTime(), QTime(8, 0))
        << "no advance after the deletion";
}

TEST_F(ClientSessionTest, TickFailuresAreShownOnceAndALostConnectionEndsTheSession) {
    database->exec("update KONF set KONF_L_SHOW_TAGESZEIT = 'Y'");
    ASSERT_TRUE(start({database->path(), "anna", "geheim"}));
    int completed = 0, ticks = 0;
    QObject::connect(client.get(), &ClientSession::startupCompleted, [&] { ++completed; });
    // Counting the timer's own timeout counts every firing, whether or not the tick's work
    // succeeded.
    QObject::connect(&client->Timer1, &QTimer::timeout, [&] { ++ticks; });
    // A statement of the tick that the database refuses (today's hours overflow their type): said
    // once, the ticks go on.
    database->exec("insert into DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_DATE_VON, DATA_ZEIT_VON, "
                   "DATA_DATE_BIS, DATA_ZEIT_BIS) values (99, 5, 1, current_date, '00:00:00', current_date + 2800000, "
                   "'00:00:00')");
    ASSERT_TRUE(waitFor([&] { return ticks >= 3; }, 5000));
    // Three ticks over the same refused statement must produce exactly one message. While the
    // failure lasts the start-up is not completed; once the row is deleted, the next tick
    // completes it.
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_TRUE(messages.texts()[0].startsWith("Fehler(014), User-Status kann nicht gelesen werden!\r\n\r\n"))
        << messages.texts()[0].toStdString();
    EXPECT_FALSE(client->ending());
    EXPECT_EQ(completed, 0);
    database->exec("delete from DATA where DATA_NR = 99");
    ASSERT_TRUE(waitFor([&] { return completed == 1; }, 5000)) << "the tick works again";

    messages.clear();
    // The connection is cut under the running session; the next tick must show the lost-connection
    // text and end the session.
    dm->IBDatabase1.disconnect();
    ASSERT_TRUE(waitFor([&] { return exitCode != -1; }, 5000));
    EXPECT_EQ(messages.texts(), std::vector<QString>{"Verbindung zur Datenbank wurde unterbrochen, Programm "
                                                     "wird beendet!"});
}

TEST_F(ClientSessionTest, StartUpEndsWithoutArgumentsOrWhenTheLoginDialogIsCancelled) {
    // Without any arguments, start-up fails before a login dialog is asked.
    EXPECT_FALSE(start({}));
    int asked = 0;
    StartupDialogs dialogs;
    dialogs.login = [&]() -> std::optional<std::pair<QString, QString>> {
        ++asked;
        return std::nullopt;
    };
    // With only the database path given, the login dialog is asked once. Cancelling it ends
    // start-up with no connection, and user 5 stays inactive at status 0.
    EXPECT_FALSE(start({database->path()}, dialogs));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(dm->IBDatabase1.connected()) << "no connection before the login was typed";
    EXPECT_EQ(userColumns(), "N0");
}

TEST_F(ClientSessionTest, MainTimerPauseWaitsAndResyncsAfterTheWindow) {
    ASSERT_TRUE(start({database->path(), "anna", "geheim"}));
    client->booking().SetStatus(InArbeit);
    {
        // With After::Resync, leaving the scope reloads the booking state and restarts Timer1.
        // Because the open booking was deleted inside the scope, the status drops to Abwesend.
        const ClientSession::MainTimerPause pause(*client, ClientSession::MainTimerPause::After::Resync);
        EXPECT_FALSE(client->Timer1.isActive()) << "no heartbeat while bookings may change";
        database->exec("delete from DATA"); // the open booking deleted in the window
    }
    EXPECT_EQ(client->booking().status(), Abwesend) << "the resync follows the deletion";
    EXPECT_TRUE(client->Timer1.isActive());

    // A window opened while the timer stood (inside a tick) leaves it standing; an ending session
    // is not restarted.
    client->Timer1.stop();
    { const ClientSession::MainTimerPause pause(*client); }
    EXPECT_FALSE(client->Timer1.isActive());
    client->Timer1.start();
    {
        const ClientSession::MainTimerPause pause(*client);
        // Quitting inside the scope leaves Timer1 stopped when the pause ends.
        client->QuitClient();
    }
    EXPECT_FALSE(client->Timer1.isActive());
}

} // namespace
