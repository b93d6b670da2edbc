/*
 * Holds the data side of user administration: listing undeleted users, adding one, marking one
 * deleted, loading one into current_ for editing and writing it back, all inside transaction_
 * through runOperation. Reads report a failure with a numbered message and return false. Writes
 * run with Failure::raise and catch the exception, so reportWriteFailure can add the cause. Two
 * rules hold throughout. At least one login admin (admin, not disabled, not deleted, with a stored
 * password) must remain, checked before asking and again inside the writing operation. SaveUser
 * updates only a row that still matches the values LoadUserForEdit kept in read_ and
 * readPassword_, so LoadUserForEdit must run first.
 */
#include "UserAdministration.h"

#include "FailureCause.h"
#include "Funktionen.h"
#include "Messages.h"
#include "Operation.h"
#include "PasswordHash.h"
#include "WorkTimes.h"
#include "db/Connection.h"
#include "db/DbError.h"

#include <QDebug>
#include <algorithm>

namespace hx::admin::users {

namespace {

const QString kListFailed = QStringLiteral("(Fehler 918) Tabelle Users kann nicht gelesen werden!");
const QString kCountFailed = QStringLiteral("(Fehler 919) User-Anzahl kann nicht ermittelt werden.");
const QString kAddFailed = QStringLiteral("(Fehler 921) Datensatz kann nicht gespeichert werden!\r\n\r\n");
const QString kAdminCountFailed =
    QStringLiteral("(Fehler 922) Anzahl der Admin-User kann nicht ermittelt werden.");
const QString kDeleteFailed = QStringLiteral("(Fehler 923) User kann nicht gelöscht werden.");
const QString kReadFailed = QStringLiteral("(Fehler 924) User kann nicht gelesen werden!");
const QString kSaveFailed = QStringLiteral("(Fehler 930) User kann nicht gespeichert werden!\r\n\r\n");
const QString kNameAndPassword = QStringLiteral("Username und Passwort angeben !");
const QString kNameExists = QStringLiteral("Der angegebene Username existiert schon!");
const QString kLastAdminDelete = QStringLiteral(
    "Löschen nicht zulässig!\r\n\r\nWenn Sie alle Admin-User löschen, können Sie das Admin-Tools "
    "nicht mehr starten.\r\nMindestens ein User mit Admin-Rechten muss vorhanden sein!");
const QString kLastAdminChange = QStringLiteral(
    "Ändern nicht zulässig!\r\n\r\nWenn Sie allen Usern Admin-Rechte entziehen, dann können Sie "
    "das Admin-Tools nicht mehr starten.\r\nMindestens ein User mit Admin-Rechten muss "
    "vorhanden sein!");
const QString kLoggedIn = QStringLiteral("Der User ist angemeldet! Löschen ist nicht zulässig!");

bool storable(const QString& text) {
    return db::storableText(text);
}

// A password of only blanks counts as none, matching the coalesce(trim(USER_PASS), '') test in
// otherLoginAdmins.
bool hasStoredPassword(const db::Value& pass) {
    return !pass.toString().trimmed().isEmpty();
}

// Shows a failed write: the numbered text followed by its cause (the database's text on
// standard error).
bool reportWriteFailure(const QString& prefix, std::exception_ptr error) {
    // Rethrowing reaches the typed exception. A DbError logs its database text, any other
    // std::exception logs what(), and other exceptions go only into the message. The function
    // always returns false so SaveUser can return its result directly.
    try {
        std::rethrow_exception(error);
    } catch (const db::DbError& e) {
        qWarning().noquote() << "Ursache:" << e.text();
    } catch (const std::exception& e) {
        qWarning().noquote() << "Ursache:" << e.what();
    }
    Messages::error(WithCause(prefix, error));
    return false;
}

// The columns of USERS that "User bearbeiten" writes, besides USER_NAME and USER_PASS.
QStringList editedColumns() {
    // SaveUser uses this same list for the SET clause and for the values it compares, so a column
    // added here is both written and checked. SaveUser binds a value by each name here, so every
    // added column needs a matching u.set there.
    QStringList columns{QStringLiteral("USER_ACTIVE"), QStringLiteral("USER_CHANGE_DAYS"),
                        QStringLiteral("USER_GROUP")};
    for (const char* d : kWeekdays)
        columns << QStringLiteral("USER_AZ_%1_VON").arg(QLatin1String(d))
                << QStringLiteral("USER_AZ_%1_BIS").arg(QLatin1String(d));
    for (const char* d : kWeekdays)
        columns << QStringLiteral("USER_PAUSE_%1").arg(QLatin1String(d));
    columns << QStringLiteral("USER_ADMIN") << QStringLiteral("USER_L_STATADMIN")
            << QStringLiteral("USER_CAN_SEE_ALL") << QStringLiteral("USER_NAME_FULL")
            << QStringLiteral("USER_PROJ_ASK_TIME") << QStringLiteral("USER_LANGUAGE")
            << QStringLiteral("USER_EVALUATION") << QStringLiteral("USER_AUTONOTIZ")
            << QStringLiteral("USER_AUTONOTIZ2") << QStringLiteral("USER_COLORTEXT")
            << QStringLiteral("USER_COLOR") << QStringLiteral("USER_L_TERMINPLANER")
            << QStringLiteral("USER_L_TERMINE") << QStringLiteral("USER_DISABLED")
            << QStringLiteral("USER_KALENDERDOCKING") << QStringLiteral("USER_FAX")
            << QStringLiteral("USER_N_STUNDENSATZ") << QStringLiteral("USER_N_STARTPROJ")
            << QStringLiteral("USER_L_TAGESSOLL") << QStringLiteral("USER_L_MONATSSOLL")
            << QStringLiteral("USER_L_PROJEKTANLAGE") << QStringLiteral("USER_L_AUTOANMELDUNG");
    return columns;
}

} // namespace

UserAdministration::UserAdministration(AdminSession& session)
    : session_(session), transaction_(session.DM1.IBTransaction1) {}

QString UserAdministration::StatusText(int status) {
    switch (status) {
    // Only 1 and 2 have their own text; any other status, 0 included, reads as absent.
    case 1:
        return QStringLiteral("In Arbeit");
    case 2:
        return QStringLiteral("Bitte nicht stören");
    default:
        return QStringLiteral("Abwesend");
    }
}

bool UserAdministration::laden() {
    std::vector<UserListEntry> rows;
    const bool ok = runOperation(transaction_, Failure::report(kListFailed), [&] {
        db::Statement q(transaction_,
                        QStringLiteral("select * from USERS where USER_DELETED = 'N' order by USER_NAME"));
        for (bool row = q.open(); row; row = q.next())
            rows.push_back(
                {q.field(QStringLiteral("USER_NR")).toInt(), q.field(QStringLiteral("USER_NAME")).toString(),
                 q.field(QStringLiteral("USER_NAME_FULL")).toString(),
                 YNToBool(q.field(QStringLiteral("USER_ADMIN"))),
                 YNToBool(q.field(QStringLiteral("USER_ACTIVE"))), q.field(QStringLiteral("USER_COLOR")),
                 q.field(QStringLiteral("USER_COLORTEXT"))});
        q.close();
    });
    // On failure the list is emptied rather than left stale, so the table then shows no rows.
    users_ = ok ? std::move(rows) : std::vector<UserListEntry>{};
    return ok;
}

// exceptNr leaves out the user being edited, so saving under an unchanged name passes; AddUser
// passes 0. The comparison ignores case on both sides, so "anna" clashes with "Anna". Users marked
// 'Y' as deleted never clash.
bool UserAdministration::validName(const QString& name, int exceptNr) {
    if (name.isEmpty()) {
        Messages::warn(QStringLiteral("Bitte einen Usernamen angeben!"));
        return false;
    }
    if (db::characterCount(name) > kNameLength || !storable(name)) {
        Messages::warn(QStringLiteral("Der Username darf höchstens %1 Zeichen ohne Sonderzeichen haben!")
                           .arg(kNameLength));
        return false;
    }
    int count = 0;
    const bool counted = runOperation(transaction_, Failure::report(kCountFailed), [&] {
        db::Statement q(transaction_,
                        QStringLiteral("select count(*) as ANZAHL from USERS where USER_DELETED <> 'Y' and "
                                       "upper(USER_NAME) = upper(:var0) and USER_NR <> :var1"));
        q.set(0, name).set(1, exceptNr);
        if (q.open()) count = q.field(QStringLiteral("ANZAHL")).toInt();
        q.close();
    });
    // The failed count has already been reported through kCountFailed, so no second message
    // follows.
    if (!counted) return false;
    if (count > 0) {
        Messages::warn(kNameExists);
        return false;
    }
    return true;
}

// Counts the users other than exceptNr who could still log in as admin. It runs inside the
// caller's operation. If open finds no row it returns 0, which callers read as "no other admin"
// and so refuse. Example: three admins, one disabled and one without a password: removing the
// third gives 0 and is refused.
int UserAdministration::otherLoginAdmins(db::Transaction& transaction, int exceptNr) {
    db::Statement q(transaction,
                    QStringLiteral("select count(USER_NR) as ANZAHL from USERS where USER_ADMIN = 'Y' "
                                   "and USER_DELETED = 'N' and USER_DISABLED = 'N' and "
                                   "coalesce(trim(USER_PASS), '') <> '' and USER_NR <> :var0"));
    q.set(0, exceptNr);
    const int count = q.open() ? q.field(QStringLiteral("ANZAHL")).toInt() : 0;
    q.close();
    return count;
}

// Returns the new user number, or 0 after any refusal or failure, whose message is already shown.
// Only the name is trimmed; the password is hashed exactly as typed.
int UserAdministration::AddUser(const QString& typedName, const QString& password) {
    if (!session_.requireMasterDataRight()) return 0;
    const QString name = typedName.trimmed();
    if (name.isEmpty() || password.isEmpty()) {
        Messages::warn(kNameAndPassword);
        return 0;
    }
    if (db::characterCount(password) > kPasswordLength) {
        Messages::warn(QStringLiteral("Das Passwort darf höchstens %1 Zeichen haben!").arg(kPasswordLength));
        return 0;
    }
    if (!validName(name, 0)) {
        // Reloads so that the list reflects the database after the refusal.
        laden();
        return 0;
    }
    int userNr = 0;
    try {
        // With Failure::raise, errors propagate to the catch below, which reports them with
        // kAddFailed and their cause. userNr is set only after the insert has run.
        runOperation(transaction_, Failure::raise(QString()), [&] {
            db::Statement konf(transaction_, QStringLiteral("select * from KONF where KONF_A_INDEX = 1"));
            // New users take their work times and other defaults from the configuration row with
            // KONF_A_INDEX 1; without that row the insert is aborted.
            if (!konf.open())
                db::throwClientError(db::kClientNoRow, QStringLiteral("Konfigurationszeile fehlt"));
            db::Statement gen(transaction_,
                              QStringLiteral("SELECT GEN_ID(Gen_USER_NR, 1) NextId FROM RDB$DATABASE"));
            gen.open();
            const int nr = gen.field(0).toInt();
            gen.close();

            QStringList columns{QStringLiteral("USER_NR"), QStringLiteral("USER_NAME"),
                                QStringLiteral("USER_PASS")};
            // columns and values grow in lockstep, and value i is bound as :val i. So USER_NR is
            // :val0, USER_NAME :val1, USER_PASS :val2, and the first weekday's VON is :val3.
            std::vector<db::Value> values{nr, name, HashPassword(password)};
            for (const char* d : kWeekdays)
                for (const char* part : {"VON", "BIS"}) {
                    columns << QStringLiteral("USER_AZ_%1_%2").arg(QLatin1String(d), QLatin1String(part));
                    values.push_back(konf.field(
                        QStringLiteral("KONF_USER_AZ_%1_%2").arg(QLatin1String(d), QLatin1String(part))));
                }
            for (const char* d : kWeekdays) {
                columns << QStringLiteral("USER_PAUSE_%1").arg(QLatin1String(d));
                values.push_back(konf.field(QStringLiteral("KONF_USER_PAUSE_%1").arg(QLatin1String(d))));
            }
            columns << QStringLiteral("USER_CHANGE_DAYS") << QStringLiteral("USER_PROJ_ASK_TIME")
                    << QStringLiteral("USER_EVALUATION") << QStringLiteral("USER_L_AUTOANMELDUNG")
                    << QStringLiteral("USER_COLOR") << QStringLiteral("USER_COLORTEXT");
            values.push_back(konf.field(QStringLiteral("KONF_USER_CHANGE_DAYS")));
            values.push_back(konf.field(QStringLiteral("KONF_USER_PROJ_ASK_TIME")));
            // Fixed starting values: evaluation 'Y', auto login normalised to Y/N from the
            // configuration, the default colour, and text colour 0.
            values.push_back(QStringLiteral("Y"));
            values.push_back(BoolToYN(YNToBool(konf.field(QStringLiteral("KONF_L_USER_AUTOANMELDUNG")))));
            values.push_back(UserRecord::kDefaultColor);
            values.push_back(0);
            konf.close();

            QStringList params;
            for (std::size_t i = 0; i < values.size(); ++i)
                params << QStringLiteral(":val%1").arg(i);
            db::Statement ins(transaction_, QStringLiteral("insert into USERS(%1) values (%2)")
                                                .arg(columns.join(QStringLiteral(", ")),
                                                     params.join(QStringLiteral(", "))));
            for (std::size_t i = 0; i < values.size(); ++i)
                ins.set(int(i), values[i]);
            ins.execute();
            userNr = nr;
        });
    } catch (...) {
        reportWriteFailure(kAddFailed, std::current_exception());
        return 0;
    }
    // Reloaded so that users() includes the new row.
    laden();
    return userNr;
}

// The order is: right check, read, last-admin check, confirmation, logged-in check, then the write
// with a fresh check. Deleting only sets USER_DELETED to 'Y'; the row stays.
bool UserAdministration::DeleteUser(int userNr) {
    if (!session_.requireMasterDataRight()) return false;
    QString name;
    bool found = false, active = false, loginAdmin = false;
    int others = 0;
    const bool read = runOperation(transaction_, Failure::report(kAdminCountFailed), [&] {
        db::Statement q(transaction_,
                        QStringLiteral("select * from USERS where USER_NR = :var0 and USER_DELETED = 'N'"));
        q.set(0, userNr);
        found = q.open();
        if (found) {
            name = q.field(QStringLiteral("USER_NAME")).toString();
            active = YNToBool(q.field(QStringLiteral("USER_ACTIVE")));
            // Only a user who counts as a login admin can be the last one, so only then is the
            // count of others decisive.
            loginAdmin = YNToBool(q.field(QStringLiteral("USER_ADMIN"))) &&
                         !YNToBool(q.field(QStringLiteral("USER_DISABLED"))) &&
                         hasStoredPassword(q.field(QStringLiteral("USER_PASS")));
        }
        q.close();
        others = otherLoginAdmins(transaction_, userNr);
    });
    // Without the counts nothing is deleted.
    if (!read || !found) return false;
    if (loginAdmin && others == 0) {
        Messages::warn(kLastAdminDelete);
        return false;
    }
    if (!Messages::ask(QStringLiteral("User ") + name + QStringLiteral(" wirklich löschen?"))) return false;
    // A user with USER_ACTIVE set is refused as logged in, and nothing is written.
    if (active) {
        Messages::warn(kLoggedIn);
        return false;
    }
    bool refused = false;
    const bool done = runOperation(transaction_, Failure::report(kDeleteFailed), [&] {
        // Checked again with the write: another administrator may have changed the rows meanwhile.
        db::Statement q(transaction_,
                        QStringLiteral("select USER_NR,USER_ACTIVE from USERS where USER_NR =:var0"));
        q.set(0, userNr);
        refused = q.open() && YNToBool(q.field(QStringLiteral("USER_ACTIVE")));
        q.close();
        // Other admins are counted again only when the deleted user is a login admin.
        if (!refused && loginAdmin) refused = otherLoginAdmins(transaction_, userNr) == 0;
        if (refused) return;
        db::Statement u(transaction_,
                        QStringLiteral("update users set USER_DELETED =:var0 where USER_NR =:var1"));
        u.set(0, QStringLiteral("Y")).set(1, userNr);
        u.execute();
    });
    if (done && refused) Messages::warn(kLastAdminDelete);
    // The list is reloaded whatever the outcome.
    laden();
    return done && !refused;
}

// Everything is read into locals, and members are replaced only on success, so a failed reload
// keeps the previous edit state. The group and project lists each start with a default ListEntry
// ahead of the rows read.
bool UserAdministration::LoadUserForEdit(int userNr) {
    changedElsewhere_ = false;
    UserRecord r;
    ReadValues read, readPassword;
    std::vector<ListEntry> groups{ListEntry{}}, projects{ListEntry{}};
    bool found = false;
    const bool ok = runOperation(transaction_, Failure::report(kReadFailed), [&] {
        db::Statement q(transaction_, QStringLiteral("select * from USERS where USER_NR =:var0"));
        q.set(0, userNr);
        found = q.open();
        if (!found) return;
        auto f = [&](const char* column) { return q.field(QLatin1String(column)); };
        auto yn = [&](const char* column) { return YNToBool(q.field(QLatin1String(column))); };
        r.nr = f("USER_NR").toInt();
        r.name = f("USER_NAME").toString();
        r.hasPassword = hasStoredPassword(f("USER_PASS"));
        r.fullName = f("USER_NAME_FULL").toString();
        for (std::size_t i = 0; i < kWeekdays.size(); ++i) {
            const QLatin1String d(kWeekdays[i]);
            r.workFrom[i] = WorkTimeText(q.field(QStringLiteral("USER_AZ_%1_VON").arg(d)));
            r.workTo[i] = WorkTimeText(q.field(QStringLiteral("USER_AZ_%1_BIS").arg(d)));
            r.pause[i] = q.field(QStringLiteral("USER_PAUSE_%1").arg(d)).toInt();
        }
        r.group = f("USER_GROUP").toInt();
        r.language = f("USER_LANGUAGE").toString().trimmed() == QStringLiteral("en") ? QStringLiteral("en")
                                                                                     : QStringLiteral("de");
        r.admin = yn("USER_ADMIN");
        r.statAdmin = yn("USER_L_STATADMIN");
        r.evaluation = yn("USER_EVALUATION");
        r.projectCreation = yn("USER_L_PROJEKTANLAGE");
        r.canSeeAll = yn("USER_CAN_SEE_ALL");
        r.fax = yn("USER_FAX");
        r.active = yn("USER_ACTIVE");
        r.autoNote2 = yn("USER_AUTONOTIZ2");
        // The two auto-note flags exclude each other and autoNote2 wins: with both stored as 'Y',
        // autoNote loads as false.
        r.autoNote = yn("USER_AUTONOTIZ") && !r.autoNote2;
        r.projAskTime = f("USER_PROJ_ASK_TIME").toInt();
        r.changeDays = f("USER_CHANGE_DAYS").toInt();
        r.autoLogin = yn("USER_L_AUTOANMELDUNG");
        r.startProject = f("USER_N_STARTPROJ").toInt();
        r.scheduler = yn("USER_L_TERMINPLANER");
        r.appointments = yn("USER_L_TERMINE");
        r.calendarDocking = yn("USER_KALENDERDOCKING");
        r.dayTarget = yn("USER_L_TAGESSOLL");
        r.monthTarget = yn("USER_L_MONATSSOLL");
        r.costRate = f("USER_N_STUNDENSATZ").toDecimal().rescaled(2);
        r.disabled = yn("USER_DISABLED");
        r.colorText = f("USER_COLORTEXT").toInt();
        // A NULL background colour loads as kDefaultColor, the same value AddUser writes.
        r.color = f("USER_COLOR").isNull() ? UserRecord::kDefaultColor : f("USER_COLOR").toInt();
        r.status = f("USER_STATUS").toInt();
        const int currentProj = f("USER_PROJ").toInt();
        // Keeps the name and every column SaveUser writes, so the update can require that none has
        // changed. The password is kept apart because it is compared only when a new one is
        // written.
        read.keep(q, QStringList{QStringLiteral("USER_NAME")} + editedColumns());
        readPassword.keep(q, {QStringLiteral("USER_PASS")});
        q.close();

        r.currentProject = QStringLiteral("nicht gewählt");
        // Status 0 leaves "nicht gewählt"; so does a nonzero status whose project row is missing.
        if (r.status != 0) {
            db::Statement p(transaction_, QStringLiteral("select PROJ_NAME from PROJ where PROJ_NR =:var0"));
            p.set(0, currentProj);
            if (p.open()) r.currentProject = p.field(QStringLiteral("PROJ_NAME")).toString();
            p.close();
        }
        db::Statement g(transaction_, QStringLiteral("select * from GROUPS order by GROUP_NAME"));
        for (bool row = g.open(); row; row = g.next())
            groups.push_back({g.field(QStringLiteral("GROUP_NR")).toInt(),
                              g.field(QStringLiteral("GROUP_NAME")).toString()});
        g.close();
        db::Statement p(transaction_,
                        QStringLiteral("select * FROM PROJ where PROJ_DELETED = 'N' and PROJ_INACTIV = "
                                       "'N' order by PROJ_NAME"));
        for (bool row = p.open(); row; row = p.next())
            projects.push_back({p.field(QStringLiteral("PROJ_NR")).toInt(),
                                p.field(QStringLiteral("PROJ_NAME")).toString()});
        p.close();
    });
    // A missing row is not a failed operation, so the read error is shown here as well.
    if (ok && !found) Messages::error(kReadFailed);
    if (!ok || !found) return false;
    // A group or start project that no longer exists is shown as none.
    auto listed = [](const std::vector<ListEntry>& list, int nr) {
        return std::any_of(list.begin(), list.end(), [nr](const ListEntry& e) { return e.nr == nr; });
    };
    if (!listed(groups, r.group)) r.group = 0;
    // A start project counts only with auto login; otherwise, or if the project is no longer
    // listed, it becomes 0.
    if (!r.autoLogin || !listed(projects, r.startProject)) r.startProject = 0;
    current_ = std::move(r);
    groups_ = std::move(groups);
    projects_ = std::move(projects);
    read_ = std::move(read);
    readPassword_ = std::move(readPassword);
    return true;
}

bool UserAdministration::SaveUser() {
    changedElsewhere_ = false;
    if (!session_.requireMasterDataRight()) return false;
    // Works on a copy, so a refused save leaves current_ as the dialog filled it. Every check
    // before the transaction only reads.
    UserRecord r = current_;
    r.name = r.name.trimmed();
    if (!validName(r.name, r.nr)) return false;
    if (db::characterCount(r.newPassword) > kPasswordLength || !storable(r.newPassword)) {
        Messages::warn(QStringLiteral("Das Passwort darf höchstens %1 Zeichen ohne Sonderzeichen haben!")
                           .arg(kPasswordLength));
        return false;
    }
    if (db::characterCount(r.fullName) > kFullNameLength || !storable(r.fullName)) {
        Messages::warn(QStringLiteral("Der Name darf höchstens %1 Zeichen ohne Sonderzeichen haben!")
                           .arg(kFullNameLength));
        return false;
    }
    std::array<db::Value, 7> from, to;
    for (std::size_t i = 0; i < kWeekdays.size(); ++i) {
        // ParseWorkTime also fills the value to write; the warning allows an empty field as well
        // as hh:mm.
        if (!ParseWorkTime(r.workFrom[i], from[i]) || !ParseWorkTime(r.workTo[i], to[i])) {
            Messages::warn(
                QStringLiteral("Ungültige Uhrzeit! Bitte hh:mm angeben oder das Feld leer lassen."));
            return false;
        }
        // Keeps the first letter of the weekday name and lowers the rest, giving the form used in
        // the refusal text.
        const QString day =
            QString::fromLatin1(kWeekdays[i]).left(1) + QString::fromLatin1(kWeekdays[i]).mid(1).toLower();
        if (const QString refusal = WorkDayRefusal(day, r.workFrom[i], r.workTo[i], r.pause[i]);
            !refusal.isEmpty()) {
            Messages::warn(refusal);
            return false;
        }
    }
    // Pauses, the ask time, change days and the cost rate must each lie within 0..kNumberMax.
    const auto inRange = [](int v) { return v >= 0 && v <= kNumberMax; };
    if (!std::all_of(r.pause.begin(), r.pause.end(), inRange) || !inRange(r.projAskTime) ||
        !inRange(r.changeDays) || r.costRate < db::Decimal::fromInt(0) ||
        r.costRate > db::Decimal::fromInt(kNumberMax)) {
        Messages::warn(QStringLiteral("Die Zahlenwerte müssen zwischen 0 und %1 liegen!").arg(kNumberMax));
        return false;
    }
    // The same normalising as in LoadUserForEdit, so stored values stay consistent whatever the
    // dialog set.
    if (r.language != QStringLiteral("en")) r.language = QStringLiteral("de");
    if (r.autoNote2) r.autoNote = false;
    if (!r.autoLogin) r.startProject = 0;

    bool refused = false;
    ReadValues written, writtenPassword;
    try {
        runOperation(transaction_, Failure::raise(QString()), [&] {
            db::Statement s(
                transaction_,
                QStringLiteral("select USER_ADMIN, USER_DISABLED, USER_DELETED, USER_PASS from USERS "
                               "where USER_NR = :var0"));
            s.set(0, r.nr);
            if (!s.open()) db::throwClientError(db::kClientNoRow, QStringLiteral("User nicht gefunden"));
            const bool stored = hasStoredPassword(s.field(QStringLiteral("USER_PASS")));
            const bool wasLoginAdmin = YNToBool(s.field(QStringLiteral("USER_ADMIN"))) &&
                                       !YNToBool(s.field(QStringLiteral("USER_DISABLED"))) &&
                                       !YNToBool(s.field(QStringLiteral("USER_DELETED"))) && stored;
            s.close();
            // The user stays a login admin when admin, not disabled and holding a password, either
            // stored or new. Example: clearing the admin flag of the only login admin gives true
            // here, false for staying, and 0 others, so the save is refused.
            const bool staysLoginAdmin = r.admin && !r.disabled && (stored || !r.newPassword.isEmpty());
            if (wasLoginAdmin && !staysLoginAdmin && otherLoginAdmins(transaction_, r.nr) == 0) {
                refused = true;
                return;
            }

            QStringList sets{QStringLiteral("USER_NAME = :USER_NAME")};
            if (!r.newPassword.isEmpty()) sets << QStringLiteral("USER_PASS = :USER_PASS");
            const QStringList columns = editedColumns();
            for (const QString& c : columns)
                sets << c + QStringLiteral(" = :") + c;
            // Only the row as it was read: another administrator's change is never undone.
            QString unchanged = read_.condition();
            if (!r.newPassword.isEmpty()) unchanged += readPassword_.condition(QStringLiteral("READ_PASS_"));
            db::Statement u(transaction_, QStringLiteral("update USERS set ") +
                                              sets.join(QStringLiteral(", ")) +
                                              QStringLiteral(" where USER_NR = :USER_NR") + unchanged);
            u.set(QStringLiteral("USER_NAME"), r.name);
            if (!r.newPassword.isEmpty()) u.set(QStringLiteral("USER_PASS"), HashPassword(r.newPassword));
            u.set(QStringLiteral("USER_ACTIVE"), BoolToYN(r.active));
            u.set(QStringLiteral("USER_CHANGE_DAYS"), r.changeDays);
            u.set(QStringLiteral("USER_GROUP"), r.group);
            for (std::size_t i = 0; i < kWeekdays.size(); ++i) {
                const QLatin1String d(kWeekdays[i]);
                u.set(QStringLiteral("USER_AZ_%1_VON").arg(d), from[i]);
                u.set(QStringLiteral("USER_AZ_%1_BIS").arg(d), to[i]);
                u.set(QStringLiteral("USER_PAUSE_%1").arg(d), r.pause[i]);
            }
            const std::pair<const char*, bool> flags[] = {
                {"USER_ADMIN", r.admin},
                {"USER_L_STATADMIN", r.statAdmin},
                {"USER_CAN_SEE_ALL", r.canSeeAll},
                {"USER_EVALUATION", r.evaluation},
                {"USER_AUTONOTIZ", r.autoNote},
                {"USER_AUTONOTIZ2", r.autoNote2},
                {"USER_L_TERMINPLANER", r.scheduler},
                {"USER_L_TERMINE", r.appointments},
                {"USER_DISABLED", r.disabled},
                {"USER_KALENDERDOCKING", r.calendarDocking},
                {"USER_FAX", r.fax},
                {"USER_L_TAGESSOLL", r.dayTarget},
                {"USER_L_MONATSSOLL", r.monthTarget},
                {"USER_L_PROJEKTANLAGE", r.projectCreation},
                {"USER_L_AUTOANMELDUNG", r.autoLogin},
            };
            for (const auto& [column, value] : flags)
                u.set(QLatin1String(column), BoolToYN(value));
            u.set(QStringLiteral("USER_NAME_FULL"), r.fullName);
            u.set(QStringLiteral("USER_PROJ_ASK_TIME"), r.projAskTime);
            u.set(QStringLiteral("USER_LANGUAGE"), r.language);
            // Only the low 24 bits are stored, for example -1 becomes 0xFFFFFF.
            u.set(QStringLiteral("USER_COLORTEXT"), r.colorText & 0xFFFFFF);
            u.set(QStringLiteral("USER_COLOR"), r.color & 0xFFFFFF);
            u.set(QStringLiteral("USER_N_STUNDENSATZ"), r.costRate.rescaled(2));
            // A start project of 0 or less is written as NULL.
            u.set(QStringLiteral("USER_N_STARTPROJ"),
                  r.startProject > 0 ? db::Value(r.startProject) : db::Value());
            u.set(QStringLiteral("USER_NR"), r.nr);
            read_.bind(u);
            if (!r.newPassword.isEmpty()) readPassword_.bind(u, QStringLiteral("READ_PASS_"));
            u.execute();
            // No updated row means some kept column now differs, or the row is gone.
            changedElsewhere_ = u.rowsAffected() == 0;
            if (changedElsewhere_) return;
            // The next save compares with what this one wrote.
            db::Statement q(transaction_, QStringLiteral("select * from USERS where USER_NR = :var0"));
            q.set(0, r.nr);
            if (q.open()) {
                written.keep(q, QStringList{QStringLiteral("USER_NAME")} + editedColumns());
                writtenPassword.keep(q, {QStringLiteral("USER_PASS")});
            }
            q.close();
        });
    } catch (...) {
        return reportWriteFailure(kSaveFailed, std::current_exception());
    }
    if (refused) {
        Messages::warn(kLastAdminChange);
        return false;
    }
    if (changedElsewhere_) {
        Messages::warn(ChangedElsewhereText(QStringLiteral("Der User wurde")));
        const int userNr = r.nr;
        // The reload shows the other change in current_. LoadUserForEdit resets changedElsewhere_,
        // so it is set to true again afterwards for the caller.
        LoadUserForEdit(userNr);
        changedElsewhere_ = true;
        return false;
    }
    read_ = std::move(written);
    readPassword_ = std::move(writtenPassword);
    r.hasPassword = r.hasPassword || !r.newPassword.isEmpty();
    // Cleared so the next save does not write the same password again.
    r.newPassword.clear();
    current_ = std::move(r);
    return true;
}

} // namespace hx::admin::users
