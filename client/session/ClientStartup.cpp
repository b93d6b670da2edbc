/*
 * Reads the command line and the client's start-up configuration. parseArguments fills
 * StartOptions, connect attaches the main database, and readAutoPause, checkVersion,
 * readTimerSettings and readFaxSettings each read the configuration row with KONF_A_INDEX = 1
 * inside runOperation, filling StartupSettings or returning FaxSettings. Each read reports its
 * failure through Failure::report and returns false, and a missing row is thrown as a client error
 * so it takes the same path. The reads need the connection made by connect.
 */
#include "ClientStartup.h"

#include "ClientDataModule.h"
#include "Funktionen.h"
#include "Messages.h"
#include "Operation.h"
#include "ProgramFiles.h"
#include "Startup.h"
#include "TerminationSignals.h"
#include "VersionCheck.h"
#include "db/DbError.h"

#include <algorithm>
#include <pwd.h>
#include <unistd.h>

namespace hx::client {

namespace {
const QString kVersionUnreadable = QStringLiteral("(Fehler 000) DB-Version kann nicht ermittelt werden!");
}

QString OsLogonName() {
    // Uses the account of the effective user id, and falls back to the USER variable when the
    // passwd lookup finds nothing.
    if (const passwd* pw = getpwuid(geteuid())) return QString::fromLocal8Bit(pw->pw_name).trimmed();
    return qEnvironmentVariable("USER").trimmed();
}

// Examples: a path alone shows the login dialog with an empty name; path and one name show it with
// that name filled in; path and "-ad" logs in with the system account; path, name and password
// skip the dialog.
bool ClientStartup::parseArguments(const QStringList& arguments) {
    if (arguments.isEmpty()) {
        Messages::error(
            QStringLiteral("Parameter für Programmstart unvollständig!\r\nDatenbankname und Pfad muss "
                           "als Parameter angegeben werden!"));
        return false;
    }
    options_.databasePath = arguments[0];
    // "-ad" is only recognised as the second argument.
    if (arguments.size() >= 2 && arguments[1] == QStringLiteral("-ad")) {
        options_.userName = OsLogonName();
        options_.autoLogin = true;
    } else if (arguments.size() < 3) {
        options_.showLoginDialog = true;
        if (arguments.size() == 2) options_.userName = arguments[1];
    }
    // Three or more arguments supply the name and password directly, so no dialog is set up.
    if (arguments.size() > 2) {
        options_.userName = arguments[1];
        options_.password = arguments[2];
    }
    return true;
}

void ClientStartup::takeLogin(const QString& userName, const QString& password) {
    options_.userName = userName;
    options_.password = password;
}

void ClientStartup::readClientVersion() {
    try {
        // A missing client library is reported, but the start-up goes on with an empty version
        // text.
        settings_.clientVersionText =
            QStringLiteral("Interbase-Client Version ") + QString::number(GetIBClientVersion());
    } catch (const std::exception&) {
        Messages::error(QStringLiteral("Der Interbase-Client ist nicht installiert!"));
    }
}

ConnectOutcome ClientStartup::connect(const QString& programFolder, const ConnectProgress& progress) {
    // The credentials come from the file in the credentials folder before any attach is tried.
    const DbCredentials credentials = ReadCredentialsFile(CredentialsFolder(programFolder));
    // The first attach of the process, whether it succeeds or not, replaces our signal handlers.
    struct KeepSignalHandlers {
        // As a destructor this runs on every way out of connect, including an exception from the
        // attach.
        ~KeepSignalHandlers() { TerminationSignals::reinstall(); }
    } keep;
    // Only the main connection: the calendar's second connection is made when a calendar window
    // needs it, so that a company server carries one connection per workstation, not two.
    return ConnectDatabaseWaiting(dm_.IBDatabase1, options_.databasePath, credentials, progress);
}

bool ClientStartup::readAutoPause() {
    return runOperation(
        dm_.IBTransMain,
        Failure::report(QStringLiteral("(Fehler 143) DB-Version kann nicht ermittelt werden!")), [&] {
            db::Statement q(dm_.IBTransMain,
                            QStringLiteral("select KONF_USER_AUTOPAUSE from KONF where KONF_A_INDEX = 1"));
            // open returning false means the row is missing; throwing turns that into the reported
            // failure.
            if (!q.open())
                db::throwClientError(db::kClientNoRow, QStringLiteral("Konfigurationszeile fehlt"));
            settings_.autoPause = YNToBool(q.field(QStringLiteral("KONF_USER_AUTOPAUSE")));
            q.close();
        });
}

bool ClientStartup::checkVersion() {
    int version = 0;
    const bool read = runOperation(dm_.IBTransMain, Failure::report(kVersionUnreadable), [&] {
        db::Statement q(dm_.IBTransMain,
                        QStringLiteral("select KONF_VERSION, KONF_A_FIRMA_NAME1, KONF_A_FIRMA_NAME2 "
                                       "from KONF where KONF_A_INDEX = 1"));
        if (!q.open()) db::throwClientError(db::kClientNoRow, QStringLiteral("Konfigurationszeile fehlt"));
        version = q.field(QStringLiteral("KONF_VERSION")).toInt();
        settings_.companyName1 = q.field(QStringLiteral("KONF_A_FIRMA_NAME1")).toString();
        settings_.companyName2 = q.field(QStringLiteral("KONF_A_FIRMA_NAME2")).toString();
        q.close();
    });
    // CheckSchemaVersion runs only when the version was read; a failed read returns false without
    // it.
    return read && CheckSchemaVersion(dm_.IBTransaction1, version);
}

bool ClientStartup::readTimerSettings() {
    return runOperation(dm_.IBTransMain, Failure::report(kVersionUnreadable), [&] {
        db::Statement q(dm_.IBTransMain,
                        QStringLiteral("select KONF_SINGLEUSER, KONF_L_SHOW_TAGESZEIT from KONF "
                                       "where KONF_A_INDEX = 1"));
        if (!q.open()) db::throwClientError(db::kClientNoRow, QStringLiteral("Konfigurationszeile fehlt"));
        // KONF_SINGLEUSER yes gives a 60000 ms tick, anything else 3000 ms.
        settings_.timerIntervalMs = YNToBool(q.field(QStringLiteral("KONF_SINGLEUSER"))) ? 60000 : 3000;
        settings_.showDayTime = YNToBool(q.field(QStringLiteral("KONF_L_SHOW_TAGESZEIT")));
        q.close();
    });
}

FaxSettings ClientStartup::readFaxSettings() {
    FaxSettings fax;
    const bool ok = runOperation(
        dm_.IBTransMain,
        Failure::report(QStringLiteral("(Fehler -1) Fehler beim auslesen der Konfiguration!")), [&] {
            db::Statement q(dm_.IBTransMain, QStringLiteral("select * from KONF where KONF_A_INDEX = 1"));
            if (!q.open())
                db::throwClientError(db::kClientNoRow, QStringLiteral("Konfigurationszeile fehlt"));
            fax.on = YNToBool(q.field(QStringLiteral("KONF_FAX")));
            // Out-of-range values are pulled into bounds: 0 becomes 60 and 100000 becomes 86400
            // seconds.
            fax.timerSeconds = std::clamp(q.field(QStringLiteral("KONF_FAX_TIMER")).toInt(),
                                          FaxSettings::kMinSeconds, FaxSettings::kMaxSeconds);
            fax.folder = q.field(QStringLiteral("KONF_FAX_DIR")).toString();
            q.close();
        });
    // After a failed read watching stays off, whatever fields were read before the failure.
    if (!ok) fax.on = false;
    return fax;
}

} // namespace hx::client
