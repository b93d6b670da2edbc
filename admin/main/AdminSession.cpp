#include "AdminSession.h"

#include "Funktionen.h"
#include "Messages.h"
#include "Operation.h"
#include "Startup.h"
#include "TerminationSignals.h"
#include "VersionCheck.h"
#include "db/DbError.h"

namespace hx::admin {

AdminSession::AdminSession() = default;

bool AdminSession::parseArguments(const QStringList& arguments) {
    if (arguments.isEmpty()) {
        Messages::error(QStringLiteral("Parameter für Programmstart unvollständig! Datenbank fehlt !"));
        return false;
    }
    databasePath_ = arguments[0];
    importRequested_ = arguments.size() == 2 && arguments[1].toUpper() == QStringLiteral("-IP");
    const bool importSwitch = arguments.size() >= 2 && arguments[1].toUpper() == QStringLiteral("-IP");
    showLoginDialog_ = !importSwitch && arguments.size() < 3;
    if (arguments.size() == 2 && !importSwitch) LoginName = arguments[1];
    if (arguments.size() > 2) {
        LoginName = arguments[1];
        LoginPassword = arguments[2];
    }
    return true;
}

bool AdminSession::connect(const QString& programFolder) {
    // The first attach of the process, whether it succeeds or not, replaces our signal handlers.
    struct KeepSignalHandlers {
        ~KeepSignalHandlers() { TerminationSignals::reinstall(); }
    } keep;
    try {
        ConnectDatabase(IBDatabase1, databasePath_, ReadCredentialsFile(programFolder));
        return true;
    } catch (const db::DbError& e) {
        Messages::error(e.text());
    } catch (const std::exception& e) {
        Messages::error(QString::fromStdString(e.what()));
    }
    return false;
}

bool AdminSession::checkVersion() {
    int version = 0;
    const bool read = runOperation(
        IBTransaction1,
        Failure::report(QStringLiteral("(Fehler 902) DB-Version kann nicht ermittelt werden!")), [&] {
            db::Statement q(IBTransaction1, QStringLiteral("select * from KONF where KONF_A_INDEX = 1"));
            if (!q.open())
                db::throwClientError(db::kClientNoRow, QStringLiteral("Konfigurationszeile fehlt"));
            version = q.field(QStringLiteral("KONF_VERSION")).toInt();
            AutoPauseOn = YNToBool(q.field(QStringLiteral("KONF_USER_AUTOPAUSE")));
            PersonnelCostsOn = YNToBool(q.field(QStringLiteral("KONF_USER_PERSKOSTEN")));
            q.close();
        });
    return read && CheckSchemaVersionAdmin(version);
}

} // namespace hx::admin
