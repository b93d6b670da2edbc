#pragma once

#include "Credentials.h"

#include <QString>
#include <functional>
#include <vector>

namespace hx::db {
class Attachment;
}

namespace hx::bench {

// Writes one line to standard output at once.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The Firebird server on 127.0.0.1 that tools/firebird-server.sh runs. Held in use from
// construction to destruction with the shared lock the test command takes; started when it does
// not run, and stopped at the end when this run started it and nobody else uses it.
class LoopbackServer {
public:
    LoopbackServer(); // throws std::runtime_error
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // "127.0.0.1:/folder/<name>.fdb" in the server's database folder.
    QString databasePath(const QString& name) const;
    const DbCredentials& credentials() const { return credentials_; }
    // CPU seconds the server process has used; 0 when it cannot be read.
    double cpuSeconds() const;

private:
    int runScript(const QString& command, QByteArray* output = nullptr) const;

    QString script_;
    int lockFd_ = -1;
    bool started_ = false;
    QString folder_;
    DbCredentials credentials_;
};

// Milliseconds on a steady clock.
double NowMs();
// CPU seconds (user + system) of a process, and of this one.
double ProcessCpuSeconds(long long pid);
double OwnCpuSeconds();

// The p-th percentile (0..100) of the samples by nearest rank; 0 without samples.
double Percentile(std::vector<double> samples, double p);

// A stored password in the login's hash form with a single derivation round: hundreds of
// benchmark logins would otherwise spend minutes in key derivation. The login checks it like
// any other stored hash.
QString LightPasswordHash(const QString& password);

// Runs SQL text on a transaction of its own and commits it.
void Exec(db::Attachment& database, const QString& sql);

// Runs a benchmark's main work; a failure is printed ("Fehler: ...") and gives false.
bool Guarded(const std::function<void()>& work);

// Stops the run early on Ctrl+C or SIGTERM: interrupted() turns true.
void CatchInterrupts();
bool interrupted();

} // namespace hx::bench
