#pragma once

#include "ClientDataModule.h"
#include "Credentials.h"
#include "db/Connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

namespace hx::test {

// Where test databases live: embedded files in a temporary folder, or, with
// HORAVIA_DB_TARGET=server, files on the Firebird server named by HORAVIA_TEST_SERVER
// ("host:/folder"), reached with HORAVIA_TEST_SERVER_USER / _PASSWORD.
struct TestTarget {
    static bool server();
    // False (with a reason) when the server run is asked for but no server is configured.
    static bool available(QString* reason = nullptr);
};

// A fresh database with the full schema and configuration row; dropped at the end.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();

    const QString& path() const { return path_; }
    const QString& user() const { return user_; }
    const QString& password() const { return password_; }
    // The setup connection (owner); use for fixtures.
    db::Attachment& attachment() { return setup_; }
    // Runs SQL text on a committed transaction of its own (fixtures, checks).
    void exec(const QString& sql);
    // First field of the first row of a query.
    db::Value scalar(const QString& sql);
    // Connects a client data module to this database (both connections).
    void connect(client::TDM1& dm);
    // After exec() created or dropped triggers: the module's connections prepare their statements
    // anew, so that the change takes effect there.
    static void reprepare(client::TDM1& dm);
    // The programs' start-up code in this process connects with this database's account.
    void useForPrograms() const;
    // The credentials file folder to use with the programs' start-up code.
    DbCredentials credentials() const { return {user_, password_}; }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_, user_, password_;
    db::Attachment setup_;
};

// Waits up to ms for the condition, polling while the event loop runs.
template <class F> bool waitFor(F condition, int ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return condition();
}

} // namespace hx::test

// Skips a test when the server run is requested but no server is configured.
#define HX_REQUIRE_TARGET()                                                                                  \
    do {                                                                                                     \
        QString reason_;                                                                                     \
        if (!hx::test::TestTarget::available(&reason_)) GTEST_SKIP() << reason_.toStdString();               \
    } while (0)
