// horavia-setup: creates Horavia databases and the credentials file hrx.pss.
#include "Clock.h"
#include "DatabaseSetup.h"
#include "DemoData.h"
#include "ServerAccount.h"
#include "db/Connection.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

namespace {

int usage() {
    std::fprintf(stderr,
                 "Aufruf:\n"
                 "  horavia-setup create DB          leere Datenbank mit Konfiguration anlegen\n"
                 "  horavia-setup demo DB            Datenbank mit Demo-Firma anlegen\n"
                 "  horavia-setup credentials USER PASSWORT [--dir ORDNER]\n"
                 "                                   hrx.pss schreiben (Standard: Programmordner)\n"
                 "  horavia-setup server-user DB USER PASSWORT [--dir ORDNER]\n"
                 "                                   Firebird-Benutzer für die Programme anlegen, nur mit\n"
                 "                                   Rechten auf die Tabellen und Prozeduren von Horavia,\n"
                 "                                   und hrx.pss für ihn schreiben\n"
                 "DB ist ein Dateipfad (eingebettet) oder host:/pfad/datei.fdb (Firebird-Server).\n"
                 "Das Konto für neue Datenbanken: HORAVIA_DB_USER / HORAVIA_DB_PASSWORD.\n");
    return 2;
}

void print(const QString& text) {
    std::printf("%s\n", text.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) return usage();
    const QString command = args[0];
    try {
        if ((command == QLatin1String("create") || command == QLatin1String("demo")) && args.size() == 2) {
            const QString path =
                hx::db::Attachment::isServerPath(args[1]) ? args[1] : QDir().absoluteFilePath(args[1]);
            hx::db::Attachment database;
            hx::database::CreateDatabase(database, path, hx::defaultCredentials());
            if (command == QLatin1String("demo")) hx::tools::CreateDemoData(database, hx::Clock::today());
            database.disconnect();
            print(QStringLiteral("Datenbank angelegt: %1").arg(path));
            return 0;
        }
        if (command == QLatin1String("credentials") &&
            (args.size() == 3 || (args.size() == 5 && args[3] == "--dir"))) {
            const QString folder = args.size() == 5 ? args[4] : QCoreApplication::applicationDirPath();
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
        if (command == QLatin1String("server-user") &&
            (args.size() == 4 || (args.size() == 6 && args[4] == "--dir"))) {
            const QString folder = args.size() == 6 ? args[5] : QCoreApplication::applicationDirPath();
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
    } catch (const hx::db::DbError& e) {
        std::fprintf(stderr, "%s\n", e.text().toLocal8Bit().constData());
        return 1;
    }
    return usage();
}
