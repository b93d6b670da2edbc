// "horavia-setup upgrade" on a database built by the previous schema version (ISO8859_1, its
// schema kept in tests/fixtures): every row and text of every table survives exactly, generators
// keep their values, the version is raised, the original stays as the backup; an upgrade that
// fails or is refused leaves the original as it was; a server path is refused.
#include "DatabaseSetup.h"
#include "DatabaseUpgrade.h"
#include "TestDatabase.h"
#include "VersionCheck.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace hx;

namespace {

// Reads a file from HX_FIXTURE_DIR as UTF-8; a missing file records a failure and yields an empty
// text rather than stopping the test.
QString fixture(const char* name) {
    QFile file(QStringLiteral(HX_FIXTURE_DIR "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

// Latin-1 text as the previous version could hold it: umlauts and signs of ISO 8859-1.
const QString kUmlauts = QString::fromUtf8("Grüße aus Köln: Ärger über Öl, Maß ½ © «Ü» ÿ");

// One column as read from the system tables by columnsOf.
struct Column {
    QString name;
    int type = 0;   // RDB$FIELD_TYPE
    int length = 0; // characters of a text column
};

// Joins each column to its domain for the type and character length (0 for columns without one),
// ordered by position, so index i is the table's i-th column.
std::vector<Column> columnsOf(db::Transaction& tr, const QString& table) {
    db::Statement q(tr,
                    "select trim(r.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, coalesce(f.RDB$CHARACTER_LENGTH, 0) "
                    "from RDB$RELATION_FIELDS r join RDB$FIELDS f on f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE "
                    "where r.RDB$RELATION_NAME = :t order by r.RDB$FIELD_POSITION");
    q.set("t", table);
    std::vector<Column> out;
    for (const auto& row : q.fetchAll())
        out.push_back({row[0].toString(), row[1].toInt(), row[2].toInt()});
    return out;
}

// Tables without a system flag that are not views, sorted by name, so fill and dump walk them in
// the same order.
QStringList userTables(db::Transaction& tr) {
    db::Statement q(
        tr, "select trim(RDB$RELATION_NAME) from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
            "and RDB$VIEW_BLR is null order by 1");
    QStringList out;
    for (const auto& row : q.fetchAll())
        out << row[0].toString();
    return out;
}

// A value for every column of row `row` of a table: texts of umlauts cut to the column, numbers and
// times that differ from row to row and column to column.
db::Value valueFor(const Column& c, int row, int position) {
    // The calendar's byte strings are hex text.
    if (c.name == "RESOURCEID" || c.name == "REMINDERRESOURCES" || c.name == "RECURRENCEINFO")
        return QStringLiteral("0A1B2C3D4E5F").left(2 * row);
    // Type codes of the Firebird system tables.
    switch (c.type) {
    case 14: // CHAR
        // A one-character CHAR holds a flag, "Y" on odd rows and "N" on even ones; longer CHARs
        // get the umlaut text cut to the column length.
        return c.length == 1 ? db::Value(row % 2 ? "Y" : "N") : db::Value(kUmlauts.left(c.length));
    case 37: // VARCHAR
        // Starts at row + position, so neighbouring cells differ; e.g. row 2, position 2 starts at
        // character 4. trimmed() drops blanks the cut leaves at either end.
        return kUmlauts.repeated(20).mid(row + position, c.length).trimmed();
    case 261: // text BLOB
        // The row number at the end tells the rows apart; the test reads MAILS_BLOB back as this
        // text for row 1.
        return kUmlauts.repeated(50) + QString::number(row);
    case 12:
        // DATE: 1 May 2024 plus row + position days.
        return QDate(2024, 5, 1).addDays(row + position);
    case 13:
        // TIME: 08:00 plus row + position minutes; e.g. row 3, position 2 gives 08:05.
        return QTime(8, 0).addSecs(60 * (row + position));
    case 35:
        // TIMESTAMP: one hour per row plus position seconds.
        return QDateTime(QDate(2024, 5, 1), QTime(7, 0)).addSecs(3600 * row + position);
    default:
        // Numbers: e.g. row 2, position 5 gives 2005; a key in position 0 holds 1000, 2000, 3000,
        // which the lookups of USER_NR 2000 and MAILS_USER_NR 1000 rely on.
        return 1000 * row + position;
    }
}

// Fills every table of the previous schema with rows (KONF: its one row) holding umlauts in every
// text column, and sets every generator.
void fill(db::Attachment& database) {
    // All rows go in under one transaction, committed once.
    db::Transaction tr(database, db::TransactionParams::concurrencyWait());
    for (const QString& table : userTables(tr)) {
        const auto columns = columnsOf(tr, table);
        // KONF already holds its one row, so it is updated rather than inserted.
        const bool konf = table == "KONF";
        QStringList names, params, sets;
        std::vector<std::size_t> written;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            names << '"' + columns[i].name + '"';
            params << QStringLiteral(":p%1").arg(i);
            // KONF's index and version are not written, so the row is still found by KONF_A_INDEX
            // = 1 and the schema version stays that of the previous version.
            if (!konf || (columns[i].name != "KONF_A_INDEX" && columns[i].name != "KONF_VERSION")) {
                sets << QStringLiteral("\"%1\" = :p%2").arg(columns[i].name).arg(i);
                written.push_back(i);
            }
        }
        // Prepared once per table and executed once per row with new parameters.
        db::Statement write(
            tr, konf ? QStringLiteral("update KONF set %1 where KONF_A_INDEX = 1").arg(sets.join(','))
                     : QStringLiteral("insert into \"%1\" (%2) values (%3)")
                           .arg(table, names.join(','), params.join(',')));
        for (int row = 1; row <= (konf ? 1 : 3); ++row) {
            for (std::size_t i : written)
                write.set(QStringLiteral("p%1").arg(i), valueFor(columns[i], row, int(i)));
            write.execute();
        }
    }
    tr.commit();
    // Each generator is set in its own transaction to 111 more than the one before: 211, 322, 433
    // and so on.
    int value = 100;
    for (const char* g : {"GEN_USER_NR", "GEN_USERPROJ_NR", "GEN_GROUP_NR", "GEN_SCHUDLE_ID",
                          "GEN_SCHEDULE_CHANGES", "GEN_TODO_ID", "GEN_PRTODO_ID"}) {
        db::Transaction g1(database, db::TransactionParams::concurrencyWait());
        database.executeImmediate(
            g1, QStringLiteral("set generator %1 to %2").arg(QLatin1String(g)).arg(value += 111));
        g1.commit();
    }
}

// Every row of every table as text (sorted, so that the order of reading does not matter),
// without the columns named in `skip`; and every generator's value.
QStringList dump(db::Attachment& database, const QStringList& skip = {}) {
    db::Transaction tr(database, db::TransactionParams::concurrencyWait());
    QStringList out;
    for (const QString& table : userTables(tr)) {
        db::Statement q(tr, QStringLiteral("select * from \"%1\"").arg(table));
        QStringList rows;
        // NULL is written as the word, so a null and an empty text differ in the dump.
        for (q.open(); !q.eof(); q.next()) {
            QStringList fields;
            for (int i = 0; i < q.fieldCount(); ++i)
                if (!skip.contains(q.fieldName(i)))
                    fields << q.fieldName(i) + '=' + (q.field(i).isNull() ? "NULL" : q.field(i).toString());
            rows << table + ": " + fields.join('|');
        }
        q.close();
        // Rows are sorted within their table; tables keep their name order.
        rows.sort();
        out += rows;
    }
    db::Statement g(
        tr, "select trim(RDB$GENERATOR_NAME) from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
            "order by 1");
    for (const auto& row : g.fetchAll()) {
        // gen_id with step 0 reads the value without moving it.
        db::Statement v(tr, QStringLiteral("select gen_id(%1, 0) from RDB$DATABASE").arg(row[0].toString()));
        v.open();
        out << QStringLiteral("generator %1 = %2").arg(row[0].toString(), v.field(0).toString());
        v.close();
    }
    tr.commit();
    return out;
}

// First column of the first row, or a null Value when there is none, in its own committed
// transaction.
db::Value scalar(db::Attachment& database, const QString& sql) {
    db::Transaction tr(database, db::TransactionParams::concurrencyWait());
    db::Statement q(tr, sql);
    const db::Value v = q.open() ? q.field(0) : db::Value();
    q.close();
    tr.commit();
    return v;
}

// Databases of the previous version on the target (a local file or the test server), dropped again
// in TearDown.
class Upgrade : public ::testing::Test {
protected:
    void SetUp() override {
        HX_REQUIRE_TARGET();
        // On the server the credentials come from the environment; locally the fixed embedded ones
        // are used.
        user = test::TestTarget::server() ? qEnvironmentVariable("HORAVIA_TEST_SERVER_USER", "SYSDBA")
                                          : QStringLiteral("SYSDBA");
        password = test::TestTarget::server() ? qEnvironmentVariable("HORAVIA_TEST_SERVER_PASSWORD")
                                              : QStringLiteral("masterkey");
        // Local databases go into a directory with a non-ASCII name, so paths with umlauts are
        // exercised too.
        ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromUtf8("Büro")));
    }
    // Drops every database this test made; a path that was never created or was already removed
    // throws, which is ignored.
    void TearDown() override {
        for (const QString& path : made) {
            try {
                db::Attachment a;
                a.connect(path, user, password);
                a.dropDatabase();
            } catch (...) {
            }
        }
    }
    QString newPath(const char* name) {
        const QString file =
            QStringLiteral("%1-%2.fdb").arg(QLatin1String(name), QUuid::createUuid().toString(QUuid::Id128));
        const QString path = test::TestTarget::server()
                                 ? qEnvironmentVariable("HORAVIA_TEST_SERVER") + u'/' + file
                                 : dir.filePath(QString::fromUtf8("Büro/") + file);
        // Recorded before creation, so TearDown covers it even if a later step fails.
        made << path;
        return path;
    }
    // A database as the previous version created it, filled; left disconnected.
    QString previousVersionDatabase(const char* name) {
        const QString path = newPath(name);
        db::Attachment a;
        // Created in ISO8859_1, the character set of the previous version.
        a.create(path, user, password, QStringLiteral("ISO8859_1"));
        // The defaults script runs after the schema and leaves the KONF row that fill updates.
        database::RunSqlScript(a, fixture("schema-3201.sql"));
        database::RunSqlScript(a, fixture("defaults-3201.sql"));
        fill(a);
        return path;
    }
    DbCredentials credentials() const { return {user, password}; }

    QTemporaryDir dir;
    QString user, password;
    QStringList made;
};

TEST_F(Upgrade, EveryRowTextAndGeneratorSurvivesTheVersionRisesAndTheOriginalIsKept) {
    if (test::TestTarget::server())
        GTEST_SKIP() << "converts a file of this machine; the server run is below";
    const QString path = previousVersionDatabase("alt");
    QStringList before;
    {
        // Scoped, so this attachment is closed before the setup tool runs; a connected program
        // makes the upgrade refuse.
        db::Attachment a;
        a.connect(path, user, password);
        before = dump(a);
        EXPECT_EQ(scalar(a, "select trim(RDB$CHARACTER_SET_NAME) from RDB$DATABASE").toString(), "ISO8859_1");
    }
    // More than 30 dump lines, so fill is known to have written data.
    ASSERT_GT(before.size(), 30);
    ASSERT_TRUE(before.join('\n').contains(QString::fromUtf8("Grüße aus Köln"))) << "umlauts stored";

    // The command of the set-up tool, as a user runs it.
    QProcess setup;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HORAVIA_DB_USER", user);
    env.insert("HORAVIA_DB_PASSWORD", password);
    setup.setProcessEnvironment(env);
    setup.start(QStringLiteral(HX_BIN_DIR "/horavia-setup"), {"upgrade", path});
    // Allows the tool up to five minutes.
    ASSERT_TRUE(setup.waitForFinished(300000));
    const QString out = QString::fromUtf8(setup.readAllStandardOutput());
    const QString err = QString::fromUtf8(setup.readAllStandardError());
    ASSERT_EQ(setup.exitCode(), 0) << err.toStdString();
    // The backup is the original file under a new name; it is recorded in `made` so TearDown drops
    // it as well.
    const QString backup = path + ".bak-3201";
    made << backup;
    EXPECT_TRUE(out.contains(QString::fromUtf8("Datenbank umgestellt auf die Version %1: %2")
                                 .arg(VersionText(kSchemaVersion), path)))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QString::fromUtf8("Die alte Datei bleibt als %1 erhalten").arg(backup)))
        << out.toStdString();
    // The temporary new copy must be gone after a successful upgrade.
    EXPECT_FALSE(QFile::exists(path + ".neu-3202"));

    db::Attachment upgraded, original;
    upgraded.connect(path, user, password);
    original.connect(backup, user, password);
    EXPECT_EQ(scalar(upgraded, "select KONF_VERSION from KONF where KONF_A_INDEX = 1").toInt(),
              kSchemaVersion);
    EXPECT_EQ(scalar(original, "select KONF_VERSION from KONF where KONF_A_INDEX = 1").toInt(),
              kUpgradableSchemaVersion);
    EXPECT_EQ(dump(original), before) << "the original is kept as it was";
    // The schema version is the only value expected to differ between the two.
    const QStringList skip{"KONF_VERSION"};
    EXPECT_EQ(dump(upgraded, skip), dump(original, skip)) << "every row, text and generator";
    EXPECT_EQ(scalar(upgraded, "select trim(RDB$CHARACTER_SET_NAME) from RDB$DATABASE").toString(), "UTF8");
    EXPECT_EQ(scalar(upgraded, "select MAILS_BLOB from MAILS where MAILS_USER_NR = 1000").toString(),
              kUmlauts.repeated(50) + "1")
        << "a text blob";
    // The expected text is rebuilt with valueFor just as fill made it: row 2, position 2, length
    // 60.
    EXPECT_EQ(scalar(upgraded, "select USER_NAME_FULL from USERS where USER_NR = 2000").toString(),
              valueFor({"USER_NAME_FULL", 37, 60}, 2, 2).toString());
    // The message of this check gives what the count means.
    EXPECT_EQ(scalar(upgraded,
                     "select count(*) from RDB$RELATION_FIELDS r join RDB$FIELDS f on f.RDB$FIELD_NAME = "
                     "r.RDB$FIELD_SOURCE where f.RDB$CHARACTER_SET_ID = 21")
                  .toInt(),
              0)
        << "no text column of ISO8859_1 is left";

    // The new database holds what the old one could not.
    db::Transaction tr(upgraded, db::TransactionParams::concurrencyWait());
    // Text that ISO 8859-1 cannot hold (euro sign, Polish, Japanese, an emoji) must now be stored
    // and read back unchanged.
    db::Statement note(tr, "update DATA set DATA_TEXT = :t where DATA_NR = 1000");
    note.set("t", QString::fromUtf8("50 € – Łukasz 日本 😀"));
    note.execute();
    EXPECT_EQ(note.rowsAffected(), 1);
    tr.commit();
    EXPECT_EQ(scalar(upgraded, "select DATA_TEXT from DATA where DATA_NR = 1000").toString(),
              QString::fromUtf8("50 € – Łukasz 日本 😀"));
    // Both files are closed before the second upgrade, which would refuse while others are
    // connected.
    upgraded.disconnect();
    original.disconnect();

    // A second run finds nothing to do and changes nothing.
    try {
        // Called directly instead of through the tool; the refusal arrives as a DbError whose text
        // is checked.
        database::UpgradeDatabase(path, credentials());
        ADD_FAILURE() << "expected a refusal";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.text().contains(QString::fromUtf8("hat schon die Version 3.2.02")))
            << e.text().toStdString();
    }
}

TEST_F(Upgrade, AFailedOrRefusedUpgradeLeavesTheOriginalAsItWas) {
    if (test::TestTarget::server())
        GTEST_SKIP() << "converts a file of this machine; the server run is below";
    const QString path = previousVersionDatabase("fehler");
    // Two group names that differ only in case: the previous schema held both, the new one
    // compares names regardless of case and refuses the second in the middle of the copy.
    {
        db::Attachment a;
        a.connect(path, user, password);
        db::Transaction tr(a, db::TransactionParams::concurrencyWait());
        // The two names differ only in case, so the copy fails at row 8.
        db::Statement(tr, QString::fromUtf8("insert into GROUPS (GROUP_NR, GROUP_NAME) values (7, 'Büro')"))
            .execute();
        db::Statement(tr, QString::fromUtf8("insert into GROUPS (GROUP_NR, GROUP_NAME) values (8, 'BÜRO')"))
            .execute();
        tr.commit();
    }
    // A fresh attachment on each call, closed on return, so it does not count as another
    // connection during an upgrade.
    const auto contents = [&] {
        db::Attachment a;
        a.connect(path, user, password);
        return dump(a);
    };
    const QStringList before = contents();
    // Besides the error text, every refusal must leave the original in place, create no backup,
    // remove the half-built copy and change no row.
    const auto expectRefused = [&](const QString& reason) {
        try {
            database::UpgradeDatabase(path, credentials());
            ADD_FAILURE() << "expected a failure: " << reason.toStdString();
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.text().contains(reason)) << e.text().toStdString();
        }
        EXPECT_TRUE(QFile::exists(path));
        EXPECT_FALSE(QFile::exists(path + ".bak-3201"));
        EXPECT_FALSE(QFile::exists(path + ".neu-3202")) << "the half-built copy is removed";
        EXPECT_EQ(contents(), before) << reason.toStdString();
    };
    expectRefused(
        QString::fromUtf8("Die Zeile GROUP_NR = 8 der Tabelle GROUPS kann nicht übernommen werden"));

    // Another program connected: refused before anything is copied.
    {
        // Held open during the call and closed at the end of this scope.
        db::Attachment other;
        other.connect(path, user, password);
        expectRefused(QString::fromUtf8("wird noch benutzt (1 weitere Verbindungen)"));
    }
    // A backup name that is taken is never overwritten.
    QFile taken(path + ".bak-3201");
    // An empty file takes the backup name.
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    try {
        database::UpgradeDatabase(path, credentials());
        ADD_FAILURE() << "expected a refusal";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.text().contains(QString::fromUtf8("existiert schon und wird nicht überschrieben")));
    }
    // Still empty, so it was not overwritten.
    EXPECT_EQ(QFile(path + ".bak-3201").size(), 0);
    // Removed by hand, as this name is not in `made`.
    QFile::remove(path + ".bak-3201");
    EXPECT_EQ(contents(), before);
}

TEST_F(Upgrade, AServerPathIsRefusedWithWhereToRunIt) {
    if (!test::TestTarget::server()) GTEST_SKIP() << "a database on the server";
    // The database is made on the test server, so its path is a server path.
    const QString path = previousVersionDatabase("server");
    try {
        database::UpgradeDatabase(path, credentials());
        ADD_FAILURE() << "expected a refusal";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(
            e.text().contains(QString::fromUtf8("Bitte auf dem Server selbst mit dem Dateipfad aufrufen")))
            << e.text().toStdString();
    }
    db::Attachment a;
    a.connect(path, user, password);
    // The refused database still carries the previous version and its data.
    EXPECT_EQ(scalar(a, "select KONF_VERSION from KONF").toInt(), kUpgradableSchemaVersion);
    EXPECT_TRUE(dump(a).join('\n').contains(QString::fromUtf8("Grüße aus Köln")));
}

} // namespace
