#pragma once

#include "AdminSession.h"
#include "ReadValues.h"
#include "db/Value.h"

#include <QString>
#include <array>
#include <vector>

namespace hx::admin::users {

// A row of the list window.
struct UserListEntry {
    int nr = 0;
    QString name;
    QString fullName;
    bool admin = false;
    bool active = false;
    db::Value color;     // NULL: the system's window colour
    db::Value colorText; // NULL: the system's text colour
};

// A group or project offered in a list; number 0 is the empty entry.
struct ListEntry {
    int nr = 0;
    QString name;
};

// Weekdays in the order Monday to Sunday, as the column names spell them.
inline constexpr std::array<const char*, 7> kWeekdays{"MO", "DI", "MI", "DO", "FR", "SA", "SO"};

// One USERS row as the edit window changes it. Times are "hh:mm" texts, empty for none; the stored
// password is never read into it.
struct UserRecord {
    int nr = 0;
    QString name;
    QString newPassword; // empty: the stored password stays
    bool hasPassword = false;
    QString fullName;
    std::array<QString, 7> workFrom, workTo;
    std::array<int, 7> pause{};
    int group = 0;                           // 0: none
    QString language = QStringLiteral("de"); // "de" or "en"
    bool admin = false;
    bool statAdmin = false;
    bool evaluation = false;
    bool projectCreation = false;
    bool canSeeAll = false;
    bool fax = false;
    bool active = false;
    bool autoNote = false;  // note window for the next booking
    bool autoNote2 = false; // note window for the last booking
    int projAskTime = 0;
    int changeDays = 0;
    bool autoLogin = false;
    int startProject = 0; // 0: none; stored only with autoLogin
    bool scheduler = false;
    bool appointments = false;
    bool calendarDocking = false;
    bool dayTarget = false;
    bool monthTarget = false;
    db::Decimal costRate{0, 2};
    bool disabled = false;
    int colorText = 0;         // 0x00BBGGRR
    int color = kDefaultColor; // 0x00BBGGRR
    int status = 0;
    QString currentProject; // the current project's name, or "nicht gewählt"

    static constexpr int kDefaultColor = 0x00DFFFFE; // pale cream
};

// The user master data of the admin program. Every write needs the full admin right of the
// session; reads and writes run on the data module's IBTransaction1 and are committed at once.
// Messages go through Messages; a refused or failed write leaves the caller's input as it was.
class UserAdministration {
public:
    static constexpr int kNameLength = 30;
    static constexpr int kPasswordLength = 20;
    static constexpr int kFullNameLength = 50;
    static constexpr int kNumberMax = 999;

    explicit UserAdministration(AdminSession& session);

    // The users that are not deleted, by name.
    bool laden();
    const std::vector<UserListEntry>& users() const { return users_; }

    // Adds a user with the configured defaults; its number, or 0 when refused or failed.
    int AddUser(const QString& name, const QString& password);
    // Asks, then marks the user deleted. True when it was marked.
    bool DeleteUser(int userNr);

    // Reads one user with the group and start-project lists; false (message shown) when it failed.
    bool LoadUserForEdit(int userNr);
    UserRecord& current() { return current_; }
    const UserRecord& current() const { return current_; }
    const std::vector<ListEntry>& groups() const { return groups_; }
    const std::vector<ListEntry>& projects() const { return projects_; }
    // Saves current(); false (message shown, nothing changed) when refused or failed. The save
    // writes only if the stored user is as LoadUserForEdit read it; when another administrator or
    // program changed it meanwhile, nothing is written, the message says so, current() holds the
    // current values and changedElsewhere() is true until the next load or save.
    bool SaveUser();
    bool changedElsewhere() const { return changedElsewhere_; }

    static QString StatusText(int status);

private:
    bool validName(const QString& name, int exceptNr);
    // Administrators other than exceptNr who can log in (enabled, not deleted, with a password).
    int otherLoginAdmins(db::Transaction& transaction, int exceptNr);

    AdminSession& session_;
    db::Transaction& transaction_;
    std::vector<UserListEntry> users_;
    std::vector<ListEntry> groups_;
    std::vector<ListEntry> projects_;
    UserRecord current_;
    ReadValues read_;         // the columns SaveUser writes, as LoadUserForEdit read them
    ReadValues readPassword_; // USER_PASS, compared only when a new password is written
    bool changedElsewhere_ = false;
};

} // namespace hx::admin::users
