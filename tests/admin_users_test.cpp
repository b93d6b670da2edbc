// The user master data of the admin program without a window: defaults of a new user, unique
// names, the stored form of every field, passwords, the protection of the last administrator and
// the statistics-only right.
#include "AdminTestSupport.h"
#include "Messages.h"
#include "UserAdministration.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hx;
using namespace hx::admin;
using namespace hx::admin::users;

namespace {

// Text that DeleteUser must show when it refuses to remove the last administrator who can still
// log in. Tests compare it whole with what ScriptedMessages recorded, so any change to the wording
// or to the \r\n breaks has to be made in both places.
const QString kLastAdminDelete = QStringLiteral(
    "Löschen nicht zulässig!\r\n\r\nWenn Sie alle Admin-User löschen, können Sie das Admin-Tools "
    "nicht mehr starten.\r\nMindestens ein User mit Admin-Rechten muss vorhanden sein!");
// Text that SaveUser must show when a save would leave no administrator able to log in. The same
// text covers removing the right, switching to statistics-only and disabling.
const QString kLastAdminChange = QStringLiteral(
    "Ändern nicht zulässig!\r\n\r\nWenn Sie allen Usern Admin-Rechte entziehen, dann können Sie "
    "das Admin-Tools nicht mehr starten.\r\nMindestens ein User mit Admin-Rechten muss "
    "vorhanden sein!");
const QString kNameExists = QStringLiteral("Der angegebene Username existiert schon!");

// Each test gets a fresh test database holding three users and known KONF defaults, a temporary
// folder for the session, and scripted message boxes. Tests may therefore rename, delete or change
// users without affecting one another.
class UsersOnDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        test::CoreApplication("admin_users_test");
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        database->useForPrograms();
        // chef: administrator; stat: statistics only; anna: an employee.
        addUser(1, "chef", HashPassword("geheim"), "Y", "N");
        // stat has USER_ADMIN 'N' but USER_L_STATADMIN 'Y'.
        // StatisticsOnlyAdministratorWritesNothing expects this pair to log in with
        // AdminRight::Statistics.
        addUser(2, "stat", HashPassword("zahlen"), "N", "Y");
        addUser(3, "anna", HashPassword("anna"), "N", "N");
        // Moves Gen_USER_NR past the hand-inserted numbers 1–3, and 7–9 used later, so a number
        // drawn from it cannot collide with those rows.
        database->exec(QStringLiteral("set generator Gen_USER_NR to 20"));
        // These KONF values are exactly what NewUserTakesTheConfiguredDefaults expects on a new
        // user: Monday 07:30–16:00, no Sunday times, a 45-minute Monday pause, 7 change days, an
        // ask time of 90 and automatic sign-on 'Y'.
        database->exec(QStringLiteral("update KONF set KONF_USER_AZ_MO_VON = '07:30', KONF_USER_AZ_MO_BIS = "
                                      "'16:00', KONF_USER_AZ_SO_VON = NULL, KONF_USER_AZ_SO_BIS = NULL, "
                                      "KONF_USER_PAUSE_MO = 45, KONF_USER_CHANGE_DAYS = 7, "
                                      "KONF_USER_PROJ_ASK_TIME = 90, KONF_L_USER_AUTOANMELDUNG = 'Y'"));
    }
    // Inserts a row directly with SQL, bypassing UserAdministration, so USER_PASS receives
    // whatever string is passed, whether a HashPassword result or blanks. admin and stat become
    // the 'Y'/'N' flags USER_ADMIN and USER_L_STATADMIN. All values are formatted straight into
    // the statement, so they must not contain quotes.
    void addUser(int nr, const char* name, const QString& pass, const char* admin, const char* stat) {
        database->exec(QStringLiteral("insert into USERS (USER_NR, USER_NAME, USER_PASS, USER_ADMIN, "
                                      "USER_L_STATADMIN) values (%1, '%2', '%3', '%4', '%5')")
                           .arg(nr)
                           .arg(QLatin1String(name), pass, QLatin1String(admin), QLatin1String(stat)));
    }
    // Returns the session from test::AdminLogin for the given name and password, with the
    // temporary folder as its path. Callers pass the plain password that was hashed when the row
    // was inserted.
    std::unique_ptr<AdminSession> login(const QString& user, const QString& password) {
        return test::AdminLogin(*database, folder.path(), user, password);
    }
    // Reads the single value of the query as a string; used for names, flags and hashes.
    QString text(const QString& sql) { return database->scalar(sql).toString(); }

    // Collects the message texts shown, for contains(), and hands out answers queued with
    // queueAnswer to the yes/no questions.
    ScriptedMessages messages;
    QTemporaryDir folder;
    std::unique_ptr<test::TestDatabase> database;
};

// Checks what AddUser stores: the name trimmed, working times, pause, change days, ask time and
// automatic sign-on copied from KONF as set in SetUp, evaluation on, no administrator right, fixed
// colours and a hashed password.
TEST_F(UsersOnDatabase, NewUserTakesTheConfiguredDefaults) {
    auto session = login(QStringLiteral("chef"), QStringLiteral("geheim"));
    UserAdministration users(*session);
    // AddUser returns the new user's number, so a value above 0 means the user was added; a
    // refused add returns 0.
    const int nr = users.AddUser(QStringLiteral("  bert "), QStringLiteral("pw"));
    ASSERT_GT(nr, 0);
    const QString where = QStringLiteral(" from USERS where USER_NR = %1").arg(nr);
    EXPECT_EQ(text(QStringLiteral("select USER_NAME") + where), QStringLiteral("bert"));
    EXPECT_EQ(database->scalar(QStringLiteral("select USER_AZ_MO_VON") + where).toTime(), QTime(7, 30));
    EXPECT_EQ(database->scalar(QStringLiteral("select USER_AZ_MO_BIS") + where).toTime(), QTime(16, 0));
    // KONF_USER_AZ_SO_VON was set to NULL, so the new user's Sunday start is NULL too rather than
    // an empty time.
    EXPECT_TRUE(database->scalar(QStringLiteral("select USER_AZ_SO_VON") + where).isNull());
    EXPECT_EQ(database->scalar(QStringLiteral("select USER_PAUSE_MO") + where).toInt(), 45);
    EXPECT_EQ(database->scalar(QStringLiteral("select USER_CHANGE_DAYS") + where).toInt(), 7);
    EXPECT_EQ(database->scalar(QStringLiteral("select USER_PROJ_ASK_TIME") + where).toInt(), 90);
    EXPECT_EQ(text(QStringLiteral("select USER_EVALUATION") + where), QStringLiteral("Y"));
    EXPECT_EQ(text(QStringLiteral("select USER_L_AUTOANMELDUNG") + where), QStringLiteral("Y"));
    EXPECT_EQ(text(QStringLiteral("select USER_ADMIN") + where), QStringLiteral("N"));
    EXPECT_EQ(database->scalar(QStringLiteral("select USER_COLOR") + where).toInt(), 0x00DFFFFE);
    EXPECT_EQ(database->scalar(QStringLiteral("select USER_COLORTEXT") + where).toInt(), 0);
    // The column holds a hash, not "pw"; VerifyPasswordHash confirms that this hash was made from
    // "pw".
    const QString pass = text(QStringLiteral("select USER_PASS") + where);
    EXPECT_TRUE(IsPasswordHash(pass));
    EXPECT_TRUE(VerifyPasswordHash(QStringLiteral("pw"), pass));
    // The list shows the new user, committed at once.
    ASSERT_TRUE(users.laden());
    // The list's order is not asserted, so the entry is searched by both number and name.
    EXPECT_TRUE(std::any_of(users.users().begin(), users.users().end(), [&](const UserListEntry& e) {
        return e.nr == nr && e.name == QStringLiteral("bert");
    }));
}

// Each row gives an input, whether AddUser must accept it, and the message expected on refusal.
// "ANNA" and " anna " clash with the existing "anna", so names are compared without case and
// surrounding blanks. A blank-only name counts as empty, as does an empty password. "Anne" differs
// by one letter and is added.
TEST_F(UsersOnDatabase, NamesAreUniqueRegardlessOfCase) {
    auto session = login(QStringLiteral("chef"), QStringLiteral("geheim"));
    UserAdministration users(*session);
    struct Case {
        const char* name;
        const char* password;
        bool added;
        const char* message;
    } cases[] = {
        {"ANNA", "x", false, "Der angegebene Username existiert schon!"},
        {" anna ", "x", false, "Der angegebene Username existiert schon!"},
        {"", "x", false, "Username und Passwort angeben !"},
        {"   ", "x", false, "Username und Passwort angeben !"},
        {"neu", "", false, "Username und Passwort angeben !"},
        {"Anne", "x", true, nullptr},
    };
    for (const Case& c : cases) {
        // Clearing before each row stops a message left from an earlier row from satisfying a
        // later one.
        messages.clear();
        const int nr = users.AddUser(QString::fromUtf8(c.name), QString::fromUtf8(c.password));
        EXPECT_EQ(nr > 0, c.added) << c.name;
        if (c.message) {
            EXPECT_TRUE(messages.contains(QString::fromUtf8(c.message))) << c.name;
        }
    }
    // A name used only by a deleted user is free again.
    database->exec(QStringLiteral("update USERS set USER_DELETED = 'Y' where USER_NR = 3"));
    EXPECT_GT(users.AddUser(QStringLiteral("Anna"), QStringLiteral("x")), 0);

    // Saving checks the same way: another user's name in other case, or an empty name, is refused
    // and nothing changes; the user's own name in other case is fine.
    ASSERT_TRUE(users.LoadUserForEdit(2));
    for (const char* name : {"CHEF", "", "  "}) {
        // The full name is changed as well, so the NULL in USER_NAME_FULL afterwards proves that
        // none of the three refused saves wrote anything.
        users.current().name = QString::fromUtf8(name);
        users.current().fullName = QStringLiteral("geändert");
        EXPECT_FALSE(users.SaveUser()) << name;
    }
    EXPECT_EQ(text(QStringLiteral("select USER_NAME from USERS where USER_NR = 2")), QStringLiteral("stat"));
    EXPECT_TRUE(
        database->scalar(QStringLiteral("select USER_NAME_FULL from USERS where USER_NR = 2")).isNull());
    // current() still carries the full name "geändert" from the loop, so this save writes it too.
    // Only other users' names are checked, so renaming user 2 to its own name in capitals passes.
    users.current().name = QStringLiteral("STAT");
    EXPECT_TRUE(users.SaveUser());
    EXPECT_EQ(text(QStringLiteral("select USER_NAME from USERS where USER_NR = 2")), QStringLiteral("STAT"));
}

TEST_F(UsersOnDatabase, EveryFieldIsStoredAndReadBack) {
    // A real group 5 and project 11 exist, so the group and start project stored below point at
    // existing rows.
    database->exec(QStringLiteral("insert into GROUPS (GROUP_NR, GROUP_NAME) values (5, 'Technik')"));
    database->exec(QStringLiteral("insert into PROJ (PROJ_NR, PROJ_NAME) values (11, 'Bau')"));
    auto session = login(QStringLiteral("chef"), QStringLiteral("geheim"));
    UserAdministration users(*session);
    ASSERT_TRUE(users.LoadUserForEdit(3));
    // Loading never fills newPassword; a password is only written when this field is set.
    EXPECT_FALSE(users.current().newPassword.size());
    UserRecord& r = users.current();
    r.fullName = QStringLiteral("Müller, Anna");
    // Seven entries, Monday first: index 0 is USER_AZ_MO, 2 is MI, 3 is DO, 6 is SO. "8:00"
    // without a leading zero is accepted and read back as "08:00". Empty and blank entries, such
    // as index 3 " ", are stored as NULL.
    r.workFrom = {QStringLiteral("8:00"),
                  QStringLiteral("08:15"),
                  QString(),
                  QStringLiteral(" "),
                  QStringLiteral("07:00"),
                  QString(),
                  QString()};
    r.workTo = {QStringLiteral("16:30"),
                QStringLiteral("17:00"),
                QString(),
                QString(),
                QStringLiteral("13:00"),
                QString(),
                QString()};
    // Pauses in minutes per day, in the same Monday-first order as the times.
    r.pause = {30, 30, 0, 0, 15, 0, 0};
    r.group = 5;
    r.language = QStringLiteral("en");
    r.statAdmin = r.evaluation = r.projectCreation = r.canSeeAll = r.fax = true;
    // Both are set, yet the test expects USER_AUTONOTIZ 'N' and USER_AUTONOTIZ2 'Y' after saving,
    // so with both on only the second one is kept.
    r.autoNote = r.autoNote2 = true;
    r.projAskTime = 60;
    r.changeDays = 3;
    r.autoLogin = true;
    r.startProject = 11;
    r.scheduler = r.appointments = r.calendarDocking = r.dayTarget = r.monthTarget = r.disabled = true;
    // Compared as db::Decimal both in the column and on the reloaded record, so the rate must come
    // back exactly, not just close.
    r.costRate = db::Decimal(4250, 2);
    r.colorText = 0x000000FF; // red as 0x00BBGGRR
    r.color = 0x00FF0000;     // blue
    ASSERT_TRUE(users.SaveUser());

    const QString where = QStringLiteral(" from USERS where USER_NR = 3");
    EXPECT_EQ(database->scalar(QStringLiteral("select USER_AZ_MO_VON") + where).toTime(), QTime(8, 0));
    // Unset days give NULL in both columns, whether the input was an empty string (MI), blanks
    // (DO) or never filled (SO).
    for (const char* column : {"USER_AZ_MI_VON", "USER_AZ_MI_BIS", "USER_AZ_DO_VON", "USER_AZ_SO_BIS"})
        EXPECT_TRUE(database->scalar(QStringLiteral("select %1").arg(QLatin1String(column)) + where).isNull())
            << column;
    EXPECT_EQ(text(QStringLiteral("select USER_LANGUAGE") + where), QStringLiteral("en"));
    EXPECT_EQ(text(QStringLiteral("select USER_AUTONOTIZ") + where), QStringLiteral("N"));
    EXPECT_EQ(text(QStringLiteral("select USER_AUTONOTIZ2") + where), QStringLiteral("Y"));
    EXPECT_EQ(database->scalar(QStringLiteral("select USER_N_STARTPROJ") + where).toInt(), 11);
    EXPECT_EQ(database->scalar(QStringLiteral("select USER_COLOR") + where).toInt(), 0x00FF0000);
    EXPECT_EQ(database->scalar(QStringLiteral("select USER_N_STUNDENSATZ") + where).toDecimal(),
              db::Decimal(4250, 2));

    // A second UserAdministration loads the row anew, so the values below come from the database
    // and not from the memory of the object that saved them.
    UserAdministration again(*session);
    ASSERT_TRUE(again.LoadUserForEdit(3));
    const UserRecord& b = again.current();
    EXPECT_EQ(b.fullName, QStringLiteral("Müller, Anna"));
    // The start is read back normalised to two-digit hours, even though "8:00" was entered.
    EXPECT_EQ(b.workFrom[0], QStringLiteral("08:00"));
    EXPECT_EQ(b.workTo[4], QStringLiteral("13:00"));
    EXPECT_EQ(b.workFrom[2], QString());
    EXPECT_EQ(b.pause[4], 15);
    EXPECT_EQ(b.group, 5);
    EXPECT_EQ(b.language, QStringLiteral("en"));
    EXPECT_TRUE(b.statAdmin && b.evaluation && b.projectCreation && b.canSeeAll && b.fax && b.autoNote2);
    EXPECT_FALSE(b.autoNote);
    EXPECT_TRUE(b.scheduler && b.appointments && b.calendarDocking && b.dayTarget && b.monthTarget &&
                b.disabled);
    EXPECT_EQ(b.projAskTime, 60);
    EXPECT_EQ(b.changeDays, 3);
    EXPECT_EQ(b.startProject, 11);
    EXPECT_EQ(b.costRate, db::Decimal(4250, 2));
    EXPECT_EQ(b.colorText, 0x000000FF);
    EXPECT_EQ(b.color, 0x00FF0000);
    // Both choice lists begin with an entry numbered 0, placed ahead of the rows from GROUPS and
    // PROJ.
    EXPECT_EQ(again.groups().front().nr, 0);
    EXPECT_EQ(again.projects().front().nr, 0);

    // Without automatic sign-on no start project is stored; the language falls back to "de".
    again.current().autoLogin = false;
    again.current().language = QStringLiteral("Deutsch");
    ASSERT_TRUE(again.SaveUser());
    EXPECT_TRUE(database->scalar(QStringLiteral("select USER_N_STARTPROJ") + where).isNull());
    EXPECT_EQ(text(QStringLiteral("select USER_LANGUAGE") + where), QStringLiteral("de"));
}

// Each pass reloads user 3, so exactly one invalid time is present. "1230" without a colon is
// refused, while "8:00" in the earlier test is accepted.
TEST_F(UsersOnDatabase, ImpossibleTimesAreRefusedAndNothingChanges) {
    auto session = login(QStringLiteral("chef"), QStringLiteral("geheim"));
    UserAdministration users(*session);
    for (const char* time : {"25:00", "12:60", "abc", "1230"}) {
        ASSERT_TRUE(users.LoadUserForEdit(3));
        users.current().fullName = QStringLiteral("x");
        users.current().workFrom[1] = QString::fromUtf8(time);
        EXPECT_FALSE(users.SaveUser()) << time;
        // The input stays for the dialog.
        EXPECT_EQ(users.current().workFrom[1], QString::fromUtf8(time));
    }
    // A working day ending before it starts, or with a pause longer than itself, would give
    // negative targets.
    struct Day {
        // Tuesday (index 1) start, end and pause in minutes, with the exact refusal text. The text
        // names the day "Di" and repeats the entered values, for example 61 minutes against 08:00
        // to 09:00.
        const char *from, *to;
        int pause;
        const char* message;
    } days[] = {{"17:00", "16:30", 0,
                 "Das Arbeitsende 16:30 liegt am Di vor dem Arbeitsbeginn 17:00! Bitte die Arbeitszeit "
                 "korrigieren."},
                {"08:00", "09:00", 61,
                 "Die Pause am Di (61 Minuten) ist länger als die Arbeitszeit von 08:00 bis 09:00! Bitte die "
                 "Arbeitszeit oder die Pause korrigieren."}};
    for (const Day& d : days) {
        ASSERT_TRUE(users.LoadUserForEdit(3));
        users.current().fullName = QStringLiteral("x");
        users.current().workFrom[1] = QString::fromUtf8(d.from);
        users.current().workTo[1] = QString::fromUtf8(d.to);
        users.current().pause[1] = d.pause;
        messages.clear();
        EXPECT_FALSE(users.SaveUser()) << d.from;
        EXPECT_TRUE(messages.contains(QString::fromUtf8(d.message))) << d.message;
    }
    // Every refused save above carried the full name "x", so a NULL here proves that no refused
    // save wrote to the row.
    EXPECT_TRUE(
        database->scalar(QStringLiteral("select USER_NAME_FULL from USERS where USER_NR = 3")).isNull());
}

TEST_F(UsersOnDatabase, PasswordIsHashedAndEmptyKeepsIt) {
    auto session = login(QStringLiteral("chef"), QStringLiteral("geheim"));
    UserAdministration users(*session);
    const QString before = text(QStringLiteral("select USER_PASS from USERS where USER_NR = 3"));
    ASSERT_TRUE(users.LoadUserForEdit(3));
    // The record only reports that a password exists; the stored hash is not handed over in
    // newPassword.
    EXPECT_TRUE(users.current().hasPassword);
    EXPECT_TRUE(users.current().newPassword.isEmpty());
    users.current().fullName = QStringLiteral("Anna");
    // Saving with an empty newPassword leaves USER_PASS exactly as it was before.
    ASSERT_TRUE(users.SaveUser());
    EXPECT_EQ(text(QStringLiteral("select USER_PASS from USERS where USER_NR = 3")), before);

    users.current().newPassword = QStringLiteral("neu");
    // The same object saved again with newPassword set stores a fresh hash of "neu". newPassword
    // is then cleared, so a further save keeps this hash.
    ASSERT_TRUE(users.SaveUser());
    const QString after = text(QStringLiteral("select USER_PASS from USERS where USER_NR = 3"));
    EXPECT_TRUE(IsPasswordHash(after));
    EXPECT_TRUE(VerifyPasswordHash(QStringLiteral("neu"), after));
    EXPECT_TRUE(users.current().newPassword.isEmpty());
}

TEST_F(UsersOnDatabase, LastAdministratorWhoCanLogInStays) {
    auto session = login(QStringLiteral("chef"), QStringLiteral("geheim"));
    UserAdministration users(*session);
    // Administrators that cannot log in do not count: disabled, deleted, without a password.
    addUser(7, "aus", HashPassword("aus"), "Y", "N");
    addUser(8, "weg", HashPassword("weg"), "Y", "N");
    // A password of blanks counts as no password, so this administrator cannot log in either.
    addUser(9, "leer", QStringLiteral("  "), "Y", "N");
    database->exec(QStringLiteral("update USERS set USER_DISABLED = 'Y' where USER_NR = 7"));
    database->exec(QStringLiteral("update USERS set USER_DELETED = 'Y' where USER_NR = 8"));

    // Each entry applies one change to the loaded record of user 1 that would leave chef unable to
    // act as a full administrator. A plain function pointer is enough because the lambdas capture
    // nothing.
    struct Change {
        const char* label;
        void (*apply)(UserRecord&);
    } changes[] = {
        {"right removed", [](UserRecord& r) { r.admin = false; }},
        {"statistics only", [](UserRecord& r) { r.admin = false, r.statAdmin = true; }},
        {"disabled", [](UserRecord& r) { r.disabled = true; }},
    };
    for (const Change& c : changes) {
        // Reloading user 1 before each change discards the change refused in the previous pass.
        ASSERT_TRUE(users.LoadUserForEdit(1));
        c.apply(users.current());
        messages.clear();
        EXPECT_FALSE(users.SaveUser()) << c.label;
        EXPECT_TRUE(messages.contains(kLastAdminChange)) << c.label;
    }
    // Concatenating the two flags checks both in one query: chef is still 'Y' for admin and 'N'
    // for disabled.
    EXPECT_EQ(text(QStringLiteral("select USER_ADMIN || USER_DISABLED from USERS where USER_NR = 1")),
              QStringLiteral("YN"));
    messages.clear();
    // No answer is queued here; the delete is refused with the last-administrator text.
    EXPECT_FALSE(users.DeleteUser(1));
    EXPECT_TRUE(messages.contains(kLastAdminDelete));

    // A second administrator that can log in: either one may go, once.
    ASSERT_TRUE(users.LoadUserForEdit(9));
    users.current().newPassword = QStringLiteral("voll");
    ASSERT_TRUE(users.SaveUser());
    // Answers the delete confirmation with yes.
    messages.queueAnswer(true);
    EXPECT_TRUE(users.DeleteUser(9));
    EXPECT_EQ(text(QStringLiteral("select USER_DELETED from USERS where USER_NR = 9")), QStringLiteral("Y"));
    messages.clear();
    // With user 9 deleted, chef is once more the only administrator who can log in, so the
    // protection is back.
    EXPECT_FALSE(users.DeleteUser(1));
    EXPECT_TRUE(messages.contains(kLastAdminDelete));
}

TEST_F(UsersOnDatabase, DeleteMarksTheRowAndSparesLoggedInUsers) {
    auto session = login(QStringLiteral("chef"), QStringLiteral("geheim"));
    UserAdministration users(*session);
    // USER_ACTIVE 'Y' marks anna as logged in. Even with a yes queued, the delete is refused with
    // the logged-in message.
    database->exec(QStringLiteral("update USERS set USER_ACTIVE = 'Y' where USER_NR = 3"));
    messages.queueAnswer(true);
    EXPECT_FALSE(users.DeleteUser(3));
    EXPECT_TRUE(messages.contains(QStringLiteral("Der User ist angemeldet! Löschen ist nicht zulässig!")));
    database->exec(QStringLiteral("update USERS set USER_ACTIVE = 'N' where USER_NR = 3"));
    // Answering no to the confirmation naming "anna" refuses the delete without any other message.
    messages.queueAnswer(false);
    EXPECT_FALSE(users.DeleteUser(3));
    EXPECT_TRUE(messages.contains(QStringLiteral("User anna wirklich löschen?")));
    messages.queueAnswer(true);
    // With yes, the row is kept but marked USER_DELETED 'Y', and the list held by users no longer
    // contains user 3.
    EXPECT_TRUE(users.DeleteUser(3));
    EXPECT_EQ(text(QStringLiteral("select USER_DELETED from USERS where USER_NR = 3")), QStringLiteral("Y"));
    EXPECT_TRUE(std::none_of(users.users().begin(), users.users().end(),
                             [](const UserListEntry& e) { return e.nr == 3; }));
}

TEST_F(UsersOnDatabase, StatisticsOnlyAdministratorWritesNothing) {
    auto session = login(QStringLiteral("stat"), QStringLiteral("zahlen"));
    // stat has only USER_L_STATADMIN set, which yields the statistics right rather than the full
    // one.
    ASSERT_EQ(session->right(), AdminRight::Statistics);
    UserAdministration users(*session);
    const QString rights = QStringLiteral("Berechtigung für User \"stat\" nicht ausreichend! Wenden Sie sich "
                                          "bitte an Ihren Administrator!");
    // The refusal returns 0 and shows a message naming the logged-in user.
    EXPECT_EQ(users.AddUser(QStringLiteral("neu"), QStringLiteral("x")), 0);
    EXPECT_TRUE(messages.contains(rights));
    messages.queueAnswer(true);
    // Even with a yes queued, the delete fails.
    EXPECT_FALSE(users.DeleteUser(3));
    // Loading for edit is allowed; only the save below is refused.
    ASSERT_TRUE(users.LoadUserForEdit(3));
    users.current().fullName = QStringLiteral("x");
    users.current().admin = true;
    EXPECT_FALSE(users.SaveUser());
    // In SQL, "and" binds tighter than "or", so one count covers all three writes: no row named
    // 'neu', no deleted user, and no administrator other than chef.
    EXPECT_EQ(
        database
            ->scalar(QStringLiteral("select count(*) from USERS where USER_NAME = 'neu' or USER_DELETED "
                                    "= 'Y' or USER_ADMIN = 'Y' and USER_NR <> 1"))
            .toInt(),
        0);
}

} // namespace
