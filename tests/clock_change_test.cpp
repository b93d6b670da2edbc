// The client as a process across Berlin's changes of daylight saving time: the engine of an
// embedded database runs in the client's process and reads its (faked) clock, so the bookings are
// written in the faked local time. A minute of work must sum to a minute, and no row may end
// before it starts.
#include "PasswordHash.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

using namespace hx;

namespace {

const QString kClient = QStringLiteral(HX_BIN_DIR "/Horavia");
const QString kFakeTime = QStringLiteral("/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1");

template <class F> bool waitFor(F condition, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        if (condition()) return true;
        QThread::msleep(100);
    }
    return condition();
}

// A client whose clock starts `before` seconds ahead of the given instant, in Berlin.
class FakedClient {
public:
    FakedClient(const test::TestDatabase& db, const QString& user, const QDateTime& instant, int before) {
        const qint64 offset = QDateTime::currentDateTimeUtc().secsTo(instant) - before;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HORAVIA_UNATTENDED", "1");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HORAVIA_DB_USER", db.user());
        env.insert("HORAVIA_DB_PASSWORD", db.password());
        env.insert("XDG_CONFIG_HOME", config_.path());
        env.insert("TZ", "Europe/Berlin");
        env.insert("LD_PRELOAD", kFakeTime);
        // A relative offset: the local hour that the autumn change repeats is never named.
        env.insert("FAKETIME", (offset >= 0 ? "+" : "") + QString::number(offset) + "s");
        process.setProcessEnvironment(env);
        process.start(kClient, {db.path(), user, "geheim"});
        process.waitForStarted();
    }
    ~FakedClient() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    QProcess process;

private:
    QTemporaryDir config_;
};

TEST(ClockChange, AMinuteAcrossTheChangesOfDaylightSavingTimeSumsToAMinute) {
    HX_REQUIRE_TARGET();
    if (test::TestTarget::server()) GTEST_SKIP() << "a server keeps its own clock";
    if (!QFile::exists(kFakeTime)) GTEST_SKIP() << "libfaketime is missing";
    test::TestDatabase database;
    database.exec("insert into PROJ (PROJ_NR, PROJ_NAME) values (1, 'Alpha')");
    struct Case {
        int user;
        const char* change;
        QDateTime instant; // the change in UTC
    } cases[] = {
        {5, "autumn", QDateTime(QDate(2026, 10, 25), QTime(1, 0), Qt::UTC)}, // 03:00 -> 02:00
        {6, "spring", QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC)},  // 02:00 -> 03:00
    };
    for (const Case& c : cases) {
        database.exec(QString("insert into USERS (USER_NR, USER_NAME, USER_PASS, USER_L_AUTOANMELDUNG, "
                              "USER_N_STARTPROJ) values (%1, 'user%1', '%2', 'Y', 1)")
                          .arg(c.user)
                          .arg(HashPassword("geheim")));
        database.exec(
            QString("insert into USERPROJ (USERPROJ_USER_NR, USERPROJ_PROJ_NR) values (%1, 1)").arg(c.user));
    }
    const auto booked = [&](int user) {
        return database.scalar(QString("select count(*) from DATA where DATA_USER = %1").arg(user)).toInt() > 0;
    };

    // Both clients run at once, each 20 seconds before its change.
    std::vector<std::unique_ptr<FakedClient>> clients;
    for (const Case& c : cases)
        clients.push_back(std::make_unique<FakedClient>(database, QString("user%1").arg(c.user), c.instant, 20));
    std::vector<QElapsedTimer> working(2);
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(waitFor([&] { return booked(cases[i].user); }, 20000)) << cases[i].change;
        working[i].start();
    }
    QThread::msleep(60000);
    for (auto& client : clients)
        ::kill(client->process.processId(), SIGTERM);
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(clients[i]->process.waitForFinished(10000)) << cases[i].change;
        const double worked = working[i].elapsed() / 1000.0;
        SCOPED_TRACE(cases[i].change);
        db::Transaction tr(database.attachment(), db::TransactionParams::concurrencyWait());
        db::Statement q(tr, QString("select DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS from DATA "
                                    "where DATA_USER = %1 order by DATA_NR")
                                .arg(cases[i].user));
        const auto rows = q.fetchAll();
        tr.commit();
        double seconds = 0;
        for (const auto& row : rows) {
            const QDateTime from(row[0].toDate(), row[1].toTime(), Qt::UTC);
            const QDateTime to(row[2].toDate(), row[3].toTime(), Qt::UTC);
            EXPECT_LE(from, to) << "a row ends before it starts";
            seconds += from.secsTo(to);
        }
        EXPECT_NEAR(seconds, worked, 15) << rows.size() << " rows";
    }
}

} // namespace
