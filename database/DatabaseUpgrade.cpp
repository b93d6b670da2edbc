/*
 * Upgrades a local database file of the one upgradable schema version by rebuilding it. The
 * original must be used by no one else. A fresh database is created from the setup scripts, its
 * tables, columns and generators checked against the original, and every row copied with triggers
 * inactive, read in key order from one snapshot of the original. Generator values are carried
 * over, the copy compared row by row, its version raised, and the files swapped: original to
 * backup, fresh copy to the original's name. Any failure before the swap drops and deletes the
 * fresh file.
 */
#include "DatabaseUpgrade.h"

#include "DatabaseSetup.h"
#include "VersionCheck.h"
#include "db/Connection.h"
#include "db/DbError.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <sys/stat.h>
#include <unistd.h>

namespace hx::database {

namespace {

// E.g. 12,000 rows commit after 5,000, after 10,000 and once more at the end.
constexpr int kRowsPerCommit = 5000;

[[noreturn]] void refuse(const QString& text) {
    db::throwClientError(db::kClientConversion, text);
}

// Quoting keeps catalogue names exactly as stored.
QString quoted(const QString& name) {
    return u'"' + name + u'"';
}

// Returns the first column of every row, trimmed because catalogue names come blank-padded; the
// relation is bound only when given.
QStringList names(db::Transaction& tr, const QString& sql, const QString& relation = {}) {
    db::Statement q(tr, sql);
    if (!relation.isNull()) q.set(0, relation);
    QStringList out;
    for (q.open(); !q.eof(); q.next())
        out << q.field(0).toString().trimmed();
    q.close();
    return out;
}

// User tables only: views are left out because they carry view BLR.
QStringList tables(db::Transaction& tr) {
    return names(tr, QStringLiteral("select RDB$RELATION_NAME from RDB$RELATIONS where "
                                    "coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null "
                                    "order by RDB$RELATION_NAME"));
}

QStringList columns(db::Transaction& tr, const QString& table) {
    return names(tr,
                 QStringLiteral("select RDB$FIELD_NAME from RDB$RELATION_FIELDS where RDB$RELATION_NAME = "
                                ":var0 order by RDB$FIELD_POSITION"),
                 table);
}

// The primary-key columns in key order; empty for a table without one.
QStringList primaryKey(db::Transaction& tr, const QString& table) {
    return names(tr,
                 QStringLiteral("select s.RDB$FIELD_NAME from RDB$RELATION_CONSTRAINTS c join "
                                "RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = c.RDB$INDEX_NAME where "
                                "c.RDB$RELATION_NAME = :var0 and c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                                "order by s.RDB$FIELD_POSITION"),
                 table);
}

QStringList generators(db::Transaction& tr) {
    return names(tr, QStringLiteral("select RDB$GENERATOR_NAME from RDB$GENERATORS where "
                                    "coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by RDB$GENERATOR_NAME"));
}

std::int64_t generatorValue(db::Transaction& tr, const QString& name) {
    // Increment 0 reads the generator's current value without advancing it.
    db::Statement q(tr, QStringLiteral("select gen_id(%1, 0) from RDB$DATABASE").arg(quoted(name)));
    q.open();
    const std::int64_t value = q.field(0).toInt64();
    q.close();
    return value;
}

std::int64_t rowCount(db::Transaction& tr, const QString& table) {
    db::Statement q(tr, QStringLiteral("select count(*) from %1").arg(quoted(table)));
    q.open();
    const std::int64_t count = q.field(0).toInt64();
    q.close();
    return count;
}

int storedVersion(db::Transaction& tr) {
    db::Statement q(tr, QStringLiteral("select KONF_VERSION from KONF where KONF_A_INDEX = 1"));
    // No KONF row with index 1 yields 0, which then fails both version checks.
    const int version = q.open() ? q.field(0).toInt() : 0;
    q.close();
    return version;
}

// Runs DDL on its own transaction, committed at once.
void runDdl(db::Attachment& database, const QString& sql) {
    db::Transaction tr(database, db::TransactionParams::concurrencyWait(), QStringLiteral("Upgrade"));
    database.executeImmediate(tr, sql);
    tr.commit();
}

// select reads all columns ordered by the primary key, so both databases deliver rows in the same
// order for copying and comparing.
struct Table {
    QString name;
    QStringList columns, key;
    QString select() const {
        QStringList list;
        for (const QString& c : columns)
            list << quoted(c);
        QStringList order;
        for (const QString& k : key)
            order << quoted(k);
        return QStringLiteral("select %1 from %2 order by %3")
            .arg(list.join(u','), quoted(name), order.join(u','));
    }
};

// Copies every row of the table from `from` to `to` (committing in batches); the row count.
qint64 copyRows(const Table& table, db::Transaction& from, db::Transaction& to) {
    QStringList list, params;
    for (int i = 0; i < table.columns.size(); ++i) {
        list << quoted(table.columns[i]);
        // Parameters :P0, :P1, ... match the select list by position, as both come from the same
        // column list.
        params << QStringLiteral(":P%1").arg(i);
    }
    db::Statement read(from, table.select());
    db::Statement insert(to, QStringLiteral("insert into %1 (%2) values (%3)")
                                 .arg(quoted(table.name), list.join(u','), params.join(u',')));
    qint64 rows = 0;
    for (read.open(); !read.eof(); read.next()) {
        for (int i = 0; i < table.columns.size(); ++i)
            insert.set(i, read.field(i));
        // A failed insert is reported with the row's key, e.g. "ID = 42".
        try {
            insert.execute();
        } catch (const db::DbError& e) {
            QStringList key;
            for (const QString& k : table.key)
                key << QStringLiteral("%1 = %2").arg(k, read.field(table.columns.indexOf(k)).toString());
            throw e.withPrefix(QStringLiteral("Die Zeile %1 der Tabelle %2 kann nicht übernommen werden:\n")
                                   .arg(key.join(QStringLiteral(", ")), table.name));
        }
        if (++rows % kRowsPerCommit == 0) {
            to.commit();
            to.start();
        }
    }
    read.close();
    // The final commit covers the last partial batch, e.g. the 2,000 rows after 10,000.
    to.commit();
    return rows;
}

// Compares the table's rows in both databases, in key order, value by value.
void compareRows(const Table& table, db::Transaction& a, db::Transaction& b) {
    // Counting first catches a missing or extra row before the slower value comparison.
    const std::int64_t countA = rowCount(a, table.name), countB = rowCount(b, table.name);
    if (countA != countB)
        refuse(QStringLiteral("Prüfung fehlgeschlagen: die Tabelle %1 hat %2 Zeilen statt %3.")
                   .arg(table.name)
                   .arg(countB)
                   .arg(countA));
    db::Statement left(a, table.select()), right(b, table.select());
    qint64 row = 0;
    // Walks both cursors in step; if only one ends, the tables diverge.
    for (left.open(), right.open(); !left.eof() || !right.eof(); left.next(), right.next(), ++row) {
        if (left.eof() != right.eof())
            refuse(QStringLiteral("Prüfung fehlgeschlagen: die Tabelle %1 endet nach %2 Zeilen.")
                       .arg(table.name)
                       .arg(row));
        // Compares raw field data; row numbers in the message count from 1.
        for (int i = 0; i < table.columns.size(); ++i)
            if (left.field(i).data() != right.field(i).data())
                refuse(QStringLiteral("Prüfung fehlgeschlagen: Tabelle %1, Zeile %2, Spalte %3: \"%4\" statt "
                                      "\"%5\".")
                           .arg(table.name)
                           .arg(row + 1)
                           .arg(table.columns[i], right.field(i).toString(), left.field(i).toString()));
    }
    left.close();
    right.close();
}

// Order does not matter but duplicates do, e.g. [A, A, B] differs from [A, B, B].
bool sameEntries(QStringList a, QStringList b) {
    a.sort();
    b.sort();
    return a == b;
}

// Nobody but this connection may use the database while it is copied.
void requireSoleUse(db::Transaction& tr, const QString& path) {
    // Counts other non-system attachments through the monitoring tables.
    db::Statement q(tr, QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> "
                                       "CURRENT_CONNECTION and coalesce(MON$SYSTEM_FLAG, 0) = 0"));
    q.open();
    const int others = q.field(0).toInt();
    q.close();
    if (others > 0)
        refuse(QStringLiteral("Die Datenbank %1 wird noch benutzt (%2 weitere Verbindungen). Bitte Horavia "
                              "und Horavia_Admin auf allen Arbeitsplätzen beenden und den Befehl "
                              "wiederholen.")
                   .arg(path)
                   .arg(others));
}

// Gives the new file the original's mode and owner; a remark when the owner cannot be kept.
QString keepOwnerAndMode(const QString& original, const QString& copy) {
    struct stat st {};
    const QByteArray from = QFile::encodeName(original), to = QFile::encodeName(copy);
    // Without a readable original there is nothing to carry over and no remark.
    if (::stat(from.constData(), &st) != 0) return {};
    ::chmod(to.constData(), st.st_mode & 07777);
    struct stat now {};
    // chown runs only when owner or group differs, and its failure becomes the remark instead of
    // an error.
    if (::stat(to.constData(), &now) == 0 && (now.st_uid != st.st_uid || now.st_gid != st.st_gid) &&
        ::chown(to.constData(), st.st_uid, st.st_gid) != 0)
        return QStringLiteral(
                   "Der Eigentümer der alten Datei (Benutzer %1, Gruppe %2) konnte nicht übernommen "
                   "werden; die neue Datei gehört dem aufrufenden Benutzer.")
            .arg(st.st_uid)
            .arg(st.st_gid);
    return {};
}

} // namespace

UpgradeReport UpgradeDatabase(const QString& path, const DbCredentials& credentials) {
    // The file checks and renames below need direct access to the file.
    if (db::Attachment::isServerPath(path))
        refuse(QStringLiteral(
            "Eine Datenbank auf einem Server wird nicht über das Netz umgestellt. Bitte auf dem Server "
            "selbst mit dem Dateipfad aufrufen (horavia-setup upgrade /pfad/datei.fdb), als root oder "
            "als Benutzer firebird, während kein Programm mit der Datenbank verbunden ist."));
    const QFileInfo info(path);
    if (!info.isFile())
        refuse(QStringLiteral("Die Datenbank %1 gibt es nicht (oder sie ist keine Datei).").arg(path));
    // E.g. "/data/h.fdb" becomes "/data/h.fdb.bak-N", N being the upgradable version.
    const QString backup = QStringLiteral("%1.bak-%2").arg(path).arg(kUpgradableSchemaVersion);
    const QString fresh = QStringLiteral("%1.neu-%2").arg(path).arg(kSchemaVersion);

    UpgradeReport report;
    report.backupPath = backup;
    db::Attachment old;
    old.connect(path, credentials.user, credentials.password);
    // One snapshot of the original for copying and comparing.
    db::Transaction source(old, db::TransactionParams::concurrencyWait(), QStringLiteral("Original"));
    const int version = storedVersion(source);
    if (version == kSchemaVersion)
        refuse(QStringLiteral("Die Datenbank %1 hat schon die Version %2.").arg(path, VersionText(version)));
    if (version != kUpgradableSchemaVersion)
        refuse(QStringLiteral("Die Datenbank %1 hat die Version %2; umgestellt wird nur die Version %3.")
                   .arg(path, VersionText(version), VersionText(kUpgradableSchemaVersion)));
    // Leftover files are refused rather than overwritten.
    if (QFileInfo::exists(backup))
        refuse(QStringLiteral("Die Sicherung %1 existiert schon und wird nicht überschrieben.").arg(backup));
    if (QFileInfo::exists(fresh))
        refuse(QStringLiteral("Die Datei %1 liegt noch von einem abgebrochenen Lauf da; bitte prüfen und "
                              "entfernen.")
                   .arg(fresh));
    // Checked before any work so no one is writing while the snapshot is copied.
    requireSoleUse(source, path);

    db::Attachment target;
    // From here any failure falls into the catch, which removes the fresh database.
    CreateDatabase(target, fresh, credentials);
    try {
        db::Transaction copy(target, db::TransactionParams::concurrencyWait(), QStringLiteral("Kopie"));
        const QStringList oldTables = tables(source), newTables = tables(copy);
        if (!sameEntries(oldTables, newTables))
            refuse(QStringLiteral("Die Tabellen der Datenbank passen nicht zur Version %1: %2")
                       .arg(VersionText(kUpgradableSchemaVersion), oldTables.join(QStringLiteral(", "))));
        std::vector<Table> list;
        for (const QString& name : oldTables) {
            Table t{name, columns(source, name), primaryKey(source, name)};
            // Columns compare as sets, so order may differ; a keyless table is refused because
            // select needs a key to order by.
            if (!sameEntries(t.columns, columns(copy, name)) || t.key.isEmpty())
                refuse(QStringLiteral("Die Spalten der Tabelle %1 passen nicht zur Version %2.")
                           .arg(name, VersionText(kUpgradableSchemaVersion)));
            list.push_back(t);
        }
        // Triggers would fill in or count what the original already holds.
        const QStringList triggers =
            names(copy, QStringLiteral("select RDB$TRIGGER_NAME from RDB$TRIGGERS where "
                                       "coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$TRIGGER_INACTIVE = 0"));
        // Committed before the trigger changes, which each run on their own transaction.
        copy.commit();
        for (const QString& trigger : triggers)
            runDdl(target, QStringLiteral("alter trigger %1 inactive").arg(quoted(trigger)));
        {
            db::Transaction clear(target, db::TransactionParams::concurrencyWait(), QStringLiteral("Kopie"));
            // The defaults script filled KONF; emptying it lets the original's configuration rows
            // copy without collision.
            db::Statement(clear, QStringLiteral("delete from KONF")).execute();
            clear.commit();
        }
        for (const Table& t : list)
            report.rows += copyRows(t, source, copy);
        report.tables = int(list.size());
        const QStringList sequences = generators(source);
        if (!sameEntries(sequences, generators(copy)))
            refuse(QStringLiteral("Die Generatoren der Datenbank passen nicht zur Version %1.")
                       .arg(VersionText(kUpgradableSchemaVersion)));
        copy.commit();
        // Copying with triggers off leaves generators untouched, so each takes the original's
        // current value.
        for (const QString& g : sequences)
            runDdl(target,
                   QStringLiteral("set generator %1 to %2").arg(quoted(g)).arg(generatorValue(source, g)));
        // Triggers are active again before the copy is verified and used.
        for (const QString& trigger : triggers)
            runDdl(target, QStringLiteral("alter trigger %1 active").arg(quoted(trigger)));

        // Verified against the original before anything is renamed.
        for (const Table& t : list)
            compareRows(t, source, copy);
        for (const QString& g : sequences)
            if (generatorValue(source, g) != generatorValue(copy, g))
                refuse(QStringLiteral("Prüfung fehlgeschlagen: der Generator %1 hat einen anderen Wert.")
                           .arg(g));
        // The version is raised only after every check passed.
        db::Statement raise(copy, QStringLiteral("update KONF set KONF_VERSION = :var0"));
        raise.set(0, kSchemaVersion);
        raise.execute();
        copy.commit();
        // Repeated because a connection opened during the copy could have changed the original
        // outside the snapshot.
        requireSoleUse(source, path);
        source.commit();
    } catch (...) {
        // Drop errors are ignored so the original failure propagates; the file is removed in case
        // the drop did not.
        try {
            target.dropDatabase();
        } catch (...) {
        }
        QFile::remove(fresh);
        throw;
    }
    // Both connections close before any file is renamed.
    target.disconnect();
    old.disconnect();

    report.remarks = keepOwnerAndMode(path, fresh);
    // The original moves to the backup first; if that fails it stays untouched and the fresh file
    // is discarded.
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(backup).constData()) != 0) {
        QFile::remove(fresh);
        refuse(QStringLiteral("Die Datenbank %1 kann nicht in %2 umbenannt werden; sie bleibt unverändert.")
                   .arg(path, backup));
    }
    // On failure the backup is renamed back to the original name and the fresh file removed.
    if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0) {
        ::rename(QFile::encodeName(backup).constData(), QFile::encodeName(path).constData());
        QFile::remove(fresh);
        refuse(QStringLiteral("Die neue Datenbank kann nicht unter dem Namen %1 abgelegt werden; die alte "
                              "bleibt unverändert.")
                   .arg(path));
    }
    return report;
}

} // namespace hx::database
