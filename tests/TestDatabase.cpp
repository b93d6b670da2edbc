/*
 * Creates a uniquely named Firebird database for each test and drops it again on destruction. The
 * database is either a file in a temporary folder or a file on the server named by the
 * environment. exec and scalar each run their statement in a transaction of their own on the setup
 * attachment and commit it. connect and reprepare act on both connections of a client data module.
 */
#include "TestDatabase.h"

#include "DatabaseSetup.h"

#include <QUuid>

namespace hx::test {

bool TestTarget::server() {
    return qEnvironmentVariable("HORAVIA_DB_TARGET") == QStringLiteral("server");
}

bool TestTarget::available(QString* reason) {
    // Embedded runs are always available; a server run also needs HORAVIA_TEST_SERVER.
    if (!server() || qEnvironmentVariableIsSet("HORAVIA_TEST_SERVER")) return true;
    if (reason) *reason = QStringLiteral("HORAVIA_TEST_SERVER ist nicht gesetzt");
    return false;
}

TestDatabase::TestDatabase() {
    // Id128 gives 32 hex digits without braces or dashes, so each test gets its own file name.
    const QString name = QStringLiteral("hx-%1.fdb").arg(QUuid::createUuid().toString(QUuid::Id128));
    if (TestTarget::server()) {
        path_ = qEnvironmentVariable("HORAVIA_TEST_SERVER") + u'/' + name;
        user_ = qEnvironmentVariable("HORAVIA_TEST_SERVER_USER", QStringLiteral("SYSDBA"));
        password_ = qEnvironmentVariable("HORAVIA_TEST_SERVER_PASSWORD");
    } else {
        dir_ = std::make_unique<QTemporaryDir>();
        path_ = dir_->filePath(name);
        user_ = QStringLiteral("SYSDBA");
        password_ = QStringLiteral("masterkey");
    }
    database::CreateDatabase(setup_, path_, credentials());
}

TestDatabase::~TestDatabase() {
    // Reconnects if the setup connection is closed; every exception is swallowed so the destructor
    // does not throw.
    try {
        if (!setup_.connected()) setup_.connect(path_, user_, password_);
        setup_.dropDatabase();
    } catch (...) {
    }
}

void TestDatabase::exec(const QString& sql) {
    db::Transaction tr(setup_, db::TransactionParams::concurrencyWait(), QStringLiteral("Fixture"));
    db::Statement st(tr, sql);
    st.execute();
    tr.commit();
}

db::Value TestDatabase::scalar(const QString& sql) {
    db::Transaction tr(setup_, db::TransactionParams::concurrencyWait(), QStringLiteral("Fixture"));
    db::Statement st(tr, sql);
    // A query with no rows gives a default Value.
    db::Value v = st.open() ? st.field(0) : db::Value();
    st.close();
    tr.commit();
    return v;
}

void TestDatabase::useForPrograms() const {
    // Sets the variables in this process's environment, where the programs' start-up code reads
    // them.
    qputenv("HORAVIA_DB_USER", user_.toUtf8());
    qputenv("HORAVIA_DB_PASSWORD", password_.toUtf8());
}

void TestDatabase::connect(client::TDM1& dm) {
    dm.IBDatabase1.connect(path_, user_, password_);
    dm.IBDatabase2.connect(path_, user_, password_);
}

void TestDatabase::reprepare(client::TDM1& dm) {
    dm.IBDatabase1.freeKeptStatements();
    dm.IBDatabase2.freeKeptStatements();
}

} // namespace hx::test
