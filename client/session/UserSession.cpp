/*
 * Keeps the session's month totals and its claim on the user's row. ClaimSingleLogin creates a new
 * session stamp and, if the user is marked active, marks the other session and writes the stamp;
 * MarkUserLoggedIn then sets the user active. Updates guarded by CurrentSessionCondition and
 * PublishPresence both match the stamp, so once another login replaces it in USERSESSIONS, this
 * session's writes change nothing.
 */
#include "UserSession.h"

#include "ClientStartup.h"
#include "Clock.h"
#include "ClientDataModule.h"
#include "Funktionen.h"
#include "Messages.h"
#include "Operation.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QUuid>
#include <cmath>
#include <thread>

namespace hx::client {

void UserSession::applySettings(const StartupSettings& settings) {
    autoPause = settings.autoPause;
    companyName1 = settings.companyName1;
    companyName2 = settings.companyName2;
}

void ReadMonthValues(TDM1& dm, UserSession& session) {
    const QDate today = Clock::today();
    // The month runs from its first day to yesterday, leaving today out; on the first of the month
    // the target loop covers no day and the target is 0.
    const QDate first(today.year(), today.month(), 1);
    const QDate yesterday = today.addDays(-1);

    // Worked time and break deduction from one pass over the user's days.
    db::Statement q(dm.IBTransMain,
                    QStringLiteral("select cast(sum(t.ARBEIT_SEK / 60) as decimal(18,2)) as Stunden, "
                                   "cast(coalesce(sum(t.ABZUG_MIN), 0) / 60 as numeric(18,2)) as "
                                   "OUT_PAUSENABZUG from PROZ_TAGESWERTE(:usr, :von, :bis, NULL, NULL) t"));
    q.set(QStringLiteral("usr"), session.userNr);
    q.set(QStringLiteral("von"), first);
    q.set(QStringLiteral("bis"), yesterday);
    int worked = 0;
    // If open() returns false, worked time stays 0 and no deduction is made.
    if (q.open()) {
        // Stunden holds the sum of ARBEIT_SEK / 60, which counts minutes.
        worked = q.field(QStringLiteral("Stunden")).toInt();
        // The deduction arrives in hours to two decimals and is turned back into minutes: 50
        // minutes give 0.83, times 60 is 49.8, rounded to 50.
        if (session.autoPause)
            worked -= int(std::lround(q.field(QStringLiteral("OUT_PAUSENABZUG")).toDouble() * 60));
    }
    q.close();

    int target = 0;
    for (QDate day = first; day < today; day = day.addDays(1))
        target += session.targetMinutesOn(day);

    session.monthWorkedMinutes = worked;
    session.monthTargetMinutes = target;
}

bool LoadMonthValues(TDM1& dm, UserSession& session) {
    // Working on a copy leaves the session's totals unchanged when the operation fails.
    UserSession computed = session;
    const bool ok = runOperation(
        dm.IBTransMain,
        Failure::report(QStringLiteral("(Fehler 001) Monatswerte können nicht ermittelt werden!")),
        [&] { ReadMonthValues(dm, computed); });
    if (ok) {
        session.monthWorkedMinutes = computed.monthWorkedMinutes;
        session.monthTargetMinutes = computed.monthTargetMinutes;
    }
    return ok;
}

void WaitMilliseconds(int milliseconds) {
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return;
    }
    // A local event loop keeps timers and repaints running during the wait; without an application
    // object the thread just sleeps.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

QString CurrentSessionCondition(const QString& userColumn) {
    // Holds when the user has no USERSESSIONS row or its stamp equals :SESSION_STAMP; is distinct
    // from also counts a NULL stamp as different. The caller binds SESSION_STAMP.
    return QStringLiteral("not exists (select 1 from USERSESSIONS where SESSION_USER_NR = %1 and "
                          "SESSION_STAMP is distinct from :SESSION_STAMP)")
        .arg(userColumn);
}

namespace {

// Writes the session's stamp, seen now.
void writeSessionStamp(db::Transaction& tr, const UserSession& session) {
    // Matching on SESSION_USER_NR keeps one row per user, so the new stamp replaces an older
    // session's.
    db::Statement s(tr, QStringLiteral("update or insert into USERSESSIONS (SESSION_USER_NR, SESSION_STAMP, "
                                       "SESSION_SEEN) values (:nr, :stamp, CURRENT_TIMESTAMP) "
                                       "matching (SESSION_USER_NR)"));
    s.set(QStringLiteral("nr"), session.userNr).set(QStringLiteral("stamp"), session.sessionStamp);
    s.execute();
}

} // namespace

bool ClaimSingleLogin(TDM1& dm, UserSession& session, const Sleeper& sleep) {
    // A fresh stamp on every call; once written, the older session's stamp-guarded writes stop
    // matching.
    session.sessionStamp = QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool active = false, alive = false;
    runOperation(dm.IBTransMain,
                 Failure::report(QStringLiteral("(Fehler 002) Usereintrag kann nicht geöffnet werden!")),
                 [&] {
                     // A session without a sign of life for a while ended without signing off.
                     db::Statement q(
                         dm.IBTransMain,
                         QStringLiteral("select USER_ACTIVE, (select iif(SESSION_SEEN < dateadd(%1 second "
                                        "to CURRENT_TIMESTAMP), 'N', 'Y') from USERSESSIONS where "
                                        "SESSION_USER_NR = USER_NR) as ALIVE from USERS where USER_NR=:var0")
                             .arg(-kSessionStaleSeconds));
                     q.set(0, session.userNr);
                     if (q.open()) {
                         active = YNToBool(q.field(QStringLiteral("USER_ACTIVE")));
                         // Without a USERSESSIONS row the subselect gives NULL, which reads as
                         // alive; only 'N', last seen more than kSessionStaleSeconds ago, counts
                         // as gone.
                         alive = q.field(QStringLiteral("ALIVE")).toString() != QStringLiteral("N");
                     }
                     q.close();
                 });
    // A failed read also leaves active false; false means no other session was marked and no stamp
    // was written.
    if (!active) return false;

    // The mark and the new stamp together: from now on the other session books nothing more.
    const bool marked = runOperation(
        dm.IBTransMain,
        Failure::report(QStringLiteral("(Fehler 003) User-Status kann nicht gespeichert werden!")), [&] {
            db::Statement u(dm.IBTransMain, QStringLiteral("update USERS set USER_STATUS =:var0, "
                                                           "USER_KILLED =:var1 where USER_NR =:var2"));
            // Status 0 and USER_KILLED 'Y' are written in the same operation as the new stamp.
            u.set(0, 0).set(1, QStringLiteral("Y")).set(2, session.userNr);
            u.execute();
            writeSessionStamp(dm.IBTransMain, session);
        });
    // Without the mark the other session would not notice anything: no point in waiting for it.
    // A session that is no longer alive has nobody to notice it.
    if (!marked || !alive) return marked;
    Messages::show(
        QStringLiteral("Dieser Username ist bereits angemeldet!\r\nBitte warten, User wird abgemeldet!"));
    // Four seconds for the other session to notice the mark before this login continues.
    sleep(4000);
    return true;
}

bool MarkUserLoggedIn(TDM1& dm, UserSession& session) {
    // Keeps the stamp ClaimSingleLogin wrote; only a session without one gets a new stamp here.
    if (session.sessionStamp.isEmpty())
        session.sessionStamp = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return runOperation(
        dm.IBTransMain,
        Failure::report(QStringLiteral("(Fehler 004) User-Status kann nicht gespeichert werden!")), [&] {
            db::Statement u(dm.IBTransMain,
                            QStringLiteral("update USERS set USER_STATUS =:var0, USER_ACTIVE =:var1, "
                                           "USER_KILLED =:var2 where USER_NR =:var3"));
            // Clears USER_KILLED set by the claim, with status 0 and USER_ACTIVE 'Y'.
            u.set(0, 0).set(1, QStringLiteral("Y")).set(2, QStringLiteral("N")).set(3, session.userNr);
            u.execute();
            writeSessionStamp(dm.IBTransMain, session);
        });
}

bool PublishPresence(TDM1& dm, const UserSession& session) {
    bool current = false;
    // Runs on its own presence transaction with failures silent.
    const bool written = runOperation(dm.IBTransactionPresence, Failure::quiet(), [&] {
        db::Statement u(
            dm.IBTransactionPresence,
            QStringLiteral("update USERSESSIONS set SESSION_SEEN = CURRENT_TIMESTAMP where "
                           "SESSION_USER_NR = :nr and SESSION_STAMP = :stamp returning SESSION_USER_NR"));
        u.set(QStringLiteral("nr"), session.userNr).set(QStringLiteral("stamp"), session.sessionStamp);
        u.execute();
        // returning yields a null field when no row matched, as after another login replaced the
        // stamp; the result is then false although the write succeeded.
        current = !u.field(QStringLiteral("SESSION_USER_NR")).isNull();
    });
    return written && current;
}

} // namespace hx::client
