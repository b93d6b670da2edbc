// The client as a process under faults: killed while booking, two clients of one user, the
// server going away, the workstation going to sleep, and the clock changing under it.
#include "PasswordHash.h"
#include "PrivateBus.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

using namespace hx;

namespace {

using test::waitFor;

// Path of the client binary under the build's HX_BIN_DIR; every Client below starts this program.
const QString kClient = QStringLiteral(HX_BIN_DIR "/Horavia");
// Run through bash with "stop" and "start" to take the Firebird server down and bring it back in
// the server test.
const QString kServerScript = QStringLiteral(HX_SOURCE_DIR "/tools/firebird-server.sh");
// The multithreaded libfaketime preload library; the daylight-saving test is skipped when it is
// absent and otherwise sets it as LD_PRELOAD, so the client sees a shifted clock.
const QString kFakeTime = QStringLiteral("/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1");

// One client process signed on as a user against the test database, with its own configuration
// directory; it is killed if it is still running when the Client is destroyed.
class Client {
public:
    // Starts from the test's own environment, so a bus address or a preload library in `extra` is
    // added on top; `extra` is inserted last and so overrides any key set before it. The password
    // "geheim" matches the hash stored in SetUp.
    Client(const test::TestDatabase& db, const QString& user, QProcessEnvironment extra = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HORAVIA_UNATTENDED", "1");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HORAVIA_DB_USER", db.user());
        env.insert("HORAVIA_DB_PASSWORD", db.password());
        // A fresh temporary configuration directory per client, so settings written by one client
        // or one test never reach another.
        env.insert("XDG_CONFIG_HOME", config_.path());
        env.insert(extra);
        process.setProcessEnvironment(env);
        process.start(kClient, {db.path(), user, "geheim"});
        // Only waits for the launch; the tests then poll the database to see that the client
        // actually books.
        process.waitForStarted();
    }
    // Killed rather than asked to end, so a test that fails early never leaves a client writing
    // into the next test's database; the wait is bounded at 5 s.
    ~Client() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // readAllStandardError drains the buffer, so the text is collected in errors_ and the whole
    // history is returned on every call; the 10 ms wait picks up output that has only just
    // arrived.
    QString errors() {
        process.waitForReadyRead(10);
        return errors_ += QString::fromLocal8Bit(process.readAllStandardError());
    }

    QProcess process;

private:
    // Removed when the Client is destroyed, after the destructor body has already stopped the
    // process.
    QTemporaryDir config_;
    QString errors_;
};

// Each test gets a new database with project 1 and users 5 and 6, both with automatic sign-on,
// start project 1 and the hash of "geheim".
class Faults : public ::testing::Test {
protected:
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        database->exec("insert into PROJ (PROJ_NR, PROJ_NAME) values (1, 'Alpha')");
        for (int user : {5, 6}) {
            database->exec(QString("insert into USERS (USER_NR, USER_NAME, USER_PASS, USER_L_AUTOANMELDUNG, "
                                   "USER_N_STARTPROJ) values (%1, 'user%1', '%2', 'Y', 1)")
                               .arg(user)
                               .arg(HashPassword("geheim")));
            database->exec(QString("insert into USERPROJ (USERPROJ_USER_NR, USERPROJ_PROJ_NR) values (%1, 1)")
                               .arg(user));
        }
    }
    // Reads the database engine's clock, so booking times are compared with the same clock that
    // wrote them, not the test process's.
    QDateTime serverNow() { return database->scalar("select localtimestamp from rdb$database").toDateTime(); }
    // Seconds between the end of the user's booking and the given time.
    qint64 secondsBehind(int user, const QDateTime& at) {
        // Joins the end date and time into one timestamp; e.g. an end of 10:00:00 and `at` of
        // 10:00:03 give 3, and an end after `at` gives a negative number. Used while the user has
        // one booking row.
        return database
            ->scalar(
                QString("select cast(DATA_DATE_BIS || ' ' || DATA_ZEIT_BIS as timestamp) from DATA where "
                        "DATA_USER = %1")
                    .arg(user))
            .toDateTime()
            .secsTo(at);
    }
    // True only while exactly one booking row exists for the user: after the first write and
    // before a second booking starts.
    bool booking(int user) {
        return database->scalar(QString("select count(*) from DATA where DATA_USER = %1").arg(user))
                   .toInt() == 1;
    }

    // Recreated in every SetUp, so each test starts without bookings.
    std::unique_ptr<test::TestDatabase> database;
};

// SIGKILL leaves the client no chance to run any shutdown code, so what is in the database is only
// what the running client had already written.
TEST_F(Faults, KilledClientLosesAtMostOneTickAndIsSignedOffAtNextStart) {
    QDateTime killedAt;
    {
        Client client(*database, "user5");
        ASSERT_TRUE(waitFor([&] { return booking(5); }, 15000)) << client.errors().toStdString();
        // Lets the heartbeats advance the booking end several times before the kill.
        QThread::msleep(4000); // a few heartbeats
        // Read from the server just before the signal, so the last written end must lie at or
        // before this instant.
        killedAt = serverNow();
        ::kill(client.process.processId(), SIGKILL);
        client.process.waitForFinished(5000);
    }
    const qint64 behind = secondsBehind(5, killedAt);
    // Between 0 and 4 seconds behind the kill; e.g. an end of 12:00:07 and a kill at 12:00:10 give
    // 3 and pass.
    EXPECT_LE(behind, 4) << "the booking ends no more than one tick before the kill";
    EXPECT_GE(behind, 0);
    EXPECT_EQ(database->scalar("select USER_ACTIVE from USERS where USER_NR = 5").toString(), "Y")
        << "a killed client could not sign off";

    // The running client showed its sign of life; the killed one no longer does. A minute later
    // (set back here rather than waited for) its session counts as ended.
    EXPECT_LE(database->scalar("select SESSION_SEEN from USERSESSIONS where SESSION_USER_NR = 5")
                  .toDateTime()
                  .secsTo(killedAt),
              16);
    // Moves the sign of life back a minute instead of sleeping for it; this touches every
    // USERSESSIONS row.
    database->exec("update USERSESSIONS set SESSION_SEEN = dateadd(-60 second to SESSION_SEEN)");

    // The next start of the same user signs the ended session off without waiting and goes on.
    QElapsedTimer started;
    // Started before the new client is launched, so its whole start-up counts.
    started.start();
    // A second booking row for user 5 shows the new client signed the stale session off and began
    // booking.
    Client again(*database, "user5");
    EXPECT_TRUE(waitFor(
        [&] { return database->scalar("select count(*) from DATA where DATA_USER = 5").toInt() == 2; },
        15000));
    // Under 10 s although waitFor allows 15 s, so a wait for the dead session would show.
    EXPECT_LT(started.elapsed(), 10000) << "no four-second wait for a session that no longer exists";
    // The waiting message on stderr would mean the client tried to wait for the old session to
    // sign off.
    EXPECT_FALSE(again.errors().contains("Bitte warten, User wird abgemeldet!"))
        << again.errors().toStdString();
    EXPECT_EQ(again.process.state(), QProcess::Running);
}

// A newer client of the same user must push the older one out; the older one ends with the "signed
// on elsewhere" message and the two booking rows must not overlap.
TEST_F(Faults, TwoClientsOfOneUserNeverBookTheSameTime) {
    Client first(*database, "user5");
    ASSERT_TRUE(waitFor([&] { return booking(5); }, 15000)) << first.errors().toStdString();
    Client second(*database, "user5");
    // The older client has to exit on its own within 15 s of the newer one signing on.
    EXPECT_TRUE(first.process.waitForFinished(15000)) << "the older client ends";
    EXPECT_TRUE(first.errors().contains("USER wurde an einer anderen Stelle erneut angemeldet!"))
        << first.errors().toStdString();
    // The newer client's own booking brings user 5 to two rows.
    ASSERT_TRUE(waitFor(
        [&] { return database->scalar("select count(*) from DATA where DATA_USER = 5").toInt() == 2; },
        15000))
        << second.errors().toStdString();
    // Gives the newer booking a few advances before the overlap query, so a late write by the
    // older client would show up as its end passing the newer start.
    QThread::msleep(3500);
    // The older booking ends before the newer one starts.
    EXPECT_EQ(database
                  ->scalar("select count(*) from DATA a join DATA b on b.DATA_USER = a.DATA_USER and "
                           "b.DATA_NR > a.DATA_NR where a.DATA_USER = 5 and (a.DATA_DATE_BIS + "
                           "a.DATA_ZEIT_BIS) > (b.DATA_DATE_VON + b.DATA_ZEIT_VON)")
                  .toInt(),
              0);
    // The handover leaves the newer client running and the user marked active.
    EXPECT_EQ(second.process.state(), QProcess::Running);
    EXPECT_EQ(database->scalar("select USER_ACTIVE from USERS where USER_NR = 5").toString(), "Y");
}

TEST_F(Faults, SleepWaitsUntilTheBookingIsEndedAndTheClientEnds) {
    // A private bus plays the system bus; a stand-in for logind hands out the delay lock and
    // announces the sleep.
    test::PrivateBus bus;
    ASSERT_TRUE(bus.running());
    test::LogindStandIn logind(bus.address());
    ASSERT_TRUE(logind.registered());
    // Only the bus address is set here; Client merges it into the full environment, so the
    // client's system bus is the private one.
    QProcessEnvironment env;
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
    Client client(*database, "user6", env);
    // Sleep may only be announced once the client holds its lock, so both the booking and exactly
    // one handed-out lock are awaited.
    ASSERT_TRUE(waitFor([&] { return booking(6) && logind.locksHandedOut() == 1; }, 15000))
        << client.errors().toStdString();
    // The recorded request shows the client asked to delay sleep, not to block it.
    EXPECT_EQ(logind.request(0), "sleep/Horavia/delay");
    // Moves the booking to just after midnight, so a stale end would lie hours behind now; the
    // check on secondsBehind at the end then passes only if the client writes a fresh end when
    // sleep is announced.
    database->exec(
        "update DATA set DATA_ZEIT_VON = '00:00:01', DATA_ZEIT_BIS = '00:00:02' where DATA_USER = 6");

    // The user's row is held here, so the client's writes before sleeping wait for it.
    db::Transaction hold(database->attachment(), db::TransactionParams::concurrencyWait());
    // A waiting concurrency transaction whose dummy update takes user 6's row lock, so the
    // client's USERS update blocks instead of failing until this transaction ends.
    hold.start();
    db::Statement(hold, "update USERS set USER_STATUS = USER_STATUS where USER_NR = 6").execute();
    // Announced only once the row is held, so the client's writes before sleeping run into the
    // lock.
    logind.prepareForSleep(true);
    ASSERT_TRUE(waitFor(
        [&] {
            // Counts active statements (state 1) of other attachments whose text begins with the
            // client's USERS update; exactly one means the client is inside that write, waiting.
            return database
                       ->scalar("select count(*) from MON$STATEMENTS where MON$STATE = 1 and "
                                "MON$ATTACHMENT_ID <> CURRENT_CONNECTION and MON$SQL_TEXT starting with "
                                "'update USERS set USER_STATUS = ?, USER_PROJ'")
                       .toInt() == 1;
        },
        10000))
        << client.errors().toStdString();
    // While the write is blocked the delay lock must still be held.
    EXPECT_FALSE(logind.released(0)) << "the workstation does not sleep while the writes wait";
    // Frees the row, so the blocked update can finish.
    hold.rollback();

    ASSERT_TRUE(waitFor([&] { return logind.released(0); }, 10000));
    // Given back only when the booking's end and the sign-off were written.
    EXPECT_EQ(database->scalar("select USER_ACTIVE from USERS where USER_NR = 6").toString(), "N");
    // The new end must lie within 2 seconds of the server's clock.
    EXPECT_LE(secondsBehind(6, serverNow()), 2) << "the booking ends when the workstation goes to sleep";
    EXPECT_TRUE(client.process.waitForFinished(5000)) << client.errors().toStdString();
}

// The engine of an embedded database runs in the client's process and reads its (faked) clock, so
// the bookings are written in the faked local time: a minute of work across Berlin's changes of
// daylight saving time must sum to a minute, and no row may end before it starts.
TEST_F(Faults, AMinuteAcrossTheChangesOfDaylightSavingTimeSumsToAMinute) {
    // A faked clock in the client cannot move a separate server's clock, so only the embedded
    // engine is tested.
    if (test::TestTarget::server()) GTEST_SKIP() << "a server keeps its own clock";
    if (!QFile::exists(kFakeTime)) GTEST_SKIP() << "libfaketime is missing";
    // One user per change with the instant of that change in UTC.
    struct Case {
        int user;
        const char* change;
        QDateTime instant; // the change in UTC
    } cases[] = {
        {5, "autumn", QDateTime(QDate(2026, 10, 25), QTime(1, 0), Qt::UTC)}, // 03:00 -> 02:00
        {6, "spring", QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC)},  // 02:00 -> 03:00
    };
    // Both clients run at once, each starting 20 seconds before its change.
    std::vector<std::unique_ptr<Client>> clients;
    // Each client gets its own TZ and FAKETIME, and both run at once, so the test takes one minute
    // rather than two.
    for (const Case& c : cases) {
        QProcessEnvironment env;
        env.insert("TZ", "Europe/Berlin");
        env.insert("LD_PRELOAD", kFakeTime);
        // A relative offset: the local hour that the autumn change repeats is never named.
        const qint64 offset = QDateTime::currentDateTimeUtc().secsTo(c.instant) - 20;
        // QString::number already writes the minus sign of a negative offset, so "+" is added only
        // for zero or more.
        env.insert("FAKETIME", (offset >= 0 ? "+" : "") + QString::number(offset) + "s");
        clients.push_back(std::make_unique<Client>(*database, QString("user%1").arg(c.user), env));
    }
    // One timer per client, started when its first booking shows; it gives the real time the rows
    // are compared with. cases, clients and working share their index.
    std::vector<QElapsedTimer> working(2);
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(waitFor([&] { return booking(cases[i].user); }, 20000)) << cases[i].change;
        working[i].start();
    }
    // One real minute, which crosses each change 20 s after the start.
    QThread::msleep(60000);
    // SIGTERM, unlike the SIGKILL above, lets the clients end their bookings before they exit.
    for (auto& client : clients)
        ::kill(client->process.processId(), SIGTERM);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].change);
        ASSERT_TRUE(clients[i]->process.waitForFinished(10000));
        // Read after the process ended, so the shutdown counts as worked time.
        const double worked = working[i].elapsed() / 1000.0;
        db::Transaction tr(database->attachment(), db::TransactionParams::concurrencyWait());
        db::Statement q(tr,
                        QString("select DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS from DATA "
                                "where DATA_USER = %1 order by DATA_NR")
                            .arg(cases[i].user));
        const auto rows = q.fetchAll();
        tr.commit();
        double seconds = 0;
        for (const auto& row : rows) {
            // Read as UTC so QDateTime applies no zone rules: the stored local wall times are
            // compared as plain clock values.
            const QDateTime from(row[0].toDate(), row[1].toTime(), Qt::UTC);
            const QDateTime to(row[2].toDate(), row[3].toTime(), Qt::UTC);
            EXPECT_LE(from, to) << "a row ends before it starts";
            seconds += from.secsTo(to);
        }
        // Within 15 s of the measured time; a row counting the changed hour wrongly would be off
        // by 3600 s.
        EXPECT_NEAR(seconds, worked, 15) << rows.size() << " rows";
    }
}

// Stopping the server must end both clients with the connection-lost message, and after a restart
// both bookings are there, no end has moved back and the file validates.
TEST_F(Faults, ServerGoingAwayEndsBothClientsWithoutLosingBookings) {
    if (!test::TestTarget::server()) GTEST_SKIP() << "needs the Firebird server";
    Client first(*database, "user5"), second(*database, "user6");
    ASSERT_TRUE(waitFor([&] { return booking(5) && booking(6); }, 15000));
    // Lets the ends advance past their first write before they are recorded.
    QThread::msleep(3500);
    // list() joins the end times of all rows into one text, compared with the same query after the
    // restart.
    const QString ends = database->scalar("select list(DATA_ZEIT_BIS, ',') from DATA").toString();
    // The test's own attachment is closed before the server stops and reopened after it starts.
    database->attachment().disconnect();

    ASSERT_EQ(QProcess::execute("bash", {kServerScript, "stop"}), 0);
    for (Client* c : {&first, &second}) {
        // Each client must notice the loss and exit within 8 s.
        EXPECT_TRUE(c->process.waitForFinished(8000)) << "ends within one tick";
        EXPECT_TRUE(c->errors().contains("Verbindung zur Datenbank wurde unterbrochen, Programm wird beendet!"))
            << c->errors().toStdString();
    }
    ASSERT_EQ(QProcess::execute("bash", {kServerScript, "start"}), 0);
    database->attachment().connect(database->path(), database->user(), database->password());
    EXPECT_EQ(database->scalar("select count(*) from DATA").toInt(), 2) << "no booking lost";
    const QString after = database->scalar("select list(DATA_ZEIT_BIS, ',') from DATA").toString();
    // Compares the two joined lists as text; times of the same form sort by their value.
    EXPECT_GE(after, ends) << "bookings keep their last advance";

    // The database validates clean.
    const QString file = database->path().section(':', 1);
    // gfix validates the file with this test's attachment closed.
    database->attachment().disconnect();
    QProcess gfix;
    // Full validation; the test expects exit code 0 and nothing on standard output.
    gfix.start("gfix", {"-v", "-full", "-user", database->user(), "-password", database->password(),
                        database->path()});
    ASSERT_TRUE(gfix.waitForFinished(60000));
    EXPECT_EQ(gfix.exitCode(), 0) << gfix.readAllStandardError().toStdString();
    EXPECT_TRUE(gfix.readAllStandardOutput().trimmed().isEmpty()) << file.toStdString();
    // Leaves the attachment connected, as it was before the validation.
    database->attachment().connect(database->path(), database->user(), database->password());
}

} // namespace

int main(int argc, char** argv) {
    // Created before the tests run, so they run with a Qt application object in place.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
