// bench-startup: time from starting the client on the demo database to its first completed tick,
// against the start of an empty Qt program measured in the same run. The client runs unattended
// and headless; its progress is read from the database: USER_ACTIVE = 'Y' ends its login, and
// the booking that the automatic sign-in of the first tick opens ends that tick.
#include "BenchSupport.h"
#include "db/Connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <thread>

using namespace hx;
using hx::bench::NowMs;
using hx::bench::say;

namespace {

constexpr int kEmptyRuns = 5;
constexpr int kClientRuns = 3;
// Pause between database polls, so the measured times are only as fine as this step plus one read.
constexpr int kPollMs = 5;
constexpr double kClientTimeoutMs = 30000;
constexpr int kTimerIntervalMs = 3000; // the main timer of a company installation
const QString kUser = QStringLiteral("anna");

// Every program run here sits in the same folder as this benchmark's executable.
QString binary(const QString& name) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

// Runs a program to its end; its run time in ms.
double TimeProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& env) {
    QProcess process;
    process.setProcessEnvironment(env);
    // Merged output lets a failure message carry both standard output and error output of the
    // program.
    process.setProcessChannelMode(QProcess::MergedChannels);
    const double start = NowMs();
    process.start(program, arguments);
    // A timeout after 60 s, a crash or a non-zero exit code each throw with the program's output;
    // the returned time includes process start-up.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw std::runtime_error(QStringLiteral("%1 scheitert: %2")
                                     .arg(program, QString::fromLocal8Bit(process.readAll()))
                                     .toStdString());
    return NowMs() - start;
}

// Demo user anna signs in automatically on her first project, without notes or fax watch.
class DemoUser {
public:
    // Picks anna's lowest-numbered project that is neither deleted nor inactive, makes it her
    // start project with automatic sign-in, and switches off notes and fax; throws when she has no
    // such project. The update is committed before any client starts, so the client reads these
    // settings.
    explicit DemoUser(const QString& path) {
        database_.connect(path, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        db::Transaction tr(database_, db::TransactionParams::concurrencyWait(), QStringLiteral("Bench"));
        db::Statement q(tr, QStringLiteral("select first 1 u.USER_NR, p.PROJ_NR from USERS u "
                                           "join USERPROJ up on up.USERPROJ_USER_NR = u.USER_NR "
                                           "join PROJ p on p.PROJ_NR = up.USERPROJ_PROJ_NR "
                                           "where u.USER_NAME = :name and p.PROJ_DELETED = 'N' and "
                                           "p.PROJ_INACTIV = 'N' order by p.PROJ_NR"));
        q.set(QStringLiteral("name"), kUser);
        if (!q.open()) throw std::runtime_error("Demo-Benutzer anna ohne Projekt");
        userNr_ = q.field(0).toInt();
        const int project = q.field(1).toInt();
        q.close();
        db::Statement u(
            tr, QStringLiteral("update USERS set USER_N_STARTPROJ = :proj, USER_L_AUTOANMELDUNG = 'Y', "
                               "USER_AUTONOTIZ = 'N', USER_AUTONOTIZ2 = 'N', USER_FAX = 'N' "
                               "where USER_NR = :nr"));
        u.set(QStringLiteral("proj"), project).set(QStringLiteral("nr"), userNr_);
        u.execute();
        tr.commit();
    }

    // Logged off, as after an ordinary end of the client.
    void reset() {
        // Clearing USER_ACTIVE before each run matters: TimeClient takes the first poll that sees
        // 'Y' as the login, so a 'Y' left from the previous run would end the login at the first
        // poll.
        db::Transaction tr(database_, db::TransactionParams::concurrencyWait(), QStringLiteral("Bench"));
        db::Statement u(tr, QStringLiteral("update USERS set USER_ACTIVE = 'N', USER_KILLED = 'N', "
                                           "USER_STATUS = 0 where USER_NR = :nr"));
        u.set(QStringLiteral("nr"), userNr_);
        u.execute();
        tr.commit();
    }

    struct Progress {
        bool active = false;
        int lastBooking = 0;
    };
    // Starts and commits the long-lived poll transaction on every call, so each read sees what the
    // client has committed since the last one; without a row the result stays inactive with
    // booking 0.
    Progress read() {
        poll_.start();
        Progress p;
        if (probe_.open()) {
            p.active = probe_.field(0).toString() == QStringLiteral("Y");
            p.lastBooking = probe_.field(1).toInt();
        }
        probe_.close();
        poll_.commit();
        return p;
    }

private:
    db::Attachment database_;
    int userNr_ = 0;
    db::Transaction poll_{database_, db::TransactionParams::readCommittedWait(), QStringLiteral("Poll")};
    // The second column is the highest DATA_NR among anna's bookings; a number above the earlier
    // one means the first tick has opened a booking.
    db::Statement probe_{poll_, QStringLiteral("select USER_ACTIVE, (select max(DATA_NR) from DATA where "
                                               "DATA_USER = USER_NR) from USERS where USER_NAME = 'anna'")};
};

struct ClientStart {
    double loggedInMs = 0, firstTickMs = 0;
};

ClientStart TimeClient(const QString& path, DemoUser& user, const QProcessEnvironment& env) {
    user.reset();
    // Bookings left from earlier runs form the baseline; only a higher number counts as this run's
    // tick.
    const int before = user.read().lastBooking;
    QProcess client;
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::MergedChannels);
    ClientStart result;
    const double start = NowMs();
    // The client gets the database path, then kUser as both second and third argument.
    client.start(binary(QStringLiteral("Horavia")), {path, kUser, kUser});
    // Polls every kPollMs until a new booking appears, the client exits or 30 s pass. With a login
    // seen at 812 ms and a booking at 3910 ms, loggedInMs is 812 and firstTickMs is 3910.
    while (NowMs() - start < kClientTimeoutMs) {
        const DemoUser::Progress p = user.read();
        const double now = NowMs() - start;
        if (p.active && result.loggedInMs == 0) result.loggedInMs = now;
        if (p.lastBooking > before) {
            result.firstTickMs = now;
            break;
        }
        // A client that ends on its own leaves firstTickMs at 0, which throws below.
        if (client.state() == QProcess::NotRunning) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    // Ended like at the end of the desktop session, so that it leaves no locks behind.
    client.terminate();
    // Ten seconds for an orderly end before the process is killed.
    if (!client.waitForFinished(10000)) {
        client.kill();
        client.waitForFinished();
    }
    // The error carries everything the client wrote, read after it has ended.
    if (result.firstTickMs == 0)
        throw std::runtime_error(QStringLiteral("kein erster Takt des Clients:\n%1")
                                     .arg(QString::fromLocal8Bit(client.readAll()))
                                     .toStdString());
    return result;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    double emptyMs = 0, tickMs = 0;
    const bool ok = bench::Guarded([&] {
        QTemporaryDir folder;
        if (!folder.isValid()) throw std::runtime_error("kein temporärer Ordner");
        const QString path = folder.filePath(QStringLiteral("demo.fdb"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The setup program builds the demo database; its time is only reported.
        const double setupMs =
            TimeProgram(binary(QStringLiteral("horavia-setup")), {QStringLiteral("demo"), path}, env);
        say("Client-Start: Demo-Datenbank eingebettet in %s (angelegt in %.0f ms)", qPrintable(path),
            setupMs);

        // Headless and without dialogs; window placement kept out of the user's settings.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HORAVIA_UNATTENDED"), QStringLiteral("1"));
        // The client's settings go to a folder inside the temporary directory and vanish with it.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));

        std::vector<double> empty;
        // The empty program runs with the same environment as the client, so both start headless.
        for (int i = 0; i < kEmptyRuns; ++i)
            empty.push_back(TimeProgram(binary(QStringLiteral("bench-empty-qt")), {}, env));
        emptyMs = bench::Percentile(empty, 50);
        say("leeres Qt-Programm (Fenster zeigen, Ereignisschleife, Ende): Median %.0f ms aus %d Läufen",
            emptyMs, kEmptyRuns);

        // Configured once; each TimeClient call resets the login state itself.
        DemoUser user(path);
        std::vector<double> login, tick;
        for (int i = 0; i < kClientRuns; ++i) {
            const ClientStart run = TimeClient(path, user, env);
            say("Lauf %d: angemeldet (USER_ACTIVE = 'Y') nach %.0f ms, erster Takt fertig nach %.0f ms",
                i + 1, run.loggedInMs, run.firstTickMs);
            login.push_back(run.loggedInMs);
            tick.push_back(run.firstTickMs);
        }
        // Leaves anna logged off after the last run.
        user.reset();
        tickMs = bench::Percentile(tick, 50);
        const double loginMs = bench::Percentile(login, 50);
        say("Median: angemeldet nach %.0f ms (%.1f x leeres Qt-Programm), erster Takt nach %.0f ms", loginMs,
            loginMs / emptyMs, tickMs);
        // The first tick waits one timer interval, so that interval is subtracted: with a tick
        // median of 3900 ms and an empty program of 300 ms this prints 900 ms and 3.0 x.
        say("davon Zeitgeber bis zum ersten Takt %d ms; Start-up-Arbeit ohne ihn %.0f ms (%.1f x leeres "
            "Qt-Programm); Abfrageraster %d ms",
            kTimerIntervalMs, tickMs - kTimerIntervalMs, (tickMs - kTimerIntervalMs) / emptyMs, kPollMs);
    });
    if (!ok) return 1;
    // Reached only when Guarded reported success.
    say("start-up to first completed tick: %.0f ms (empty Qt program: %.0f ms)", tickMs, emptyMs);
    return 0;
}
