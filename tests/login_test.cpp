// Login and user session against a real database: identification, passwords, "-ad" creation,
// rights and targets, month values, single log-in; the start-up's fax settings.
#include "ClientStartup.h"
#include "Clock.h"
#include "ClientDataModule.h"
#include "Login.h"
#include "Messages.h"
#include "PasswordHash.h"
#include "TestDatabase.h"
#include "UserSession.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QPasswordDigestor>
#include <QTimer>
#include <gtest/gtest.h>

using namespace hx;
using namespace hx::client;

namespace {

// The exact texts the login reports. The tests compare whole message lists against them.
const QString kLoginFailed =
    QString::fromUtf8("(Fehler bei der Anmeldung! Bitte überprüfen Sie Benutzername und Passwort!");
const QString kDisabled = QStringLiteral("Ihr Account wurde deaktiviert!");
const QString kReadFailed = QString::fromUtf8("(Fehler 001) Usereintrag kann nicht geöffnet werden!");

// Makes an SQL string literal by doubling single quotes, e.g. O'Neil becomes 'O''Neil'.
QString quoted(const QString& text) {
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

class Login : public ::testing::Test {
protected:
    // The clock is fixed at 15 May 2024, 09:30, so month values and the question reference depend
    // on no real date.
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        dm.emplace();
        database->connect(*dm);
        Clock::set(QDateTime(QDate(2024, 5, 15), QTime(9, 30)));
    }
    // The clock is reset so later tests do not inherit the fixed time.
    void TearDown() override {
        dm.reset();
        Clock::reset();
    }

    // A user row; `columns`/`values` add to the defaults of the table.
    void addUser(int nr, const QString& name, const QString& pass, const QString& columns = {},
                 const QString& values = {}) {
        // The extra columns and values are only appended with a leading ", " when given. A null
        // pass is written as NULL, anything else is quoted. For example, addUser(1, "weg", "pw",
        // "USER_DELETED", "'Y'") runs: insert into USERS (USER_NR, USER_NAME, USER_PASS,
        // USER_DELETED) values (1, 'weg', 'pw', 'Y').
        database->exec(
            QStringLiteral("insert into USERS (USER_NR, USER_NAME, USER_PASS%1) values (%2, %3, %4%5)")
                .arg(columns.isEmpty() ? QString() : QStringLiteral(", ") + columns)
                .arg(nr)
                .arg(quoted(name), pass.isNull() ? QStringLiteral("NULL") : quoted(pass),
                     values.isEmpty() ? QString() : QStringLiteral(", ") + values));
    }
    // Reads USER_PASS of one row as text, so tests can see whether the login rewrote it.
    QString storedPassword(int nr) {
        return database->scalar(QStringLiteral("select USER_PASS from USERS where USER_NR = %1").arg(nr))
            .toString();
    }
    // A plain login: name and password are given up front, and the dialog defaults to an empty
    // LoginDialog.
    bool login(const QString& name, const QString& password, const LoginDialog& dialog = {}) {
        StartOptions options;
        options.userName = name;
        options.password = password;
        return LoginUser(*dm, options, session, dialog);
    }
    // An "-ad" start: only the OS name is given. Any password has to come from the dialog
    // callback.
    bool autoLogin(const QString& osName, const LoginDialog& dialog) {
        StartOptions options;
        options.userName = osName;
        options.autoLogin = true;
        return LoginUser(*dm, options, session, dialog);
    }

    std::unique_ptr<test::TestDatabase> database;
    std::optional<TDM1> dm;
    ScriptedMessages messages;
    UserSession session;
};

TEST_F(Login, NameIgnoresCaseAndTheSessionKeepsTheTypedSpelling) {
    addUser(7, "anna", "geheim");
    // The row holds "anna" and the typed "ANNA" still matches. The session and the window caption
    // keep "ANNA" as typed.
    ASSERT_TRUE(login("ANNA", "geheim"));
    EXPECT_EQ(session.userNr, 7);
    EXPECT_EQ(session.userName, "ANNA");
    EXPECT_EQ(session.windowCaption(), "HRX - ANNA");
    EXPECT_TRUE(messages.entries().empty());
    // A successful login leaves no main transaction open.
    EXPECT_FALSE(dm->IBTransMain.active());
}

TEST_F(Login, PasswordRules) {
    struct Case {
        const char* stored; // nullptr: NULL; "#x": the hash of x
        const char* typed;
        bool admitted;
    } cases[] = {
        {"geheim", "geheim", true},
        {"geheim  ", "geheim", true}, // stored blanks are trimmed
        {"geheim", "geheim ", false}, // typed blanks are not
        {"geheim", "Geheim", false},
        {"", "", false},
        {"", "x", false},
        {nullptr, "", false},
        {"#Sommer 24", "Sommer 24", true},
        {"#Sommer 24", "sommer 24", false},
        {"#Sommer 24", "Sommer 24 ", false},
        {"#", "", false}, // an empty password never admits
    };
    // nr is incremented before use, so the cases get users 101, 102 and onward. Case two, user102,
    // is checked again after the loop.
    int nr = 100;
    for (const Case& c : cases) {
        ++nr;
        const QString name = QStringLiteral("user%1").arg(nr);
        QString stored = c.stored ? QString::fromUtf8(c.stored) : QString();
        // "#x" is replaced by the hash of x, so those cases start from a stored hash rather than
        // from plain text.
        if (stored.startsWith(u'#')) stored = HashPassword(stored.mid(1));
        addUser(nr, name, stored);
        messages.clear();
        // Messages and session are reset per case, so each check sees only that case's login.
        session = {};
        const std::string label = std::string(c.stored ? c.stored : "NULL") + " / '" + c.typed + "'";

        EXPECT_EQ(login(name, QString::fromUtf8(c.typed)), c.admitted) << label;
        EXPECT_EQ(messages.contains(kLoginFailed), !c.admitted) << label;
        const QString after = storedPassword(nr);
        // A refused login leaves the row as it was. An admitted one leaves a hash that verifies
        // the typed text. A hash that was already stored stays byte for byte the same.
        if (!c.admitted) {
            EXPECT_EQ(after, stored) << label << ": a failed login changes nothing";
        } else {
            EXPECT_TRUE(IsPasswordHash(after)) << label << ": stored as hash after the first login";
            EXPECT_TRUE(VerifyPasswordHash(QString::fromUtf8(c.typed), after)) << label;
            if (IsPasswordHash(stored)) {
                EXPECT_EQ(after, stored) << label << ": a hash is not rewritten";
            }
        }
    }
    // The replaced legacy password keeps working, exactly as before.
    session = {};
    // user102 had "geheim  " stored in clear and is now hashed. "geheim" still admits and "geheim
    // " is still refused, as with the trimmed clear text.
    EXPECT_TRUE(login("user102", "geheim"));
    EXPECT_FALSE(login("user102", "geheim "));
}

TEST_F(Login, StoredIterationCountsAboveTheLimitNeverMatch) {
    // A hash of the password with the given count (999,999,999 would hold the login up for half an
    // hour: one above the limit shows the refusal).
    const auto hashWith = [](int iterations, const QString& password) {
        // Builds a stored value in the form pbkdf2-sha256$count$salt$key, with a fixed 16-byte
        // salt and a 32-byte key, both Base64-encoded.
        const QByteArray salt("0123456789abcdef");
        const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256,
                                                                  password.toUtf8(), salt, iterations, 32);
        return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
            .arg(iterations)
            .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
    };
    // The count field is far outside int range. Typing this very string must not admit, so a value
    // shaped like a hash is never compared as a clear password.
    const QString beyondNumbers = "pbkdf2-sha256$99999999999999999999$MDEy$a2tr";
    struct Case {
        const char* label;
        QString stored;
        QString typed;
        bool admitted;
    } cases[] = {
        {"another count within the limit", hashWith(200000, "geheim"), "geheim", true},
        {"one above the limit", hashWith(kMaxPasswordHashIterations + 1, "geheim"), "geheim", false},
        {"a count beyond any number is no password in clear", beyondNumbers, beyondNumbers, false},
    };
    // Users 201 to 203. Even the admitted case keeps its hash, so a count other than the one
    // HashPassword uses is not rewritten.
    int nr = 200;
    for (const Case& c : cases) {
        ++nr;
        addUser(nr, QStringLiteral("user%1").arg(nr), c.stored);
        messages.clear();
        session = {};
        EXPECT_EQ(login(QStringLiteral("user%1").arg(nr), c.typed), c.admitted) << c.label;
        EXPECT_EQ(messages.texts(), c.admitted ? std::vector<QString>{} : std::vector<QString>{kLoginFailed})
            << c.label;
        EXPECT_EQ(storedPassword(nr), c.stored) << c.label << ": the stored hash stays";
    }
}

using StartupSettingsTest = Login;

TEST_F(StartupSettingsTest, FaxTimerStaysBetweenAMinuteAndADay) {
    // Fax is switched on with a directory. Only the timer column changes from case to case.
    database->exec("update KONF set KONF_FAX = 'Y', KONF_FAX_DIR = '/tmp'");
    struct Case {
        const char* stored;
        int seconds;
    } cases[] = {
        {"NULL", 60},          {"-5", 60},       {"1", 60},
        {"600", 600},          {"86400", 86400}, {"2147484", 86400}, // its milliseconds would not fit an int
        {"2147483647", 86400},
    };
    for (const Case& c : cases) {
        database->exec(QStringLiteral("update KONF set KONF_FAX_TIMER = %1").arg(c.stored));
        // A fresh ClientStartup reads KONF again for each case.
        const FaxSettings fax = ClientStartup(*dm).readFaxSettings();
        EXPECT_TRUE(fax.on) << c.stored;
        EXPECT_EQ(fax.timerSeconds, c.seconds) << c.stored;
    }
    EXPECT_TRUE(messages.entries().empty());
}

TEST_F(Login, NamesTheUserColumnCannotHoldFailLikeAnUnknownName) {
    // A 30-character name is stored and matches, while 31 characters do not. Names with characters
    // the column cannot hold must fail the same way as an unknown name, with the one login message
    // and no dialog.
    const QString thirty(30, u'a');
    addUser(1, thirty, "pw");
    addUser(2, QString::fromUtf8("Jürgen"), "pw");
    struct Case {
        QString name;
        bool autoLogin;
        bool admitted;
    } cases[] = {
        {thirty, false, true},
        {QString::fromUtf8("JÜRGEN"), false, true},
        {thirty + u'a', false, false},
        {QString(200, u'x'), false, false},
        {QString::fromUtf8("Jürgen") + QString(40, u' '), false,
         true}, // blanks beyond the column, as SQL compares
        {QString::fromUtf8("Łukasz"), false, false},
        {QString::fromUtf8("anna€"), false, false},
        {QString::fromUtf8("😀"), false, false},
        {thirty + u'a', true, false},
        {QString(29, u'a') + QString::fromUtf8("😀😀"), true, false}, // 31 characters
        {QString(QChar(0xD83D)) + u'a', true, false},               // no character at all
    };
    for (const Case& c : cases) {
        messages.clear();
        session = {};
        bool asked = false;
        // The dialog only records that it was called. It must never be asked for a name that
        // cannot exist.
        const LoginDialog dialog = [&](const LoginDialogRequest&) {
            asked = true;
            return std::optional<QString>("pw");
        };
        const std::string label = c.name.toStdString() + (c.autoLogin ? " (-ad)" : "");
        StartOptions options;
        options.userName = c.name;
        options.password = "pw";
        options.autoLogin = c.autoLogin;
        // The two emoji count as one character each, giving 31 characters, even though QString
        // holds them as 33 UTF-16 units.
        EXPECT_EQ(LoginUser(*dm, options, session, dialog), c.admitted) << label;
        EXPECT_EQ(messages.texts(), c.admitted ? std::vector<QString>{} : std::vector<QString>{kLoginFailed})
            << label;
        EXPECT_FALSE(asked && !c.admitted) << label << ": no dialog for a name nobody can have";
        EXPECT_FALSE(dm->IBTransMain.active()) << label;
    }
    // Only the two users added above remain, so no "-ad" case created a row.
    EXPECT_EQ(database->scalar("select count(*) from USERS").toInt(), 2) << "nobody was created";
}

TEST_F(Login, UnknownDeletedAndDisabledUsers) {
    // A deleted user reads like an unknown name. A disabled one gets its own text, and "GESPERRT"
    // still finds the row despite upper case.
    addUser(1, "weg", "pw", "USER_DELETED", "'Y'");
    addUser(2, "gesperrt", "pw", "USER_DISABLED", "'Y'");
    struct Case {
        const char* name;
        const QString message;
    } cases[] = {{"niemand", kLoginFailed}, {"weg", kLoginFailed}, {"GESPERRT", kDisabled}};
    for (const Case& c : cases) {
        messages.clear();
        EXPECT_FALSE(login(c.name, "pw")) << c.name;
        EXPECT_EQ(messages.texts(), std::vector<QString>{c.message}) << c.name;
        // After a refusal the session keeps user number 0.
        EXPECT_EQ(session.userNr, 0) << c.name;
    }
    // "-ad" does not get around a disabled account, and asks nothing.
    messages.clear();
    bool asked = false;
    // The disabled check comes before the dialog, so the callback is never called.
    EXPECT_FALSE(autoLogin("gesperrt", [&](const LoginDialogRequest&) {
        asked = true;
        return std::optional<QString>("pw");
    }));
    EXPECT_FALSE(asked);
    EXPECT_EQ(messages.texts(), std::vector<QString>{kDisabled});
}

TEST_F(Login, SessionTakesRightsSettingsAndDayTargets) {
    // Columns and values pair up in order. The day-target comment below traces the working-time
    // columns.
    addUser(5, "carl", "pw",
            "USER_GROUP, USER_ADMIN, USER_CAN_SEE_ALL, USER_L_PROJEKTANLAGE, USER_L_AUTOANMELDUNG, "
            "USER_N_STARTPROJ, "
            "USER_L_TAGESSOLL, USER_L_TERMINPLANER, USER_L_TERMINE, USER_KALENDERDOCKING, USER_AUTONOTIZ, "
            "USER_AUTONOTIZ2, USER_FAX, USER_CHANGE_DAYS, USER_PROJ_ASK_TIME, "
            "USER_AZ_MO_VON, USER_AZ_MO_BIS, USER_PAUSE_MO, USER_AZ_DI_VON, USER_AZ_DI_BIS, "
            "USER_AZ_DO_VON, USER_AZ_DO_BIS, USER_PAUSE_DO, USER_AZ_FR_VON, USER_AZ_FR_BIS, USER_PAUSE_FR, "
            "USER_AZ_SO_VON, USER_AZ_SO_BIS",
            "4, 'Y', 'N', 'Y', 'Y', 33, 'Y', 'Y', 'N', 'Y', 'Y', 'N', 'Y', 3, 90, "
            "'08:00', '16:30', 30, '07:15', '12:00', '09:00', '17:45:20', 45, '08:00', '13:00', NULL, "
            "'00:00', '00:00'");
    // The clock is set to a time with seconds. questionReference must take the login time exactly.
    Clock::set(QDateTime(QDate(2024, 5, 15), QTime(7, 59, 12)));
    ASSERT_TRUE(login("carl", "pw"));
    EXPECT_EQ(session.userNr, 5);
    EXPECT_EQ(session.groupNr, 4);
    EXPECT_TRUE(session.admin);
    EXPECT_FALSE(session.seesEverybody);
    EXPECT_TRUE(session.mayManageProjects);
    EXPECT_TRUE(session.autoSignIn);
    EXPECT_EQ(session.startProject, 33);
    EXPECT_TRUE(session.showDayDifference);
    EXPECT_FALSE(session.showMonthValues);
    EXPECT_TRUE(session.calendarUser);
    EXPECT_FALSE(session.showAppointmentList);
    EXPECT_TRUE(session.dockCalendar);
    EXPECT_TRUE(session.noteOnStart);
    EXPECT_FALSE(session.noteOnPreviousBooking);
    EXPECT_TRUE(session.faxUser);
    EXPECT_EQ(session.changeDays, 3);
    EXPECT_EQ(session.projectQuestionMinutes, 90);
    EXPECT_EQ(session.questionReference, QTime(7, 59, 12));
    // Monday 510 - 30; Tuesday without break; Wednesday without times; Thursday to the minute.
    const std::array<int, 7> targets{480, 285, 0, 480, 300, 0, 0};
    EXPECT_EQ(session.targetMinutes, targets);
    // 17 May 2024 is a Friday, 13 May a Monday and 15 May a Wednesday. Wednesday has no end time,
    // so midnight is returned.
    EXPECT_EQ(session.targetMinutesOn(QDate(2024, 5, 17)), 300) << "a Friday";
    EXPECT_EQ(session.endOfWorkOn(QDate(2024, 5, 13)), QTime(16, 30));
    EXPECT_EQ(session.endOfWorkOn(QDate(2024, 5, 15)), QTime(0, 0)) << "no end of work: midnight";
    EXPECT_EQ(session.monthWorkedMinutes, 0) << "month values only with USER_L_MONATSSOLL";

    // A user with only defaults has a NULL group, which reads as nullopt.
    addUser(6, "dora", "pw");
    session = {};
    ASSERT_TRUE(login("dora", "pw"));
    EXPECT_EQ(session.groupNr, std::nullopt);
    EXPECT_FALSE(session.admin);
}

TEST_F(Login, AutoLoginCreatesAMissingUserFromTheCompanyDefaults) {
    // Company defaults for new users. Saturday 09:00 to 12:00 is 180, minus 15, giving the
    // expected 165 at index 5. Monday's 480 comes from the test database's own KONF defaults.
    database->exec(
        "update KONF set KONF_USER_CHANGE_DAYS = 2, KONF_USER_PROJ_ASK_TIME = 45, "
        "KONF_OTHER_LANGUAGE = 'en', KONF_USER_AZ_SA_VON = '09:00', KONF_USER_AZ_SA_BIS = '12:00', "
        "KONF_USER_PAUSE_SA = 15");
    // Row 40 is deleted and so is ignored. The generator set to 40 makes the new user number 41.
    addUser(40, "jdoe", "alt", "USER_DELETED", "'Y'"); // a deleted namesake is not found
    database->exec("set generator GEN_USER_NR to 40");
    std::vector<LoginDialogRequest> requests;
    ASSERT_TRUE(autoLogin("jdoe", [&](const LoginDialogRequest& r) {
        requests.push_back(r);
        return std::optional<QString>("Neu 1");
    }));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].mode, LoginDialogRequest::Mode::CreateUser);
    EXPECT_EQ(requests[0].caption, "Horavia Nutzer anlegen");
    EXPECT_EQ(requests[0].buttonText, "Anlegen");
    EXPECT_EQ(requests[0].userName, "jdoe");
    // The creation dialog shows the name but does not let it be changed.
    EXPECT_FALSE(requests[0].userNameEditable);

    EXPECT_EQ(session.userNr, 41);
    // autoLogin stays set only for a newly created user. Compare the existing-user test, where the
    // checked password clears it.
    EXPECT_TRUE(session.autoLogin);
    EXPECT_EQ(session.changeDays, 2);
    EXPECT_EQ(session.projectQuestionMinutes, 45);
    EXPECT_EQ(session.targetMinutes[0], 480);
    EXPECT_EQ(session.targetMinutes[5], 165);

    // Reads one column of user 41 as text. NULL columns such as USER_PROJ read as "".
    auto value = [&](const char* column) {
        return database
            ->scalar(QStringLiteral("select %1 from USERS where USER_NR = 41").arg(QLatin1String(column)))
            .toString();
    };
    const std::pair<const char*, const char*> expected[] = {
        {"USER_NAME", "jdoe"},
        {"USER_NAME_FULL", "jdoe"},
        {"USER_ACTIVE", "N"},
        {"USER_STATUS", "0"},
        {"USER_PROJ", ""},
        {"USER_GROUP", ""},
        {"USER_AZ_MO_VON", "08:00:00"},
        {"USER_AZ_FR_BIS", "16:30:00"},
        {"USER_AZ_SA_BIS", "12:00:00"},
        {"USER_PAUSE_DI", "30"},
        {"USER_PAUSE_SA", "15"},
        {"USER_ADMIN", "N"},
        {"USER_CAN_SEE_ALL", "N"},
        {"USER_KILLED", "N"},
        {"USER_DELETED", "N"},
        {"USER_DISABLED", "N"},
        {"USER_CHANGE_DAYS", "2"},
        {"USER_PROJ_ASK_TIME", "45"},
        {"USER_LANGUAGE", "en"},
        {"USER_EVALUATION", "N"},
        {"USER_AUTONOTIZ", "N"},
        {"USER_AUTONOTIZ2", "N"},
        {"USER_COLOR", "16777215"},
        {"USER_COLORTEXT", "0"},
    };
    for (const auto& [column, text] : expected)
        EXPECT_EQ(value(column), QString::fromUtf8(text)) << column;
    EXPECT_TRUE(VerifyPasswordHash("Neu 1", value("USER_PASS"))) << "the typed password, stored as hash";

    // The next "-ad" start finds the user and asks for that password.
    session = {};
    requests.clear();
    // "JDOE" finds the created row. The count stays at 2: the deleted row 40 plus the new row 41.
    EXPECT_TRUE(autoLogin("JDOE", [&](const LoginDialogRequest& r) {
        requests.push_back(r);
        return std::optional<QString>("Neu 1");
    }));
    EXPECT_EQ(session.userNr, 41);
    EXPECT_EQ(database->scalar("select count(*) from USERS").toInt(), 2);
}

TEST_F(Login, AutoLoginOfAnExistingUserAsksForThePassword) {
    addUser(3, "eva", "Passwort");
    struct Case {
        std::optional<QString> typed; // nullopt: dialog cancelled
        bool admitted;
        std::vector<QString> messages;
    } cases[] = {{"Passwort", true, {}}, {"falsch", false, {kLoginFailed}}, {std::nullopt, false, {}}};
    for (const Case& c : cases) {
        session = {};
        messages.clear();
        std::vector<LoginDialogRequest> requests;
        EXPECT_EQ(autoLogin("eva",
                            [&](const LoginDialogRequest& r) {
                                requests.push_back(r);
                                return c.typed;
                            }),
                  c.admitted);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].mode, LoginDialogRequest::Mode::Login);
        EXPECT_EQ(requests[0].caption, "Horavia Login");
        EXPECT_EQ(requests[0].userName, "eva");
        EXPECT_TRUE(requests[0].focusPassword);
        EXPECT_EQ(messages.texts(), c.messages);
        if (c.admitted) {
            EXPECT_FALSE(session.autoLogin) << "the password was checked, not skipped";
        }
    }
}

TEST_F(Login, CancelledCreationCreatesNothing) {
    // A cancelled creation dialog inserts no row and reports nothing.
    EXPECT_FALSE(autoLogin("neu", [](const LoginDialogRequest&) { return std::optional<QString>(); }));
    EXPECT_EQ(database->scalar("select count(*) from USERS").toInt(), 0);
    EXPECT_TRUE(messages.entries().empty());
}

TEST_F(Login, UnreadableUserRowEndsTheLogin) {
    addUser(1, "anna", "pw");
    // Once the connection is cut the user row cannot be read, and the login ends with the
    // read-error text.
    dm->IBDatabase1.disconnect();
    EXPECT_FALSE(login("anna", "pw"));
    EXPECT_EQ(messages.texts(), std::vector<QString>{kReadFailed});
    EXPECT_EQ(session.userNr, 0);
}

class MonthValues : public Login {
protected:
    void SetUp() override {
        Login::SetUp();
        // If the base SetUp skipped the test, nothing is added.
        if (IsSkipped()) return;
        // Monday to Friday 480 minutes, weekend none.
        addUser(
            1, "anna", "pw",
            "USER_L_MONATSSOLL, USER_AZ_MO_VON, USER_AZ_MO_BIS, USER_PAUSE_MO, USER_AZ_DI_VON, "
            "USER_AZ_DI_BIS, "
            "USER_AZ_MI_VON, USER_AZ_MI_BIS, USER_AZ_DO_VON, USER_AZ_DO_BIS, USER_AZ_FR_VON, USER_AZ_FR_BIS",
            "'Y', '08:00', '16:30', 30, '08:00', '16:00', '08:00', '16:00', '08:00', '16:00', '08:00', "
            "'16:00'");
        addUser(2, "bernd", "pw");
        // For 1 to 14 May, user 1 booked 240 + 420 + 90 = 750 minutes. The 30 April booking, the
        // booking ending on the 15th, today's booking and bernd's booking are all left out.
        const char* bookings[][5] = {
            {"1", "2024-04-30", "08:00", "2024-04-30", "16:00"}, // last month
            {"1", "2024-05-02", "08:00", "2024-05-02", "12:00"}, // 240
            {"1", "2024-05-03", "08:00", "2024-05-03", "15:00"}, // 420, 30 deducted with automatic pause
            {"1", "2024-05-14", "13:00", "2024-05-14", "14:30"}, // 90
            {"1", "2024-05-14", "23:00", "2024-05-15", "01:00"}, // ends today
            {"1", "2024-05-15", "08:00", "2024-05-15", "09:00"}, // today
            {"2", "2024-05-06", "08:00", "2024-05-06", "16:00"}, // somebody else
        };
        int nr = 0;
        for (const auto& b : bookings)
            database->exec(
                QStringLiteral("insert into DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, "
                               "DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) values (%1, %2, 1, 1, '%3', "
                               "'%4', '%5', '%6')")
                    .arg(++nr)
                    .arg(b[0], b[1], b[2], b[3], b[4]));
        // With these settings only the 420-minute booking gets 30 deducted. That gives 720 with
        // the automatic pause on.
        database->exec("update KONF set KONF_USER_AUTOP1_AB = 6, KONF_USER_AUTOP1 = 30");
    }
};

TEST_F(MonthValues, CountFromTheFirstUpToYesterday) {
    // 1 to 14 May 2024 hold ten working days (the 1st is a Wednesday).
    struct Case {
        QDate today;
        bool autoPause;
        int worked, target;
    } cases[] = {
        {QDate(2024, 5, 15), false, 750, 4800},
        {QDate(2024, 5, 15), true, 720, 4800},
        {QDate(2024, 5, 1), true, 0, 0}, // the first of the month
        {QDate(2024, 5, 3), false, 240, 960},
    };
    for (const Case& c : cases) {
        Clock::set(QDateTime(c.today, QTime(10, 0)));
        database->exec(
            QStringLiteral("update KONF set KONF_USER_AUTOPAUSE = '%1'").arg(c.autoPause ? 'Y' : 'N'));
        session = {};
        // The automatic pause is set both in KONF and in the session before the login.
        session.autoPause = c.autoPause;
        ASSERT_TRUE(login("anna", "pw")) << "month values are loaded by the login";
        EXPECT_EQ(session.monthWorkedMinutes, c.worked) << c.today.toString().toStdString() << c.autoPause;
        EXPECT_EQ(session.monthTargetMinutes, c.target) << c.today.toString().toStdString();
        // The -1 values prove that LoadMonthValues writes both fields again on its own.
        session.monthWorkedMinutes = session.monthTargetMinutes = -1;
        EXPECT_TRUE(LoadMonthValues(*dm, session));
        EXPECT_EQ(session.monthWorkedMinutes, c.worked);
        EXPECT_EQ(session.monthTargetMinutes, c.target);
    }
}

TEST_F(MonthValues, FailureKeepsTheOldValues) {
    // After the connection is cut, the reported error leaves the previous month values untouched.
    session.userNr = 1;
    session.monthWorkedMinutes = 11;
    session.monthTargetMinutes = 22;
    dm->IBDatabase1.disconnect();
    EXPECT_FALSE(LoadMonthValues(*dm, session));
    EXPECT_EQ(messages.texts(), std::vector<QString>{QString::fromUtf8(
                                    "(Fehler 001) Monatswerte können nicht ermittelt werden!")});
    EXPECT_EQ(session.monthWorkedMinutes, 11);
    EXPECT_EQ(session.monthTargetMinutes, 22);
}

class SingleLogin : public Login {
protected:
    // Joins USER_STATUS, USER_ACTIVE and USER_KILLED, e.g. "0YN" is status 0, active Y, killed N.
    QString userColumns() {
        return database
            ->scalar("select USER_STATUS || USER_ACTIVE || USER_KILLED from USERS where USER_NR = 1")
            .toString();
    }
    std::vector<int> waits;
    // Records the requested wait instead of sleeping. It checks that the message was already shown
    // before the wait.
    Sleeper sleeper = [this](int ms) {
        EXPECT_TRUE(messages.contains(kAlreadyLoggedIn)) << "the wait follows the message";
        waits.push_back(ms);
    };
    const QString kAlreadyLoggedIn =
        QStringLiteral("Dieser Username ist bereits angemeldet!\r\nBitte warten, User wird abgemeldet!");
};

TEST_F(SingleLogin, SecondLoginSignsTheFirstOff) {
    addUser(1, "anna", "pw");
    // First workstation.
    UserSession first;
    first.userNr = 1;
    // With nobody logged in, the claim returns false, waits nothing and reports nothing.
    EXPECT_FALSE(ClaimSingleLogin(*dm, first, sleeper));
    EXPECT_TRUE(waits.empty());
    EXPECT_TRUE(messages.entries().empty());
    EXPECT_TRUE(MarkUserLoggedIn(*dm, first));
    EXPECT_EQ(userColumns(), "0YN");
    EXPECT_TRUE(PublishPresence(*dm, first));
    database->exec("update USERS set USER_STATUS = 2 where USER_NR = 1");

    // Second workstation, own connection.
    TDM1 second;
    database->connect(second);
    UserSession newer = first;
    // The second claim sets the kill mark, waits 4000 ms once and gives the new session its own
    // stamp. After that the first session can no longer publish presence.
    EXPECT_TRUE(ClaimSingleLogin(second, newer, sleeper));
    EXPECT_NE(newer.sessionStamp, first.sessionStamp) << "every login has its own stamp";
    EXPECT_EQ(waits, std::vector<int>{4000});
    EXPECT_EQ(userColumns(), "0YY") << "the first session reads its kill mark";
    EXPECT_FALSE(PublishPresence(*dm, first)) << "the older session is no longer the user's";
    EXPECT_TRUE(MarkUserLoggedIn(second, newer));
    EXPECT_EQ(userColumns(), "0YN");
    EXPECT_TRUE(PublishPresence(second, newer));
}

TEST_F(SingleLogin, ASessionWithoutSignOfLifeIsTakenOverWithoutWaiting) {
    addUser(1, "anna", "pw");
    UserSession crashed;
    crashed.userNr = 1;
    ClaimSingleLogin(*dm, crashed, sleeper);
    MarkUserLoggedIn(*dm, crashed);
    // The old row still looks logged in, but its last sign of life is 60 s old. The claim takes
    // over without a message or a wait.
    database->exec("update USERS set USER_STATUS = 1 where USER_NR = 1");
    // The client was killed a minute ago: its row still says "logged in, In Arbeit".
    database->exec("update USERSESSIONS set SESSION_SEEN = dateadd(-60 second to CURRENT_TIMESTAMP)");

    UserSession next;
    next.userNr = 1;
    EXPECT_TRUE(ClaimSingleLogin(*dm, next, sleeper)) << "the old session is signed off";
    EXPECT_TRUE(waits.empty()) << "nobody is left to notice the mark";
    EXPECT_TRUE(messages.entries().empty());
    EXPECT_TRUE(MarkUserLoggedIn(*dm, next));
    EXPECT_EQ(userColumns(), "0YN");
}

TEST_F(SingleLogin, FailuresAreReportedAndStartUpGoesOn) {
    addUser(1, "anna", "pw", "USER_ACTIVE", "'Y'");
    // Every update of USERS now raises HX_FAIL. reprepare is called after this metadata change.
    database->exec("create exception HX_FAIL 'fault'");
    database->exec("create trigger HX_USERS_FAIL for USERS before update as begin exception HX_FAIL; end");
    test::TestDatabase::reprepare(*dm);
    UserSession session;
    session.userNr = 1;
    EXPECT_FALSE(ClaimSingleLogin(*dm, session, sleeper));
    EXPECT_EQ(messages.texts(), std::vector<QString>{QStringLiteral(
                                    "(Fehler 003) User-Status kann nicht gespeichert werden!")});
    EXPECT_TRUE(waits.empty()) << "nothing marked, nobody to wait for";
    messages.clear();
    // Both failures are reported with their own numbers. The row keeps "0YN" because no update
    // went through.
    EXPECT_FALSE(MarkUserLoggedIn(*dm, session));
    EXPECT_EQ(messages.texts(), std::vector<QString>{QStringLiteral(
                                    "(Fehler 004) User-Status kann nicht gespeichert werden!")});
    EXPECT_EQ(userColumns(), "0YN");

    messages.clear();
    // Without a connection the user row cannot be opened, and the claim reports error 002 without
    // waiting.
    dm->IBDatabase1.disconnect();
    EXPECT_FALSE(ClaimSingleLogin(*dm, session, sleeper));
    EXPECT_EQ(messages.texts(), std::vector<QString>{QString::fromUtf8(
                                    "(Fehler 002) Usereintrag kann nicht geöffnet werden!")});
    EXPECT_TRUE(waits.empty());
}

TEST(SingleLoginWait, KeepsTheEventLoopRunning) {
    int argc = 1;
    char name[] = "login_test";
    char* argv[] = {name, nullptr};
    // The test builds its own QCoreApplication, so the timer has an event loop to run in.
    QCoreApplication app(argc, argv);
    bool eventHandled = false;
    QTimer::singleShot(0, [&] { eventHandled = true; });
    QElapsedTimer elapsed;
    elapsed.start();
    // The queued timer must fire during the wait. The elapsed time is checked against 75 ms, a
    // little below the 80 requested.
    WaitMilliseconds(80);
    EXPECT_TRUE(eventHandled);
    EXPECT_GE(elapsed.elapsed(), 75);
}

} // namespace
