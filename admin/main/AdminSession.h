#pragma once

#include "AdminDataModule.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace hx::admin {

// The admin program's connection, its main transactions, its data module and the session values
// of the logged-in administrator.
class AdminSession {
public:
    AdminSession();

    db::Attachment IBDatabase1;
    db::Transaction IBTransaction1{IBDatabase1, TransactionParams::readCommittedNowait(), "IBTransaction1"};
    db::Transaction IBTransaction2{IBDatabase1, TransactionParams::serverDefault(), "IBTransaction2"};
    TDM1 DM1{IBDatabase1};

    QString LoginName;
    QString LoginPassword;
    int AdminUserNr = 0;
    bool SyncActive = false;
    bool AutoPauseOn = false;
    bool PersonnelCostsOn = false;
    int ExportChoice = 1;

    // The start-up up to the connection: false when the program must end (message shown).
    // showLoginDialog tells whether the login dialog must ask for name and password.
    bool parseArguments(const QStringList& arguments);
    bool showLoginDialog() const { return showLoginDialog_; }
    bool importRequested() const { return importRequested_; }
    const QString& databasePath() const { return databasePath_; }

    // Connects with the account of hrx.pss in programFolder; a failure is shown and gives false.
    bool connect(const QString& programFolder);
    // Reads the configuration row and checks the schema version; false: the program ends.
    bool checkVersion();

private:
    QString databasePath_;
    bool showLoginDialog_ = false;
    bool importRequested_ = false;
};

} // namespace hx::admin
