// The embedded engine on a workstation: its private configuration folder, and database files that
// another engine holds.
#include "TestDatabase.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/EngineGuard.h"
#include "db/FbClient.h"
#include "db/PrivateRoot.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace hx;
using namespace hx::db;

namespace {

// An ASSERT inside a void helper returns only from this helper, not from the calling test.
// WriteOnly truncates an existing file.
void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

// A file that cannot be opened reads as empty, so checks against "planted" also pass once the file
// is gone.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// lstat does not follow a link, so this sees the link itself; stat would report the folder it
// points to.
bool isLink(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// What another user would put there: a configuration of their own and a module of their own.
void plantFolder(const QString& root) {
    // Builds the layout the program uses, with its own config and module, and gives every folder
    // mode 0700, so the folder looks private and only the case being tested makes it unacceptable.
    ASSERT_TRUE(QDir().mkpath(root + "/intl"));
    ASSERT_TRUE(QDir().mkpath(root + "/lock"));
    writeFile(root + "/firebird.conf", "ServerMode = Super\n# planted\n");
    writeFile(root + "/intl/libfbintl.so", "planted");
    writeFile(root + "/planted", "planted");
    for (const QString& folder : {root, root + "/intl", root + "/lock"})
        ::chmod(QFile::encodeName(folder).constData(), 0700);
}

// Changes the owner through the external chown command, which requires root; the test asserts a
// zero exit code.
void chownTree(const QString& root, uid_t uid) {
    ASSERT_EQ(QProcess::execute("chown", {"-R", QString::number(uid), root}), 0);
}

TEST(PrivateFolder, OnlyAFolderOfTheUsersOwnIsUsed) {
    // The link target lives in a separate temporary folder, so removing root between cases never
    // deletes it.
    QTemporaryDir parent, elsewhere;
    const QString root = parent.filePath("horavia-firebird-1");
    const QString foreign = elsewhere.filePath("foreign");
    // Each case plants one kind of unacceptable content at root; all of them must end in the same
    // private folder.
    struct Case {
        const char* name;
        std::function<void()> plant;
    } cases[] = {
        {"missing", [] {}},
        {"another user's",
         [&] {
             // Without root the tree cannot be given away, and this case becomes the same as
             // "missing".
             if (::geteuid() != 0) return; // only root can give a folder away
             plantFolder(root);
             // Hands the whole planted tree to another user id.
             chownTree(root, 65534);
         }},
        {"group-writable",
         [&] {
             // The folder mode 0770 lets the group write into the folder.
             plantFolder(root);
             ::chmod(QFile::encodeName(root).constData(), 0770);
         }},
        {"lock folder open to others",
         [&] {
             // Starts from a folder that prepare accepted, then opens only its lock folder to
             // everyone.
             ASSERT_EQ(PrivateRoot::prepare(root), root);
             ::chmod(QFile::encodeName(PrivateRoot::lockFolder(root)).constData(), 0777);
         }},
        {"a link to a folder",
         [&] {
             plantFolder(foreign);
             // root becomes a symbolic link to a planted folder that lies elsewhere.
             ASSERT_TRUE(QFile::link(foreign, root));
         }},
        {"a file", [&] { writeFile(root, "planted"); }},
    };
    // Every case must end with prepare returning the same path for a real, private folder holding
    // the program's own config and module, with nothing planted left.
    for (const Case& c : cases) {
        c.plant();
        ASSERT_EQ(PrivateRoot::prepare(root), root) << c.name;
        EXPECT_FALSE(isLink(root)) << c.name;
        EXPECT_TRUE(PrivateRoot::isPrivateFolder(root)) << c.name;
        EXPECT_TRUE(PrivateRoot::isPrivateFolder(PrivateRoot::lockFolder(root))) << c.name;
        // The planted config says Super; only a rewritten one says SuperClassic.
        EXPECT_TRUE(readFile(root + "/firebird.conf").contains("ServerMode = SuperClassic")) << c.name;
        // The planted module must be replaced.
        EXPECT_NE(readFile(root + "/intl/libfbintl.so"), "planted") << c.name;
        EXPECT_FALSE(QFile::exists(root + "/planted")) << c.name;
        // A folder that is trusted is kept as it is.
        writeFile(root + "/kept", "");
        // A second prepare on a folder it has just accepted keeps foreign files such as "kept".
        EXPECT_EQ(PrivateRoot::prepare(root), root);
        EXPECT_TRUE(QFile::exists(root + "/kept")) << c.name;
        // Removes the folder so the next case starts from nothing.
        ASSERT_TRUE(QDir(root).removeRecursively());
    }
    // The link case must only have removed the link.
    EXPECT_TRUE(QFile::exists(foreign + "/planted")) << "the target of a link is left alone";
}

TEST(PrivateFolder, LiesInTheRuntimeFolderOrTheUsersCache) {
    // The variables are saved before the test changes them and restored at the end.
    const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR"), cacheBefore = qgetenv("XDG_CACHE_HOME");
    QTemporaryDir runtime, cache;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    // A runtime folder of the user's own is preferred.
    EXPECT_EQ(PrivateRoot::location(), runtime.filePath("horavia-firebird-1"));
    // A runtime folder that others may write is not the user's own.
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0777);
    // The runtime folder is rejected as soon as it has mode 0777.
    EXPECT_EQ(PrivateRoot::location(), cache.filePath("horavia-firebird-1"));
    // Missing cache folders are made for the user alone.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.filePath("a/b")));
    // The cache folder does not exist yet; prepare creates a, a/b and the folder itself.
    const QString root = PrivateRoot::prepare(PrivateRoot::location());
    EXPECT_EQ(root, cache.filePath("a/b/horavia-firebird-1"));
    // Created parents are private as well, not only the final folder.
    EXPECT_TRUE(PrivateRoot::isPrivateFolder(cache.filePath("a")));
    EXPECT_TRUE(PrivateRoot::isPrivateFolder(cache.filePath("a/b")));
    // A parent that others may change cannot hold it.
    ::chmod(QFile::encodeName(cache.filePath("a/b")).constData(), 0777);
    // An empty string tells the caller there is no usable location.
    EXPECT_EQ(PrivateRoot::prepare(PrivateRoot::location()), QString());
    // A null value means the variable was unset before, so it is unset again instead of set to an
    // empty value.
    for (auto [name, value] : {std::pair{"XDG_RUNTIME_DIR", runtimeBefore}, {"XDG_CACHE_HOME", cacheBefore}})
        value.isNull() ? qunsetenv(name) : qputenv(name, value);
}

// isql-fb holding a database open with the programs' configuration and the given lock folder.
class Holder {
public:
    // FIREBIRD_LOCK sets the lock folder of the engine that isql-fb loads, which makes this
    // process share locks with ours or not.
    Holder(const test::TestDatabase& database, const QString& lockFolder) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("FIREBIRD_LOCK", lockFolder);
        process_.setProcessEnvironment(env);
        // isql-fb opens the database given on the command line with the test database's
        // credentials.
        process_.start("isql-fb",
                       {"-q", "-user", database.user(), "-password", database.password(), database.path()});
        // The query only answers once the file is open; the loop below waits for the answer, at
        // most 10 s per read.
        process_.write("select 'offen' from RDB$DATABASE;\n");
        // The answer comes once the file is open.
        while (!process_.readAllStandardOutput().contains("offen") && process_.waitForReadyRead(10000)) {
        }
    }
    // Closing stdin ends isql at end of input; if it does not exit within 10 s it is killed, and
    // the second wait collects the killed process.
    ~Holder() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000)) process_.kill();
        process_.waitForFinished();
    }

private:
    // Lives as long as the Holder, so the file stays held for exactly the enclosing block.
    QProcess process_;
};

TEST(EngineGuard, AFileHeldWithOtherLocksIsRefusedAndWithOursShared) {
    // A server database is not a local file held by isql's engine.
    if (test::TestTarget::server()) GTEST_SKIP() << "embedded files only";
    test::TestDatabase database;
    // Drops the fixture's own connection, so isql becomes the file's only holder.
    database.attachment().disconnect();
    // The lock folder our own embedded engine uses.
    const QString ours = FbClient::lockFolder();
    QTemporaryDir otherLocks;
    {
        Holder holder(database, otherLocks.path());
        // Exactly one other process, isql, must be found holding the file.
        const auto holders = otherFileHolders(database.path());
        ASSERT_EQ(holders.size(), 1u);
        EXPECT_FALSE(holders[0].exclusive) << "engines of the programs' configuration share files";
        Attachment a;
        // connect must throw; reaching FAIL means the file was opened beside an engine with other
        // locks.
        try {
            a.connect(database.path(), database.user(), database.password());
            FAIL() << "opened beside an engine that does not see its locks";
        } catch (const DbError& e) {
            // The error names the path and says in German that another program has the file open.
            EXPECT_EQ(e.code(), kClientDatabaseInUse);
            EXPECT_TRUE(e.text().contains(database.path())) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QString::fromUtf8("von einem anderen Programm geöffnet")))
                << e.text().toStdString();
        }
        // A failed connect leaves the attachment unconnected.
        EXPECT_FALSE(a.connected());
    }
    {
        // With our lock folder both engines share the file, so connecting and reading KONF
        // succeed; the holder is declared first and therefore destroyed last.
        Holder holder(database, ours);
        ASSERT_EQ(otherFileHolders(database.path()).size(), 1u);
        Attachment a;
        a.connect(database.path(), database.user(), database.password());
        Transaction tr(a, TransactionParams::concurrencyWait());
        Statement q(tr, "select count(*) from KONF");
        ASSERT_TRUE(q.open());
        EXPECT_EQ(q.field(0).toInt(), 1);
    }
}

TEST(EngineGuard, AFileOnTheServerIsNotOpenedEmbeddedToo) {
    if (!test::TestTarget::server()) GTEST_SKIP() << "needs the Firebird server";
    HX_REQUIRE_TARGET();
    test::TestDatabase database; // its set-up connection keeps the file open on the server
    // The path has the form "server:path"; the part after the first colon is the server's local
    // file, for example "db:/srv/x.fdb" gives "/srv/x.fdb".
    const QString local = database.path().section(u':', 1);
    if (!QFile::exists(local)) GTEST_SKIP() << "the server's files are not on this machine";
    // The server (Super mode) locks its files exclusively, so even an engine that does not share
    // its lock folder cannot open them.
    const auto holders = otherFileHolders(local);
    ASSERT_EQ(holders.size(), 1u);
    // The server holds the file exclusively, unlike isql in the embedded test.
    EXPECT_TRUE(holders[0].exclusive);
    Attachment a;
    try {
        // The local path is opened embedded while the server holds it; this must throw.
        a.connect(local, database.user(), database.password());
        FAIL() << "opened a second time";
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), kClientDatabaseInUse) << e.text().toStdString();
    }
    EXPECT_FALSE(a.connected());
}

} // namespace
