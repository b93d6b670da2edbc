// horavia-setup: creates Horavia databases, the credentials file hrx.pss and the desktop entries
// of a workstation.
#include "Clock.h"
#include "DatabaseSetup.h"
#include "DatabaseUpgrade.h"
#include "DemoData.h"
#include "DesktopEntries.h"
#include "ProgramFiles.h"
#include "ProgramInfo.h"
#include "ServerAccount.h"
#include "Startup.h"
#include "VersionCheck.h"
#include "db/Connection.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

// The German usage text: main prints it for --help, and usage prints it for any call it does not
// recognise.
const char* const kUsage =
    "Aufruf:\n"
    "  horavia-setup create DB          leere Datenbank mit Konfiguration anlegen\n"
    "  horavia-setup demo DB            Datenbank mit Demo-Firma anlegen\n"
    "  horavia-setup upgrade DB         Datenbank der Version 3.2.01 auf die Version dieser\n"
    "                                   Programme umstellen (nur als Dateipfad; alle Programme\n"
    "                                   vorher beenden; die alte Datei bleibt als DB.bak-3201)\n"
    "  horavia-setup credentials USER PASSWORT [--dir ORDNER]\n"
    "                                   hrx.pss schreiben (Standard: /etc/horavia bei einer\n"
    "                                   Installation, sonst der Programmordner)\n"
    "  horavia-setup server-user DB USER PASSWORT [--dir ORDNER]\n"
    "                                   Firebird-Benutzer für die Programme anlegen, nur mit\n"
    "                                   Rechten auf die Tabellen und Prozeduren von Horavia,\n"
    "                                   und hrx.pss für ihn schreiben\n"
    "  horavia-setup desktop DB [-ad] [--dir ORDNER]\n"
    "                                   Autostart- und Menüeinträge: Horavia startet bei der\n"
    "                                   Anmeldung mit DB (mit -ad angemeldet mit dem Konto des\n"
    "                                   Betriebssystems); als root für alle Benutzer\n"
    "                                   (/etc/xdg/autostart, /usr/local/share/applications),\n"
    "                                   sonst für den eigenen (~/.config/autostart,\n"
    "                                   ~/.local/share/applications); mit --dir in ORDNER/autostart\n"
    "                                   und ORDNER/applications\n"
    "  horavia-setup --help             diese Hilfe anzeigen\n"
    "  horavia-setup --version          die Version anzeigen\n"
    "DB ist ein Dateipfad (eingebettet) oder host:/pfad/datei.fdb (Firebird-Server).\n"
    "Das Konto für neue Datenbanken: HORAVIA_DB_USER / HORAVIA_DB_PASSWORD.";

// Exit status 2 marks a wrong call; failures while working return 1.
int usage() {
    std::fprintf(stderr, "%s\n", kUsage);
    return 2;
}

// Converted to the local 8-bit encoding, so umlauts print in the terminal's charset.
void print(const QString& text) {
    std::printf("%s\n", text.toLocal8Bit().constData());
}

// Server paths such as host:/pfad/datei.fdb pass unchanged. File paths become absolute against the
// current folder, so firma.fdb run from /home/x becomes /home/x/firma.fdb and still works from a
// desktop entry.
QString databaseArgument(const QString& path) {
    return hx::db::Attachment::isServerPath(path) ? path : QDir().absoluteFilePath(path);
}

// Writes a desktop entry (replacing an older one of ours); false with a message on failure.
bool writeEntry(const QString& folder, const QString& fileName, const QString& content) {
    const QString path = QDir(folder).filePath(fileName);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so an older
    // entry stays intact if writing fails.
    QSaveFile file(path);
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || file.write(content.toUtf8()) < 0 ||
        !file.commit()) {
        std::fprintf(stderr, "%s kann nicht geschrieben werden: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        return false;
    }
    // Mode 0644, so all users can read entries placed in the system-wide folders.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    print(QStringLiteral("%1 geschrieben").arg(path));
    return true;
}

// desktop DB [-ad] [--dir ORDNER]: the client's autostart entry and the menu entries of both
// programs with the company's database.
int writeDesktopEntries(const QStringList& args) {
    // main only calls this with at least two arguments, so args[1] exists.
    const QString database = databaseArgument(args[1]);
    bool automaticLogin = false;
    std::optional<QString> dir;
    // -ad and --dir are each accepted once. -ad is refused once --dir has been seen, so "DB --dir
    // X -ad" gives the usage text. Any other argument also gives the usage text.
    for (qsizetype i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("-ad") && !automaticLogin && !dir)
            automaticLogin = true;
        else if (args[i] == QLatin1String("--dir") && i + 1 < args.size() && !dir)
            dir = args[++i];
        else
            return usage();
    }
    // Both programs are expected in the program folder, but only the client is checked before
    // writing.
    const QString client = QDir(hx::ProgramFolder()).filePath(QStringLiteral("Horavia"));
    const QString admin = QDir(hx::ProgramFolder()).filePath(QStringLiteral("Horavia_Admin"));
    if (!QFileInfo(client).isExecutable()) {
        std::fprintf(stderr, "Das Programm %s fehlt.\n", qPrintable(client));
        return 1;
    }
    QString autostart, applications;
    // --dir takes priority. Without it, root writes the system-wide folders and anyone else writes
    // the XDG config and data folders of their own account.
    if (dir) {
        autostart = QDir(*dir).filePath(QStringLiteral("autostart"));
        applications = QDir(*dir).filePath(QStringLiteral("applications"));
    } else if (::geteuid() == 0) {
        autostart = QStringLiteral("/etc/xdg/autostart");
        applications = QStringLiteral("/usr/local/share/applications");
    } else {
        autostart = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                    QStringLiteral("/autostart");
        applications = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                       QStringLiteral("/applications");
    }
    using hx::tools::DesktopProgram;
    // Only the client gets -ad; the admin program is always started with just the database.
    QStringList clientCommand{client, database};
    if (automaticLogin) clientCommand += QStringLiteral("-ad");
    const QString clientEntry = hx::tools::DesktopEntryWithCommand(
        hx::tools::ShippedDesktopEntry(DesktopProgram::Client), clientCommand);
    const QString adminEntry = hx::tools::DesktopEntryWithCommand(
        hx::tools::ShippedDesktopEntry(DesktopProgram::Admin), {admin, database});
    const QString clientFile = hx::tools::DesktopEntryFileName(DesktopProgram::Client);
    // The writes stop at the first failure. The autostart entry is written first, then the client
    // and admin menu entries, and the client's content is the same in both of its files.
    const bool written =
        writeEntry(autostart, clientFile, clientEntry) && writeEntry(applications, clientFile, clientEntry) &&
        writeEntry(applications, hx::tools::DesktopEntryFileName(DesktopProgram::Admin), adminEntry);
    return written ? 0 : 1;
}

} // namespace

// --help and --version are answered before QCoreApplication is created.
int main(int argc, char** argv) {
    switch (hx::InfoRequested(argc, argv)) {
    case hx::InfoRequest::Help:
        return hx::PrintInfo(QString::fromUtf8(kUsage));
    case hx::InfoRequest::Version:
        return hx::PrintInfo(QStringLiteral("horavia-setup ") + hx::AboutVersionText());
    case hx::InfoRequest::None:
        break;
    }
    QCoreApplication app(argc, argv);
    // Drops the program name, so args[0] is the command.
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) return usage();
    const QString command = args[0];
    try {
        // create and demo each take exactly one argument, the database. demo also fills in data,
        // with bookings reaching up to today's date from Clock.
        if ((command == QLatin1String("create") || command == QLatin1String("demo")) && args.size() == 2) {
            const QString path = databaseArgument(args[1]);
            hx::db::Attachment database;
            hx::database::CreateDatabase(database, path, hx::defaultCredentials());
            if (command == QLatin1String("demo")) hx::tools::CreateDemoData(database, hx::Clock::today());
            database.disconnect();
            print(QStringLiteral("Datenbank angelegt: %1").arg(path));
            return 0;
        }
        if (command == QLatin1String("upgrade") && args.size() == 2) {
            const QString path = databaseArgument(args[1]);
            // The report gives the number of tables and rows carried over, the path of the kept
            // backup, and optional remarks.
            const hx::database::UpgradeReport report =
                hx::database::UpgradeDatabase(path, hx::defaultCredentials());
            // The first arg call fills %1 and %2; each later arg call fills the next lowest
            // placeholder, %3, %4 and %5.
            print(QStringLiteral("Datenbank umgestellt auf die Version %1: %2 (%3 Tabellen, %4 Zeilen "
                                 "übernommen und verglichen).\nDie alte Datei bleibt als %5 erhalten; sie "
                                 "kann gelöscht werden, sobald die Programme mit der neuen arbeiten.")
                      .arg(hx::VersionText(hx::kSchemaVersion), path)
                      .arg(report.tables)
                      .arg(report.rows)
                      .arg(report.backupPath));
            if (!report.remarks.isEmpty()) print(report.remarks);
            return 0;
        }
        // Only two forms are accepted: "credentials USER PASSWORT" or "credentials USER PASSWORT
        // --dir ORDNER", with --dir exactly at that position.
        if (command == QLatin1String("credentials") &&
            (args.size() == 3 || (args.size() == 5 && args[3] == "--dir"))) {
            const QString folder =
                args.size() == 5 ? args[4] : hx::CredentialsTargetFolder(hx::ProgramFolder());
            if (!hx::WriteCredentialsFile(folder, {args[1], args[2]})) {
                std::fprintf(stderr,
                             "hrx.pss kann in %s nicht geschrieben werden (existiert schon, oder Zeichen "
                             "außerhalb ISO8859_1).\n",
                             qPrintable(folder));
                return 1;
            }
            print(QStringLiteral("%1 geschrieben").arg(QDir(folder).filePath(QStringLiteral("hrx.pss"))));
            return 0;
        }
        // Connects with the owner account, creates the program user, and then writes hrx.pss with
        // the new user's credentials. If the file cannot be written, the user stays created and
        // the exit status is 1.
        if (command == QLatin1String("server-user") &&
            (args.size() == 4 || (args.size() == 6 && args[4] == "--dir"))) {
            const QString folder =
                args.size() == 6 ? args[5] : hx::CredentialsTargetFolder(hx::ProgramFolder());
            hx::db::Attachment database;
            const hx::DbCredentials owner = hx::defaultCredentials();
            database.connect(args[1], owner.user, owner.password);
            hx::tools::CreateProgramUser(database, args[2], args[3]);
            database.disconnect();
            print(QStringLiteral("Benutzer %1 angelegt.").arg(args[2]));
            if (!hx::WriteCredentialsFile(folder, {args[2], args[3]})) {
                std::fprintf(stderr, "hrx.pss kann in %s nicht geschrieben werden (existiert schon?).\n",
                             qPrintable(folder));
                return 1;
            }
            print(QStringLiteral("%1 geschrieben").arg(QDir(folder).filePath(QStringLiteral("hrx.pss"))));
            return 0;
        }
        // The desktop command checks its further arguments itself.
        if (command == QLatin1String("desktop") && args.size() >= 2) return writeDesktopEntries(args);
    } catch (const hx::db::DbError& e) {
        std::fprintf(stderr, "%s\n", e.text().toLocal8Bit().constData());
        return 1;
    }
    // Any command, or argument count, that matches no branch gets the usage text.
    return usage();
}
