/*
 * Logs a user in against his USERS row and fills the session from it. readUser runs the select
 * built by userSelect on dm.IBTransMain and keeps every column under its upper-case name in a
 * UserRow. LoginUser checks the name, refuses disabled accounts and, under auto login, asks the
 * dialog for a password, creating a missing user with CreateUserFromDefaults and reading him
 * again. It then compares the password and fills a copy of the session with fillSession. The copy
 * replaces the caller's session only after the rehash of a plain stored password and the month
 * values have succeeded.
 */
#include "Login.h"

#include "ClientStartup.h"
#include "Clock.h"
#include "ClientDataModule.h"
#include "Funktionen.h"
#include "Messages.h"
#include "Operation.h"
#include "PasswordHash.h"
#include "db/Connection.h"
#include "db/DbError.h"

#include <QHash>
#include <QStringList>

namespace hx::client {

namespace {

const QString kReadFailed = QStringLiteral("(Fehler 001) Usereintrag kann nicht geöffnet werden!");
const QString kLoginFailed =
    QStringLiteral("(Fehler bei der Anmeldung! Bitte überprüfen Sie Benutzername und Passwort!");
const QString kDisabled = QStringLiteral("Ihr Account wurde deaktiviert!");

// Weekday keys of the USERS columns and the names of the target-minute results ("do" is a keyword).
const std::array<const char*, 7> kDayKeys{"MO", "DI", "MI", "DO", "FR", "SA", "SO"};
// Index d pairs with kDayKeys[d]. fillSession reads these aliases back upper-cased, so Thursday's
// target is found under "DON".
const std::array<const char*, 7> kDayResults{"mo", "di", "mi", "don", "fr", "sa", "so"};

// Each day's target is (end − start) / 60 minus the day's break, with a null break counting as 0.
// Firebird gives a TIME difference in seconds, so 08:00–16:30 with a 30-minute break gives 30600 /
// 60 − 30 = 480.
QString userSelect(bool onlyEnabled) {
    QString sql =
        QStringLiteral("select USERS.*,((USER_AZ_MO_bis -  USER_AZ_MO_VON) /60) - coalesce(user_pause_mo,0) "
                       "as mo ");
    // Starts at 1 because Monday's column is already written into the opening text.
    for (int d = 1; d < 7; ++d)
        sql += QStringLiteral(",((USER_AZ_%1_bis -  USER_AZ_%1_VON) /60) - coalesce(user_pause_%1,0) as %2 ")
                   .arg(QLatin1String(kDayKeys[d]), QLatin1String(kDayResults[d]));
    // The name is matched without regard to case, and deleted users are never found. :var0 is
    // bound by index 0 in readUser.
    sql += QStringLiteral("from USERS where UPPER(USER_NAME)=UPPER(:var0) and USER_DELETED = 'N' ");
    // Only the reread after creating a user asks for enabled users. The login read takes disabled
    // ones too, so it can report them.
    if (onlyEnabled) sql += QStringLiteral("and USER_DISABLED = 'N'");
    return sql;
}

// The user's row with every column by its upper-case name; empty when there is none.
struct UserRow {
    QHash<QString, db::Value> fields;

    bool found() const { return !fields.isEmpty(); }
    bool has(const QString& column) const { return fields.contains(column); }
    db::Value value(const QString& column) const { return fields.value(column); }
    // Yes/no columns go through YNToBool. Callers test has() first where a column may be absent.
    bool flag(const QString& column) const { return YNToBool(value(column)); }
};

// Clears the row first, so a failed read or a name without a row leaves found() false. Returns
// false only when the operation failed, after kReadFailed was shown. An unknown name returns true
// with an empty row. Names are upper-cased so lookups match whatever case the driver reports.
bool readUser(TDM1& dm, const QString& userName, bool onlyEnabled, UserRow& row) {
    row.fields.clear();
    return runOperation(dm.IBTransMain, Failure::report(kReadFailed), [&] {
        db::Statement q(dm.IBTransMain, userSelect(onlyEnabled));
        q.set(0, userName);
        if (q.open())
            for (int i = 0; i < q.fieldCount(); ++i)
                row.fields.insert(q.fieldName(i).toUpper(), q.field(i));
        q.close();
    });
}

void fillSession(const UserRow& row, UserSession& session) {
    auto optionalFlag = [&](const char* column) { return row.flag(QLatin1String(column)); };
    session.userNr = row.value(QStringLiteral("USER_NR")).toInt();
    const db::Value group = row.value(QStringLiteral("USER_GROUP"));
    // A null USER_GROUP leaves the session without a group, not group 0.
    session.groupNr = group.isNull() ? std::nullopt : std::optional<int>(group.toInt());
    // These four settings and the start project are read only when the row carries
    // USER_L_PROJEKTANLAGE. Otherwise they keep the values the session copy already had.
    if (row.has(QStringLiteral("USER_L_PROJEKTANLAGE"))) {
        session.autoSignIn = optionalFlag("USER_L_AUTOANMELDUNG");
        session.mayManageProjects = optionalFlag("USER_L_PROJEKTANLAGE");
        session.showDayDifference = optionalFlag("USER_L_TAGESSOLL");
        session.showMonthValues = optionalFlag("USER_L_MONATSSOLL");
        session.startProject = row.value(QStringLiteral("USER_N_STARTPROJ")).toInt();
    }
    session.admin = optionalFlag("USER_ADMIN");
    session.seesEverybody = optionalFlag("USER_CAN_SEE_ALL");
    session.calendarUser = optionalFlag("USER_L_TERMINPLANER");
    session.showAppointmentList = optionalFlag("USER_L_TERMINE");
    session.dockCalendar = optionalFlag("USER_KALENDERDOCKING");
    session.noteOnStart = optionalFlag("USER_AUTONOTIZ");
    session.noteOnPreviousBooking = optionalFlag("USER_AUTONOTIZ2");
    session.faxUser = optionalFlag("USER_FAX");
    session.changeDays = row.value(QStringLiteral("USER_CHANGE_DAYS")).toInt();
    session.currentProject = row.value(QStringLiteral("USER_PROJ")).toInt();
    session.projectQuestionMinutes = row.value(QStringLiteral("USER_PROJ_ASK_TIME")).toInt();
    for (int d = 0; d < 7; ++d) {
        const QTime end =
            row.value(QStringLiteral("USER_AZ_%1_BIS").arg(QLatin1String(kDayKeys[d]))).toTime();
        // A null or invalid end of work becomes midnight.
        session.endOfWork[d] = end.isValid() ? end : QTime(0, 0);
        session.targetMinutes[d] = row.value(QString::fromLatin1(kDayResults[d]).toUpper()).toInt();
    }
    // The current clock time is taken at login as the reference for the project question.
    session.questionReference = Clock::now().time();
}

} // namespace

// Failure::quiet shows nothing; any error just makes the result false.
bool CreateUserFromDefaults(TDM1& dm, const QString& userName, const QString& password) {
    return runOperation(dm.IBTransMain, Failure::quiet(), [&] {
        db::Statement konf(dm.IBTransMain, QStringLiteral("select * from KONF"));
        // Throws before the generator is advanced when the configuration row is missing.
        if (!konf.open()) db::throwClientError(db::kClientNoRow, QStringLiteral("Konfigurationszeile fehlt"));

        // A Firebird generator is not rolled back, so a number drawn here stays used even if the
        // insert fails.
        db::Statement gen(dm.IBTransMain, QStringLiteral("SELECT GEN_ID(GEN_USER_NR,1) FROM RDB$DATABASE"));
        gen.open();
        const int userNr = gen.field(0).toInt();
        gen.close();

        QString sql =
            QStringLiteral("INSERT INTO USERS (USER_NR, USER_NAME, USER_NAME_FULL, USER_PASS, USER_ACTIVE, "
                           "USER_PROJ, USER_STATUS, USER_GROUP, ");
        QStringList values{QStringLiteral(":USER_NR"),        QStringLiteral(":USER_NAME"),
                           QStringLiteral(":USER_NAME_FULL"), QStringLiteral(":USER_PASS"),
                           QStringLiteral(":USER_ACTIVE"),    QStringLiteral(":USER_PROJ"),
                           QStringLiteral(":USER_STATUS"),    QStringLiteral(":USER_GROUP")};
        QStringList columns;
        for (const char* d : kDayKeys)
            columns << QStringLiteral("USER_AZ_%1_VON").arg(QLatin1String(d))
                    << QStringLiteral("USER_AZ_%1_BIS").arg(QLatin1String(d));
        for (const char* d : kDayKeys)
            columns << QStringLiteral("USER_PAUSE_%1").arg(QLatin1String(d));
        columns << QStringLiteral("USER_ADMIN") << QStringLiteral("USER_CAN_SEE_ALL")
                << QStringLiteral("USER_KILLED") << QStringLiteral("USER_DELETED")
                << QStringLiteral("USER_CHANGE_DAYS") << QStringLiteral("USER_PROJ_ASK_TIME")
                << QStringLiteral("USER_LANGUAGE") << QStringLiteral("USER_EVALUATION")
                << QStringLiteral("USER_AUTONOTIZ") << QStringLiteral("USER_AUTONOTIZ2")
                << QStringLiteral("USER_COLOR") << QStringLiteral("USER_COLORTEXT");
        // The remaining placeholders are ":" plus the column name, so the binds below can name the
        // column itself.
        for (const QString& c : columns)
            values << u':' + c;
        sql += columns.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
               values.join(QStringLiteral(", ")) + u')';

        db::Statement ins(dm.IBTransMain, sql);
        ins.set(QStringLiteral("USER_NR"), userNr);
        ins.set(QStringLiteral("USER_NAME"), userName);
        ins.set(QStringLiteral("USER_NAME_FULL"), userName);
        ins.set(QStringLiteral("USER_PASS"), HashPassword(password));
        // A new user starts with USER_ACTIVE 'N'.
        ins.set(QStringLiteral("USER_ACTIVE"), QStringLiteral("N"));
        ins.set(QStringLiteral("USER_PROJ"), db::Null());
        ins.set(QStringLiteral("USER_STATUS"), 0);
        ins.set(QStringLiteral("USER_GROUP"), db::Null());
        // Working times and breaks are copied per day from the KONF_USER_AZ_<day>_<VON|BIS> and
        // KONF_USER_PAUSE_<day> columns.
        for (const char* d : kDayKeys) {
            for (const char* part : {"VON", "BIS"})
                ins.set(QStringLiteral("USER_AZ_%1_%2").arg(QLatin1String(d), QLatin1String(part)),
                        konf.field(
                            QStringLiteral("KONF_USER_AZ_%1_%2").arg(QLatin1String(d), QLatin1String(part))));
            ins.set(QStringLiteral("USER_PAUSE_%1").arg(QLatin1String(d)),
                    konf.field(QStringLiteral("KONF_USER_PAUSE_%1").arg(QLatin1String(d))));
        }
        for (const char* flag : {"USER_ADMIN", "USER_CAN_SEE_ALL", "USER_KILLED", "USER_DELETED",
                                 "USER_EVALUATION", "USER_AUTONOTIZ", "USER_AUTONOTIZ2"})
            ins.set(QLatin1String(flag), QStringLiteral("N"));
        ins.set(QStringLiteral("USER_CHANGE_DAYS"), konf.field(QStringLiteral("KONF_USER_CHANGE_DAYS")));
        ins.set(QStringLiteral("USER_PROJ_ASK_TIME"), konf.field(QStringLiteral("KONF_USER_PROJ_ASK_TIME")));
        ins.set(QStringLiteral("USER_LANGUAGE"), konf.field(QStringLiteral("KONF_OTHER_LANGUAGE")));
        ins.set(QStringLiteral("USER_COLOR"), 16777215);
        ins.set(QStringLiteral("USER_COLORTEXT"), 0);
        // The configuration row is closed only after every field it supplies was bound.
        konf.close();
        ins.execute();
    });
}

bool LoginUser(TDM1& dm, const StartOptions& options, UserSession& session, const LoginDialog& dialog) {
    session.userName = options.userName;
    session.password = options.password;
    session.autoLogin = options.autoLogin;
    // A name the USER_NAME column cannot hold (30 characters; blanks beyond them are ignored
    // there) belongs to nobody.
    QString name = options.userName;
    // Trailing blanks are dropped only for this check. The query uses session.userName unchanged.
    while (name.endsWith(u' '))
        name.chop(1);
    if (db::characterCount(name) > 30 || !db::storableText(name)) {
        // A name that cannot be stored gets the same message as a wrong password.
        Messages::error(kLoginFailed);
        return false;
    }

    UserRow row;
    // A failed read has already shown kReadFailed.
    if (!readUser(dm, session.userName, false, row)) return false;
    // Without a USER_DISABLED column no account counts as disabled.
    if (row.found() && row.has(QStringLiteral("USER_DISABLED")) &&
        row.flag(QStringLiteral("USER_DISABLED"))) {
        Messages::error(kDisabled);
        return false;
    }

    if (session.autoLogin) {
        LoginDialogRequest request;
        request.userName = session.userName;
        if (!row.found()) {
            request.mode = LoginDialogRequest::Mode::CreateUser;
            request.caption = QStringLiteral("Horavia Nutzer anlegen");
            request.buttonText = QStringLiteral("Anlegen");
        } else {
            // The account exists: its password must be typed like at any other login.
            session.autoLogin = false;
            request.caption = QStringLiteral("Horavia Login");
            request.buttonText = QStringLiteral("Login");
        }
        // Without a dialog callback the login counts as cancelled.
        const std::optional<QString> typed = dialog ? dialog(request) : std::nullopt;
        if (!typed) return false;
        session.password = *typed;
        if (!row.found()) {
            // The insert's result is not checked; the reread decides. If the insert failed, the
            // row stays empty, USER_NR reads as 0 and the check below refuses the login with
            // kLoginFailed.
            CreateUserFromDefaults(dm, session.userName, session.password);
            if (!readUser(dm, session.userName, true, row)) return false;
        }
    }

    const int userNr = row.value(QStringLiteral("USER_NR")).toInt();
    const QString stored = row.value(QStringLiteral("USER_PASS")).toString().trimmed();
    // autoLogin is still true here only for a freshly created user. He is admitted when the reread
    // found a nonzero USER_NR, and the typed password is not compared.
    const bool admitted = session.autoLogin ? userNr != 0 : PasswordMatches(session.password, stored);
    if (!admitted) {
        Messages::error(kLoginFailed);
        return false;
    }

    // Fields of the row reach the caller only if the operation below succeeds.
    UserSession filled = session;
    fillSession(row, filled);
    const bool ok = runOperation(dm.IBTransMain, Failure::report(kReadFailed), [&] {
        // A stored value that is not a hash is replaced by the hash of the password just verified.
        // A new user is skipped because his password was stored hashed.
        if (!IsPasswordHash(stored) && !session.autoLogin) {
            db::Statement u(dm.IBTransMain,
                            QStringLiteral("update USERS set USER_PASS = :pass where USER_NR = :nr"));
            u.set(QStringLiteral("pass"), HashPassword(session.password)).set(QStringLiteral("nr"), userNr);
            u.execute();
        }
        // Month values are read in the same operation, so their failure fails the login.
        if (filled.showMonthValues) ReadMonthValues(dm, filled);
    });
    if (!ok) return false;
    session = filled;
    return true;
}

} // namespace hx::client
