// Both programs started as processes: command line, credentials file, connection failures,
// schema version check, client and admin program on one database at the same time, and ending
// them with a signal.
#include "Credentials.h"
#include "PasswordHash.h"
#include "TestDatabase.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace hx;

namespace {

// Both paths are fixed at build time from HX_BIN_DIR.
const QString kClient = QStringLiteral(HX_BIN_DIR "/Horavia");
const QString kAdmin = QStringLiteral(HX_BIN_DIR "/Horavia_Admin");

// finished stays false when the program outlived the 30-second limit in run; exitCode keeps -1
// only if it is never read.
struct Result {
    bool finished = false;
    int exitCode = -1;
    QString errors; // what the program wrote to standard error (every message it showed)
};

// Unattended mode and the offscreen platform let the programs run without a display; the database
// credentials are passed only when a database is given.
QProcessEnvironment environment(const test::TestDatabase* database) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HORAVIA_UNATTENDED", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (database) {
        env.insert("HORAVIA_DB_USER", database->user());
        env.insert("HORAVIA_DB_PASSWORD", database->password());
    }
    return env;
}

// A non-empty env replaces the default environment entirely. A prefix runs the program under a
// wrapper: prefix {"setpriv", "--reuid=65534"} starts setpriv --reuid=65534 <program> <args>.
Result run(const QString& program, const QStringList& args, const test::TestDatabase* database = nullptr,
           const QStringList& prefix = {}, const QProcessEnvironment& env = {}) {
    QProcess p;
    p.setProcessEnvironment(env.isEmpty() ? environment(database) : env);
    if (prefix.isEmpty())
        p.start(program, args);
    else
        p.start(prefix[0], prefix.mid(1) + QStringList{program} + args);
    Result r;
    // A program still running after 30 s is killed and reaped, so exit code and standard error can
    // still be read; finished reports the time-out.
    r.finished = p.waitForFinished(30000);
    if (!r.finished) p.kill(), p.waitForFinished();
    r.exitCode = p.exitCode();
    r.errors = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// The shown texts as written to standard error ("\r\n" becomes a line break there).
QString shown(QString text) {
    // "\r\n" is replaced before a lone '\r'; the other order would turn "\r\n" into two breaks.
    // "a\r\nb\rc" becomes "a\nb\nc".
    return text.replace("\r\n", "\n").replace('\r', '\n');
}

TEST(Startup, WithoutArgumentsBothProgramsEndWithTheirMessage) {
    // Without arguments the client's message spans two lines, while the admin program's stays on
    // one line.
    const Result client = run(kClient, {});
    ASSERT_TRUE(client.finished);
    EXPECT_NE(client.exitCode, 0);
    EXPECT_TRUE(
        client.errors.contains(shown("Parameter für Programmstart unvollständig!\r\nDatenbankname und Pfad "
                                     "muss als Parameter angegeben werden!")))
        << client.errors.toStdString();
    const Result admin = run(kAdmin, {});
    ASSERT_TRUE(admin.finished);
    EXPECT_NE(admin.exitCode, 0);
    EXPECT_TRUE(admin.errors.contains("Parameter für Programmstart unvollständig! Datenbank fehlt !"));
}

TEST(Startup, ConnectionFailuresEndTheClientWithTheErrorCode) {
    QTemporaryDir dir;
    // 32768 bytes of one repeated byte: a file that exists but is no database.
    QFile garbage(dir.filePath("kaputt.fdb"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(32768, '\x5a'));
    garbage.close();
    struct Case {
        QString path;
        QString expected;
    } cases[] = {
        {dir.filePath("fehlt.fdb"), "Databank Fehler :335544344"},
        {garbage.fileName(), "Databank Fehler :"},
    };
    for (const Case& c : cases) {
        const Result r = run(kClient, {c.path, "anna", "anna"});
        ASSERT_TRUE(r.finished) << c.path.toStdString();
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.errors.contains(c.expected)) << r.errors.toStdString();
        // The general message must appear alongside the coded error in both cases.
        EXPECT_TRUE(r.errors.contains("Datenbank kann nicht geöffnet werden!"))
            << "the cause goes to the log";
    }
    const Result admin = run(kAdmin, {dir.filePath("fehlt.fdb"), "admin", "admin"});
    ASSERT_TRUE(admin.finished);
    // The admin program's message is followed by a blank line.
    EXPECT_TRUE(admin.errors.contains("Datenbank kann nicht geöffnet werden!\n\n"))
        << admin.errors.toStdString();
}

// A server that takes the connection and never answers: a listener of the test's own on loopback.
TEST(Startup, SilentServerFailsTheConnectionInTimeAndASignalEndsTheWait) {
    // Port 0 lets the system pick a free port; the connection string names host, port and file.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    const QString path = QString("127.0.0.1/%1:/horavia.fdb").arg(silent.serverPort());
    QProcessEnvironment env = environment(nullptr);
    // A 2-second connect time-out, while the check below allows up to 20 s for the whole run.
    env.insert("HORAVIA_CONNECT_TIMEOUT", "2");
    QElapsedTimer clock;
    clock.start();
    const Result r = run(kClient, {path, "anna", "anna"}, nullptr, {}, env);
    ASSERT_TRUE(r.finished) << "no time-out";
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.errors.contains(shown("Der Datenbankserver antwortet nicht (keine Antwort innerhalb von 2 "
                                        "Sekunden).")))
        << r.errors.toStdString();

    // SIGTERM while the client waits for the server: it ends at once, not after the time-out.
    QProcess client;
    // With a 600-second time-out and dialogs enabled, only the signal can end the wait within the
    // 5 s allowed below.
    env.insert("HORAVIA_CONNECT_TIMEOUT", "600");
    env.remove("HORAVIA_UNATTENDED");
    client.setProcessEnvironment(env);
    client.start(kClient, {path, "anna", "anna"});
    // Waiting for the client's connection makes sure the signal arrives while the client is in the
    // connect step.
    ASSERT_TRUE(silent.waitForNewConnection(15000)) << "the client did not connect";
    ::kill(pid_t(client.processId()), SIGTERM);
    const bool ended = client.waitForFinished(5000);
    if (!ended) client.kill(), client.waitForFinished();
    EXPECT_TRUE(ended);
    // Nothing of a session exists yet: an end by the signal itself (the client library's handler
    // of the first attach) is as good as the client's own.
    if (client.exitStatus() == QProcess::NormalExit) EXPECT_NE(client.exitCode(), 0);
}

class StartupOnDatabase : public ::testing::Test {
protected:
    // Three users: anna with a hashed password, admin as administrator, and stat as a statistics
    // administrator whose password is stored in clear text.
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        database->exec(QString("insert into USERS (USER_NR, USER_NAME, USER_PASS) values (1, 'anna', '%1')")
                           .arg(HashPassword("anna")));
        database->exec(QString("insert into USERS (USER_NR, USER_NAME, USER_PASS, USER_ADMIN) values "
                               "(2, 'admin', '%1', 'Y')")
                           .arg(HashPassword("admin")));
        database->exec("insert into USERS (USER_NR, USER_NAME, USER_PASS, USER_L_STATADMIN) values "
                       "(3, 'stat', 'stat', 'Y')");
    }
    std::unique_ptr<test::TestDatabase> database;
};

// Each case must end the admin program with a non-zero code and its message; the final count
// proves that no case imported the project file.
TEST_F(StartupOnDatabase, AdminProgramAdmitsOnlyCheckedAdministrators) {
    const QString failed = "Fehler bei der Anmeldung! Bitte überprüfen Sie Benutzername und Passwort!";
    struct Case {
        const char* label;
        QStringList args;
        QString message;
    } cases[] = {
        {"plain user", {"anna", "anna"}, "Berechtigung für User \"anna\" nicht ausreichend!"},
        {"wrong password", {"admin", "Admin"}, failed},
        {"no dialog in an unattended run", {"admin"}, failed},
        {"import without login", {"-IP"}, failed},
        {"import by a statistics user", {"-ip", "stat", "stat"}, "Berechtigung für User \"stat\""},
        {"import of a missing file",
         {"-IP", "admin", "admin", "/nirgends/projekte.dat"},
         "Die Importdatei /nirgends/projekte.dat wurde nicht gefunden!"},
    };
    for (const Case& c : cases) {
        const Result r = run(kAdmin, QStringList{database->path()} + c.args, database.get());
        ASSERT_TRUE(r.finished) << c.label;
        EXPECT_NE(r.exitCode, 0) << c.label;
        EXPECT_TRUE(r.errors.contains(c.message)) << c.label << ": " << r.errors.toStdString();
    }
    EXPECT_EQ(database->scalar("select count(*) from PROJ where PROJ_NAME = 'Wartung'").toInt(), 0);
}

TEST_F(StartupOnDatabase, AdminProgramImportsProjectsAfterTheLogin) {
    QTemporaryDir dir;
    const QString file = dir.filePath("projekte.dat");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Three tab-separated rows: "12,50" uses a decimal comma and must become 12.50, "1.000" has a
    // dot, and "alt" has only a name yet is still counted as new.
    f.write("Wartung\tServicevertrag\tt\t12,50\r\nNeubau\t\tW\t1.000\r\nalt\t\t\t\r\n");
    f.close();
    QProcessEnvironment env = environment(database.get());
    // Under the C locale the decimal comma must still be read, so the import's number parsing does
    // not follow the machine's locale.
    env.insert("LANG", "C");
    env.insert("LC_ALL", "C");
    // No database pointer is needed here because the given env already holds the credentials.
    const Result r = run(kAdmin, {database->path(), "-IP", "admin", "admin", file}, nullptr, {}, env);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_TRUE(r.errors.contains("Projekte wurden importiert: 3 neu, 0 übersprungen (Name schon vorhanden), "
                                  "0 abgelehnt (ungültiges Format)."))
        << r.errors.toStdString();
    EXPECT_EQ(database->scalar("select PROJ_PREIS from PROJ where PROJ_NAME = 'Wartung'").toDecimal(),
              db::Decimal(1250, 2));
    // The row with price-type letter W must be stored as type 2.
    EXPECT_EQ(database->scalar("select PROJ_PREISTYP from PROJ where PROJ_NAME = 'Neubau'").toInt(), 2);
    // The clear password of the statistics user is hashed at its first admin login.
    run(kAdmin, {database->path(), "-IP", "stat", "stat", file}, database.get());
    EXPECT_TRUE(IsPasswordHash(database->scalar("select USER_PASS from USERS where USER_NR = 3").toString()));
}

TEST_F(StartupOnDatabase, GarbledCredentialsFileEndsTheClient) {
    // The programs read hrx.pss next to their program file: run a copy in a folder of its own.
    QTemporaryDir dir;
    const QString copy = dir.filePath("Horavia");
    ASSERT_TRUE(QFile::copy(kClient, copy));
    QFile pss(dir.filePath("hrx.pss"));
    ASSERT_TRUE(pss.open(QIODevice::WriteOnly));
    // Entry a holds "1x7", which is not a three-digit number, so the file counts as damaged.
    pss.write("[FB]\r\na=1x7\r\nb=200\r\n");
    pss.close();
    const Result r = run(copy, {database->path(), "anna", "anna"}, database.get());
    ASSERT_TRUE(r.finished);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.errors.contains(QString::fromUtf8("Die Zugangsdatei %1 ist beschädigt: der Eintrag \"a\" "
                                                    "enthält \"1x7\" statt dreistelliger Zahlen.")
                                      .arg(pss.fileName())))
        << r.errors.toStdString();
}

// What both programs add for a database of the previous version.
QString upgradeHint(const QString& path) {
    // The database path is inserted into the command line of the hint.
    return QString::fromUtf8(
               "\r\n\r\nDie Datenbank der Version 3.2.01 stellt der Befehl\r\nhoravia-setup upgrade "
               "%1\r\nauf die Version 3.2.02 um (vorher Horavia auf allen Arbeitsplätzen beenden; "
               "die alte Datei bleibt als Sicherung erhalten).")
        .arg(path);
}

TEST_F(StartupOnDatabase, OtherSchemaVersionsEndBothProgramsWithoutChanges) {
    const QString older =
        shown("Ihre Horavia-Version ist neuer als Ihre Datenbank!\r\nInstallieren Sie bitte die "
              "neueste Version der Datenbank.\r\nProgramm wird beendet!");
    const QString newer =
        shown("Ihre Datenbank ist neuer als Ihre Horavia-Version!\r\nInstallieren Sie bitte die "
              "neueste Version von Horavia.\r\nProgramm wird beendet!");
    const QString notice =
        shown("Sie benutzen eine neue Version von Horavia.\r\nDie Datenbank wird konvertiert !");
    const QString others =
        shown("Es sind noch andere User angemeldet!\r\nBitte beenden Sie Horavia auf allen "
              "Arbeitsplätzen!");
    // Two more users, so that with admin and stat four users besides anna can be marked active.
    database->exec("insert into USERS (USER_NR, USER_NAME, USER_ACTIVE) values (10, 'a', 'Y')");
    database->exec("insert into USERS (USER_NR, USER_NAME, USER_ACTIVE) values (11, 'b', 'Y')");
    struct Case {
        int version;
        QString message;
        bool othersActive;
    } cases[] = {{3201, older + shown(upgradeHint(database->path())), false},
                 {3200, older, false},
                 {3300, newer, false},
                 {3200, older, true}};
    for (const Case& c : cases) {
        database->exec(QString("update KONF set KONF_VERSION = %1").arg(c.version));
        // Every user except anna is set to Y or to N, so the count below is 4 or 0.
        database->exec(QString("update USERS set USER_ACTIVE = '%1' where USER_NR <> 1")
                           .arg(c.othersActive ? "Y" : "N"));
        const Result r = run(kClient, {database->path(), "anna", "anna"}, database.get());
        ASSERT_TRUE(r.finished);
        EXPECT_NE(r.exitCode, 0);
        // indexOf gives -1 for a missing text, so the ordering checks also catch texts that are
        // absent: the conversion notice first, then the other-users warning when present, then the
        // refusal.
        const auto at = [&](const QString& text) { return r.errors.indexOf(text); };
        EXPECT_GE(at(notice), 0) << r.errors.toStdString();
        EXPECT_GT(at(c.message), at(notice)) << r.errors.toStdString();
        if (c.othersActive) {
            EXPECT_GT(at(others), at(notice));
            EXPECT_LT(at(others), at(c.message));
        } else {
            EXPECT_LT(at(others), 0);
        }
        // The version must be left as set, so the notice did not lead to a conversion.
        EXPECT_EQ(database->scalar("select KONF_VERSION from KONF").toInt(), c.version)
            << "nothing converted";
        // Even anna stays inactive, so no session was recorded before the refusal.
        EXPECT_EQ(database->scalar("select count(*) from USERS where USER_ACTIVE = 'Y'").toInt(),
                  c.othersActive ? 4 : 0); // with the fixture's two administrators
    }
    // The loop left version 3200, so the admin program names 3.2.00 and gives no upgrade command.
    Result admin = run(kAdmin, {database->path(), "admin", "admin"}, database.get());
    ASSERT_TRUE(admin.finished);
    EXPECT_NE(admin.exitCode, 0);
    const QString adminText = "Datenbank-Version ist älter als Horavia-Admin!\r\nBitte verwenden Sie "
                              "HRX-Admin in der Version %1.\r\n\r\nStarten Sie Horavia-Client, "
                              "um ein internes Datenbank-Update durchzuführen.";
    EXPECT_TRUE(admin.errors.contains(shown(adminText.arg("3.2.00")))) << admin.errors.toStdString();
    EXPECT_FALSE(admin.errors.contains("horavia-setup upgrade")) << "no command converts that version";
    // A database of the previous version: the command that converts it is named.
    database->exec("update KONF set KONF_VERSION = 3201");
    admin = run(kAdmin, {database->path(), "admin", "admin"}, database.get());
    ASSERT_TRUE(admin.finished);
    EXPECT_NE(admin.exitCode, 0);
    EXPECT_TRUE(admin.errors.contains(shown(adminText.arg("3.2.01") + upgradeHint(database->path()))))
        << admin.errors.toStdString();
    EXPECT_EQ(database->scalar("select KONF_VERSION from KONF").toInt(), 3201) << "nothing converted";
}

TEST_F(StartupOnDatabase, ReadOnlyDatabasesEndBothProgramsWithTheirReason) {
    // Marking the file with gfix needs the file on this machine, so the test is skipped when the
    // target is a server.
    if (test::TestTarget::server()) GTEST_SKIP() << "marks a file of this machine";
    // The fixture's connection is closed before the mode changes, and gfix then works on the path
    // with the database credentials.
    database->attachment().disconnect();
    const QString path = database->path();
    const auto gfix = [&](const char* mode) {
        return QProcess::execute(
            "gfix", {"-mode", mode, "-user", database->user(), "-password", database->password(), path});
    };
    const auto expectRefused = [&](const Result& r, const QString& file, const QString& reason) {
        ASSERT_TRUE(r.finished);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.errors.contains(
            QString::fromUtf8("Die Datenbank %1 ist schreibgeschützt!\n%2").arg(file, reason)))
            << r.errors.toStdString();
        // The refusal must come before any database work, so no error text in parentheses appears.
        EXPECT_FALSE(r.errors.contains("(Fehler")) << "nothing is tried on it";
    };
    // Marked read-only in the database itself (holds for every user, root included).
    ASSERT_EQ(gfix("read_only"), 0);
    const QString marked =
        QString::fromUtf8("Sie ist als schreibgeschützt markiert (aufzuheben mit gfix -mode read_write).");
    expectRefused(run(kClient, {path, "anna", "anna"}, database.get()), path, marked);
    expectRefused(run(kAdmin, {path, "admin", "admin"}, database.get()), path, marked);
    // The mark is lifted again before the copy, so in the next case only file permissions stop
    // writing.
    ASSERT_EQ(gfix("read_write"), 0);

    // A file the user may not write: root may write every file, so the programs run as another user.
    QTemporaryDir dir;
    const QString copy = dir.filePath("nur-lesen.fdb");
    ASSERT_TRUE(QFile::copy(path, copy));
    // The copy gets read permission for owner, group and others, and no write permission.
    ASSERT_TRUE(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QStringList prefix;
    QProcessEnvironment env = environment(database.get());
    // As root the programs run as uid and gid 65534 with no supplementary groups; the directory is
    // handed to that user so it can still be entered and used as HOME.
    if (::geteuid() == 0) {
        ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                          QFile::ReadOther | QFile::ExeOther));
        ASSERT_EQ(QProcess::execute("chown", {"65534:65534", dir.path()}), 0);
        prefix = QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        // Its own folders: the engine configuration of this process belongs to root.
        for (const char* name : {"FIREBIRD", "FIREBIRD_LOCK", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"})
            env.remove(name);
        env.insert("HOME", dir.path());
    }
    const QString unwritable =
        QString::fromUtf8("Die Datei darf von diesem Benutzer nicht beschrieben werden.");
    // The database pointer is nullptr because env already carries the credentials and the changes
    // for the other user.
    expectRefused(run(kClient, {copy, "anna", "anna"}, nullptr, prefix, env), copy, unwritable);
    expectRefused(run(kAdmin, {copy, "admin", "admin"}, nullptr, prefix, env), copy, unwritable);
}

TEST_F(StartupOnDatabase, ClientAndAdminShareOneDatabaseAtTheSameTime) {
    // This process keeps its own connection open while both programs start on the same file.
    client::TDM1 dm;
    database->connect(dm);
    QProcess client, admin;
    for (QProcess* p : {&client, &admin})
        p->setProcessEnvironment(environment(database.get()));
    client.start(kClient, {database->path(), "anna", "anna"});
    admin.start(kAdmin, {database->path(), "admin", "admin"});
    ASSERT_TRUE(client.waitForStarted() && admin.waitForStarted());
    // Both stay up: a failing start-up would have ended them with a message.
    EXPECT_FALSE(client.waitForFinished(4000)) << client.readAllStandardError().toStdString();
    EXPECT_EQ(admin.state(), QProcess::Running) << admin.readAllStandardError().toStdString();
    // and the file is still open for this process's own work
    EXPECT_EQ(database->scalar("select count(*) from KONF").toInt(), 1);
    for (QProcess* p : {&client, &admin}) {
        p->kill(); // a hard stop: the shared file must survive it
        p->waitForFinished(5000);
    }
    const QString errors =
        QString::fromLocal8Bit(client.readAllStandardError() + admin.readAllStandardError());
    // The error text of both programs, killed as they were, must not contain "Fehler".
    EXPECT_FALSE(errors.contains("Fehler")) << errors.toStdString();
}

// A program that shows its dialogs (on the offscreen platform) and is ended by the test.
class Running {
public:
    // Unattended mode is removed so the programs show their dialogs; every case of a test shares
    // the configuration directory the test passes in.
    Running(const QString& program, const QStringList& args, const test::TestDatabase* database,
            const QString& configDir) {
        QProcessEnvironment env = environment(database);
        env.remove("HORAVIA_UNATTENDED");
        env.insert("XDG_CONFIG_HOME", configDir);
        process.setProcessEnvironment(env);
        process.start(program, args);
        process.waitForStarted();
    }
    // A program still running, for instance after a failed assertion, is killed and reaped here.
    ~Running() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // Waits up to ms for the text on standard error.
    bool shows(const QString& text, int ms) {
        // Standard error is checked in 100 ms steps until the text appears or ms has passed; a
        // final check decides the result.
        const QDeadlineTimer deadline(ms);
        while (!errors().contains(text) && !deadline.hasExpired())
            process.waitForReadyRead(100);
        return errors().contains(text);
    }
    // readAllStandardError empties the buffer of the process, so every chunk is added to errors_
    // and each call returns all output read so far.
    QString errors() { return errors_ += QString::fromLocal8Bit(process.readAllStandardError()); }
    // Sends the signal; true when the program ended within 5 seconds.
    bool endsOn(int signalNumber) {
        ::kill(pid_t(process.processId()), signalNumber);
        // If the program is still running after 5 s the result is false, and the destructor kills
        // it.
        return process.waitForFinished(5000);
    }

    QProcess process;

private:
    QString errors_;
};

TEST_F(StartupOnDatabase, SignalsEndBothProgramsWhileAStartUpStepWaits) {
    QTemporaryDir config;
    const QString clientMissing = shown(
        "Parameter für Programmstart unvollständig!\r\nDatenbankname und Pfad muss als Parameter angegeben "
        "werden!");
    const QString adminMissing = "Parameter für Programmstart unvollständig! Datenbank fehlt !";
    struct Case {
        const char* label;
        QString program;
        QStringList args;
        QString standing; // the message box that waits; empty: a dialog or the running program
        int signalNumber;
    } cases[] = {
        {"client, missing argument", kClient, {}, clientMissing, SIGTERM},
        {"client, login dialog", kClient, {database->path()}, {}, SIGTERM},
        {"client, login dialog, Ctrl+C", kClient, {database->path()}, {}, SIGINT},
        // "-ad" for an unknown account asks for a password after the connection was made
        {"client, creation dialog", kClient, {database->path(), "-ad"}, {}, SIGTERM},
        {"client, creation dialog, hang-up", kClient, {database->path(), "-ad"}, {}, SIGHUP},
        {"client, connection failure",
         kClient,
         {config.filePath("fehlt.fdb"), "anna", "anna"},
         "Databank Fehler :335544344",
         SIGTERM},
        {"admin, missing argument", kAdmin, {}, adminMissing, SIGTERM},
        {"admin, connected", kAdmin, {database->path(), "admin", "admin"}, {}, SIGTERM},
        {"admin, connected, Ctrl+C", kAdmin, {database->path(), "admin", "admin"}, {}, SIGINT},
    };
    for (const Case& c : cases) {
        Running program(c.program, c.args, database.get(), config.path());
        // With a message box the case waits for its text; otherwise the program must still be
        // running after 3 s, waiting in a dialog or running.
        if (!c.standing.isEmpty())
            ASSERT_TRUE(program.shows(c.standing, 15000)) << c.label << program.errors().toStdString();
        else
            ASSERT_FALSE(program.process.waitForFinished(3000)) << c.label << program.errors().toStdString();
        EXPECT_TRUE(program.endsOn(c.signalNumber)) << c.label << program.errors().toStdString();
        // A normal exit shows that the program handled the signal itself instead of being ended by
        // it.
        EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit) << c.label;
    }
    // The fixture's three users remain, so the "-ad" cases created no account.
    EXPECT_EQ(database->scalar("select count(*) from USERS").toInt(), 3) << "nobody was created";
}

TEST_F(StartupOnDatabase, SignalToALoggedInClientSignsTheUserOff) {
    QTemporaryDir config;
    for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
        // anna is marked inactive before each round, so the login's Y can be awaited anew.
        database->exec("update USERS set USER_ACTIVE = 'N' where USER_NR = 1");
        Running client(kClient, {database->path(), "anna", "anna"}, database.get(), config.path());
        // The table is polled every 100 ms for up to 15 s until the client's login marks anna
        // active.
        const QDeadlineTimer deadline(15000);
        while (database->scalar("select USER_ACTIVE from USERS where USER_NR = 1").toString() != "Y" &&
               !deadline.hasExpired())
            QThread::msleep(100);
        ASSERT_EQ(database->scalar("select USER_ACTIVE from USERS where USER_NR = 1").toString(), "Y")
            << client.errors().toStdString();
        EXPECT_TRUE(client.endsOn(signalNumber)) << signalNumber << client.errors().toStdString();
        // After each signal the client must exit with code 0 and leave anna marked inactive.
        EXPECT_EQ(client.process.exitCode(), 0) << signalNumber;
        EXPECT_EQ(database->scalar("select USER_ACTIVE from USERS where USER_NR = 1").toString(), "N")
            << signalNumber << ": the session end was published";
    }
}

} // namespace
