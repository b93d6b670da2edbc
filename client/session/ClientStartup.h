#pragma once

#include "ConnectAttempt.h"
#include "Credentials.h"

#include <QString>
#include <QStringList>

namespace hx::client {

class TDM1;

// What the client keeps from its command line.
struct StartOptions {
    QString databasePath;
    QString userName;
    QString password;
    bool autoLogin = false; // "-ad": log in with the operating system's account name
    bool showLoginDialog = false;
};

// Settings the start-up reads for the rest of the session.
struct StartupSettings {
    bool autoPause = false; // KONF_USER_AUTOPAUSE
    QString companyName1, companyName2;
    int timerIntervalMs = 3000; // 60 s in a single-workstation installation
    bool showDayTime = false;   // KONF_L_SHOW_TAGESZEIT
    QString clientVersionText;  // shown in Label2 until the first booking
};

// Fax watching: on when the user receives faxes and the configuration shows them.
struct FaxSettings {
    static constexpr int kMinSeconds = 60;
    static constexpr int kMaxSeconds = 24 * 3600;
    bool on = false;
    int timerSeconds = kMinSeconds; // KONF_FAX_TIMER, kept within kMinSeconds .. kMaxSeconds
    QString folder;
};

// The operating system's account name of the current user.
QString OsLogonName();

// The client's start-up steps up to the running session; each step that fails shows its
// message and returns false, and the client then ends. Connection failures are raised.
class ClientStartup {
public:
    explicit ClientStartup(TDM1& dm) : dm_(dm) {}

    // Command line without the program name. False: no database path was given.
    bool parseArguments(const QStringList& arguments);
    // The user name and password typed in the login dialog.
    void takeLogin(const QString& userName, const QString& password);
    // Client library version for Label2; the message when it is missing.
    void readClientVersion();
    // Connects the main database object with the account of hrx.pss beside the program or in an
    // installation's configuration folder (CredentialsFolder), on a worker thread: the progress
    // is shown after a second, and the wait ends on "Abbrechen" or a termination signal.
    ConnectOutcome connect(const QString& programFolder, const ConnectProgress& progress = {});
    bool readAutoPause();
    // Reads and checks the schema version with the company name lines.
    bool checkVersion();
    bool readTimerSettings();
    // The fax settings of the configuration row; failure: "(Fehler -1) ..." and watching stays off.
    FaxSettings readFaxSettings();

    const StartOptions& options() const { return options_; }
    const StartupSettings& settings() const { return settings_; }

private:
    TDM1& dm_;
    StartOptions options_;
    StartupSettings settings_;
};

} // namespace hx::client
