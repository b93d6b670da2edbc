// Shared helpers: credentials file, flags, dates, version text, server date, script splitting.
#include "Credentials.h"
#include "DatabaseSetup.h"
#include "Funktionen.h"
#include "Startup.h"
#include "TestDatabase.h"
#include "VersionCheck.h"
#include "db/DbError.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace hx;

namespace {

// On failure, ASSERT_TRUE in this void helper returns only from the helper, not from the calling
// test; the file is closed when f goes out of scope.
void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

TEST(Credentials, RoundTripKeepsLayoutAndRefusesOverwrite) {
    QTemporaryDir dir;
    const DbCredentials account{"hrx_app", QString::fromUtf8("Geheim;ä=1 \"x\"")};
    // A second write into the same folder must fail; the read below still returns the first
    // account, so the first file was left as it was.
    ASSERT_TRUE(WriteCredentialsFile(dir.path(), account));
    EXPECT_FALSE(WriteCredentialsFile(dir.path(), {"other", "x"})) << "an existing file is never overwritten";

    QSettings ini(dir.filePath("hrx.pss"), QSettings::IniFormat);
    const QString a = ini.value("FB/a").toString(), b = ini.value("FB/b").toString();
    // Each stored entry must be digits only, in whole groups of three, and the user name must not
    // appear in clear. The password's semicolon, equals sign, quotes and umlaut must still come
    // back unchanged.
    for (const QString& v : {a, b}) {
        EXPECT_EQ(v.size() % 3, 0);
        EXPECT_TRUE(QRegularExpression("^[0-9]+$").match(v).hasMatch()) << v.toStdString();
    }
    EXPECT_FALSE(a.contains("hrx_app"));
    const DbCredentials read = ReadCredentialsFile(dir.path());
    EXPECT_EQ(read.user, account.user);
    EXPECT_EQ(read.password, account.password);
}

TEST(Credentials, MissingFileGivesDefaultAccountAndShortLengthsEmptyValues) {
    QTemporaryDir dir;
    // The environment is process-wide, so both variables are cleared first and HORAVIA_DB_USER is
    // cleared again afterwards. This keeps other tests from seeing them. With no file present, the
    // user comes from HORAVIA_DB_USER when it is set and from a built-in default otherwise.
    qunsetenv("HORAVIA_DB_USER");
    qunsetenv("HORAVIA_DB_PASSWORD");
    EXPECT_EQ(ReadCredentialsFile(dir.path()).user, "sysdba");
    EXPECT_EQ(ReadCredentialsFile(dir.path()).password, "quarzheld");
    qputenv("HORAVIA_DB_USER", "hrx");
    EXPECT_EQ(ReadCredentialsFile(dir.path()).user, "hrx");
    qunsetenv("HORAVIA_DB_USER");

    // A length group at or below its offset decodes to an empty value.
    writeFile(dir.filePath("hrx.pss"), "[FB]\na=000\nb=100\n");
    // This case returns empty values rather than throwing, unlike the damaged files in the next
    // test.
    EXPECT_EQ(ReadCredentialsFile(dir.path()).user, "");
    EXPECT_EQ(ReadCredentialsFile(dir.path()).password, "");
}

// Drops the file-permission override of root for the life of the object (no effect for others).
class WithoutFileOverride {
public:
    // The capability header and two data words are read, and the two file-override bits are
    // cleared from the effective set of the first word, which holds capabilities 0 to 31. This
    // lets a test run as root still hit "no read permission". The destructor restores the saved
    // words.
    WithoutFileOverride() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        syscall(SYS_capset, &header_, reduced);
    }
    ~WithoutFileOverride() { syscall(SYS_capset, &header_, saved_); }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
};

TEST(Credentials, DamagedFilesAreNamedWithTheirFault) {
    QTemporaryDir dir;
    const QString path = dir.filePath("hrx.pss");
    // The intact file is first checked to read as user "sys", so each case below fails only
    // through its own change.
    const QString valid = "[FB]\na=146000000" + QString("%1").arg(int('s') + 317) +
                          QString("%1").arg(int('y') + 317) + QString("%1").arg(int('s') + 317) + "\nb=100\n";
    struct Case {
        const char* name;
        QByteArray content;
        QFile::Permissions permissions;
        QString fault;
    } cases[] = {
        {"empty", "", QFile::ReadOwner | QFile::WriteOwner, "ist leer."},
        {"only blanks", "\r\n  \r\n", QFile::ReadOwner | QFile::WriteOwner, "ist leer."},
        {"no read permission", valid.toLatin1(), QFile::WriteOwner,
         "kann nicht gelesen werden: keine Leseberechtigung."},
        {"garbage", QByteArray("\x7f\x45\x4c\x46\x02\x01garbage", 14), QFile::ReadOwner,
         QString::fromUtf8("ist beschädigt: der Eintrag \"a\" im Abschnitt [FB] fehlt.")},
        {"other section", "[XY]\na=146\nb=100\n", QFile::ReadOwner,
         QString::fromUtf8("ist beschädigt: der Eintrag \"a\" im Abschnitt [FB] fehlt.")},
        {"password missing", "[FB]\na=143\n", QFile::ReadOwner,
         QString::fromUtf8("ist beschädigt: der Eintrag \"b\" im Abschnitt [FB] fehlt.")},
        {"letters in a group", "[FB]\na=1x7\nb=100\n", QFile::ReadOwner,
         QString::fromUtf8("ist beschädigt: der Eintrag \"a\" enthält \"1x7\" statt dreistelliger Zahlen.")},
        {"truncated", valid.left(valid.indexOf("\nb=") - 4).toLatin1() + "\nb=100\n", QFile::ReadOwner,
         QString::fromUtf8("ist beschädigt: der Eintrag \"a\" ist unvollständig.")},
        {"value cut to nothing", "[FB]\na=\nb=100\n", QFile::ReadOwner,
         QString::fromUtf8("ist beschädigt: der Eintrag \"a\" ist unvollständig.")},
        {"codes outside the characters", "[FB]\na=144000000100\nb=100\n", QFile::ReadOwner,
         QString::fromUtf8("ist beschädigt: der Eintrag \"a\" enthält ungültige Zeichen.")},
    };
    writeFile(path, valid.toLatin1());
    ASSERT_EQ(ReadCredentialsFile(dir.path()).user, "sys") << "the intact file of the cases";
    for (const Case& c : cases) {
        QFile::remove(path);
        writeFile(path, c.content);
        QFile::setPermissions(path, c.permissions);
        // The overrides are dropped only after the file is replaced and its permissions set, and
        // they are restored at the end of each pass, so only the read runs without them.
        WithoutFileOverride asUser;
        try {
            ReadCredentialsFile(dir.path());
            // A case that reads without an exception is recorded as a failure, and the loop goes
            // on to the next case.
            ADD_FAILURE() << c.name << ": read without complaint";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), "Die Zugangsdatei " + path + " " + c.fault) << c.name;
        }
    }
}

// hrx.pss as a device, a pipe or a huge file is refused at once with its fault, never read whole
// and never waited on.
TEST(Credentials, DevicesPipesAndHugeFilesAreRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath("hrx.pss");
    const struct {
        const char* name;
        std::function<bool()> make;
        QString fault;
    } cases[] = {
        {"link to /dev/zero", [&] { return QFile::link("/dev/zero", path); },
         QString::fromUtf8("ist keine gewöhnliche Datei (sondern ein Ordner, ein Gerät oder eine Pipe) und "
                           "wird nicht gelesen.")},
        {"FIFO", [&] { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
         QString::fromUtf8("ist keine gewöhnliche Datei (sondern ein Ordner, ein Gerät oder eine Pipe) und "
                           "wird nicht gelesen.")},
        {"folder", [&] { return QDir().mkdir(path); },
         QString::fromUtf8("ist keine gewöhnliche Datei (sondern ein Ordner, ein Gerät oder eine Pipe) und "
                           "wird nicht gelesen.")},
        {"too large",
         [&] {
             QFile f(path);
             // The file is sized one byte past the 64 KB named in the message and is never filled.
             return f.open(QIODevice::WriteOnly) && f.resize(64 * 1024 + 1);
         },
         QString::fromUtf8("ist größer als 64 KB und wird nicht gelesen.")},
    };
    for (const auto& c : cases) {
        // Both remove and rmdir run because the previous case may have left a link, a FIFO, a file
        // or a folder at the path.
        QFile::remove(path);
        QDir().rmdir(path);
        ASSERT_TRUE(c.make()) << c.name;
        try {
            ReadCredentialsFile(dir.path());
            ADD_FAILURE() << c.name << ": read without complaint";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), "Die Zugangsdatei " + path + " " + c.fault) << c.name;
        }
    }
}

TEST(Helpers, FlagsDatesAndVersionText) {
    // Only exactly "Y" counts as true: lower case, empty, "YES", a leading blank and a null
    // db::Value all give false.
    EXPECT_TRUE(YNToBool(QString("Y")));
    for (const char* no : {"y", "", "N", "YES", " Y"})
        EXPECT_FALSE(YNToBool(QString(no))) << no;
    EXPECT_FALSE(YNToBool(db::Value()));
    EXPECT_EQ(BoolToYN(true), "Y");
    EXPECT_EQ(BoolToYN(false), "N");
    // 3201 gives "3.2.01", and 320199 gives the same text.
    EXPECT_EQ(VersionText(3201), "3.2.01");
    EXPECT_EQ(VersionText(3300), "3.3.00");
    EXPECT_EQ(VersionText(320199), "3.2.01");
    EXPECT_EQ(DateText(QDate(2013, 12, 31)), "31.12.2013");
    EXPECT_EQ(ParseDateText("01.05.2024"), QDate(2024, 5, 1));
    // A one-digit day and month and a two-digit year are accepted, with "24" read as 2024, while
    // 1940 written out in full stays 1940. ISO order is refused.
    EXPECT_EQ(ParseDateText("1.5.24"), QDate(2024, 5, 1));
    EXPECT_EQ(ParseDateText("01.01.1940"), QDate(1940, 1, 1));
    EXPECT_FALSE(ParseDateText("2024-05-01").isValid());
    // The trailing separator lets callers append a file name directly.
    EXPECT_TRUE(TempFolder().endsWith(QDir::separator()));
}

TEST(Helpers, UnhandledErrorTexts) {
    auto text = [](auto error) { return UnhandledErrorText(std::make_exception_ptr(error)); };
    EXPECT_EQ(
        text(db::DbError({db::kNetworkError, db::kNetConnectError}, "Unable to complete network request")),
        "Die Verbindung zur Datenbank ist verloren!");
    EXPECT_EQ(text(db::DbError({db::kNetReadError}, "Error reading data from the connection.")),
              "Die Verbindung zur Datenbank ist verloren!")
        << "a server shut down under the client";
    EXPECT_EQ(text(db::DbError({db::kIoError, db::kIoOpenError}, "I/O error")), "Databank Fehler :335544344");
    EXPECT_EQ(text(db::DbError({db::kClientUnknownField}, "Feld 'X' nicht gefunden", true)),
              "Databank Fehler :2\r\nFeld 'X' nicht gefunden");
    EXPECT_EQ(text(std::runtime_error("'ab1' ist kein gültiger Integerwert")),
              "'ab1' ist kein gültiger Integerwert");
}

TEST(SqlScript, SplitsOnTerminatorsAndKeepsBodies) {
    // Semicolons in line comments, in block comments and inside the quoted literal do not split.
    // SET TERM switches the terminator to ^, so the procedure body keeps its inner semicolons. The
    // SET TERM lines themselves and the terminators are dropped, which leaves three statements.
    const auto statements = database::SplitSqlScript(
        "-- comment; with semicolon\ncreate table A (X integer); /* block; comment */\n"
        "SET TERM ^ ;\ncreate procedure P returns (R integer) as begin R = 1; suspend; end^\n"
        "SET TERM ; ^\ninsert into A values (';');\n");
    ASSERT_EQ(statements.size(), 3);
    EXPECT_EQ(statements[0], "create table A (X integer)");
    EXPECT_TRUE(statements[1].startsWith("create procedure P"));
    EXPECT_TRUE(statements[1].endsWith("suspend; end"));
    EXPECT_EQ(statements[2], "insert into A values (';')");
}

class HelpersOnDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
    }
    std::unique_ptr<test::TestDatabase> database;
};

// ServerDate must leave the passed transaction inactive after each call. Once KONF is emptied, it
// returns the zero date 30.12.1899 instead of the server's current date.
TEST_F(HelpersOnDatabase, ServerDateAndItsZeroDate) {
    db::Attachment attachment;
    attachment.connect(database->path(), database->user(), database->password());
    db::Transaction helpers(attachment, db::TransactionParams::concurrencyWait());
    EXPECT_EQ(ServerDate(helpers), database->scalar("select current_date from rdb$database").toDate());
    EXPECT_FALSE(helpers.active());
    database->exec("delete from KONF");
    EXPECT_EQ(ServerDate(helpers), QDate(1899, 12, 30));
    EXPECT_FALSE(helpers.active());
}

TEST_F(HelpersOnDatabase, ProjectNrByNameIgnoresCaseAndDeletedProjects) {
    database->exec("insert into PROJ (PROJ_NR, PROJ_NAME, PROJ_DELETED) values (1, 'Alt', 'Y')");
    database->exec("insert into PROJ (PROJ_NR, PROJ_NAME) values (2, 'Website')");
    database->exec("insert into PROJ (PROJ_NR, PROJ_NAME) values (3, 'alt')");
    db::Attachment attachment;
    attachment.connect(database->path(), database->user(), database->password());
    db::Transaction helpers(attachment, db::TransactionParams::serverDefault());
    // Matching ignores case and skips the project marked deleted, so "ALT" finds 3, not 1. No
    // match gives 0, and a name containing quotes is matched as literal text, so it also gives 0.
    EXPECT_EQ(ProjectNrByName(helpers, "WEBSITE"), 2);
    EXPECT_EQ(ProjectNrByName(helpers, "ALT"), 3);
    EXPECT_EQ(ProjectNrByName(helpers, "fehlt"), 0);
    EXPECT_EQ(ProjectNrByName(helpers, "x' or '1'='1"), 0);
}

} // namespace
