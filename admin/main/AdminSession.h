#pragma once

#include "AdminDataModule.h"
#include "ConnectAttempt.h"
#include "Credentials.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace hx::admin {

// What the logged-in administrator may do: USER_ADMIN everything, USER_L_STATADMIN the
// evaluations only.
enum class AdminRight { None, Statistics, Full };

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

    // The command line: DB [USER [PASSWORD]] or DB -IP [USER PASSWORD] [FILE]. False when the
    // program must end (message shown). showLoginDialog tells whether the login dialog must ask.
    bool parseArguments(const QStringList& arguments);
    bool showLoginDialog() const { return showLoginDialog_; }
    bool importRequested() const { return importRequested_; }
    const QString& databasePath() const { return databasePath_; }
    // The account of the connection, for further connections of the same session (loads in the
    // background).
    const DbCredentials& credentials() const { return credentials_; }
    // The import file: the one named on the command line, else projekte.dat beside the program or
    // in an installation's places (FindProgramFile).
    QString importFile(const QString& programFolder) const;

    // Connects with the account of hrx.pss beside the program or in an installation's configuration
    // folder (CredentialsFolder), on a worker thread: the progress is shown after a second. A
    // failure is shown and gives false, as do "Abbrechen" and a termination signal.
    bool connect(const QString& programFolder, const ConnectProgress& progress = {});
    // Checks LoginName and LoginPassword against USERS and the admin rights. False (message
    // shown): the program ends. A password still stored in clear is replaced by its hash.
    bool CheckAdminLogin();
    // Reads the configuration row, checks the schema version and reads the synchronisation flag;
    // false: the program ends.
    bool ReadAdminSettings();

    AdminRight right() const { return right_; }
    // Users, groups, projects and the configuration may be changed (the full admin right).
    bool mayChangeMasterData() const { return right_ == AdminRight::Full; }
    // The guard of every master-data write: false, with the rights message, without the full right.
    bool requireMasterDataRight() const;

private:
    QString databasePath_;
    DbCredentials credentials_;
    QString importFile_;
    bool showLoginDialog_ = false;
    bool importRequested_ = false;
    AdminRight right_ = AdminRight::None;
};

} // namespace hx::admin
