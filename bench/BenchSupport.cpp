/*
 * Runs the Firebird test server on the loopback host for the benchmarks and supplies their shared
 * helpers. LoopbackServer holds the shared users lock from construction to destruction: its
 * constructor starts the server through tools/firebird-server.sh when the script's status call
 * says it is not running, and it reads the database folder and login from the script's env output.
 * Its destructor stops the server only when this run started it. The free functions cover timing
 * and CPU measurement, percentiles, light password hashes, one-shot SQL, error printing and an
 * interrupt flag that a signal handler sets.
 */
#include "BenchSupport.h"

#include "db/Connection.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QProcess>
#include <QRandomGenerator>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#ifndef HX_SOURCE_DIR
// With an empty value, findScript skips this root and searches only relative to the executable.
#define HX_SOURCE_DIR ""
#endif

namespace hx::bench {

namespace {

// Every user of the test server holds this lock shared; the last one may stop the server.
const char* kUsersLock = "/run/horavia-fbserver/users.lock";
// serverPid accepts the number in this file only when /proc/<pid>/exe still points to
// kServerBinary, so a stale file left by a stopped server is ignored.
const char* kServerPidFile = "/run/horavia-fbserver/firebird.pid";
const char* kServerBinary = "/usr/sbin/firebird";
// The shared lock is polled every 100 ms, so at most 1200 attempts are made before the constructor
// gives up.
constexpr int kLockWaitMs = 120000;
// Applies to each script call; a call that runs longer is killed, and runScript returns -1.
constexpr int kScriptTimeoutMs = 90000;

// Written only by the signal handler that CatchInterrupts installs, and read through
// interrupted().
std::atomic<bool> stopRequested{false};

// Tries the build-time source folder first, then two levels above the executable's folder, and
// returns the first place where the script exists.
QString findScript() {
    const QString relative = QStringLiteral("tools/firebird-server.sh");
    for (const QString& root :
         {QStringLiteral(HX_SOURCE_DIR), QCoreApplication::applicationDirPath() + QStringLiteral("/../..")}) {
        const QString path = QDir(root).filePath(relative);
        if (!root.isEmpty() && QFileInfo::exists(path)) return QDir::cleanPath(path);
    }
    throw std::runtime_error("tools/firebird-server.sh nicht gefunden");
}

// The value of "export NAME=value" in the script's env output.
QString exported(const QByteArray& output, const QString& name) {
    // For example, the line export HORAVIA_TEST_SERVER='/srv/db' gives /srv/db: the surrounding
    // single quotes and all backslashes are dropped.
    for (const QString& line : QString::fromLocal8Bit(output).split(u'\n')) {
        const QString prefix = QStringLiteral("export ") + name + u'=';
        if (!line.startsWith(prefix)) continue;
        QString value = line.mid(prefix.size()).trimmed();
        if (value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\''))
            value = value.mid(1, value.size() - 2);
        return value.remove(u'\\');
    }
    return {};
}

// The server's process id, or 0 when no running process of the server binary is found.
long long serverPid() {
    QFile file(QString::fromLatin1(kServerPidFile));
    if (file.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const long long pid = file.readAll().trimmed().toLongLong(&ok);
        if (ok && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() ==
                      QString::fromLatin1(kServerBinary))
            return pid;
    }
    // A server not started by the script: the first process running the server binary.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        // Only numeric entries of /proc are process ids; the other entries fail toLongLong and are
        // skipped.
        bool ok = false;
        const long long pid = entry.toLongLong(&ok);
        if (ok && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() ==
                      QString::fromLatin1(kServerBinary))
            return pid;
    }
    return 0;
}

} // namespace

// Flushes after each line so the output shows up at once even when stdout is a pipe.
void say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

LoopbackServer::LoopbackServer() : script_(findScript()) {
    // Hundreds of connections need descriptors, here and in a server started from here.
    rlimit files{};
    // Only the soft limit is raised, up to the hard limit; a failed setrlimit is ignored. A server
    // started below inherits the raised limit.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    QDir().mkpath(QFileInfo(QString::fromLatin1(kUsersLock)).path());
    lockFd_ = ::open(kUsersLock, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd_ < 0) throw std::runtime_error(std::string("Sperre nicht zu öffnen: ") + kUsersLock);
    bool locked = false;
    // Non-blocking attempts every 100 ms, so a stuck exclusive holder makes the constructor throw
    // instead of hanging.
    for (int waited = 0; !(locked = ::flock(lockFd_, LOCK_SH | LOCK_NB) == 0) && waited < kLockWaitMs;
         waited += 100)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!locked) {
        ::close(lockFd_);
        throw std::runtime_error(std::string("Sperre nicht erhalten: ") + kUsersLock);
    }
    // The script's exit code 0 means running; a timeout or crash gives -1 and counts as not
    // running.
    const bool running = runScript(QStringLiteral("status")) == 0;
    if (!running) {
        if (runScript(QStringLiteral("start")) != 0) {
            ::close(lockFd_);
            throw std::runtime_error("Firebird-Server startet nicht");
        }
        // Remembered for the destructor, which may stop only a server this run started.
        started_ = true;
    }
    QByteArray env;
    // The env output is read whether or not this run started the server.
    runScript(QStringLiteral("env"), &env);
    folder_ = exported(env, QStringLiteral("HORAVIA_TEST_SERVER"));
    credentials_ = {exported(env, QStringLiteral("HORAVIA_TEST_SERVER_USER")),
                    exported(env, QStringLiteral("HORAVIA_TEST_SERVER_PASSWORD"))};
    if (folder_.isEmpty()) throw std::runtime_error("Serverangaben fehlen (firebird-server.sh env)");
}

LoopbackServer::~LoopbackServer() {
    // Stopped only when this run started it and no other run holds the lock (as the test command).
    if (started_) {
        // The upgrade to exclusive succeeds only when no other process holds the shared lock, so a
        // server in use elsewhere keeps running.
        if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0)
            runScript(QStringLiteral("stop"));
        else
            say("Firebird-Server wird noch benutzt und läuft weiter");
    }
    ::close(lockFd_);
}

int LoopbackServer::runScript(const QString& command, QByteArray* output) const {
    QProcess process;
    // With output requested, only stderr goes to the terminal and stdout is captured for the
    // caller; otherwise both streams pass through.
    process.setProcessChannelMode(output ? QProcess::ForwardedErrorChannel : QProcess::ForwardedChannels);
    process.start(QStringLiteral("bash"), {script_, command});
    if (!process.waitForFinished(kScriptTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (output) *output = process.readAllStandardOutput();
    // A crash counts as a failure (-1), the same as a timeout.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString LoopbackServer::databasePath(const QString& name) const {
    // For example, the name "firma" gives folder_ + "/firma.fdb".
    return folder_ + u'/' + name + QStringLiteral(".fdb");
}

double LoopbackServer::cpuSeconds() const {
    const long long pid = serverPid();
    return pid ? ProcessCpuSeconds(pid) : 0;
}

double NowMs() {
    // The steady clock's origin is arbitrary, so only differences between two NowMs values are
    // meaningful.
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double ProcessCpuSeconds(long long pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray stat = file.readAll();
    // Fields after the command name in parentheses; utime and stime are fields 14 and 15.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return 0;
    // The values are in clock ticks; dividing by _SC_CLK_TCK converts them to seconds.
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

double OwnCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Percentile(std::vector<double> samples, double p) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    // Nearest rank: with 10 samples, p 99 gives rank ceil(9.9) = 10, the largest, and p 50 gives
    // rank 5, the fifth smallest. p 0 gives rank 0, which is clamped to 1.
    const auto rank = std::size_t(std::ceil(p / 100.0 * double(samples.size())));
    return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
}

QString LightPasswordHash(const QString& password) {
    QByteArray salt(16, Qt::Uninitialized);
    // The 16 salt bytes are filled as four 32-bit random words.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    const QByteArray key =
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, 1, 32);
    // The result has the form pbkdf2-sha256$<rounds>$<base64 salt>$<base64 32-byte key>.
    return QStringLiteral("pbkdf2-sha256$1$%1$%2")
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

void Exec(db::Attachment& database, const QString& sql) {
    db::Transaction transaction(database, db::TransactionParams::concurrencyWait(), QStringLiteral("Bench"));
    db::Statement statement(transaction, sql);
    statement.execute();
    transaction.commit();
}

bool Guarded(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const db::DbError& e) {
        // Database errors are printed with their own text(); all other std::exception types are
        // printed with what().
        say("Fehler: %s", qPrintable(e.text()));
    } catch (const std::exception& e) {
        say("Fehler: %s", e.what());
    }
    return false;
}

void CatchInterrupts() {
    struct sigaction action {};
    // The handler only sets the atomic flag; a lambda without captures converts to the plain
    // function pointer that sa_handler needs.
    action.sa_handler = [](int) { stopRequested = true; };
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool interrupted() {
    return stopRequested;
}

} // namespace hx::bench
