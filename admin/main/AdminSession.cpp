/*
 * Carries the admin program's start-up steps, which the main window calls in order: parseArguments
 * reads the command line, connect opens the database with the account from the credentials file,
 * CheckAdminLogin checks the user against USERS and sets the right, and ReadAdminSettings reads
 * the configuration row and the synchronisation flag. Each step returns false once the program has
 * to end. The right is set only at the very end of a successful login check;
 * requireMasterDataRight reads it before every master-data write.
 */
#include "AdminSession.h"

#include "Funktionen.h"
#include "Messages.h"
#include "Operation.h"
#include "PasswordHash.h"
#include "ProgramFiles.h"
#include "Startup.h"
#include "TerminationSignals.h"
#include "VersionCheck.h"
#include "db/Connection.h"
#include "db/DbError.h"

#include <algorithm>

namespace hx::admin {

namespace {

// Shown both for an unusable name and for a wrong password.
const QString kLoginFailed =
    QStringLiteral("Fehler bei der Anmeldung! Bitte überprüfen Sie Benutzername und Passwort!");

QString rightsMessage(const QString& name) {
    return QStringLiteral("Berechtigung für User \"%1\" nicht ausreichend! Wenden Sie sich bitte an Ihren "
                          "Administrator!")
        .arg(name);
}

// A name the USER_NAME column cannot hold (30 characters) belongs to nobody.
bool storableUserName(QString name) {
    // Trailing spaces are not counted: 30 characters followed by two spaces still pass.
    while (name.endsWith(u' '))
        name.chop(1);
    return db::characterCount(name) <= 30 && db::storableText(name);
}

} // namespace

AdminSession::AdminSession() = default;

bool AdminSession::parseArguments(const QStringList& arguments) {
    if (arguments.isEmpty()) {
        Messages::error(QStringLiteral("Parameter für Programmstart unvollständig! Datenbank fehlt !"));
        return false;
    }
    databasePath_ = arguments[0];
    // The switch is compared in upper case, so "-ip" works as well.
    importRequested_ = arguments.size() >= 2 && arguments[1].toUpper() == QStringLiteral("-IP");
    if (importRequested_) {
        // -IP [USER PASSWORD] [FILE]: an odd count after the switch ends with the file.
        const QStringList rest = arguments.mid(2);
        if (rest.size() > 3) {
            Messages::error(QStringLiteral("Zu viele Parameter für den Projektimport!\r\nAufruf: "
                                           "Horavia_Admin Datenbank -IP [Benutzer Passwort] [Datei]"));
            return false;
        }
        // Example: "DB -IP USER PASS FILE" leaves three after the switch, odd, so FILE is the
        // import file and no dialog is needed; "DB -IP FILE" leaves one, which names the file and
        // needs the dialog.
        if (rest.size() % 2 == 1) importFile_ = rest.last();
        showLoginDialog_ = rest.size() < 2;
        if (!showLoginDialog_) {
            LoginName = rest[0];
            LoginPassword = rest[1];
        }
        return true;
    }
    // With DB USER only, the name is prefilled and the dialog asks for the password.
    showLoginDialog_ = arguments.size() < 3;
    if (arguments.size() >= 2) LoginName = arguments[1];
    if (arguments.size() > 2) LoginPassword = arguments[2];
    return true;
}

QString AdminSession::importFile(const QString& programFolder) const {
    return importFile_.isEmpty() ? FindProgramFile(QStringLiteral("projekte.dat"), programFolder)
                                 : importFile_;
}

bool AdminSession::connect(const QString& programFolder, const ConnectProgress& progress) {
    // The first attach of the process, whether it succeeds or not, replaces our signal handlers.
    struct KeepSignalHandlers {
        // Runs on every way out of connect, return or exception alike.
        ~KeepSignalHandlers() { TerminationSignals::reinstall(); }
    } keep;
    try {
        credentials_ = ReadCredentialsFile(CredentialsFolder(programFolder));
        return ConnectDatabaseWaiting(IBDatabase1, databasePath_, credentials_, progress) ==
               ConnectOutcome::Connected;
    } catch (const db::DbError& e) {
        Messages::error(e.text());
    } catch (const std::exception& e) {
        Messages::error(QString::fromStdString(e.what()));
    }
    return false;
}

bool AdminSession::CheckAdminLogin() {
    // Reset first, so a failed check keeps no right from an earlier call.
    right_ = AdminRight::None;
    AdminUserNr = 0;
    if (!storableUserName(LoginName)) {
        Messages::error(kLoginFailed);
        return false;
    }
    int userNr = 0;
    QString stored;
    bool admin = false, statistics = false;
    // Without the user's row nobody is checked: a failing query ends the program.
    const bool read = runOperation(
        IBTransaction1,
        Failure::report(QStringLiteral("(Fehler 901) - Usereintrag kann nicht geöffnet werden!")), [&] {
            db::Statement q(IBTransaction1,
                            QStringLiteral("select USER_NR,USER_PASS,USER_ADMIN,USER_L_STATADMIN from USERS "
                                           "where upper(USER_NAME)=upper(:var0) and USER_DELETED = 'N'"));
            q.set(0, LoginName);
            // Without a matching row, or with a deleted user, the values stay at their defaults
            // (number 0, empty password, no rights).
            if (q.open()) {
                userNr = q.field(QStringLiteral("USER_NR")).toInt();
                stored = q.field(QStringLiteral("USER_PASS")).toString().trimmed();
                admin = YNToBool(q.field(QStringLiteral("USER_ADMIN")));
                statistics = YNToBool(q.field(QStringLiteral("USER_L_STATADMIN")));
            }
            q.close();
        });
    if (!read) return false;
    if (!PasswordMatches(LoginPassword, stored)) {
        Messages::error(kLoginFailed);
        return false;
    }
    // The upgrade comes before the rights check, so a user without admin rights also gets the
    // hash; a failed update ends the login.
    if (!IsPasswordHash(stored)) {
        const bool upgraded = runOperation(
            IBTransaction1,
            Failure::report(QStringLiteral("(Fehler 901) - Usereintrag kann nicht geöffnet werden!")), [&] {
                db::Statement u(IBTransaction1,
                                QStringLiteral("update USERS set USER_PASS = :pass where USER_NR = :nr"));
                u.set(QStringLiteral("pass"), HashPassword(LoginPassword)).set(QStringLiteral("nr"), userNr);
                u.execute();
            });
        if (!upgraded) return false;
    }
    if (!admin && !statistics) {
        Messages::error(rightsMessage(LoginName));
        return false;
    }
    // USER_ADMIN wins when both flags are set.
    right_ = admin ? AdminRight::Full : AdminRight::Statistics;
    AdminUserNr = userNr;
    return true;
}

bool AdminSession::requireMasterDataRight() const {
    if (mayChangeMasterData()) return true;
    Messages::error(rightsMessage(LoginName));
    return false;
}

bool AdminSession::ReadAdminSettings() {
    int version = 0;
    const bool read = runOperation(
        IBTransaction1,
        Failure::report(QStringLiteral("(Fehler 902) DB-Version kann nicht ermittelt werden!")), [&] {
            db::Statement q(IBTransaction1, QStringLiteral("select * from KONF where KONF_A_INDEX = 1"));
            // A missing configuration row is raised as an error so runOperation reports message
            // 902 and the step fails.
            if (!q.open())
                db::throwClientError(db::kClientNoRow, QStringLiteral("Konfigurationszeile fehlt"));
            version = q.field(QStringLiteral("KONF_VERSION")).toInt();
            AutoPauseOn = YNToBool(q.field(QStringLiteral("KONF_USER_AUTOPAUSE")));
            PersonnelCostsOn = YNToBool(q.field(QStringLiteral("KONF_USER_PERSKOSTEN")));
            q.close();
        });
    // The schema version is checked only once the row has been read.
    if (!read || !CheckSchemaVersionAdmin(version, IBDatabase1.path())) return false;
    SyncActive = false;
    bool active = false;
    // A quiet failure here does not stop the start-up: synchronisation then counts as inactive.
    const bool sync = runOperation(IBTransaction1, Failure::quiet(), [&] {
        db::Statement p(IBTransaction1, QStringLiteral("SELECT a.* FROM RDB$PROCEDURES a WHERE "
                                                       "a.RDB$PROCEDURE_NAME = 'HRX$SYNC_ACTIVE'"));
        const bool exists = p.open();
        p.close();
        // A database without the procedure has no synchronisation, and active stays false.
        if (!exists) return;
        db::Statement q(IBTransaction1, QStringLiteral("SELECT p.ISACTIVE FROM HRX$SYNC_ACTIVE p"));
        if (q.open()) active = YNToBool(q.field(QStringLiteral("ISACTIVE")));
        q.close();
    });
    SyncActive = sync && active;
    return true;
}

} // namespace hx::admin
