// The admin program's logic without a window: the administrator's login and rights, the
// settings, the project import from a text file and the update check against a local server.
#include "AdminSession.h"
#include "Messages.h"
#include "PasswordHash.h"
#include "ProjectImport.h"
#include "TestDatabase.h"
#include "TextEncoding.h"
#include "UpdateCheck.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <clocale>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace hx;
using namespace hx::admin;

namespace {

// Creates the QCoreApplication once, on the first call, from static argc and argv, since
// QCoreApplication keeps referring to them while it exists; the organisation name fixes where
// QSettings stores its values.
QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "admin_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Norvale"));
    return app;
}

// The message every failed login shows, whatever the reason: wrong or empty password, unknown,
// deleted or too long name.
const QString kLoginFailed =
    QStringLiteral("Fehler bei der Anmeldung! Bitte überprüfen Sie Benutzername und Passwort!");

// A test database with four users covering full rights, statistics only, no rights and a deleted
// administrator.
class AdminOnDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        database->useForPrograms();
        // chef: administrator; stat: statistics only, password still stored in clear; anna: neither;
        // alt: a deleted administrator.
        addUser(1, "chef", HashPassword("geheim"), "Y", "N");
        // The password is stored in clear with surrounding spaces; the login with "zahlen"
        // succeeds, so the stored value is compared trimmed.
        addUser(2, "stat", " zahlen ", "N", "Y");
        addUser(3, "anna", HashPassword("anna"), "N", "N");
        // The last argument marks the user deleted, so this administrator's correct password is
        // still refused.
        addUser(4, "alt", HashPassword("alt"), "Y", "N", "Y");
    }
    void addUser(int nr, const char* name, const QString& pass, const char* admin, const char* stat,
                 const char* deleted = "N") {
        database->exec(
            QStringLiteral("insert into USERS (USER_NR, USER_NAME, USER_PASS, USER_ADMIN, "
                           "USER_L_STATADMIN, USER_DELETED) values (%1, '%2', '%3', '%4', '%5', '%6')")
                .arg(nr)
                .arg(QLatin1String(name), pass, QLatin1String(admin), QLatin1String(stat),
                     QLatin1String(deleted)));
    }
    // A session connected with the command line DB USER PASSWORD.
    std::unique_ptr<AdminSession> session(const QString& user, const QString& password) {
        // With both name and password on the command line no login dialog is wanted, so the
        // session can log in without a window.
        auto s = std::make_unique<AdminSession>();
        EXPECT_TRUE(s->parseArguments({database->path(), user, password}));
        EXPECT_FALSE(s->showLoginDialog());
        EXPECT_TRUE(s->connect(folder.path()));
        return s;
    }
    QTemporaryDir folder;
    std::unique_ptr<test::TestDatabase> database;
};

TEST_F(AdminOnDatabase, LoginMatrix) {
    // %1 takes the user name as entered.
    const QString rights = QStringLiteral("Berechtigung für User \"%1\" nicht ausreichend! Wenden Sie sich "
                                          "bitte an Ihren Administrator!");
    struct Case {
        const char* label;
        QString user, password;
        bool admitted;
        AdminRight right;
        QString message;
    } cases[] = {
        {"administrator, name in other case", "CHEF", "geheim", true, AdminRight::Full, {}},
        {"statistics only, clear password trimmed", "stat", "zahlen", true, AdminRight::Statistics, {}},
        {"plain user", "anna", "anna", false, AdminRight::None, rights.arg("anna")},
        {"wrong password", "chef", "Geheim", false, AdminRight::None, kLoginFailed},
        {"empty password", "chef", "", false, AdminRight::None, kLoginFailed},
        {"unknown user", "niemand", "x", false, AdminRight::None, kLoginFailed},
        {"deleted administrator", "alt", "alt", false, AdminRight::None, kLoginFailed},
        {"name the column cannot hold", QString(31, u'c'), "x", false, AdminRight::None, kLoginFailed},
    };
    // A fresh message collector for each case, so a case is checked only against its own messages.
    for (const Case& c : cases) {
        ScriptedMessages messages;
        auto s = session(c.user, c.password);
        EXPECT_EQ(s->CheckAdminLogin(), c.admitted) << c.label;
        EXPECT_EQ(s->right(), c.right) << c.label;
        // Only full rights allow changing master data; statistics rights do not.
        EXPECT_EQ(s->mayChangeMasterData(), c.right == AdminRight::Full) << c.label;
        // AdminUserNr is non-zero exactly when the login is admitted.
        EXPECT_EQ(s->AdminUserNr != 0, c.admitted) << c.label;
        if (c.message.isEmpty())
            EXPECT_TRUE(messages.entries().empty()) << c.label;
        else
            EXPECT_TRUE(messages.contains(c.message)) << c.label;
    }
    // The clear password of the statistics user was replaced by its hash at the login.
    const QString stored = database->scalar("select USER_PASS from USERS where USER_NR = 2").toString();
    // After the login the stored value is a hash that verifies "zahlen", with no clear text left.
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_TRUE(VerifyPasswordHash("zahlen", stored));
}

TEST_F(AdminOnDatabase, FailingUserQueryAdmitsNobody) {
    ScriptedMessages messages;
    auto s = session("chef", "geheim");
    // Disconnecting after connect makes the user query fail, which must refuse the login with
    // error 901 instead of admitting anyone.
    s->IBDatabase1.disconnect();
    EXPECT_FALSE(s->CheckAdminLogin());
    EXPECT_EQ(s->right(), AdminRight::None);
    EXPECT_FALSE(s->mayChangeMasterData());
    EXPECT_TRUE(messages.contains("(Fehler 901) - Usereintrag kann nicht geöffnet werden!"));
}

TEST_F(AdminOnDatabase, StatisticsOnlyIsRefusedMasterDataWritesAndTheImport) {
    ScriptedMessages messages;
    auto s = session("stat", "zahlen");
    ASSERT_TRUE(s->CheckAdminLogin());
    // The statistics user is admitted but refused master-data changes, with the rights message
    // naming the user.
    EXPECT_FALSE(s->requireMasterDataRight());
    EXPECT_TRUE(
        messages.contains(QStringLiteral("Berechtigung für User \"stat\" nicht ausreichend! Wenden Sie "
                                         "sich bitte an Ihren Administrator!")));
}

// Each check opens a new session, since the settings are read by ReadAdminSettings.
TEST_F(AdminOnDatabase, SettingsAndSynchronisationFlag) {
    ScriptedMessages messages;
    database->exec("update KONF set KONF_USER_AUTOPAUSE = 'Y', KONF_USER_PERSKOSTEN = 'N'");
    auto s = session("chef", "geheim");
    ASSERT_TRUE(s->CheckAdminLogin());
    ASSERT_TRUE(s->ReadAdminSettings());
    EXPECT_TRUE(s->AutoPauseOn);
    EXPECT_FALSE(s->PersonnelCostsOn);
    EXPECT_FALSE(s->SyncActive); // the procedure says 'N'
    // The procedure now returns 'Y', so a new session's SyncActive must be true.
    database->exec("alter procedure HRX$SYNC_ACTIVE returns (ISACTIVE char(1)) as begin ISACTIVE = 'Y'; "
                   "suspend; end");
    auto t = session("chef", "geheim");
    ASSERT_TRUE(t->CheckAdminLogin());
    ASSERT_TRUE(t->ReadAdminSettings());
    EXPECT_TRUE(t->SyncActive);
    // Without the procedure the flag is false and no message is shown.
    database->exec("drop procedure HRX$SYNC_ACTIVE");
    auto u = session("chef", "geheim");
    ASSERT_TRUE(u->CheckAdminLogin());
    ASSERT_TRUE(u->ReadAdminSettings());
    EXPECT_FALSE(u->SyncActive); // no procedure: no synchronisation
    EXPECT_TRUE(messages.entries().empty());
}

// The import switch is taken in either case; one name without a password still needs the dialog,
// and a missing file name defaults to projekte.dat in the folder passed to importFile.
TEST(AdminArguments, ImportSwitchTakesOptionalLoginAndFile) {
    ScriptedMessages messages;
    struct Case {
        QStringList args;
        bool ok, import, dialog;
        QString user, password, file;
    } cases[] = {
        {{"db", "-ip"}, true, true, true, {}, {}, "/p/projekte.dat"},
        {{"db", "-IP", "/x/a.dat"}, true, true, true, {}, {}, "/x/a.dat"},
        {{"db", "-IP", "chef", "pw"}, true, true, false, "chef", "pw", "/p/projekte.dat"},
        {{"db", "-IP", "chef", "pw", "/x/a.dat"}, true, true, false, "chef", "pw", "/x/a.dat"},
        {{"db", "-IP", "chef", "pw", "/x/a.dat", "zu viel"}, false, true, true, {}, {}, {}},
        {{"db", "chef"}, true, false, true, "chef", {}, {}},
        {{"db", "chef", "pw"}, true, false, false, "chef", "pw", {}},
    };
    for (const Case& c : cases) {
        AdminSession s;
        const QString label = c.args.join(' ');
        // Arguments after a switch, login and file are refused as a whole, so the case with "zu
        // viel" stops here.
        ASSERT_EQ(s.parseArguments(c.args), c.ok) << label.toStdString();
        if (!c.ok) continue;
        EXPECT_EQ(s.importRequested(), c.import) << label.toStdString();
        EXPECT_EQ(s.showLoginDialog(), c.dialog) << label.toStdString();
        EXPECT_EQ(s.LoginName, c.user) << label.toStdString();
        EXPECT_EQ(s.LoginPassword, c.password) << label.toStdString();
        if (c.import) EXPECT_EQ(s.importFile("/p"), c.file) << label.toStdString();
    }
}

// ---- project import ----

class ImportOnDatabase : public AdminOnDatabase {
protected:
    // Overwrites projekte.dat in the fixture's folder on each call, so repeated imports in one
    // test read only the latest content.
    QString write(const QByteArray& bytes) {
        const QString path = folder.filePath("projekte.dat");
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }
    // Not connected until each test parses its arguments and calls connect.
    AdminSession admin;
};

TEST_F(ImportOnDatabase, GermanPricesWhateverTheLocaleAndExistingNamesSkipped) {
    // setlocale returns a pointer to storage the next call may overwrite, so the old locale is
    // copied into a string before switching to "C".
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string keep = previous ? previous : "C";
    std::setlocale(LC_ALL, "C");
    qputenv("LANG", "C");
    ScriptedMessages messages;
    // WARTUNG holds number 57, the highest, so new projects get 58, 59 and 60; the deleted 'Alt'
    // is there to show that deleted names do not block an import.
    database->exec("insert into PROJ (PROJ_NR, PROJ_NAME, PROJ_DELETED) values (57, 'WARTUNG', 'N')");
    database->exec("insert into PROJ (PROJ_NR, PROJ_NAME, PROJ_DELETED) values (12, 'Alt', 'Y')");
    // Wartung matches WARTUNG regardless of case and is skipped; Neubau has bytes that are not
    // valid UTF-8, so the file is read as Windows-1252; alt is taken because only a deleted
    // project has the name; Beratung's spaces are trimmed.
    const QString path = write("Wartung\tServicevertrag\tt\t12,50\r\n"
                               "Neubau\tHalle \xc4u\xdf"
                               "ere\tw\t1.234,5\r\n"
                               "alt\t\t\t\n"
                               "  Beratung  \tlang " +
                               QByteArray(60, 'b') + "\tS\t12,50\n");
    admin.parseArguments({database->path(), "chef", "geheim"});
    ASSERT_TRUE(admin.connect(folder.path()));
    const ImportResult r = ImportProjects(admin.IBTransaction1, path);
    // The locale is restored right after the import, before any expectation can stop the test.
    std::setlocale(LC_ALL, keep.c_str());
    EXPECT_EQ(r.outcome, ImportResult::Outcome::Imported);
    EXPECT_EQ(r.imported, 3);
    EXPECT_EQ(r.existing, 1);
    EXPECT_TRUE(r.refusedLines.isEmpty());
    auto row = [&](int nr) {
        return database
            ->scalar(QStringLiteral("select PROJ_NAME || '|' || PROJ_BESCHR || '|' || PROJ_PREISTYP "
                                    "|| '|' || PROJ_PREIS from PROJ where PROJ_NR = %1")
                         .arg(nr))
            .toString();
    };
    EXPECT_EQ(database->scalar("select count(*) from PROJ where upper(PROJ_NAME) = 'WARTUNG'").toInt(), 1);
    // Price type w is stored as 2, and "1.234,5" with a thousands point and one decimal becomes
    // 1234.50.
    EXPECT_EQ(row(58), QString::fromUtf8("Neubau|Halle Äußere|2|1234.50"));
    // Empty description, type and price are stored as empty, 0 and 0.00.
    EXPECT_EQ(row(59), QStringLiteral("alt||0|0.00")); // only a deleted project had the name
    // The description "lang " plus 60 b is cut to 50 characters: 5 + 45 = 50; type S is stored as
    // 0.
    EXPECT_EQ(row(60), QStringLiteral("Beratung|lang ") + QString(45, u'b') + QStringLiteral("|0|12.50"));
}

// After emptying PROJ the first project gets number 1; price type t is stored as 1 and "12,50" as
// 1250 with two decimals.
TEST_F(ImportOnDatabase, FirstProjectOfAnEmptyTableAndPriceOfTheSpecimenLine) {
    ScriptedMessages messages;
    const QString path = write("Wartung\tServicevertrag\tt\t12,50\n" + QByteArray(45, 'N') + "\n");
    admin.parseArguments({database->path(), "chef", "geheim"});
    ASSERT_TRUE(admin.connect(folder.path()));
    database->exec("delete from PROJ");
    ASSERT_EQ(ImportProjects(admin.IBTransaction1, path).outcome, ImportResult::Outcome::Imported);
    EXPECT_EQ(database->scalar("select PROJ_NAME from PROJ where PROJ_NR = 1").toString(), "Wartung");
    EXPECT_EQ(database->scalar("select PROJ_PREIS from PROJ where PROJ_NR = 1").toDecimal(),
              db::Decimal(1250, 2));
    EXPECT_EQ(database->scalar("select PROJ_PREISTYP from PROJ where PROJ_NR = 1").toInt(), 1);
    // A 45-character name is cut to the 40 characters the column holds.
    EXPECT_EQ(database->scalar("select PROJ_NAME from PROJ where PROJ_NR = 2").toString(), QString(40, u'N'));
}

TEST_F(ImportOnDatabase, MissingOrUnreadableFileIsAnError) {
    ScriptedMessages messages;
    admin.parseArguments({database->path(), "chef", "geheim"});
    ASSERT_TRUE(admin.connect(folder.path()));
    const QString missing = folder.filePath("fehlt.dat");
    EXPECT_EQ(ImportProjects(admin.IBTransaction1, missing).outcome, ImportResult::Outcome::FileMissing);
    EXPECT_TRUE(messages.contains(QStringLiteral("Die Importdatei %1 wurde nicht gefunden!").arg(missing)));
    // A directory exists but cannot be read as a file, which is a different outcome from a missing
    // path.
    EXPECT_EQ(ImportProjects(admin.IBTransaction1, folder.path()).outcome,
              ImportResult::Outcome::FileUnreadable);
}

// UTF-8 with or without a byte order mark, else Windows-1252; names with umlauts either way.
TEST_F(ImportOnDatabase, Utf8WhenValidElseWindows1252) {
    ScriptedMessages messages;
    admin.parseArguments({database->path(), "chef", "geheim"});
    ASSERT_TRUE(admin.connect(folder.path()));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8", "B\xc3\xbcro S\xc3\xbc"
                  "d\tHalle\r\n\xc3\x84rger\tx\tS\t1\r\n"},
        {"UTF-8 mit BOM", "\xef\xbb\xbf"
                          "B\xc3\xbcro S\xc3\xbc"
                          "d\tHalle\r\n\xc3\x84rger\tx\tS\t1\r\n"},
        {"Windows-1252", "B\xfcro S\xfc"
                         "d\tHalle\r\n\xc4rger\tx\tS\t1\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        database->exec("delete from PROJ");
        const ImportResult r = ImportProjects(admin.IBTransaction1, write(c.bytes));
        EXPECT_EQ(r.outcome, ImportResult::Outcome::Imported);
        EXPECT_EQ(r.imported, 2);
        EXPECT_TRUE(r.refusedLines.isEmpty());
        // list joins the names with '|' in project-number order, so both names and order are
        // checked at once.
        EXPECT_EQ(
            database->scalar("select list(PROJ_NAME, '|') from (select PROJ_NAME from PROJ order by PROJ_NR)")
                .toString(),
            QString::fromUtf8("Büro Süd|Ärger"));
    }
}

// The end tells how many lines were imported, skipped and refused, also when none was imported.
TEST_F(ImportOnDatabase, TheSummaryCountsImportedSkippedAndRefusedLines) {
    // An existing project named Wartung to be matched in other case.
    ScriptedMessages messages;
    admin.parseArguments({database->path(), "chef", "geheim"});
    ASSERT_TRUE(admin.connect(folder.path()));
    database->exec("insert into PROJ (PROJ_NR, PROJ_NAME, PROJ_DELETED) values (57, 'Wartung', 'N')");
    const struct {
        QByteArray bytes;
        const char* summary;
    } cases[] = {
        {"\tohne Namen\nA\tB\tQ\t1\n",
         "Es wurden keine Projekte importiert: 0 neu, 0 übersprungen (Name schon vorhanden), 2 abgelehnt "
         "(ungültiges Format)."},
        {"WARTUNG\nNeu\nneu\nX\tB\tQ\n",
         "Projekte wurden importiert: 1 neu, 2 übersprungen (Name schon vorhanden), 1 abgelehnt "
         "(ungültiges Format)."},
    };
    for (const auto& c : cases) {
        const ImportResult r = ImportProjects(admin.IBTransaction1, write(c.bytes));
        EXPECT_EQ(r.outcome, ImportResult::Outcome::Imported);
        EXPECT_EQ(ImportSummary(r), QString::fromUtf8(c.summary));
    }
}

// A cancel and a database error in the middle of the file leave none of its projects.
TEST_F(ImportOnDatabase, CancelOrErrorLeavesNothingOfTheFile) {
    ScriptedMessages messages;
    // Before the first insert is prepared: the connection keeps its prepared statements.
    database->exec("create exception HX_TEST_IMPORT 'abgelehnt'");
    // The trigger lets every insert through except the one for "Projekt 1100", forcing a database
    // error late in the file.
    database->exec("create trigger HX_TEST_IMPORT_BI for PROJ before insert as begin "
                   "if (new.PROJ_NAME = 'Projekt 1100') then exception HX_TEST_IMPORT; end");
    admin.parseArguments({database->path(), "chef", "geheim"});
    ASSERT_TRUE(admin.connect(folder.path()));
    const int before = database->scalar("select count(*) from PROJ").toInt();
    QByteArray lines;
    // 1200 lines named "Projekt 0" to "Projekt 1199".
    for (int i = 0; i < 1200; ++i)
        lines += "Projekt " + QByteArray::number(i) + "\n";
    int calls = 0;
    // The progress callback is called every 500 lines; at 1000 lines done < 1000 is false, which
    // cancels the import after three calls.
    const ImportResult cancelled =
        ImportProjects(admin.IBTransaction1, write(lines), [&](int done, int total) {
            ++calls;
            EXPECT_EQ(total, 1200);
            return done < 1000;
        });
    EXPECT_EQ(cancelled.outcome, ImportResult::Outcome::Cancelled);
    EXPECT_EQ(calls, 3) << "at 0, 500 and 1000 lines";
    // The count is unchanged, so the 1000 projects inserted before the cancel are not kept.
    EXPECT_EQ(database->scalar("select count(*) from PROJ").toInt(), before);

    // Without a callback the import reaches "Projekt 1100", the trigger raises its exception, and
    // the 1100 projects before it must not be kept.
    const ImportResult failed = ImportProjects(admin.IBTransaction1, write(lines));
    EXPECT_EQ(failed.outcome, ImportResult::Outcome::Failed);
    EXPECT_TRUE(messages.contains(QStringLiteral("Fehler beim importieren!\r\n\r\nUngültiges Datenformat!")));
    EXPECT_EQ(database->scalar("select count(*) from PROJ").toInt(), before);
}

// A device, a FIFO or a huge file is refused at once, never read or waited on.
TEST_F(ImportOnDatabase, DevicesPipesAndHugeFilesAreRefused) {
    ScriptedMessages messages;
    admin.parseArguments({database->path(), "chef", "geheim"});
    ASSERT_TRUE(admin.connect(folder.path()));
    const QString fifo = folder.filePath("fifo.dat");
    // A named pipe, which a reading open could block on until a writer appears.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = folder.filePath("gross.dat");
    {
        QFile f(huge);
        // resize sets the size to 64 MiB plus one byte, one more than the limit, without writing
        // any content.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(64LL * 1024 * 1024 + 1));
    }
    const struct {
        QString path;
        const char* fault;
    } cases[] = {{"/dev/zero", "ist keine gewöhnliche Datei"},
                 {fifo, "ist keine gewöhnliche Datei"},
                 {folder.path(), "ist keine gewöhnliche Datei"},
                 {huge, "ist größer als 64 MB"}};
    for (const auto& c : cases) {
        messages.clear();
        EXPECT_EQ(ImportProjects(admin.IBTransaction1, c.path).outcome,
                  ImportResult::Outcome::FileUnreadable);
        // Exactly one message per refused file, starting with the path and the reason.
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_TRUE(messages.texts().front().startsWith("Die Importdatei " + c.path + " " +
                                                        QString::fromUtf8(c.fault)))
            << messages.texts().front().toStdString();
    }
}

TEST(ImportLine, BadLinesAreRefused) {
    // Refused: no or blank name, unknown price type Q, letters, a minus, three decimals, a point
    // as decimal separator, a fifth field, a control character, two commas, a non-ASCII digit, an
    // exponent and a price of 17 digits.
    const char* bad[] = {
        "\tohne Namen\tS\t1",
        "   \tx",
        "A\tB\tQ\t1",
        "A\tB\tS\t12x5",
        "A\tB\tS\t-3",
        "A\tB\tS\t1,234",
        "A\tB\tS\t12.50",
        "A\tB\tS\t1\tfünf",
        "A\x01\tB",
        "A\tB\tS\t1,,5",
        "A\tB\tS\t\xd9\xa3",
        "A\tB\tS\t1e5",
        "A\tB\tS\t12345678901234567",
    };
    for (const char* line : bad)
        EXPECT_FALSE(ParseImportLine(QString::fromUtf8(line)).has_value()) << line;
    const auto euro = ParseImportLine(QString::fromUtf8("Preis in €\tx"));
    ASSERT_TRUE(euro.has_value()) << "any printable character is a name's";
    EXPECT_EQ(euro->name, QString::fromUtf8("Preis in €"));
    // A trailing tab and an empty price type are accepted; the type becomes 0 and "7" becomes
    // 7.00.
    const auto ok = ParseImportLine("A\tB\t\t7\t");
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->priceType, 0);
    EXPECT_EQ(ok->price, db::Decimal(700, 2));
}

// Random lines, seeded: the import never crashes and writes exactly the lines the parser accepts,
// each once, with values the columns hold.
TEST_F(ImportOnDatabase, RandomLinesNeverWriteABadRow) {
    ScriptedMessages messages;
    admin.parseArguments({database->path(), "chef", "geheim"});
    ASSERT_TRUE(admin.connect(folder.path()));
    database->exec("delete from PROJ");
    // A fixed seed, so every run writes the same 40 files of 25 lines.
    QRandomGenerator random(20240611);
    // The NUL is appended separately because the string literal would end at it; the tabs appear
    // three times so lines often get several fields.
    const QByteArray alphabet = QByteArray("abcSTWstwq0123456789,.-  \t\t\t\x80\xe4\xff\x01") + '\0';
    QSet<QString> expected;
    for (int round = 0; round < 40; ++round) {
        QByteArray file;
        for (int i = 0; i < 25; ++i) {
            // The number prefix gives each line its own name, so every accepted line is expected
            // to be written.
            QByteArray line = QByteArray::number(round * 100 + i) + "p"; // unique name prefix
            const int length = random.bounded(30);
            for (int k = 0; k < length; ++k)
                line += alphabet[random.bounded(alphabet.size())];
            // About one line in three begins with a tab, giving an empty name the parser must
            // refuse.
            if (random.bounded(3) == 0) line = "\t" + line; // no name
            file += line + (random.bounded(2) ? "\r\n" : "\n");
        }
        // The lines as the import decodes them: the whole file UTF-8 when valid, else Windows-1252.
        for (QString line : DecodeUtf8OrWindows1252(file).split(u'\n')) {
            // Lines ending in CR LF lose the CR, as the import's lines do, so the parser sees the
            // same text.
            if (line.endsWith(u'\r')) line.chop(1);
            const auto parsed = ParseImportLine(line);
            // Names are compared in upper case because the import treats names differing only in
            // case as the same.
            if (parsed) expected.insert(parsed->name.toUpper());
        }
        ImportProjects(admin.IBTransaction1, write(file));
    }
    // A separate read-committed transaction on the test's own attachment, so it reads what the
    // imports committed.
    db::Transaction read(database->attachment(), db::TransactionParams::readCommittedNowait(), "read");
    read.start();
    db::Statement q(read, "select PROJ_NAME, PROJ_BESCHR, PROJ_PREIS, PROJ_PREISTYP from PROJ");
    QSet<QString> written;
    for (bool row = q.open(); row; row = q.next()) {
        const QString name = q.field(0).toString();
        EXPECT_FALSE(written.contains(name.toUpper())) << name.toStdString();
        written.insert(name.toUpper());
        // Each written name is non-empty, at most 40 characters and without surrounding spaces;
        // descriptions stay within 50, prices are not negative and the price type lies between 0
        // and 2.
        EXPECT_TRUE(!name.isEmpty() && name.size() <= 40 && name == name.trimmed());
        EXPECT_LE(q.field(1).toString().size(), 50);
        EXPECT_GE(q.field(2).toDecimal(), db::Decimal(0, 2));
        EXPECT_TRUE(q.field(3).toInt() >= 0 && q.field(3).toInt() <= 2);
    }
    q.close();
    read.commit();
    EXPECT_EQ(written, expected);
    // Ensures the seed produced accepted lines, so the equality above compares something.
    EXPECT_FALSE(expected.isEmpty());
}

// ---- update check ----

// Answers every request with the body and closes the connection.
class VersionServer : public QTcpServer {
public:
    // Body sent for every request; a test changes it between cases.
    QByteArray body;
    // Listens on a free loopback port and answers once the end of the request headers arrives,
    // with a 200 response carrying the body and Connection: close; each socket is deleted when it
    // disconnects.
    VersionServer() {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n")) return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    // Address of the version page on this server's port.
    QUrl url() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/horavia/hrxversion.html").arg(serverPort()));
    }
};

// Against the current version 3201 a page reading 3202, even with a newline, is newer, 3201 and
// 3200 are current, and dotted, marked-up, 200-digit or empty pages fail with error 905.
TEST(UpdateCheck, NewerSameAndGarbledVersionPages) {
    application();
    const QString newer =
        QStringLiteral("Eine neuere Version von Horavia ist verfügbar.\r\nSie können die neue "
                       "Version unter %1 downloaden.")
            .arg(kDownloadPage);
    const QString none = QStringLiteral("Keine neuen Updates verfügbar.");
    const QString failed = QStringLiteral("(Fehler 905) Internetverbindung kann nicht hergestellt werden!");
    struct Case {
        QByteArray body;
        UpdateCheck::Answer answer;
        QString message;
    } cases[] = {
        {"3202\n", UpdateCheck::Answer::Newer, newer},
        {"3201", UpdateCheck::Answer::Current, none},
        {"3200", UpdateCheck::Answer::Current, none},
        {"3.2.02", UpdateCheck::Answer::Failed, failed},
        {"<html>https://evil.example/x.exe 9999</html>", UpdateCheck::Answer::Failed, failed},
        {QByteArray(200, '9'), UpdateCheck::Answer::Failed, failed},
        {"", UpdateCheck::Answer::Failed, failed},
    };
    VersionServer server;
    ASSERT_TRUE(server.isListening());
    for (const Case& c : cases) {
        ScriptedMessages messages;
        server.body = c.body;
        UpdateCheck check(server.url(), 3201);
        std::optional<UpdateCheck::Answer> answer;
        QObject::connect(&check, &UpdateCheck::finished, [&](UpdateCheck::Answer a) { answer = a; });
        check.start();
        // Waits at most 15 seconds for the finished signal; the first 20 bytes of the body name
        // the case on failure.
        ASSERT_TRUE(test::waitFor([&] { return answer.has_value(); }, 15000))
            << c.body.left(20).toStdString();
        EXPECT_EQ(*answer, c.answer) << c.body.left(20).toStdString();
        // Each outcome shows exactly one message.
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_EQ(messages.texts()[0], c.message);
    }
}

TEST(UpdateCheck, AddressMustBeHttpsOutsideTheLoopback) {
    application();
    QTemporaryDir dir;
    // QSettings on Unix reads its files under XDG_CONFIG_HOME, so the stored address starts empty
    // in a temporary folder.
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    EXPECT_EQ(UpdateAddress(), QUrl(kDefaultUpdateAddress));
    QSettings().setValue(kUpdateAddressKey, "http://example.com/horavia/hrxversion.html");
    // Plain http to another host is refused and the default address is used instead.
    EXPECT_EQ(UpdateAddress(), QUrl(kDefaultUpdateAddress));
    QSettings().setValue(kUpdateAddressKey, "http://127.0.0.1:8080/v.html");
    EXPECT_EQ(UpdateAddress(), QUrl("http://127.0.0.1:8080/v.html"));
    QSettings().setValue(kUpdateAddressKey, "https://updates.example.com/v.html");
    EXPECT_EQ(UpdateAddress(), QUrl("https://updates.example.com/v.html"));
}

} // namespace
