/*
 * Runs a client session on three timers. StartUp walks the command line, login, connection and
 * settings reads, and must succeed before CompleteStartUp claims the login, sets the status,
 * starts the presence and fax timers and finally Timer1. Each MainTick stops Timer1, runs one tick
 * and restarts it only while the session is not ending, so ticks never overlap. The shared ending_
 * flag guards the timer slots and every way out, and the quit, suspend, fault and sign-off paths
 * end in endClient, whose clientEnds signal leaves the actual exit to the window. MainTimerPause
 * holds Timer1 off for the lifetime of a scope.
 */
#include "ClientSession.h"

#include "ClientDataModule.h"
#include "Clock.h"
#include "Messages.h"
#include "PowerEvents.h"
#include "Shutdown.h"
#include "Startup.h"
#include "db/DbError.h"

#include <QDebug>

namespace hx::client {

namespace {
const QString kConnectionLost =
    QStringLiteral("Verbindung zur Datenbank wurde unterbrochen, Programm wird beendet!");
}

ClientSession::ClientSession(TDM1& dm, QStringList arguments, QObject* parent)
    : QObject(parent), dm_(dm), arguments_(std::move(arguments)), startup_(dm), booking_(dm, session_) {
    Timer1.setObjectName(QStringLiteral("Timer1"));
    connect(&Timer1, &QTimer::timeout, this, &ClientSession::MainTick);
    // The sign of life runs also while Timer1 waits for a modal window.
    TimerPresence.setObjectName(QStringLiteral("TimerPresence"));
    // The ending_ check keeps the sign of life from being published once any ending path has
    // started.
    connect(&TimerPresence, &QTimer::timeout, this, [this] {
        if (!ending_) PublishPresence(dm_, session_);
    });
    TimerFax.setObjectName(QStringLiteral("TimerFax"));
    connect(&TimerFax, &QTimer::timeout, this, [this] { CheckFaxFolder(false); });

    connect(&booking_, &Booking::colleaguesRefreshRequested, this, &ClientSession::RefreshColleagues);
    // Booking asks for this after it handled the heartbeat itself (see the AutoSignOff case in
    // MainTick); an ending session keeps Timer1 stopped.
    connect(&booking_, &Booking::mainTimerRestartRequested, this, [this] {
        if (!ending_) Timer1.start();
    });
    connect(&booking_, &Booking::beep, this, &ClientSession::beep);
    connect(&booking_, &Booking::informationSound, this, &ClientSession::beep);
    connect(&booking_, &Booking::automaticAnswerFired, this, &ClientSession::placementSaveRequested);
    // Another workstation took over this session: the sign-off text comes from marks with killed
    // set, and the client ends.
    connect(&booking_, &Booking::supersededDetected, this, [this] {
        SignOffMarks marks;
        marks.killed = true;
        signOff(SignOffMessage(marks));
    });
}

ClientSession::~ClientSession() = default;

bool ClientSession::StartUp(const StartupDialogs& dialogs) {
    // Stopped so that no tick can run while the start-up dialogs and reads are under way.
    Timer1.stop();
    if (!startup_.parseArguments(arguments_)) return false;
    if (startup_.options().showLoginDialog) {
        // Esc or closing the dialog ends the client before any connection.
        const auto typed = dialogs.login ? dialogs.login() : std::nullopt;
        if (!typed) return false;
        startup_.takeLogin(typed->first, typed->second);
    }
    startup_.readClientVersion();
    // Any outcome other than Connected, including a cancelled wait, ends the start-up.
    if (startup_.connect(ProgramFolder(), dialogs.connecting) != ConnectOutcome::Connected) return false;
    if (!startup_.readAutoPause()) return false;
    // Applied here so that LoginUser already sees the auto-pause setting; the second apply below
    // adds the timer interval and day-time flag read after login.
    session_.applySettings(startup_.settings());
    if (!LoginUser(dm_, startup_.options(), session_, dialogs.autoLogin)) return false;
    if (!startup_.checkVersion() || !startup_.readTimerSettings()) return false;
    session_.applySettings(startup_.settings());
    // With no override, a single-workstation configuration gives 60000 ms and any other 3000 ms.
    Timer1.setInterval(tickIntervalOverride_.value_or(startup_.settings().timerIntervalMs));
    // Only fax users read the fax settings; faxWatch_ then follows the configuration's on flag and
    // may still be turned off by the first folder check.
    if (session_.faxUser) {
        fax_ = startup_.readFaxSettings();
        faxWatch_ = fax_.on;
    }
    return true;
}

bool ClientSession::CompleteStartUp() {
    ClaimSingleLogin(dm_, session_);
    // The single-login claim may already have ended the session, and then the user is never marked
    // as logged in.
    if (ending_) return false;
    MarkUserLoggedIn(dm_, session_);
    loggedIn_ = true;
    TimerPresence.start(kPresenceIntervalMs);
    booking_.SetStatus(Abwesend);
    RefreshColleagues();
    if (faxWatch_) {
        // timerSeconds is clamped to 60 .. 86400, so the interval lies between 60000 and 86400000
        // ms, which fits an int.
        TimerFax.setInterval(fax_.timerSeconds * 1000);
        CheckFaxFolder(true);
        if (faxWatch_) TimerFax.start(); // an unreadable folder at start keeps watching off
    }
    power_ = new PowerEvents(this);
    connect(power_, &PowerEvents::suspending, this, &ClientSession::PowerEnd);
    // Checked again because the session may have ended during the steps above; Timer1 then stays
    // stopped.
    if (ending_) return false;
    Timer1.start();
    return true;
}

void ClientSession::RefreshColleagues() {
    // Without a logged-in user or a connection nothing is read and colleaguesShown is not emitted.
    if (session_.userNr == 0 || !dm_.IBDatabase1.connected()) return;
    emit colleaguesShown(client::RefreshColleagues(dm_, session_, groupCode_));
}

void ClientSession::MainTick() {
    // Stopping first makes the interval count from the end of each tick rather than from its
    // start.
    Timer1.stop();
    if (ending_) return;
    TickResult tick;
    try {
        tick = RunTick(dm_, session_, booking_, Clock::today(), startup_.settings().showDayTime, groupCode_,
                       messagePopupShown_ && messagePopupShown_());
    } catch (...) {
        // tickFailed decides whether Timer1 runs again, so this return leaves it stopped for now.
        tickFailed(std::current_exception());
        return;
    }
    // A tick that succeeded resets the notice, so the next failure is reported again.
    tickFailureShown_ = false;
    if (tick.connectionLost) {
        signOff(kConnectionLost);
        return;
    }
    if (tick.readings.marks.signedOff()) {
        signOff(SignOffMessage(tick.readings.marks));
        return;
    }
    emit tickShown(tick);
    if (tick.heartbeat == Booking::HeartbeatResult::SignedOff) return; // AutoSignOff restarts the timer
    // Automatic sign-in happens only on the first tick, and only for sessions set to sign in
    // automatically.
    if (firstTick_ && session_.autoSignIn) booking_.AutoSignIn();
    if (!ending_) Timer1.start();
    // Runs once, after Timer1 was restarted, so startupCompleted arrives with the tick already
    // scheduled.
    if (firstTick_) {
        // The first tick completes the start-up.
        firstTick_ = false;
        startupComplete_ = true;
        emit startupCompleted();
    }
}

void ClientSession::tickFailed(std::exception_ptr error) {
    QString text;
    // Starts from the database object's own state; a DbError below can only add to it.
    bool connectionLost = !dm_.IBDatabase1.connected();
    try {
        std::rethrow_exception(error);
    } catch (const db::DbError& e) {
        connectionLost = connectionLost || e.connectionLost();
        text = e.text();
    } catch (const std::exception& e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
        // Errors not derived from std::exception get their text from UnhandledErrorText.
        text = UnhandledErrorText(error);
    }
    // Without the connection nothing more can be booked: the session ends, and the open booking
    // keeps the end of its last advance.
    if (connectionLost) {
        qWarning().noquote() << "Ursache:" << text;
        signOff(kConnectionLost);
        return;
    }
    // Said once; the next ticks try again.
    if (!tickFailureShown_) {
        tickFailureShown_ = true;
        Messages::error(text);
    }
    // Any other failure keeps the tick going, so the next tick tries again.
    if (!ending_) Timer1.start();
}

void ClientSession::CheckFaxFolder(bool atStartup) {
    // nullopt means the folder could not be read, unlike a readable folder with zero files.
    const std::optional<int> count = CountFaxFiles(fax_.folder);
    if (!count) {
        // Said once; a folder that stays unreadable is not reported on every check.
        if (!faxErrorShown_)
            Messages::error(
                QStringLiteral("Auf das Fax Verzeichnis kann nicht zugriffen werden!\r\nBitte überprüfen "
                               "sie die Einstellungen."));
        faxErrorShown_ = true;
        // Only the check at start-up turns watching off; a later failure keeps the timer running
        // and shows 0 until the folder is readable again.
        if (atStartup) faxWatch_ = false;
        emit faxCountShown(0);
        return;
    }
    faxErrorShown_ = false;
    emit faxCountShown(*count);
}

void ClientSession::ReloadMonthValues() {
    if (!ending_) LoadMonthValues(dm_, session_);
}

void ClientSession::stopTimers() {
    Timer1.stop();
    booking_.Timer2.stop();
    TimerFax.stop();
    TimerPresence.stop();
}

void ClientSession::signOff(const QString& message) {
    // The session is over: no more bookings from this workstation.
    if (ending_) return;
    ending_ = true;
    stopTimers();
    // Two beeps precede the message box.
    emit beep();
    emit beep();
    // Disconnected before the message is shown, so nothing more reaches the database while the box
    // is open.
    dm_.IBDatabase1.disconnect();
    // Should Messages::error wait on a box nobody answers, this timer still ends the client after
    // 60 s.
    QTimer::singleShot(60000, this, [this] { endClient(EXIT_SUCCESS); }); // an unanswered message
    Messages::error(message);
    endClient(EXIT_SUCCESS);
}

// Unlike signOff, a second call still reaches endClient, so a repeated "Beenden" always emits
// clientEnds.
void ClientSession::QuitClient() {
    if (!ending_) {
        ending_ = true;
        stopTimers();
        // userNr 0 means no user was logged in, so there is nothing to write back to the database.
        if (session_.userNr != 0) client::QuitClient(dm_, booking_, session_);
        emit placementSaveRequested();
    }
    endClient(EXIT_SUCCESS);
}

void ClientSession::EndSession() {
    // The desktop session ends: publish the last state before the process goes.
    if (ending_) return;
    ending_ = true;
    stopTimers();
    if (session_.userNr != 0) OnWindowsQueryEndSession(dm_, booking_, session_);
}

void ClientSession::PowerEnd() {
    if (ending_) return;
    ending_ = true;
    stopTimers();
    if (session_.userNr != 0) OnPowerEnd(dm_, booking_, session_);
    // The sleep lock is released only after the open booking was closed in the database.
    if (power_) power_->releaseSleepLock();
    emit placementSaveRequested();
    endClient(EXIT_SUCCESS);
}

void ClientSession::EndAfterFault() {
    // As at a suspend: the open booking ends now and the user is signed off, silently when the
    // database refuses that too.
    if (!ending_) {
        ending_ = true;
        stopTimers();
        // Uses loggedIn_, not userNr, so only a session this client marked as logged in is closed;
        // any error in doing so is swallowed and the client still ends.
        if (loggedIn_) {
            try {
                OnPowerEnd(dm_, booking_, session_);
            } catch (...) {
            }
        }
        emit placementSaveRequested();
    }
    // Exit code 1 tells the caller the client ended after a fault.
    endClient(EXIT_FAILURE);
}

void ClientSession::TerminationRequested() {
    // The session this client holds is published like at a suspend; before that the client just
    // ends. Either way the open windows and message boxes close.
    if (loggedIn_ && !ending_)
        PowerEnd();
    else
        endClient(loggedIn_ ? EXIT_SUCCESS : EXIT_FAILURE);
}

void ClientSession::endClient(int exitCode) {
    // Set here too, so every timer slot and pause becomes a no-op once clientEnds was emitted.
    ending_ = true;
    emit clientEnds(exitCode);
}

ClientSession::MainTimerPause::MainTimerPause(ClientSession& session, After after)
    : session_(session), after_(after), running_(session.Timer1.isActive()) {
    session_.Timer1.stop();
}

ClientSession::MainTimerPause::~MainTimerPause() {
    // A session that ended while the window was open is left alone: no resync and no restart.
    if (session_.ending_) return;
    if (after_ == After::Resync) {
        // The booking is resynced before the month values are reloaded, and both happen before
        // Timer1 can tick again.
        session_.booking_.ResyncAfterEdit();
        LoadMonthValues(session_.dm_, session_.session_);
    }
    if (running_ && !session_.ending_) session_.Timer1.start();
}

} // namespace hx::client
