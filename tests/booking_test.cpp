// Time booking against a real database: status and project changes, heartbeat and midnight
// split, the two questions with their automatic answers, notes, resync, and failures.
#include "Booking.h"
#include "ClientStartup.h"
#include "Clock.h"
#include "ClientDataModule.h"
#include "Login.h"
#include "MainTick.h"
#include "Messages.h"
#include "ProjectPicker.h"
#include "Shutdown.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <functional>
#include <gtest/gtest.h>

using namespace hx;
using namespace hx::client;

namespace {

// Runs the booking logic against a real test database and checks the DATA rows and the user's
// USERS row after status changes, project changes, heartbeats, midnight splits, questions, notes,
// resyncs, lost logins and forced write failures. The BookingTest fixture builds one shared
// application, a fresh database holding three projects and user 1, and logs that user in through
// startSession. startSession also records every signal of the new Booking into vectors that the
// tests inspect. Tests move the client's time with Clock::set, read rows back through rows(), and
// force failures with triggers that raise HX_FAIL. After each trigger is created or dropped they
// call reprepare, so the data module runs with the changed schema.
const QString kFehler008 = QStringLiteral("(Fehler 008) User-Status kann nicht gespeichert werden!");
// fromUtf8 decodes the non-ASCII character explicitly from the UTF-8 source bytes, unlike the
// pure-ASCII literal above.
const QString kFehler012 = QString::fromUtf8("(Fehler 012) Data-Eintrag kann nicht eingefügt werden!");
const QString kChooseProject = QString::fromUtf8("Bitte wählen Sie zuerst ein Projekt aus!");
// Expected text when the open booking has vanished from DATA; it contains a CRLF break and inner
// quotes, so it must match exactly.
const QString kBookingDeleted = QString::fromUtf8(
    "Ihre laufende Buchung wurde an anderer Stelle gelöscht!\r\nEs wird keine Zeit mehr gebucht, Ihr "
    "Status ist jetzt \"Abwesend\".");
// Names project "Alpha" because startSession always selects list position 0, which is project 10
// "Alpha".
const QString kProjectQuestion = QStringLiteral("Arbeiten Sie noch am Projekt \"Alpha\"?");
// The five minutes in this text match the 5 * 60000 ms Timer2 interval that EndOfWorkQuestion
// checks while the question is shown.
const QString kEndOfWorkQuestion = QStringLiteral("Ihre normale Arbeitszeit ist beendet, sind Sie noch "
                                                  "anwesend?\r\n(Automatische Abmeldung nach 5 Minuten)");

// Function-local statics create a single QCoreApplication for the whole binary on the first SetUp.
// argc and argv are static because QCoreApplication requires them to stay valid for its lifetime.
QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "booking_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// One DATA row as read by rows(). from and to are each built from a separate date column and time
// column. manuell stays a db::Value so tests can tell NULL apart from an empty string.
struct Row {
    int nr = 0, proj = 0, status = 0;
    QDateTime from, to;
    db::Value manuell;
    QString text;
};

// Questions stay open like a modal window until the automatic answer closes them.
class ModalQuestions : public ScriptedMessages {
public:
    // Records the question through the base class, then blocks in a nested event loop until
    // answerOpenQuestions quits it. It returns the answer stored last, which is true unless one
    // was given.
    bool ask(const QString& text, bool defaultAnswer) override {
        ScriptedMessages::ask(text, defaultAnswer);
        QEventLoop loop;
        loop_ = &loop;
        loop.exec();
        loop_ = nullptr;
        return answer_;
    }
    // Stores the answer before quitting the loop, so the ask call that is waiting returns this
    // value. If no question is open, only the stored answer changes.
    void answerOpenQuestions(bool answer) override {
        answer_ = answer;
        if (loop_) loop_->quit();
    }

private:
    // Non-null only while ask is inside exec. It points at ask's stack loop and is reset as soon
    // as exec returns.
    QEventLoop* loop_ = nullptr;
    bool answer_ = true;
};

// Each test gets its own database and data module. Booking signals are counted in the fixture's
// vectors, and `messages` collects every message and question for the whole test; startSession
// does not clear it.
class BookingTest : public ::testing::Test {
protected:
    // Resets Clock so every test starts on real time. The three projects inserted here are the
    // numbers 10, 20 and 30 that startSession puts into the list at positions 0, 1 and 2.
    void SetUp() override {
        HX_REQUIRE_TARGET();
        application();
        Clock::reset();
        database = std::make_unique<test::TestDatabase>();
        dm.emplace();
        database->connect(*dm);
        for (auto [nr, name] : {std::pair{10, "Alpha"}, {20, "Beta"}, {30, "Gamma"}})
            database->exec(
                QStringLiteral("insert into PROJ (PROJ_NR, PROJ_NAME) values (%1, '%2')").arg(nr).arg(name));
        database->exec("insert into USERS (USER_NR, USER_NAME, USER_PASS) values (1, 'anna', 'pw')");
        startSession();
    }
    // The Booking was built from *dm, so it is destroyed before the data module. Clock is reset so
    // a time set by a test does not carry over.
    void TearDown() override {
        booking.reset();
        dm.reset();
        Clock::reset();
    }

    // Logs in again (after the user's row was changed) with a new booking logic.
    void startSession(const QString& userSettings = {}) {
        if (!userSettings.isEmpty())
            database->exec("update USERS set " + userSettings + " where USER_NR = 1");
        // The old Booking goes before the session is cleared, because a new Booking is built from
        // that session.
        booking.reset();
        session = {};
        StartOptions options;
        options.userName = "anna";
        options.password = "pw";
        // A failed ASSERT inside this helper returns only from the helper; the calling test then
        // goes on with the previous booking destroyed.
        ASSERT_TRUE(LoginUser(*dm, options, session, {}));
        booking = std::make_unique<Booking>(*dm, session);
        booking->setProjectList({{"Alpha", 10}, {"Beta", 20}, {"Gamma", 30}});
        // The signals are connected only after this, so the initial selection of position 0 never
        // shows up in `selections`. That is why ReturnToLastProject expects exactly {0}.
        booking->selectProject(0);
        QObject::connect(booking.get(), &Booking::statusChanged, [this](int s) { statuses.push_back(s); });
        QObject::connect(booking.get(), &Booking::projectSelected,
                         [this](int p) { selections.push_back(p); });
        QObject::connect(booking.get(), &Booking::noteDialogRequested,
                         [this](const NoteRequest& r) { notes.push_back(r); });
        QObject::connect(booking.get(), &Booking::beep, [this] { ++beeps; });
        QObject::connect(booking.get(), &Booking::mainTimerRestartRequested, [this] { ++timerRestarts; });
        QObject::connect(booking.get(), &Booking::automaticAnswerFired, [this] { ++automaticAnswers; });
    }

    // Reads every row of every user in its own transaction, ordered by DATA_NR, so index 0 is the
    // oldest row. The commit ends the transaction, so the next call sees later writes.
    std::vector<Row> rows() {
        std::vector<Row> result;
        db::Transaction tr(database->attachment(), db::TransactionParams::concurrencyWait());
        db::Statement q(tr, "select * from DATA order by DATA_NR");
        for (bool row = q.open(); row; row = q.next()) {
            Row r;
            r.nr = q.field("DATA_NR").toInt();
            r.proj = q.field("DATA_PROJ").toInt();
            r.status = q.field("DATA_STATUS").toInt();
            r.from = QDateTime(q.field("DATA_DATE_VON").toDate(), q.field("DATA_ZEIT_VON").toTime());
            r.to = QDateTime(q.field("DATA_DATE_BIS").toDate(), q.field("DATA_ZEIT_BIS").toTime());
            r.manuell = q.field("DATA_MANUELL");
            r.text = q.field("DATA_TEXT").toString();
            result.push_back(r);
        }
        q.close();
        tr.commit();
        return result;
    }
    // Asks the database for its timestamp; Clock::set does not affect it. EXPECT_NOW compares
    // against this value.
    QDateTime serverNow() {
        return database->scalar("select current_timestamp from RDB$DATABASE").toDateTime();
    }
    // Returns "status/project" with a NULL project shown as 0. For example, status 1 on project 10
    // gives "1/10".
    QString userStatus() {
        return database
            ->scalar("select USER_STATUS || '/' || coalesce(USER_PROJ, 0) from USERS where USER_NR = 1")
            .toString();
    }
    // Pretends the last advance of every booking lies long back today.
    void endBookingsEarly() {
        database->exec("update DATA set DATA_ZEIT_VON = '00:00:01', DATA_ZEIT_BIS = '00:00:02'");
    }

    std::unique_ptr<test::TestDatabase> database;
    std::optional<TDM1> dm;
    ScriptedMessages messages;
    UserSession session;
    std::unique_ptr<Booking> booking;
    std::vector<int> statuses, selections;
    std::vector<NoteRequest> notes;
    int beeps = 0, timerRestarts = 0, automaticAnswers = 0;
};

// Passes when the value lies within 2 seconds of the server time in either direction, and prints
// the value on failure.
#define EXPECT_NOW(actual)                                                                                   \
    EXPECT_LE(std::abs((actual).secsTo(serverNow())), 2) << (actual).toString().toStdString()

// Starting work inserts one row with from equal to to and a NULL manuell. Later changes act on
// that same row instead of adding rows, until work starts again after "Abwesend".
TEST_F(BookingTest, StatusChangesBookOneRowPerStretch) {
    booking->SetStatus(InArbeit);
    auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].proj, 10);
    EXPECT_EQ(r[0].status, 1);
    EXPECT_EQ(r[0].from, r[0].to);
    EXPECT_NOW(r[0].from);
    EXPECT_TRUE(r[0].manuell.isNull()) << "never advanced yet";
    EXPECT_EQ(booking->openBooking(), r[0].nr);
    EXPECT_EQ(booking->activeSinceText(), "aktiv seit  " + r[0].from.time().toString("HH:mm:ss"));
    EXPECT_EQ(userStatus(), "1/10");
    EXPECT_EQ(booking->trayHint(), "Alpha");

    // Switching to "Bitte nicht stören" continues the booking and keeps its status.
    endBookingsEarly();
    booking->SetStatus(BitteNichtStoeren);
    r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].status, 1);
    // The advance moves the end to now while DATA_STATUS stays 1; only the USERS row takes the new
    // status 2.
    EXPECT_NOW(r[0].to);
    // The first advance turns manuell from NULL into a blank value; trimmed makes the check
    // independent of any padding.
    EXPECT_EQ(r[0].manuell.toString().trimmed(), "");
    EXPECT_FALSE(r[0].manuell.isNull());
    EXPECT_EQ(userStatus(), "2/10");

    // "Abwesend" leaves the booking ending at its last advance.
    endBookingsEarly();
    booking->SetStatus(Abwesend);
    r = rows();
    ASSERT_EQ(r.size(), 1u);
    // The row keeps the 00:00:02 end set by endBookingsEarly, so signing off does not move it.
    EXPECT_EQ(r[0].to.time(), QTime(0, 0, 2));
    EXPECT_EQ(booking->openBooking(), 0);
    EXPECT_EQ(booking->activeSinceText(), "");
    EXPECT_EQ(userStatus(), "0/10");
    EXPECT_EQ(booking->trayHint(), "Abwesend");
    // While absent there is no open booking, and the heartbeat reports Skipped instead of writing.
    EXPECT_EQ(booking->Heartbeat(), Booking::HeartbeatResult::Skipped);

    booking->SetStatus(InArbeit);
    // Starting again after "Abwesend" makes a second row instead of reopening the first.
    EXPECT_EQ(rows().size(), 2u);
    // One statusChanged per call, including the final restart: 1, 2, 0, 1.
    EXPECT_EQ(statuses, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_TRUE(messages.entries().empty());
}

// Every ChangeProject while working ends the open row at now and inserts a new row with from equal
// to to. This happens even when the same project is chosen again.
TEST_F(BookingTest, ProjectChangesEndTheBookingAndStartTheNext) {
    booking->SetStatus(InArbeit);
    struct Case {
        int position, proj;
    } cases[] = {{0, 10}, {1, 20}, {1, 20}, {2, 30}}; // also the same project again
    for (const Case& c : cases) {
        endBookingsEarly();
        const int before = booking->openBooking();
        booking->selectProject(c.position);
        booking->ChangeProject();
        const auto r = rows();
        ASSERT_GE(r.size(), 2u);
        // The second-to-last row is the one that was open before the change, and it now ends at
        // the change.
        EXPECT_EQ(r[r.size() - 2].nr, before);
        EXPECT_NOW(r[r.size() - 2].to) << "the left booking ends at the change";
        EXPECT_EQ(r.back().proj, c.proj);
        EXPECT_EQ(r.back().from.time(), r.back().to.time());
        EXPECT_NOW(r.back().from);
        EXPECT_EQ(booking->openBooking(), r.back().nr);
        EXPECT_EQ(userStatus(), QStringLiteral("1/%1").arg(c.proj));
    }
    EXPECT_EQ(rows().size(), 5u);

    // While absent a project change only publishes the project.
    booking->SetStatus(Abwesend);
    booking->selectProject(1);
    booking->ChangeProject();
    // No row is added, and only the USERS project moves to 20 while the status stays 0.
    EXPECT_EQ(rows().size(), 5u);
    EXPECT_EQ(userStatus(), "0/20");
    EXPECT_EQ(booking->trayHint(), "Abwesend");
    EXPECT_TRUE(messages.entries().empty());
}

// After the change, row 1 is closed and row 2 is open. The heartbeat must move only row 2, so row
// 1 keeps its 00:00:02 end.
TEST_F(BookingTest, HeartbeatAdvancesOnlyTheOpenBooking) {
    booking->SetStatus(InArbeit);
    booking->selectProject(1);
    booking->ChangeProject();
    endBookingsEarly();
    EXPECT_EQ(booking->Heartbeat(), Booking::HeartbeatResult::Advanced);
    const auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].to.time(), QTime(0, 0, 2));
    EXPECT_NOW(r[1].to);
    // The heartbeat's transaction is finished by the time it returns, and no transaction timer is
    // left running.
    EXPECT_FALSE(dm->IBTransactionTimer.active());
}

// A second connection updates the open row and keeps its transaction open, so the row stays
// locked. The heartbeat then waits for the lock time-out, reports Fehler 019 and writes nothing.
// After the rollback releases the lock, the next heartbeat advances normally and the status is
// unchanged.
TEST_F(BookingTest, BookingHeldByAnotherProgramStopsTheHeartbeatOnlyForTheLockTimeOut) {
    booking->SetStatus(InArbeit);
    endBookingsEarly();
    // An administrator edits the open booking and keeps the edit open.
    db::Attachment admin;
    admin.connect(database->path(), database->user(), database->password());
    db::Transaction edit(admin, db::TransactionParams::readCommittedNowait(), "Admin");
    db::Statement hold(edit, "update DATA set DATA_TEXT = 'in Bearbeitung' where DATA_NR = :nr");
    hold.set("nr", booking->openBooking());
    hold.execute();
    messages.clear();
    booking->Heartbeat(); // returns once the lock time-out has passed
    EXPECT_EQ(messages.texts(), std::vector<QString>{QStringLiteral(
                                    "(Fehler 019) Data-Eintrag kann nicht gespeichert werden!")});
    EXPECT_FALSE(dm->IBTransactionTimer.active());
    // Rolling back releases the row lock held by the second connection.
    edit.rollback();
    EXPECT_EQ(rows()[0].to.time(), QTime(0, 0, 2)) << "not advanced while held";

    messages.clear();
    EXPECT_EQ(booking->Heartbeat(), Booking::HeartbeatResult::Advanced);
    const auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_NOW(r[0].to);
    EXPECT_EQ(booking->status(), InArbeit);
    EXPECT_TRUE(messages.entries().empty());
}

// Both status changes leave a single row, which is then moved to yesterday 22:00:00–23:59:58. The
// next heartbeat ends it at 23:59:59 and continues in a new row from today 00:00:00 with the same
// project and status.
TEST_F(BookingTest, MidnightSplitsTheBookingIntoTwoDays) {
    booking->SetStatus(InArbeit);
    booking->SetStatus(BitteNichtStoeren);
    database->exec("update DATA set DATA_DATE_VON = CURRENT_DATE - 1, DATA_ZEIT_VON = '22:00:00', "
                   "DATA_DATE_BIS = CURRENT_DATE - 1, DATA_ZEIT_BIS = '23:59:58'");
    const QDate today = serverNow().date();
    const int first = booking->openBooking();

    // The first advance after midnight splits: no row ever spans two dates.
    EXPECT_EQ(booking->Heartbeat(), Booking::HeartbeatResult::Advanced);
    auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].nr, first);
    EXPECT_EQ(r[0].from, QDateTime(today.addDays(-1), QTime(22, 0)));
    EXPECT_EQ(r[0].to, QDateTime(today.addDays(-1), QTime(23, 59, 59)));
    EXPECT_EQ(r[1].from, QDateTime(today, QTime(0, 0)));
    EXPECT_NOW(r[1].to);
    EXPECT_EQ(r[1].proj, r[0].proj);
    EXPECT_EQ(r[1].status, r[0].status) << "the same booking goes on";
    EXPECT_EQ(booking->openBooking(), r[1].nr);
    EXPECT_EQ(booking->activeSinceText(), "aktiv seit  00:00:00");

    // Setting the new row's end to 00:00:01 checks that a later heartbeat only advances it. It
    // must neither split again nor touch yesterday's row.
    database->exec(
        QStringLiteral("update DATA set DATA_ZEIT_BIS = '00:00:01' where DATA_NR = %1").arg(r[1].nr));
    EXPECT_EQ(booking->Heartbeat(), Booking::HeartbeatResult::Advanced);
    r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_NOW(r[1].to);
    EXPECT_EQ(r[0].to.time(), QTime(23, 59, 59));
    EXPECT_TRUE(messages.entries().empty());
}

// Only the row's start is moved to yesterday, so its end stays today. Each trigger fails one half
// of the split: the case of the new day's insert, or the case of the old row's update to 23:59:59.
// Either way the heartbeat reports the matching error, still returns Advanced, and leaves a single
// row that is still open and ends today. Once the trigger is gone, the next heartbeat makes the
// split.
TEST_F(BookingTest, MidnightSplitIsWrittenWholeOrRetried) {
    booking->SetStatus(InArbeit);
    database->exec("update DATA set DATA_DATE_VON = CURRENT_DATE - 1, DATA_ZEIT_VON = '22:00:00'");
    const int first = booking->openBooking();
    // The exception is created once; each case creates and drops its own HX_SPLIT trigger.
    database->exec("create exception HX_FAIL 'fault'");
    struct Case {
        const char* trigger;
        QString message;
    } cases[] = {
        {"DATA before insert as begin if (new.DATA_ZEIT_VON = '00:00:00') then exception HX_FAIL; end",
         kFehler012},
        {"DATA before update as begin if (new.DATA_ZEIT_BIS = '23:59:59') then exception HX_FAIL; end",
         QStringLiteral("(Fehler 018) Data-Eintrag kann nicht gespeichert werden!")},
    };
    for (const Case& c : cases) {
        database->exec(QStringLiteral("create trigger HX_SPLIT for %1").arg(QLatin1String(c.trigger)));
        // The data module is reprepared after every schema change so its statements run against
        // the new trigger.
        test::TestDatabase::reprepare(*dm);
        messages.clear();
        EXPECT_EQ(booking->Heartbeat(), Booking::HeartbeatResult::Advanced);
        EXPECT_EQ(messages.texts(), std::vector<QString>{c.message});
        const auto r = rows();
        ASSERT_EQ(r.size(), 1u) << "no new booking without the end of the old one";
        EXPECT_EQ(r[0].to.date(), serverNow().date()) << "the old booking is not cut without a successor";
        EXPECT_EQ(booking->openBooking(), first);
        database->exec("drop trigger HX_SPLIT");
        test::TestDatabase::reprepare(*dm);
    }
    messages.clear();
    EXPECT_EQ(booking->Heartbeat(), Booking::HeartbeatResult::Advanced);
    EXPECT_EQ(rows().size(), 2u) << "the split follows on the next tick";
    EXPECT_NE(booking->openBooking(), first);
    EXPECT_TRUE(messages.entries().empty());
}

// The reference starts at 8:00, and the ask time is 90 minutes. At 9:30:00 nothing happens; at
// 9:30:01 the question comes and "yes" moves the reference to 9:30:01. Pressing the status button
// at 10:30 moves it again, so 11:00 and 12:00:00 stay quiet. The question comes at 12:00:01, and
// "no" signs off.
TEST_F(BookingTest, ProjectQuestionAfterTheConfiguredMinutes) {
    startSession("USER_PROJ_ASK_TIME = 90");
    const QDate day(2024, 5, 15); // a Wednesday, no end of working time
    Clock::set(QDateTime(day, QTime(8, 0)));
    booking->SetStatus(InArbeit);
    EXPECT_EQ(session.questionReference, QTime(8, 0));

    std::optional<bool> answer;
    messages.onQuestion = [&](const QString& text) {
        EXPECT_EQ(text, kProjectQuestion);
        EXPECT_TRUE(booking->Timer2.isActive());
        EXPECT_EQ(booking->Timer2.interval(), 60000);
        // answer.value() throws if a question comes in a case that expects none, so an unexpected
        // question fails the test.
        return answer.value();
    };
    struct Case {
        QTime now;
        std::optional<bool> answer; // set: the question comes and gets this answer
        bool pressStatusButton = false;
    } cases[] = {
        {QTime(9, 30, 0), {}}, {QTime(9, 30, 1), true}, {QTime(10, 30), {}, true},
        {QTime(11, 0), {}},    {QTime(12, 0, 0), {}},   {QTime(12, 0, 1), false},
    };
    for (const Case& c : cases) {
        Clock::set(QDateTime(day, c.now));
        if (c.pressStatusButton) {
            // The status button resets the question reference without a heartbeat; the loop skips
            // the checks for this case.
            booking->StatusButtonPressed();
            continue;
        }
        messages.clear();
        answer = c.answer;
        const auto result = booking->Heartbeat();
        EXPECT_EQ(messages.entries().size(), c.answer ? 1u : 0u) << c.now.toString().toStdString();
        // An empty optional is not equal to false, so only the case answered "no" expects
        // SignedOff.
        EXPECT_EQ(result, c.answer == false ? Booking::HeartbeatResult::SignedOff
                                            : Booking::HeartbeatResult::Advanced);
        if (c.answer == true) {
            EXPECT_EQ(session.questionReference, c.now);
        }
        // Timer2 runs only while a question is open (see onQuestion), so it must be stopped after
        // each heartbeat.
        EXPECT_FALSE(booking->Timer2.isActive());
    }
    // "No" ends the booking at the answer, marked "P", and leaves the user absent.
    const auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].manuell.toString(), "P");
    EXPECT_NOW(r[0].to);
    EXPECT_EQ(booking->status(), Abwesend);
    EXPECT_EQ(booking->openBooking(), 0);
    EXPECT_EQ(userStatus(), "0/10");
    EXPECT_EQ(statuses.back(), 0);
    // Across the two questions asked, the sequence expects a single beep and a single request to
    // restart the main timer.
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(timerRestarts, 1);
}

// User 2 starts inactive and is listed for user 1 in SHOWUSERS. The first tick shows no
// colleagues. At 9:31, more than 90 minutes after 8:00, the tick asks the project question, and
// the answer handler marks user 2 active. The same tick then reports user 2, so the colleague list
// is read after the question is answered.
TEST_F(BookingTest, TickAfterAQuestionShowsTheColleaguesOfItsEnd) {
    // bert, a contact of anna, logs in while her question stands.
    database->exec("insert into USERS (USER_NR, USER_NAME, USER_PASS, USER_ACTIVE, USER_STATUS) values "
                   "(2, 'bert', 'pw', 'N', 1)");
    database->exec("insert into SHOWUSERS (SHOWUSERS_USER_NR, SHOWUSERS_USER_SHOW) values (1, 2)");
    startSession("USER_PROJ_ASK_TIME = 90, USER_ACTIVE = 'Y'");
    const QDate day(2024, 5, 15);
    Clock::set(QDateTime(day, QTime(8, 0)));
    booking->SetStatus(InArbeit);

    const TickResult quiet = RunTick(*dm, session, *booking, day, false, kGroupStandard);
    EXPECT_EQ(quiet.heartbeat, Booking::HeartbeatResult::Advanced);
    EXPECT_TRUE(quiet.colleagues.empty());

    Clock::set(QDateTime(day, QTime(9, 31)));
    messages.onQuestion = [&](const QString&) {
        database->exec("update USERS set USER_ACTIVE = 'Y' where USER_NR = 2");
        return true;
    };
    const TickResult asked = RunTick(*dm, session, *booking, day, false, kGroupStandard);
    EXPECT_EQ(asked.heartbeat, Booking::HeartbeatResult::Advanced);
    ASSERT_EQ(asked.colleagues.size(), 1u);
    EXPECT_EQ(asked.colleagues[0].name, "bert");
}

// The session starts at 23:00, so with 120, 1440 or 5000 minutes the limit falls after midnight.
// Even at 0:30 and at 22:59 the next day the heartbeat must not ask; for 120 minutes, 22:59 next
// day is far past the point in real time.
TEST_F(BookingTest, ProjectQuestionLimitsThatPassMidnightAreNotReached) {
    for (int minutes : {120, 1440, 5000}) {
        startSession(QStringLiteral("USER_PROJ_ASK_TIME = %1").arg(minutes));
        Clock::set(QDateTime(QDate(2024, 5, 15), QTime(23, 0)));
        booking->SetStatus(InArbeit);
        for (const QDateTime& now :
             {QDateTime(QDate(2024, 5, 15), QTime(23, 59, 59)), QDateTime(QDate(2024, 5, 16), QTime(0, 30)),
              QDateTime(QDate(2024, 5, 16), QTime(22, 59))}) {
            Clock::set(now);
            EXPECT_EQ(booking->Heartbeat(), Booking::HeartbeatResult::Advanced) << minutes;
        }
        // Signing off ends the row, so the next ask time starts a fresh session and booking.
        booking->SetStatus(Abwesend);
    }
    EXPECT_TRUE(messages.entries().empty());
}

// Friday's working time ends at 17:00, and the question comes only after 17:05:00. At 17:05:01 it
// is asked; "yes" suppresses it for the rest of the session, so 23:00 stays quiet.
TEST_F(BookingTest, EndOfWorkQuestion) {
    startSession("USER_AZ_FR_BIS = '17:00', USER_AZ_SA_BIS = '00:00'");
    const QDate friday(2024, 5, 17), saturday(2024, 5, 18);
    messages.onQuestion = [&](const QString& text) {
        EXPECT_EQ(text, kEndOfWorkQuestion);
        EXPECT_EQ(booking->Timer2.interval(), 5 * 60000);
        return true;
    };
    Clock::set(QDateTime(friday, QTime(17, 5)));
    booking->SetStatus(InArbeit);
    EXPECT_EQ(booking->Heartbeat(), Booking::HeartbeatResult::Advanced);
    EXPECT_TRUE(messages.entries().empty()) << "not before five minutes past the end";
    Clock::set(QDateTime(friday, QTime(17, 5, 1)));
    EXPECT_EQ(booking->Heartbeat(), Booking::HeartbeatResult::Advanced);
    EXPECT_EQ(messages.entries().size(), 1u);
    Clock::set(QDateTime(friday, QTime(23, 0)));
    EXPECT_EQ(booking->Heartbeat(), Booking::HeartbeatResult::Advanced);
    // The message count stays at 1 here and in the later parts, because `messages` is never
    // cleared in this test.
    EXPECT_EQ(messages.entries().size(), 1u) << "Yes: not asked again in this session";

    // A day that ends at 00:00:00 never asks.
    startSession();
    Clock::set(QDateTime(saturday, QTime(23, 0)));
    booking->SetStatus(InArbeit);
    EXPECT_EQ(booking->Heartbeat(), Booking::HeartbeatResult::Advanced);
    EXPECT_EQ(messages.entries().size(), 1u);

    // The end is taken once: a session left running from Friday into Saturday keeps Friday's.
    startSession();
    Clock::set(QDateTime(friday, QTime(16, 0)));
    booking->SetStatus(InArbeit);
    booking->Heartbeat();
    messages.onQuestion = [](const QString&) { return false; };
    Clock::set(QDateTime(saturday, QTime(17, 6)));
    EXPECT_EQ(booking->Heartbeat(), Booking::HeartbeatResult::SignedOff);
    EXPECT_EQ(messages.entries().size(), 2u);
    const auto r = rows();
    EXPECT_EQ(r.back().manuell.toString(), "X");
    EXPECT_NOW(r.back().to);
    EXPECT_EQ(booking->status(), Abwesend);
    EXPECT_EQ(userStatus(), "0/10");
}

// ModalQuestions blocks each question until the automatic answer closes it as "no". Case 1 asks at
// 9:00, 60 minutes after the 8:00 reference with a 30-minute limit, giving the project question
// and "P". Case 2 sets the reference to 16:00 so that at 16:10 only the end-of-work question is
// due, after 16:05, giving "X".
TEST_F(BookingTest, UnansweredQuestionsSignOffAutomatically) {
    startSession("USER_PROJ_ASK_TIME = 30, USER_AZ_MI_BIS = '16:00'");
    struct Case {
        QTime now;
        QString question, code;
    } cases[] = {{QTime(9, 0), kProjectQuestion, "P"}, {QTime(16, 10), kEndOfWorkQuestion, "X"}};
    for (const Case& c : cases) {
        // The modal object is created anew per case, so texts() holds only that case's question.
        ModalQuestions modal;
        booking->setAutomaticAnswerIntervals(20, 40);
        Clock::set(QDateTime(QDate(2024, 5, 15), QTime(8, 0)));
        booking->SetStatus(InArbeit);
        if (c.code == "X") session.questionReference = QTime(16, 0);
        Clock::set(QDateTime(QDate(2024, 5, 15), c.now));
        EXPECT_EQ(booking->Heartbeat(), Booking::HeartbeatResult::SignedOff);
        EXPECT_EQ(modal.texts(), std::vector<QString>{c.question});
        EXPECT_EQ(rows().back().manuell.toString(), c.code);
        EXPECT_EQ(booking->status(), Abwesend);
    }
    EXPECT_EQ(automaticAnswers, 2);
}

// Without a project, and while absent, EditNote only reports a message. Once working, it requests
// the note dialog for the open booking with no caption and no preset text.
TEST_F(BookingTest, NotesAreAskedWhereTheyBelong) {
    booking->selectProject(-1);
    booking->EditNote();
    booking->selectProject(0);
    booking->EditNote();
    EXPECT_EQ(messages.texts(),
              (std::vector<QString>{"Bitte erst Projekt angeben!",
                                    "Zum Status \"Abwesend\" kann keine Notiz gespeichert werden!"}));
    EXPECT_TRUE(notes.empty());
    booking->SetStatus(InArbeit);
    booking->EditNote();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].caption, "");
    EXPECT_EQ(notes[0].projectName, "Alpha");
    EXPECT_EQ(notes[0].dataNr, booking->openBooking());
    EXPECT_EQ(notes[0].firstText, "");
}

// A new booking asks for its note. A project change asks first for the new booking's note, then,
// with its own caption, for the booking just left. A booking whose DATA_TEXT is already filled is
// not asked again when it ends.
TEST_F(BookingTest, AutomaticNotesOnStartAndForTheBookingLeft) {
    startSession("USER_AUTONOTIZ = 'Y', USER_AUTONOTIZ2 = 'Y'");
    booking->SetStatus(InArbeit);
    ASSERT_EQ(notes.size(), 1u) << "a new booking asks for its note";
    EXPECT_EQ(notes[0].dataNr, booking->openBooking());
    const int alpha = booking->openBooking();

    notes.clear();
    booking->selectProject(1);
    booking->ChangeProject();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].projectName, "Beta");
    EXPECT_EQ(notes[1].caption, "Notiz zum letzten Projekteintrag");
    EXPECT_EQ(notes[1].projectName, "Alpha");
    EXPECT_EQ(notes[1].dataNr, alpha);

    // A booking that has its note already is not asked again.
    database->exec("update DATA set DATA_TEXT = 'erledigt'");
    notes.clear();
    booking->SetStatus(Abwesend);
    EXPECT_TRUE(notes.empty());
}

// After Alpha (note "Konzept") is left for Gamma, returning selects Alpha at position 0 again. It
// books a third row and opens the note dialog prefilled with the earlier note; presetNote is empty
// afterwards. The last project is now Gamma, so once Gamma is off the list the return changes
// nothing.
TEST_F(BookingTest, ReturnToLastProject) {
    startSession("USER_AUTONOTIZ = 'Y'");
    booking->SetStatus(InArbeit);
    database->exec("update DATA set DATA_TEXT = 'Konzept'");
    booking->selectProject(2);
    booking->ChangeProject();
    notes.clear();

    booking->ReturnToLastProject();
    // Only this call emits projectSelected; the earlier selectProject calls add nothing to
    // `selections`.
    EXPECT_EQ(selections, std::vector<int>{0});
    EXPECT_EQ(booking->selectedPosition(), 0);
    auto r = rows();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r.back().proj, 10);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].firstText, "Konzept") << "the note dialog starts with the previous note";
    EXPECT_EQ(booking->state().presetNote, "");

    // A last project that is no longer in the list changes nothing.
    booking->setProjectList({{"Alpha", 10}, {"Beta", 20}});
    booking->selectProject(0);
    booking->ReturnToLastProject();
    EXPECT_EQ(rows().size(), 3u);
    EXPECT_EQ(booking->selectedPosition(), 0);
}

// Changing the open row's project to 30 moves the selection to position 2. Project 99 is not in
// the list, so it clears the selection to -1, and the status stays unchanged. Deleting the row
// makes the client absent and publishes status 0 with the selected project 10.
TEST_F(BookingTest, ResyncFollowsEditsOfTheOpenBooking) {
    booking->SetStatus(InArbeit);
    database->exec("update DATA set DATA_PROJ = 30");
    booking->ResyncAfterEdit();
    EXPECT_EQ(booking->selectedPosition(), 2);
    database->exec("update DATA set DATA_PROJ = 99");
    booking->ResyncAfterEdit();
    EXPECT_EQ(booking->selectedPosition(), -1);
    EXPECT_EQ(selections, (std::vector<int>{2, -1}));
    EXPECT_EQ(booking->status(), InArbeit);

    booking->selectProject(0);
    database->exec("delete from DATA");
    booking->ResyncAfterEdit();
    EXPECT_EQ(booking->status(), Abwesend);
    EXPECT_EQ(booking->openBooking(), 0);
    EXPECT_EQ(userStatus(), "0/10");
    EXPECT_TRUE(rows().empty());
}

// The heartbeat finds the open row gone, returns Left, makes the user absent and shows
// kBookingDeleted. A status change that finds the row gone behaves the same way and adds no row.
TEST_F(BookingTest, BookingDeletedElsewhereStopsTheHeartbeat) {
    booking->SetStatus(InArbeit);
    database->exec("delete from DATA");
    EXPECT_EQ(booking->Heartbeat(), Booking::HeartbeatResult::Left);
    EXPECT_EQ(booking->status(), Abwesend);
    EXPECT_EQ(statuses.back(), 0);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(messages.texts(), std::vector<QString>{kBookingDeleted}) << "the user is told";

    // The same when a change of status finds it gone.
    messages.clear();
    booking->SetStatus(InArbeit);
    database->exec("delete from DATA");
    booking->SetStatus(BitteNichtStoeren);
    EXPECT_EQ(booking->status(), Abwesend);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(messages.texts(), std::vector<QString>{kBookingDeleted});
}

// An empty project list turns a start of work into "Abwesend" with a message. Removing the running
// project from the list makes the next ChangeProject sign off. The row keeps its 00:00:02 end, and
// USERS keeps project 10.
TEST_F(BookingTest, NoProjectMeansAbsent) {
    booking->setProjectList({});
    booking->SetStatus(InArbeit);
    EXPECT_EQ(booking->status(), Abwesend);
    EXPECT_EQ(statuses, std::vector<int>{0});
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(messages.texts(), std::vector<QString>{kChooseProject}) << "not silently absent";

    // The project of a running booking is taken off the list: the next change signs the user off;
    // the booking keeps the end of its last advance.
    startSession();
    booking->SetStatus(InArbeit);
    endBookingsEarly();
    booking->setProjectList({{"Beta", 20}});
    booking->ChangeProject();
    EXPECT_EQ(booking->status(), Abwesend);
    const auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].to.time(), QTime(0, 0, 2));
    EXPECT_EQ(userStatus(), "0/10");
}

// The start project 20 is at position 1 of the list, so AutoSignIn selects position 1 and books
// project 20 while working.
TEST_F(BookingTest, AutoSignInStartsTheStartProject) {
    startSession("USER_N_STARTPROJ = 20, USER_L_PROJEKTANLAGE = 'Y'");
    booking->AutoSignIn();
    EXPECT_EQ(selections, std::vector<int>{1});
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].proj, 20);
    EXPECT_EQ(booking->status(), InArbeit);
}

// For each case: a fresh session, no old rows, a running booking with end 00:00:02, then a trigger
// on one table and event that always raises. The action runs and the trigger is dropped before the
// results are read.
TEST_F(BookingTest, FailedWritesLeaveConsistentBookings) {
    struct Case {
        const char* name;
        const char* trigger; // fails the statement it is put on
        std::function<void(Booking&)> action;
        std::vector<QString> messages;
        size_t rowsAfter;
        int statusAfter;
        const char* userStatusAfter;
    } cases[] = {
        {"status row refused",
         "USERS before update",
         [](Booking& b) { b.SetStatus(BitteNichtStoeren); },
         {kFehler008},
         1,
         BitteNichtStoeren,
         "1/10"},
        {"booking advance refused",
         "DATA before update",
         [](Booking& b) { b.SetStatus(BitteNichtStoeren); },
         {kFehler008},
         1,
         BitteNichtStoeren,
         "1/10"},
        {"new booking refused",
         "DATA before insert",
         [](Booking& b) {
             b.selectProject(1);
             b.ChangeProject();
         },
         {kFehler012},
         1,
         Abwesend,
         "0/20"},
        {"heartbeat advance refused",
         "DATA before update",
         [](Booking& b) { EXPECT_EQ(b.Heartbeat(), Booking::HeartbeatResult::Advanced); },
         {QStringLiteral("(Fehler 019) Data-Eintrag kann nicht gespeichert werden!")},
         1,
         InArbeit,
         "1/10"},
    };
    database->exec("create exception HX_FAIL 'fault'");
    for (const Case& c : cases) {
        startSession();
        database->exec("delete from DATA");
        booking->SetStatus(InArbeit);
        endBookingsEarly();
        database->exec(QStringLiteral("create trigger HX_FAIL for %1 as begin exception HX_FAIL; end")
                           .arg(QLatin1String(c.trigger)));
        test::TestDatabase::reprepare(*dm);
        messages.clear();
        c.action(*booking);
        database->exec("drop trigger HX_FAIL");
        test::TestDatabase::reprepare(*dm);
        EXPECT_EQ(messages.texts(), c.messages) << c.name;
        const auto r = rows();
        EXPECT_EQ(r.size(), c.rowsAfter) << c.name;
        // A project change ends the left row at the change before the insert fails, so its end is
        // not expected to stay at 00:00:02.
        if (std::string(c.name) != "new booking refused") {
            EXPECT_EQ(r[0].to.time(), QTime(0, 0, 2)) << c.name << ": status row and booking go together";
        }
        EXPECT_EQ(booking->status(), c.statusAfter) << c.name;
        // An open booking exists exactly when the client is not "Abwesend".
        EXPECT_EQ(booking->openBooking() != 0, c.statusAfter != Abwesend) << c.name;
        EXPECT_EQ(userStatus(), QString::fromUtf8(c.userStatusAfter)) << c.name;
    }
}

// The USERS trigger refuses only a change of USER_PROJ, and every insert into DATA is refused. The
// left row still ends at the change and the two errors come in order. Status 0 on the old project
// 10 is still published.
TEST_F(BookingTest, BookingLeftEndsNowEvenWhenItsSuccessorCannotStart) {
    booking->SetStatus(InArbeit);
    endBookingsEarly();
    database->exec("create exception HX_FAIL 'fault'");
    database->exec("create trigger HX_PROJ for USERS before update as begin "
                   "if (new.USER_PROJ <> old.USER_PROJ) then exception HX_FAIL; end");
    database->exec("create trigger HX_INSERT for DATA before insert as begin exception HX_FAIL; end");
    test::TestDatabase::reprepare(*dm);
    booking->selectProject(1);
    booking->ChangeProject();
    EXPECT_EQ(messages.texts(), (std::vector<QString>{kFehler008, kFehler012}));
    EXPECT_EQ(booking->status(), Abwesend);
    const auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_NOW(r[0].to);
    EXPECT_EQ(userStatus(), "0/10");
}

// A list entry with project number 0 yields two errors and no row. With the generator dropped, the
// new row cannot get a number, so the Gen_ID error and Fehler 012 come, and nothing is booked.
TEST_F(BookingTest, EntriesWithoutProjectNumberAndMissingGenerator) {
    booking->setProjectList({{"Ohne Nummer", 0}, {"Alpha", 10}});
    booking->selectProject(0);
    booking->SetStatus(InArbeit);
    EXPECT_EQ(messages.texts(), (std::vector<QString>{"(Fehler 027) Projektnummer wurde nicht gefunden!",
                                                      "(Fehler 010) Projektnummer wurde nicht gefunden!"}));
    EXPECT_EQ(booking->status(), Abwesend);
    EXPECT_TRUE(rows().empty());

    messages.clear();
    database->exec("drop generator Gen_USERPROJ_NR");
    test::TestDatabase::reprepare(*dm);
    booking->selectProject(1);
    booking->SetStatus(InArbeit);
    EXPECT_EQ(messages.texts(),
              (std::vector<QString>{"Fehler(), Gen_ID konnte nicht ermittelt werden", kFehler012}));
    EXPECT_EQ(booking->status(), Abwesend);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(userStatus(), "0/10");
}

// After the data module's connection is dropped, the heartbeat reports a "DbError : " message and
// throws. A later project change reports three errors and makes the client absent. The database
// keeps the row end from before and USERS still shows "1/10".
TEST_F(BookingTest, LostConnectionLeavesNoHalfWrittenBooking) {
    booking->SetStatus(InArbeit);
    endBookingsEarly();
    const auto before = rows();
    dm->IBDatabase1.disconnect();

    EXPECT_ANY_THROW(booking->Heartbeat()) << "the tick cannot go on";
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_TRUE(messages.texts()[0].startsWith("DbError : "));

    messages.clear();
    booking->selectProject(1);
    booking->ChangeProject();
    EXPECT_EQ(
        messages.texts(),
        (std::vector<QString>{kFehler008, "Fehler(), Gen_ID konnte nicht ermittelt werden", kFehler012}));
    EXPECT_EQ(booking->status(), Abwesend) << "nothing is booked any more, and the window says so";
    EXPECT_EQ(booking->openBooking(), 0);

    const auto after = rows();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].to, before[0].to);
    EXPECT_EQ(userStatus(), "1/10");
}

} // namespace

// Every way of ending or advancing a booking, on the same day and after midnight, against a
// database that also holds older bookings of the user and another user's open booking.
TEST_F(BookingTest, EveryCloseTouchesOnlyTheOpenBookingAndNoRowSpansTwoDates) {
    // User 2 works at the same time and has an open row of its own; user 1 also has two older
    // closed rows.
    database->exec("insert into USERS (USER_NR, USER_NAME, USER_PASS, USER_ACTIVE, USER_STATUS) values "
                   "(2, 'bert', 'pw', 'Y', 1)");
    // Rows numbered above 900000 stay untouched. Their DATA_MANUELL values include NULL and an
    // empty string, so any rewrite of that column would show.
    const char* others[] = {
        "(900001, 1, 10, 1, CURRENT_DATE - 3, '08:00:00', CURRENT_DATE - 3, '12:00:00', NULL)",
        "(900002, 1, 20, 1, CURRENT_DATE - 1, '13:00:00', CURRENT_DATE - 1, '17:30:00', '')",
        "(900003, 2, 10, 2, CURRENT_DATE, '00:00:00', CURRENT_DATE, '00:00:05', NULL)",
    };
    for (const char* row : others)
        database->exec(QStringLiteral("insert into DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, "
                                      "DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS, "
                                      "DATA_MANUELL) values ") +
                       QLatin1String(row));
    // Formats each fixture row as number, from, to, status and manuell, with NULL spelled out, so
    // one vector comparison detects any change.
    const auto othersNow = [&] {
        std::vector<QString> seen;
        for (const Row& r : rows())
            if (r.nr >= 900001)
                seen.push_back(QStringLiteral("%1 %2 %3 %4 %5")
                                   .arg(r.nr)
                                   .arg(r.from.toString(Qt::ISODate), r.to.toString(Qt::ISODate))
                                   .arg(r.status)
                                   .arg(r.manuell.isNull() ? QStringLiteral("NULL") : r.manuell.toString()));
        return seen;
    };
    const std::vector<QString> before = othersNow();

    struct Case {
        const char* name;
        std::function<void()> close;
        // The cases use true and false here, which convert to 1 and 0.
        int continues; // the booking goes on afterwards: 1, ends: 0, the client ends: -1
    } cases[] = {
        {"In Arbeit -> Bitte nicht stören", [&] { booking->SetStatus(BitteNichtStoeren); }, true},
        {"Abwesend", [&] { booking->SetStatus(Abwesend); }, false},
        {"Projektwechsel",
         [&] {
             booking->selectProject(1);
             booking->ChangeProject();
         },
         true},
        {"Abmeldung durch die Frage", [&] { booking->AutoSignOff(CloseCode::projectQuestion); }, false},
        {"Beenden", [&] { QuitClient(*dm, *booking, session); }, -1},
        {"Sitzungsende", [&] { OnWindowsQueryEndSession(*dm, *booking, session); }, -1},
        {"Ruhezustand", [&] { OnPowerEnd(*dm, *booking, session); }, -1},
        {"Heartbeat", [&] { booking->Heartbeat(); }, true},
    };
    const QDate today = serverNow().date();
    // Every case runs twice: once on the same day, once with the open row moved to yesterday
    // 23:59:00–23:59:58.
    for (bool afterMidnight : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (afterMidnight ? " after midnight" : ""));
            // Removes only user 1's own rows, so the fixture rows stay for the othersNow
            // comparison.
            database->exec("delete from DATA where DATA_USER = 1 and DATA_NR < 900000");
            startSession("USER_ACTIVE = 'Y'");
            booking->SetStatus(InArbeit);
            const int open = booking->openBooking();
            if (afterMidnight)
                database->exec(
                    QStringLiteral("update DATA set DATA_DATE_VON = CURRENT_DATE - 1, DATA_ZEIT_VON = "
                                   "'23:59:00', DATA_DATE_BIS = CURRENT_DATE - 1, DATA_ZEIT_BIS = "
                                   "'23:59:58' where DATA_NR = %1")
                        .arg(open));
            messages.clear();
            c.close();
            EXPECT_TRUE(messages.entries().empty());
            EXPECT_EQ(othersNow(), before);
            std::vector<Row> own;
            for (const Row& r : rows())
                if (r.nr < 900000) own.push_back(r);
            for (const Row& r : own) {
                EXPECT_EQ(r.from.date(), r.to.date()) << "row " << r.nr << " spans two dates";
                EXPECT_LE(r.from, r.to) << "row " << r.nr << " ends before it starts";
            }
            ASSERT_FALSE(own.empty());
            EXPECT_EQ(own[0].nr, open);
            // After midnight every close except "Abwesend" ends the row at 23:59:59 and books the
            // new day from 00:00:00 up to now.
            if (afterMidnight) {
                EXPECT_EQ(own[0].from, QDateTime(today.addDays(-1), QTime(23, 59)));
                // "Abwesend" keeps the end of the last advance; the others end the day at midnight.
                if (std::string(c.name) != "Abwesend") {
                    EXPECT_EQ(own[0].to, QDateTime(today.addDays(-1), QTime(23, 59, 59)));
                    ASSERT_GE(own.size(), 2u);
                    EXPECT_EQ(own[1].from, QDateTime(today, QTime(0, 0)));
                    EXPECT_NOW(own[1].to);
                }
            } else if (std::string(c.name) != "Abwesend") {
                EXPECT_NOW(own[0].to);
            }
            // The cases where the client ends (-1) have no check on the open booking.
            if (c.continues >= 0) {
                EXPECT_EQ(booking->openBooking() != 0, c.continues == 1);
            }
            if (c.continues == 1) {
                EXPECT_EQ(booking->openBooking(), own.back().nr);
                EXPECT_NOW(own.back().to);
            }
        }
    }
}

// Session 1 claims the single login and marks itself. A second data module then logs in the same
// user, and USERS status 2 simulates the newer client at work. Resync and the tick detect this and
// end the older client. After that, none of the older client's actions may change DATA or the
// USERS status and active flag.
TEST_F(BookingTest, ANewerLoginStopsEveryWriteOfTheOlderSession) {
    startSession("USER_ACTIVE = 'Y'");
    const auto noWait = [](int) {};
    ClaimSingleLogin(*dm, session, noWait);
    MarkUserLoggedIn(*dm, session);
    booking->SetStatus(InArbeit);
    int supersededSignals = 0;
    QObject::connect(booking.get(), &Booking::supersededDetected, [&] { ++supersededSignals; });
    endBookingsEarly();
    const auto before = rows();

    // The same user logs in elsewhere while this client sits in a modal window (Timer1 stopped).
    // The newer client's mark is already reset when the older one comes back.
    TDM1 second;
    database->connect(second);
    UserSession newer;
    newer.userNr = 1;
    EXPECT_TRUE(ClaimSingleLogin(second, newer, noWait));
    EXPECT_TRUE(MarkUserLoggedIn(second, newer));
    database->exec("update USERS set USER_STATUS = 2 where USER_NR = 1"); // the newer client works

    // Back from the window: resync, then the tick.
    booking->ResyncAfterEdit();
    // The tick reports its end and the sign-off text derived from its marks.
    const TickResult tick = RunTick(*dm, session, *booking, serverNow().date(), false, kGroupStandard);
    EXPECT_TRUE(tick.ended());
    EXPECT_EQ(SignOffMessage(tick.readings.marks),
              "USER wurde an einer anderen Stelle erneut angemeldet!\r\nHoravia wird nun beendet!");

    // Whatever the older client still does, it books and publishes nothing.
    struct Case {
        const char* name;
        std::function<void()> action;
    } cases[] = {
        {"heartbeat", [&] { EXPECT_EQ(booking->Heartbeat(), Booking::HeartbeatResult::Superseded); }},
        {"status", [&] { booking->SetStatus(BitteNichtStoeren); }},
        {"project",
         [&] {
             booking->selectProject(1);
             booking->ChangeProject();
         }},
        {"Abwesend", [&] { booking->SetStatus(Abwesend); }},
        {"Beenden", [&] { QuitClient(*dm, *booking, session); }},
        {"Ruhezustand", [&] { OnPowerEnd(*dm, *booking, session); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.action();
        const auto after = rows();
        ASSERT_EQ(after.size(), before.size());
        // Rows and end times must be exactly as they were before the newer login.
        EXPECT_EQ(after[0].to, before[0].to);
        EXPECT_EQ(userStatus(), "2/10");
        EXPECT_EQ(database->scalar("select USER_ACTIVE from USERS where USER_NR = 1").toString(), "Y");
    }
    EXPECT_GE(supersededSignals, 1);
    EXPECT_TRUE(booking->superseded());

    // The newer session goes on undisturbed.
    EXPECT_FALSE(ReadTickValues(second, newer, serverNow().date(), false).marks.signedOff());
}

// The trigger refuses to reset USER_KILLED from 'Y' to 'N', so the newer login's mark fails after
// the sign-off flag was set. The newer session still reads itself as not signed off, while the
// older session reads killed.
TEST_F(BookingTest, ANewLoginWhoseMarkFailedDoesNotEndItself) {
    startSession("USER_ACTIVE = 'Y'");
    UserSession older = session;
    ClaimSingleLogin(*dm, older, [](int) {});
    MarkUserLoggedIn(*dm, older);

    // Marking the new login fails after the sign-off mark was set.
    database->exec("create exception HX_FAIL 'fault'");
    database->exec("create trigger HX_MARK for USERS before update as begin if (old.USER_KILLED = 'Y' and "
                   "new.USER_KILLED = 'N') then exception HX_FAIL; end");
    TDM1 second;
    database->connect(second);
    UserSession newer;
    newer.userNr = 1;
    EXPECT_TRUE(ClaimSingleLogin(second, newer, [](int) {}));
    EXPECT_FALSE(MarkUserLoggedIn(second, newer));
    EXPECT_EQ(database->scalar("select USER_KILLED from USERS where USER_NR = 1").toString(), "Y");

    EXPECT_FALSE(ReadTickValues(second, newer, serverNow().date(), false).marks.signedOff())
        << "its own stamp is the current one";
    EXPECT_TRUE(ReadTickValues(*dm, older, serverNow().date(), false).marks.killed);
}

// User 1 is assigned projects 10 and 20. With no current project and no start project, nothing is
// preselected. Current project 20 gives position 1. Start project 10 gives position 0 even though
// the current project is 20. Current project 30 is not assigned and gives -1.
TEST_F(BookingTest, TheCurrentProjectIsPreselectedWithoutStartProject) {
    database->exec("insert into USERPROJ (USERPROJ_USER_NR, USERPROJ_PROJ_NR) values (1, 10)");
    database->exec("insert into USERPROJ (USERPROJ_USER_NR, USERPROJ_PROJ_NR) values (1, 20)");
    struct Case {
        const char* settings;
        int position;
    } cases[] = {
        {"USER_PROJ = NULL, USER_N_STARTPROJ = NULL", -1},
        {"USER_PROJ = 20, USER_N_STARTPROJ = NULL", 1},
        {"USER_PROJ = 20, USER_N_STARTPROJ = 10, USER_L_PROJEKTANLAGE = 'Y'", 0},
        {"USER_PROJ = 30, USER_N_STARTPROJ = NULL", -1}, // no longer assigned
    };
    for (const Case& c : cases) {
        startSession(c.settings);
        EXPECT_EQ(FillProjectList(*dm, session).startPosition, c.position) << c.settings;
    }
}

// The first tick reads the month values and stores today's date. With the date unchanged, the next
// tick leaves the -1 marker alone. Moving the stored date to yesterday makes the next tick read
// the values again and store today.
TEST_F(BookingTest, MonthValuesFollowTheServerDate) {
    startSession("USER_L_MONATSSOLL = 'Y', USER_L_PROJEKTANLAGE = 'Y', USER_ACTIVE = 'Y'");
    const QDate today = serverNow().date();
    RunTick(*dm, session, *booking, today, false, kGroupStandard);
    EXPECT_EQ(session.monthValuesDate, today);
    // A booking of yesterday appears in the month values only when the date changes.
    session.monthWorkedMinutes = -1;
    RunTick(*dm, session, *booking, today, false, kGroupStandard);
    EXPECT_EQ(session.monthWorkedMinutes, -1) << "the same day: not read again";
    session.monthValuesDate = today.addDays(-1);
    RunTick(*dm, session, *booking, today, false, kGroupStandard);
    EXPECT_NE(session.monthWorkedMinutes, -1) << "read anew for the new day";
    EXPECT_EQ(session.monthValuesDate, today);
}
