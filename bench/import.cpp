// The admin program's project import ("Horavia_Admin DB -IP"): files of 2,000, 10,000 and 100,000
// lines into an embedded database whose project table grows with each file (the 100,000 lines
// arrive on top of the 12,000 projects before), then 100,000 lines of names that all exist (the
// check of taken names alone), and a cancel at half of 100,000 lines (nothing may stay). Prints
// the seconds and lines per second of each; the goal is 100,000 lines in under 30 s.
#include "BenchSupport.h"
#include "DatabaseSetup.h"
#include "Messages.h"
#include "ProjectImport.h"
#include "db/Connection.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

using namespace hx;
using namespace hx::admin;
using bench::NowMs;
using bench::say;

namespace {

QString writeFile(const QString& path, const QString& prefix, int lines) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("Importdatei");
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("%1 Bürobau %2\tHalle Süd %2\t%3\t%4,50\r\n")
                    .arg(prefix)
                    .arg(i)
                    .arg(QLatin1Char("STW"[i % 3]))
                    .arg(i % 1000)
                    .toUtf8();
    f.write(text);
    return path;
}

int projects(db::Attachment& database) {
    db::Transaction t(database, db::TransactionParams::readCommittedNowait(), "count");
    t.start();
    db::Statement q(t, QStringLiteral("select count(*) from PROJ"));
    const int n = q.open() ? q.field(0).toInt() : -1;
    q.close();
    t.commit();
    return n;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ScriptedMessages messages; // the import's messages are counted, not shown
    const bool ok = bench::Guarded([&] {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bench-import.fdb"));
        db::Attachment database;
        database::CreateDatabase(database, path, {QStringLiteral("SYSDBA"), QStringLiteral("masterkey")});
        db::Transaction transaction(database, db::TransactionParams::readCommittedNowait(), "IBTransaction1");
        say("Projektimport: eingebettete Datenbank %s", qPrintable(path));
        say("%-44s %10s %10s %12s %12s", "Datei", "Zeilen", "Sekunden", "Zeilen/s", "Projekte");
        using O = ImportResult::Outcome;
        const auto run = [&](const char* what, const QString& prefix, int lines,
                             const ImportProgress& progress, O expected, int expectedImported) {
            const QString file = writeFile(dir.filePath(prefix + QStringLiteral(".dat")), prefix, lines);
            const double start = NowMs();
            const ImportResult r = ImportProjects(transaction, file, progress);
            const double seconds = (NowMs() - start) / 1000;
            say("%-44s %10d %10.2f %12.0f %12d", what, lines, seconds, lines / seconds, projects(database));
            if (r.outcome != expected || r.imported != expectedImported)
                throw std::runtime_error("unerwartetes Ergebnis des Imports");
        };
        run("neue Namen", QStringLiteral("A"), 2000, {}, O::Imported, 2000);
        run("neue Namen", QStringLiteral("B"), 10000, {}, O::Imported, 10000);
        run("neue Namen, Tabelle mit 12.000 Projekten", QStringLiteral("C"), 100000, {}, O::Imported, 100000);
        run("alle Namen vorhanden", QStringLiteral("C"), 100000, {}, O::Imported, 0);
        run(
            "Abbruch bei der Hälfte (nichts bleibt)", QStringLiteral("D"), 100000,
            [](int done, int total) { return done < total / 2; }, O::Cancelled, 0);
        if (projects(database) != 112000) throw std::runtime_error("der Abbruch hat Projekte hinterlassen");
        database.dropDatabase();
    });
    return ok ? 0 : 1;
}
