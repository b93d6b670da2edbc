// The database layer against a real database: parameters, types, transactions, errors.
#include "ClientDataModule.h"
#include "DatabaseSetup.h"
#include "Messages.h"
#include "Operation.h"
#include "TestDatabase.h"
#include "db/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace hx;
using namespace hx::db;

namespace {

// Each test gets a fresh test database with table T, which has one column per type that the access
// layer converts: integer, exact numeric, varchar, char, date, time, timestamp and text blob. F is
// a flag column defaulting to 'N'. A data module is connected to this database.
class AccessLayer : public ::testing::Test {
protected:
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        // T is created through the test database's own connection, and the data module is built
        // and connected afterwards.
        database->exec(
            "create table T (I integer, N numeric(18,2), S varchar(40), C char(3), D date, TM time, "
            "TS timestamp, B blob sub_type text, F char(1) default 'N')");
        // The data module sits in an optional so it can be built only after the table exists.
        // TearDown resets it, so its connections close after every test.
        dm.emplace();
        database->connect(*dm);
    }
    void TearDown() override { dm.reset(); }

    std::unique_ptr<test::TestDatabase> database;
    std::optional<client::TDM1> dm;
};

// Placeholders of several styles are mixed in one statement: :var0, :val1, upper-case names and a
// name with a prefix. They are set by index and by name.
TEST_F(AccessLayer, ParameterStylesAndTypesRoundTrip) {
    Transaction& tr = dm->IBTransMain;
    tr.start();
    Statement insert(tr,
                     "insert into T (I, N, S, C, D, TM, TS, B) values (:var0, :val1, :NAME, :OLD_C, :d, :tm, "
                     ":ts, :b)");
    // All eight placeholders are counted, whatever their naming style.
    EXPECT_EQ(insert.paramCount(), 8);
    insert.set(0, 42).set(1, Decimal(-123456789012345678LL, 2));
    // "name" finds :NAME and ":OLD_C" finds :OLD_C. The test expects name lookup to ignore case
    // and to accept the leading colon.
    insert.set("name", QString::fromUtf8("Müller-Lüdenscheidt ßÄÖÜ")).set(":OLD_C", "abc");
    insert.set("d", QDate(2024, 2, 29))
        .set("tm", QTime(23, 59, 59))
        .set("ts", QDateTime(QDate(2000, 1, 1), QTime(0, 0, 1)));
    insert.set("b", QString::fromUtf8("Zeile 1\r\nZeile 2 mit Umlaut ä"));
    insert.execute();
    EXPECT_EQ(insert.rowsAffected(), 1);
    tr.commit();

    // The search text is in lower case, and the row must still be found against the stored
    // "Lüdenscheidt".
    Statement q(tr, "select * from T where I = :i and S containing :s");
    q.set("i", 42).set("s", QString::fromUtf8("lüden"));
    ASSERT_TRUE(q.open());
    EXPECT_EQ(q.field("I").toInt(), 42);
    // A lower-case field name finds column N, so field lookup is expected to ignore case.
    EXPECT_EQ(q.field("n").toDecimal(), Decimal(-123456789012345678LL, 2));
    EXPECT_EQ(q.field("N").toDecimal().toString(), "-1234567890123456.78");
    EXPECT_EQ(q.field("S").toString(), QString::fromUtf8("Müller-Lüdenscheidt ßÄÖÜ"));
    EXPECT_EQ(q.field("C").toString(), "abc");
    EXPECT_EQ(q.field("D").toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(q.field("TM").toTime(), QTime(23, 59, 59));
    EXPECT_EQ(q.field("TS").toDateTime(), QDateTime(QDate(2000, 1, 1), QTime(0, 0, 1)));
    EXPECT_EQ(q.field("B").toString(), QString::fromUtf8("Zeile 1\r\nZeile 2 mit Umlaut ä"));
    // F was left out of the insert, so the column default fills it.
    EXPECT_EQ(q.field("F").toString(), "N") << "flag default";
    // Exactly one row matches. next() then reports no row and eof() turns true.
    EXPECT_FALSE(q.next());
    EXPECT_TRUE(q.eof());
    q.close();
    tr.commit();
}

TEST_F(AccessLayer, NullTravelsBothWays) {
    Transaction& tr = dm->IBTransMain;
    Statement insert(tr, "insert into T (I, N, S, D, TM, TS, B) values (:i, :n, :s, :d, :tm, :ts, :b)");
    for (const char* name : {"i", "n", "s", "d", "tm", "ts", "b"})
        insert.set(name, Null());
    insert.execute();
    tr.commit();
    // The subquery counts the rows where S is null, but only while the parameter :p is SQL NULL.
    // With one all-NULL row, the count is 1 only if Null() reaches the server as NULL.
    Statement q(
        tr, "select I, N, S, D, TM, TS, B, (select count(*) from T where S is null and :p is null) c from T");
    q.set("p", Null());
    ASSERT_TRUE(q.open());
    for (const char* name : {"I", "N", "S", "D", "TM", "TS", "B"})
        EXPECT_TRUE(q.field(name).isNull()) << name;
    EXPECT_EQ(q.field("c").toInt(), 1);
    q.close();
    tr.commit();
}

TEST_F(AccessLayer, DecimalsStayExact) {
    // 0.1 + 0.2 summed in the server must come back as exactly 0.30, and large values keep every cent.
    database->exec("insert into T (I, N) values (1, 0.10)");
    database->exec("insert into T (I, N) values (2, 0.20)");
    // The two rows hold 0.10 and 0.20. The sum comes back as Decimal(30, 2), i.e. 0.30 with no
    // binary rounding error.
    EXPECT_EQ(database->scalar("select sum(N) from T").toDecimal(), Decimal(30, 2));
    Transaction& tr = dm->IBTransMain;
    Statement up(tr, "update T set N = :n where I = 1");
    // Decimal::parse accepts a comma as the separator. 9999999999999999.99 is the largest value
    // numeric(18,2) can hold.
    up.set("n", *Decimal::parse("9999999999999999,99"));
    up.execute();
    tr.commit();
    EXPECT_EQ(database->scalar("select N from T where I = 1").toDecimal().toString(), "9999999999999999.99");
    EXPECT_EQ(Decimal(5, 3).rescaled(2), Decimal(1, 2)) << "half away from zero";
    EXPECT_EQ(Decimal(-5, 3).rescaled(2), Decimal(-1, 2));
    // A second point or a trailing letter makes parse return an empty optional.
    EXPECT_FALSE(Decimal::parse("1.2.3").has_value());
    EXPECT_FALSE(Decimal::parse("12a").has_value());
}

TEST_F(AccessLayer, TextBeyondLatin1RoundTripsAndALoneSurrogateIsRefusedNotChanged) {
    Transaction& tr = dm->IBTransMain;
    // Characters of every plane in a column, a CHAR and a text blob, lengths counted in characters.
    QString text = QString::fromUtf8("Preis 50 € – Łukasz 日本 😀");
    while (characterCount(text) < 40)
        text += QString::fromUtf8("😀");
    ASSERT_EQ(characterCount(text), 40);
    Statement insert(tr, "insert into T (I, S, C, B) values (1, :s, :c, :b)");
    // C is char(3) and takes three characters, one of them outside the basic plane. The blob gets
    // 40,000 characters.
    insert.set("s", text).set("c", QString::fromUtf8("日😀ş")).set("b", text.repeated(1000));
    insert.execute();
    tr.commit();
    Statement q(tr, "select S, C, B, char_length(S) from T where S = :s");
    q.set("s", text);
    ASSERT_TRUE(q.open());
    EXPECT_EQ(q.field("S").toString(), text);
    EXPECT_EQ(q.field("C").toString(), QString::fromUtf8("日😀ş"));
    EXPECT_EQ(q.field("B").toString(), text.repeated(1000));
    EXPECT_EQ(q.field(3).toInt(), 40);
    q.close();
    tr.commit();

    Statement lone(tr, "insert into T (S) values (:s)");
    // 0xDE00 is a low surrogate with no high surrogate before it, so the text cannot be encoded.
    lone.set("s", QString(QChar(0xDE00)) + QStringLiteral("abc"));
    try {
        // The refusal is expected on the client side, with kClientUnencodableText. The text is not
        // silently changed into something storable.
        lone.execute();
        FAIL() << "expected a refusal";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.clientSide());
        EXPECT_EQ(e.code(), kClientUnencodableText);
    }
    tr.rollback();
    EXPECT_EQ(database->scalar("select count(*) from T").toInt(), 1);
    // Taking two characters keeps the emoji's surrogate pair whole.
    EXPECT_EQ(leftCharacters(QString::fromUtf8("a😀b"), 2), QString::fromUtf8("a😀"));
    EXPECT_FALSE(storableText(QString(QChar(0xD83D))));
    EXPECT_TRUE(printableText(QString::fromUtf8("Ärger 😀")));
    // A tab makes text fail printableText, even though umlauts and emoji pass it.
    EXPECT_FALSE(printableText(QStringLiteral("a\tb")));
}

TEST_F(AccessLayer, IsolationOfTransactionObjectsDiffersVisibly) {
    // A concurrency transaction keeps its snapshot; a read-committed one sees the new commit.
    Transaction snapshot(dm->IBDatabase1, TransactionParams::concurrencyWait());
    Transaction committed(dm->IBDatabase1, TransactionParams::readCommittedWait());
    Statement a(snapshot, "select count(*) from T"), b(committed, "select count(*) from T");
    a.open();
    b.open();
    EXPECT_EQ(a.field(0).toInt(), 0);
    // The insert goes through the test database's own connection and is committed there, outside
    // both transactions.
    database->exec("insert into T (I) values (7)");
    // Reopening runs the count again inside the same transactions. Only the read-committed one
    // sees the new row.
    a.open();
    b.open();
    EXPECT_EQ(a.field(0).toInt(), 0) << "snapshot";
    EXPECT_EQ(b.field(0).toInt(), 1) << "read committed";
    snapshot.commit();
    committed.commit();
}

TEST_F(AccessLayer, NowaitConflictFailsAtOnceWithGdsCodes) {
    database->exec("insert into T (I, S) values (1, 'x')");
    // The holder works on a second attachment and keeps row 1 locked with an uncommitted update.
    Transaction holder(dm->IBDatabase2, TransactionParams::concurrencyWait());
    Statement hold(holder, "update T set S = 'held' where I = 1");
    hold.execute();
    // Without waiting, the second update must fail at once instead of blocking until the holder
    // ends.
    Transaction nowait(dm->IBDatabase1, TransactionParams::readCommittedNowait());
    Statement conflict(nowait, "update T set S = 'other' where I = 1");
    try {
        conflict.execute();
        FAIL() << "expected an update conflict";
    } catch (const DbError& e) {
        // The error carries both codes, and its text is printed if the first check fails.
        EXPECT_TRUE(e.hasCode(kDeadlock)) << e.text().toStdString();
        EXPECT_TRUE(e.hasCode(kUpdateConflict));
    }
    // The no-wait transaction is rolled back first, then the holder, which releases the lock.
    nowait.rollback();
    holder.rollback();
}

TEST_F(AccessLayer, StatementPatternLeavesNoOpenTransaction) {
    database->exec("create table K (I integer not null primary key)");
    database->exec("insert into K (I) values (1)");
    ScriptedMessages messages;
    Transaction& tr = dm->IBTransMain;
    // With Failure::report, runOperation returns false and reports the given text. It also rolls
    // back all work in the lambda, including the insert of 2 that had already succeeded.
    const bool ok =
        runOperation(tr, Failure::report("(Fehler 012) Data-Eintrag kann nicht eingefügt werden!"), [&] {
            Statement s(tr, "insert into K (I) values (2)");
            s.execute();
            Statement dup(tr, "insert into K (I) values (1)");
            dup.execute();
        });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(tr.active());
    EXPECT_EQ(messages.texts(),
              std::vector<QString>{"(Fehler 012) Data-Eintrag kann nicht eingefügt werden!"});
    EXPECT_EQ(database->scalar("select count(*) from K").toInt(), 1) << "the first insert was rolled back";

    // The raising form keeps the gds codes and puts the prefix in front.
    try {
        // With Failure::raise, runOperation rethrows a DbError. Its gds codes are kept, and the
        // given prefix (with its CRLF pair) starts the error text.
        runOperation(tr, Failure::raise("Fehler(014), User-Status kann nicht gelesen werden!\r\n\r\n"), [&] {
            Statement dup(tr, "insert into K (I) values (1)");
            dup.execute();
        });
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.hasCode(kUniqueKeyViolation));
        EXPECT_TRUE(e.hasCode(kIndexKeyValue));
        EXPECT_TRUE(e.text().startsWith("Fehler(014), User-Status kann nicht gelesen werden!\r\n\r\n"));
    }
    // The transaction is inactive after the raising failure too, just as after the reporting one.
    EXPECT_FALSE(tr.active());
    // The next operation on the same object starts afresh.
    EXPECT_TRUE(
        runOperation(tr, Failure::quiet(), [&] { Statement(tr, "insert into K (I) values (3)").execute(); }));
}

TEST_F(AccessLayer, GeneratorsAndServerState) {
    Transaction& tr = dm->IBTransMain;
    Statement gen(tr, "SELECT GEN_ID(Gen_USERPROJ_NR, 1) NextId FROM RDB$DATABASE");
    gen.open();
    // The value is read as NextId and then as NEXTID, so field lookup ignores case. Reopening
    // draws the generator again, so the second value is one higher.
    const auto first = gen.field("NextId").toInt64();
    gen.open();
    EXPECT_EQ(gen.field("NEXTID").toInt64(), first + 1);
    Statement proto(tr, "select rdb$get_context('SYSTEM', 'NETWORK_PROTOCOL') from rdb$database");
    proto.open();
    // A server target must connect over TCPv4. The embedded target has no network protocol, so the
    // context variable is NULL.
    if (test::TestTarget::server())
        EXPECT_EQ(proto.field(0).toString(), "TCPv4");
    else
        EXPECT_TRUE(proto.field(0).isNull()) << "embedded use must not go through the network";
    tr.commit();
}

TEST_F(AccessLayer, UnknownNamesAreClientErrors) {
    Statement q(dm->IBTransMain, "select I from T where I = :i");
    EXPECT_THROW(q.set("nope", 1), DbError);
    EXPECT_THROW(q.set(5, 1), DbError);
    q.set("i", 1);
    q.open();
    EXPECT_THROW(q.field("NOPE"), DbError);
    // open() left a transaction running on IBTransMain, and the rollback ends it.
    dm->IBTransMain.rollback();
}

// Statements of the same text reuse one prepared statement across transactions; each use sees its
// own parameters, its own transaction and its own row count.
TEST_F(AccessLayer, KeptStatementsServeTheNextStatementOfTheSameText) {
    Attachment& att = dm->IBDatabase1;
    Transaction& first = dm->IBTransMain;
    Transaction& second = dm->IBTransactionTimer;
    const QString insertSql = QStringLiteral("insert into T (I, S) values (:i, :s)");
    const QString countSql = QStringLiteral("select count(*) as anz from T where I >= :von");
    const auto insert = [&](Transaction& tr, int i) {
        Statement st(tr, insertSql);
        st.set("i", i).set("s", QStringLiteral("Zeile %1").arg(i));
        st.execute();
        return st.rowsAffected();
    };
    const auto count = [&](Transaction& tr, int from) {
        Statement q(tr, countSql);
        q.set("von", from);
        return q.open() ? q.field("ANZ").toInt() : -1;
    };
    // The count of kept statements on an attachment starts at zero and grows only when a Statement
    // is destroyed.
    ASSERT_EQ(att.keptStatements(), 0u);
    first.start();
    EXPECT_EQ(insert(first, 1), 1);
    EXPECT_EQ(att.keptStatements(), 1u);
    EXPECT_EQ(insert(first, 2), 1);
    EXPECT_EQ(att.keptStatements(), 1u) << "the second statement took the kept one and gave it back";
    first.commit();
    second.start();
    EXPECT_EQ(insert(second, 3), 1);
    // In the second transaction, rows 2 and 3 have I >= 2. Row 3 is not yet committed but is
    // visible to its own transaction, so from 1 the count is 3.
    EXPECT_EQ(count(second, 2), 2);
    EXPECT_EQ(count(second, 1), 3);
    {
        Statement update(second, "update T set F = 'Y' where I <= :bis");
        update.set("bis", 2);
        update.execute();
        EXPECT_EQ(update.rowsAffected(), 2);
    }
    second.rollback();
    first.start();
    EXPECT_EQ(count(first, 1), 2) << "a kept statement runs on the transaction of its new user";
    first.commit();
    // Three texts are kept now: the insert, the count and the update.
    EXPECT_EQ(att.keptStatements(), 3u);

    // Schema statements are not kept, and schema changes free every kept statement.
    first.start();
    Statement(first, "create table T2 (I integer)").execute();
    first.commit();
    EXPECT_EQ(att.keptStatements(), 3u);
    // executeImmediate with a schema change empties the cache, while the create table before it
    // neither was kept nor cleared anything.
    att.executeImmediate(first, "create index IX_T_I on T (I)");
    first.commit();
    EXPECT_EQ(att.keptStatements(), 0u);

    // Never more than the limit.
    first.start();
    // kKeptStatements + 5 distinct texts are run, and the count still stops at the limit.
    for (int k = 0; k < int(Attachment::kKeptStatements) + 5; ++k) {
        Statement q(first, QStringLiteral("select %1 as k from rdb$database").arg(k));
        ASSERT_TRUE(q.open());
        EXPECT_EQ(q.field("K").toInt(), k);
    }
    first.commit();
    EXPECT_EQ(att.keptStatements(), Attachment::kKeptStatements);
    // Disconnecting frees every kept statement.
    att.disconnect();
    EXPECT_EQ(att.keptStatements(), 0u);
}

TEST(AccessLayerPaths, ServerAndEmbeddedPathsAreTellApart) {
    EXPECT_FALSE(Attachment::isServerPath("/var/lib/horavia/hrx.fdb"));
    EXPECT_FALSE(Attachment::isServerPath("relative/dir/x.fdb"));
    EXPECT_FALSE(Attachment::isServerPath("/tmp/odd:name.fdb"));
    EXPECT_TRUE(Attachment::isServerPath("server:/var/lib/horavia/hrx.fdb"));
    EXPECT_TRUE(Attachment::isServerPath("127.0.0.1/3051:/data/x.fdb"));
    EXPECT_TRUE(Attachment::isServerPath("inet://host/data/x.fdb"));
}

TEST(AccessLayerPaths, FoldersWithUmlautsHoldDatabases) {
    HX_REQUIRE_TARGET();
    QTemporaryDir dir;
    // A fresh UUID in the name keeps runs against a shared server from colliding.
    const QString name = QString::fromUtf8("zeit-%1.fdb").arg(QUuid::createUuid().toString(QUuid::Id128));
    QString path;
    DbCredentials account{"SYSDBA", "masterkey"};
    if (test::TestTarget::server()) {
        path = qEnvironmentVariable("HORAVIA_TEST_SERVER") + QString::fromUtf8("/Büro-Übersicht-") + name;
        account = {qEnvironmentVariable("HORAVIA_TEST_SERVER_USER", "SYSDBA"),
                   qEnvironmentVariable("HORAVIA_TEST_SERVER_PASSWORD")};
    } else {
        ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromUtf8("Büro")));
        path = dir.filePath(QString::fromUtf8("Büro/") + name);
    }
    Attachment created;
    database::CreateDatabase(created, path, account);
    created.disconnect();
    // The file lies where it was named (for the server when its folder is on this machine).
    const QString file = test::TestTarget::server() ? path.section(u':', 1) : path;
    // The file is checked only when its folder exists on this machine.
    if (QFileInfo::exists(QFileInfo(file).path())) EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    Attachment opened;
    opened.connect(path, account.user, account.password);
    {
        Transaction tr(opened, TransactionParams::concurrencyWait());
        Statement q(tr, "select count(*) from KONF");
        ASSERT_TRUE(q.open());
        // CreateDatabase is expected to build the schema with exactly one KONF row.
        EXPECT_EQ(q.field(0).toInt(), 1);
        q.close();
        tr.commit();
    }
    // The created database is dropped so the umlaut folder leaves nothing behind on the server.
    opened.dropDatabase();
}

TEST(AccessLayerErrors, MissingAndGarbledFilesGiveGdsCodes) {
    QTemporaryDir dir;
    Attachment a;
    try {
        // Opening a file that does not exist gives the I/O error and I/O open error codes.
        a.connect(dir.filePath("missing.fdb"), "SYSDBA", "x");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.hasCode(kIoError));
        EXPECT_TRUE(e.hasCode(kIoOpenError));
    }
    QFile garbage(dir.filePath("garbage.fdb"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // 64 KiB of 'x' is not a database. The test asks only that some gds code comes back.
    garbage.write(QByteArray(65536, 'x'));
    garbage.close();
    try {
        a.connect(garbage.fileName(), "SYSDBA", "x");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_FALSE(e.codes().empty());
    }
    // After both failed connects, the attachment stays unconnected.
    EXPECT_FALSE(a.connected());
}

} // namespace
