// What an installation needs: the places where the programs find their files (beside the program,
// then the installation's folders), --help and --version of the three programs, and the desktop
// entries that horavia-setup writes for a workstation, started as the desktop starts them.
#include "ProgramFiles.h"
#include "ProgramInfo.h"
#include "TFormInfo.h"
#include "db/Connection.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

using namespace hx;

namespace {

// Macros naming the folder of the built programs and the folder holding the shipped desktop
// entries.
const QString kBin = QStringLiteral(HX_BIN_DIR);
const QString kShipped = QStringLiteral(HX_PACKAGING_DIR);

// Creates the parent folders and an empty file. A failed ASSERT inside this void helper ends only
// the helper, not the calling test.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

TEST(ProgramFiles, BesideTheProgramFirstThenTheInstallationsFolders) {
    QTemporaryDir root;
    const QString bin = root.filePath("usr/bin");
    const QString config = root.filePath("etc/horavia");
    const QString data = root.filePath("usr/share/horavia");
    EXPECT_EQ(ConfigFolder(bin), config);
    EXPECT_EQ(DataFolder(bin), data);
    EXPECT_EQ(ConfigFolder(bin + "/"), config);
    touch(bin + "/help/hrx_hilfe/1001.html");
    touch(data + "/help/hrx_hilfe/1001.html");
    touch(data + "/help/hrx_hilfe/1005.html");
    touch(data + "/Reports/p_time_1.json");
    touch(data + "/Reports/p_time_2.json");
    touch(config + "/Reports/p_time_2.json");
    touch(config + "/projekte.dat");
    struct Case {
        const char* name;
        QString found;
    } cases[] = {
        {"help/hrx_hilfe/1001.html", bin + "/help/hrx_hilfe/1001.html"},
        {"help/hrx_hilfe/1005.html", data + "/help/hrx_hilfe/1005.html"},
        {"Reports/p_time_1.json", data + "/Reports/p_time_1.json"},
        {"Reports/p_time_2.json", config + "/Reports/p_time_2.json"}, // adapted by the company
        {"projekte.dat", config + "/projekte.dat"},
        {"Reports/p_time_2a.json", bin + "/Reports/p_time_2a.json"}, // nowhere: named beside the program
    };
    // A file found nowhere still yields a path beside the program rather than an empty string, as
    // the last case shows.
    for (const Case& c : cases)
        EXPECT_EQ(FindProgramFile(c.name, bin), c.found) << c.name;

    // A program elsewhere (a build, a copy) looks only beside itself.
    const QString build = root.filePath("build/bin");
    touch(root.filePath("build/etc/horavia/projekte.dat"));
    // build/bin does not sit under usr/bin, so it has no installation folders, and the
    // projekte.dat under build/etc is ignored.
    EXPECT_TRUE(ConfigFolder(build).isEmpty());
    EXPECT_TRUE(DataFolder(build).isEmpty());
    EXPECT_EQ(FindProgramFile("projekte.dat", build), build + "/projekte.dat");
}

// CredentialsFolder prefers an hrx.pss beside the program, then one in the configuration folder,
// and falls back to the program folder. CredentialsTargetFolder depends only on whether the
// configuration folder exists, not on any file in it. A program outside usr/bin uses its own
// folder for both.
TEST(ProgramFiles, CredentialsBesideTheProgramElseInTheConfigurationFolder) {
    QTemporaryDir root;
    const QString bin = root.filePath("usr/bin");
    const QString config = root.filePath("etc/horavia");
    QDir().mkpath(bin);
    EXPECT_EQ(CredentialsFolder(bin), bin) << "no file anywhere: the default account";
    EXPECT_EQ(CredentialsTargetFolder(bin), bin) << "not installed by the package: no /etc/horavia";
    QDir().mkpath(config);
    EXPECT_EQ(CredentialsTargetFolder(bin), config);
    touch(config + "/hrx.pss");
    EXPECT_EQ(CredentialsFolder(bin), config);
    touch(bin + "/hrx.pss");
    EXPECT_EQ(CredentialsFolder(bin), bin);
    const QString build = root.filePath("build/bin");
    touch(root.filePath("build/etc/horavia/hrx.pss"));
    EXPECT_EQ(CredentialsFolder(build), build);
    EXPECT_EQ(CredentialsTargetFolder(build), build);
}

struct Outcome {
    // Stays -1 when the program times out or ends by a signal, so such runs never pass an
    // exit-code check of 0.
    int exitCode = -1;
    QString out, err;
};

Outcome run(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Outcome r;
    // Waits up to 30 s. On timeout the process is killed and waited for again so it does not
    // outlive the test, and the outcome keeps exit code -1 with empty output.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Without any window system: the answers must not need one.
QProcessEnvironment withoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM and HORAVIA_UNATTENDED are removed too, so neither an offscreen platform nor
    // that variable can let a program that needs a window system pass.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "HORAVIA_UNATTENDED"})
        env.remove(name);
    return env;
}

// The about form's line starts with the 8 characters "Version ", and mid(8) leaves only the
// version. Each program's --version must print its own name, that version and a newline. --help
// must exit 0 and write only to standard output.
TEST(ProgramInfo, HelpAndVersionOfAllThreeProgramsInGerman) {
    // The version as "über Horavia" shows it.
    QString shown = ui::TFormInfo(ui::TFormInfo::Program::Client).versionLine();
    ASSERT_TRUE(shown.startsWith("Version ")) << shown.toStdString();
    shown = shown.mid(8);
    EXPECT_EQ(AboutVersionText(), shown);
    struct Case {
        const char* program;
        QString usage;
        QString version;
    } cases[] = {
        {"Horavia", "Aufruf: Horavia DB [-ad | BENUTZER [PASSWORT]]", "Horavia " + shown},
        {"Horavia_Admin", "Aufruf: Horavia_Admin DB [BENUTZER [PASSWORT]]", "Horavia Admin " + shown},
        {"horavia-setup", "horavia-setup desktop DB [-ad] [--dir ORDNER]", "horavia-setup " + shown},
    };
    for (const Case& c : cases) {
        const Outcome help = run(kBin + "/" + c.program, {"--help"}, withoutDisplay());
        EXPECT_EQ(help.exitCode, 0) << c.program << help.err.toStdString();
        EXPECT_TRUE(help.out.contains(c.usage)) << c.program << help.out.toStdString();
        // The option list must name --version followed by a space before its German description.
        EXPECT_TRUE(help.out.contains(QString::fromUtf8("--version") + " ")) << c.program;
        EXPECT_TRUE(help.out.contains("die Version anzeigen")) << c.program;
        EXPECT_TRUE(help.err.isEmpty()) << c.program << help.err.toStdString();
        const Outcome version = run(kBin + "/" + c.program, {"--version"}, withoutDisplay());
        EXPECT_EQ(version.exitCode, 0) << c.program;
        EXPECT_EQ(version.out, c.version + "\n") << c.program;
    }
    // Anywhere else on the command line they keep their old meaning: here a missing argument.
    const Outcome later = run(kBin + "/horavia-setup", {"credentials", "--help"}, withoutDisplay());
    // In contrast to --help as the first argument, which went to standard output with exit code 0.
    EXPECT_NE(later.exitCode, 0);
    EXPECT_TRUE(later.err.contains("Aufruf:")) << "the usage goes to standard error";
}

// The value of a key of the group [Desktop Entry] with the string escapes undone.
QString entryValue(const QString& file, const QString& key) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
        if (!line.startsWith(key + "=")) continue;
        QString value;
        const QString raw = line.mid(key.size() + 1);
        for (qsizetype i = 0; i < raw.size(); ++i) {
            // A backslash at the very end has nothing to escape and is kept as it stands.
            if (raw[i] != '\\' || i + 1 == raw.size()) {
                value += raw[i];
                continue;
            }
            const QChar e = raw[++i];
            value += e == 's' ? QChar(' ') : e == 'n' ? QChar('\n') : e == 't' ? QChar('\t') : e;
        }
        return value;
    }
    return {};
}

// The arguments of an Exec value, unquoted the way desktop files quote them.
QStringList execArguments(const QString& exec) {
    // Splits at spaces outside double quotes. Inside quotes a backslash takes the next character
    // literally, and %% becomes % both inside and outside quotes. For example, "/a b/x" y%%z gives
    // the two arguments /a b/x and y%z.
    QStringList args;
    QString current;
    bool inQuotes = false, any = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (inQuotes) {
            if (c == '"')
                inQuotes = false;
            else if ((c == '\\' || (c == '%' && exec.mid(i, 2) == "%%")) && i + 1 < exec.size())
                current += exec[++i];
            else
                current += c;
        } else if (c == '"') {
            // any is set on the opening quote, so "" yields an empty argument, while runs of
            // spaces yield none.
            inQuotes = any = true;
        } else if (c == ' ') {
            if (any) args += current;
            current.clear();
            any = false;
        } else if (c == '%' && exec.mid(i, 2) == "%%") {
            current += exec[++i];
            any = true;
        } else {
            current += c;
            any = true;
        }
    }
    if (any) args += current;
    return args;
}

bool validDesktopEntry(const QString& file, QString* output) {
    // Output from both channels is merged, so a warning on either one makes the entry invalid. If
    // the validator cannot start or runs past 30 s, the result is false and output is left unset.
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("desktop-file-validate", {file});
    if (!p.waitForFinished(30000)) return false;
    *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && output->trimmed().isEmpty();
}

TEST(DesktopEntries, ShippedEntriesAreValid) {
    for (const char* name : {"horavia.desktop", "horavia-admin.desktop"}) {
        QString output;
        // The validator's output is printed with the failure so the complaint can be seen.
        EXPECT_TRUE(validDesktopEntry(kShipped + "/" + name, &output)) << name << output.toStdString();
    }
    EXPECT_EQ(entryValue(kShipped + "/horavia.desktop", "Name"), "Horavia");
    EXPECT_EQ(entryValue(kShipped + "/horavia-admin.desktop", "Name"), "Horavia Admin");
    EXPECT_EQ(entryValue(kShipped + "/horavia.desktop", "GenericName"), "Projektzeiterfassung");
}

TEST(DesktopEntries, AutostartEntryStartsTheClientOnTheCompanyDatabase) {
    // A folder whose name needs every kind of quoting in an Exec line.
    QTemporaryDir top;
    // The folder name holds a space, &, $, a double quote and %, so the Exec lines written for a
    // database inside it must quote or escape each of them.
    const QString folder = top.filePath("Firma Müller & Söhne $HOME \"100%\"");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString database = folder + "/horavia.fdb";
    const QProcessEnvironment plain = QProcessEnvironment::systemEnvironment();
    // The demo command runs first so that a database exists at the path the entries name and the
    // client later attaches to.
    const Outcome demo = run(kBin + "/horavia-setup", {"demo", database}, plain);
    ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();

    struct Case {
        const char* label;
        QStringList options;
        QStringList clientArgs;
    } cases[] = {
        {"login dialog", {}, {database}},
        {"operating system's account", {"-ad"}, {database, "-ad"}},
    };
    for (const Case& c : cases) {
        // The folder is desktop-0 or desktop-1 from the option count, so the two cases write apart
        // and the login run below reads the -ad case.
        const QString dir = top.filePath(QString("desktop-%1").arg(c.options.size()));
        const Outcome setup =
            run(kBin + "/horavia-setup",
                QStringList{"desktop", database} + c.options + QStringList{"--dir", dir}, plain);
        ASSERT_EQ(setup.exitCode, 0) << c.label << setup.err.toStdString();
        const QString autostart = dir + "/autostart/horavia.desktop";
        struct Entry {
            QString file;
            QStringList command;
        } entries[] = {
            {autostart, QStringList{kBin + "/Horavia"} + c.clientArgs},
            {dir + "/applications/horavia.desktop", QStringList{kBin + "/Horavia"} + c.clientArgs},
            {dir + "/applications/horavia-admin.desktop", {kBin + "/Horavia_Admin", database}},
        };
        // Every written entry must pass the validator, and its Exec line, unquoted, must give
        // exactly the program and arguments. The admin entry gets only the database, with or
        // without -ad.
        for (const Entry& e : entries) {
            QString output;
            EXPECT_TRUE(validDesktopEntry(e.file, &output)) << e.file.toStdString() << output.toStdString();
            EXPECT_EQ(execArguments(entryValue(e.file, "Exec")), e.command)
                << c.label << " " << entryValue(e.file, "Exec").toStdString();
        }
    }

    // The desktop starts the autostart entry's command at the user's login: the client attaches to
    // the company's database and asks for the account's password (its login dialog stays open).
    const QStringList command =
        execArguments(entryValue(top.filePath("desktop-1/autostart/horavia.desktop"), "Exec"));
    // Program, database and -ad.
    ASSERT_EQ(command.size(), 3);
    QProcessEnvironment env = plain;
    // The offscreen platform lets the client start without a display. XDG_CONFIG_HOME points into
    // the temporary folder, so the client's settings stay out of the user's configuration.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HORAVIA_UNATTENDED", "1");
    env.insert("XDG_CONFIG_HOME", top.filePath("config"));
    QProcess client;
    client.setProcessEnvironment(env);
    client.start(command[0], command.mid(1));
    ASSERT_TRUE(client.waitForStarted());

    // A second attachment as the database administrator, used only to see whether the client has
    // attached.
    db::Attachment watch;
    watch.connect(database, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    // Each poll opens and commits its own transaction. It counts attachments other than its own
    // whose system flag is 0, and a failed query counts as none.
    const auto clientAttached = [&] {
        db::Transaction tr(watch, db::TransactionParams::concurrencyWait(), QStringLiteral("Watch"));
        // Embedded attachments carry no process id: the client's is the one besides this watch's.
        db::Statement q(tr, QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> "
                                           "CURRENT_CONNECTION and MON$SYSTEM_FLAG = 0"));
        const int attached = q.open() ? q.field(0).toInt() : 0;
        q.close();
        tr.commit();
        return attached > 0;
    };
    // Polls every 100 ms until the client is attached, 30 s have passed or the client has exited.
    // The two checks after the loop then report the final state.
    const QDeadlineTimer deadline(30000);
    while (!clientAttached() && !deadline.hasExpired() && client.state() == QProcess::Running)
        QThread::msleep(100);
    EXPECT_TRUE(clientAttached()) << client.readAllStandardError().toStdString();
    EXPECT_EQ(client.state(), QProcess::Running) << client.readAllStandardError().toStdString();
    ::kill(pid_t(client.processId()), SIGTERM); // the end of the desktop session
    ASSERT_TRUE(client.waitForFinished(10000));
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
    const QString errors = QString::fromUtf8(client.readAllStandardError());
    // The client must not have written any German error text to standard error while it ran.
    EXPECT_FALSE(errors.contains("Fehler")) << errors.toStdString();
    watch.disconnect();
}

} // namespace

// Qt removes its own options from argv before gtest reads the rest, and the application lives
// through every test.
int main(int argc, char** argv) {
    QApplication app(argc, argv); // for "über Horavia"
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
