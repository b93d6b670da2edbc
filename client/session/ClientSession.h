#pragma once

#include "Booking.h"
#include "ClientStartup.h"
#include "Colleagues.h"
#include "Login.h"
#include "MainTick.h"
#include "UserSession.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace hx::client {

class PowerEvents;
class TDM1;

// What the start-up asks the user through the window.
struct StartupDialogs {
    // The login dialog without "-ad": user name and password, nullopt when it was cancelled.
    std::function<std::optional<std::pair<QString, QString>>()> login;
    // The dialogs of "-ad" (password of an existing account, creation of a missing one).
    LoginDialog autoLogin;
    // "Verbindung zur Datenbank wird hergestellt …" with "Abbrechen" while the connection takes
    // longer than a second.
    ConnectProgress connecting;
};

// The client's session from start to end, without widgets: the start-up sequence, the main tick
// with its heartbeat, the sign of life, fax watching and the ways of ending (quit, end of the
// desktop session, suspend or a termination signal, sign-off from elsewhere). The main window
// shows what it reports, forwards the user's actions and shows the dialogs it asks for.
class ClientSession : public QObject {
    Q_OBJECT
public:
    ClientSession(TDM1& dm, QStringList arguments, QObject* parent = nullptr);
    ~ClientSession() override;

    QTimer Timer1;        // the main tick
    QTimer TimerFax;      // fax folder watch
    QTimer TimerPresence; // the session's sign of life

    // Replaces the configured tick interval (3 s, or 60 s for a single workstation) from the next
    // start on; tests shorten it.
    void setTickInterval(int milliseconds) { tickIntervalOverride_ = milliseconds; }

    TDM1& dm() { return dm_; }
    const StartupSettings& settings() const { return startup_.settings(); }
    UserSession& session() { return session_; }
    const UserSession& session() const { return session_; }
    Booking& booking() { return booking_; }
    const FaxSettings& fax() const { return fax_; }
    bool loggedIn() const { return loggedIn_; }
    bool ending() const { return ending_; }
    bool startupComplete() const { return startupComplete_; }

    // The start-up up to the logged-in user: command line, login dialog, connection, login,
    // version and timer settings. False: the client ends (the message was shown, or the
    // connection was cancelled or a termination signal came while it was made).
    bool StartUp(const StartupDialogs& dialogs);
    // The rest once the window has filled its lists: single login, "Abwesend", colleagues, fax
    // watch, power events; Timer1 starts. False: the client ended meanwhile.
    bool CompleteStartUp();

    // Tells the tick whether the message pop-up stands; while it does, the arrival check reads no
    // messages.
    void setMessagePopupShown(std::function<bool()> shown) { messagePopupShown_ = std::move(shown); }

    // The colleague list shown (group code of the group list); the window follows colleaguesShown.
    void setGroupCode(int groupCode) { groupCode_ = groupCode; }
    void RefreshColleagues();
    // The tick of Timer1.
    void MainTick();
    // Counts the faxes; the bar follows faxCountShown. An unreadable folder is said once; at
    // start-up it keeps watching off.
    void CheckFaxFolder(bool atStartup);
    // After the insert dialog, which may have added bookings of this month.
    void ReloadMonthValues();

    // "Beenden".
    void QuitClient();
    // The desktop session ends.
    void EndSession();
    // Suspend, or a termination signal once the user is logged in.
    void PowerEnd();
    // SIGTERM, SIGINT or SIGHUP.
    void TerminationRequested();
    // An error that no operation caught and after which the client cannot go on: signs off
    // like a suspend and ends with exit code 1.
    void EndAfterFault();

    // While a window is open in which bookings may change, the heartbeat waits; afterwards the open
    // booking and the month values are read again (Resync) and Timer1 runs again if it ran.
    class MainTimerPause {
    public:
        enum class After { Restart, Resync };
        explicit MainTimerPause(ClientSession& session, After after = After::Restart);
        ~MainTimerPause();
        MainTimerPause(const MainTimerPause&) = delete;
        MainTimerPause& operator=(const MainTimerPause&) = delete;

    private:
        ClientSession& session_;
        After after_;
        bool running_;
    };

signals:
    void tickShown(const hx::client::TickResult& tick); // hours line, to-do bar, colleagues, tray hint
    void colleaguesShown(const std::vector<hx::client::Colleague>& colleagues);
    void startupCompleted();       // the first tick ran: the booking controls come back
    void faxCountShown(int count); // 0: the bar is hidden
    void placementSaveRequested();
    void beep();
    void clientEnds(int exitCode);

private:
    void signOff(const QString& message);
    // A tick that raised: a lost connection ends the session, anything else is shown once.
    void tickFailed(std::exception_ptr error);
    void stopTimers();
    void endClient(int exitCode);

    TDM1& dm_;
    QStringList arguments_;
    ClientStartup startup_;
    UserSession session_;
    Booking booking_;
    PowerEvents* power_ = nullptr;
    FaxSettings fax_;
    std::optional<int> tickIntervalOverride_;
    int groupCode_ = kGroupStandard;
    std::function<bool()> messagePopupShown_;
    bool faxWatch_ = false;
    bool faxErrorShown_ = false;
    bool firstTick_ = true;
    bool tickFailureShown_ = false;
    bool startupComplete_ = false;
    bool loggedIn_ = false; // this client has marked the user as logged in
    bool ending_ = false;
};

} // namespace hx::client
