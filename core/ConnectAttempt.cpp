/*
 * Runs a database connect on a worker thread while a local event loop keeps the window thread
 * responsive. The worker and the waiting call share an Attempt through a shared_ptr. The worker
 * stores the attachment or an exception and sets done under the mutex. The loop ends when the
 * thread finishes, when the progress dialog is cancelled, or when a termination signal arrives.
 * Whichever side comes second under the mutex disconnects an attachment that nobody will take.
 */
#include "ConnectAttempt.h"

#include "Startup.h"
#include "TerminationSignals.h"
#include "db/Connection.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>
#include <mutex>

namespace hx {

namespace {

constexpr int kProgressDelayMs = 1000;
// While the client library installs its signal handlers (at the first attach, on the worker),
// ours are put back this often.
constexpr int kSignalHandlerCheckMs = 100;

// Raised before the worker starts and lowered as its very last step, so it also counts an
// abandoned worker that is still connecting.
std::atomic<int> attemptsRunning{0};

struct Attempt {
    db::Attachment attachment;
    std::exception_ptr error;
    std::mutex mutex;
    // Both flags are read and written only under mutex, so exactly one side sees the other's flag
    // and does the disconnect.
    bool done = false;      // the worker has finished
    bool abandoned = false; // nobody waits any more: the worker drops what it got
};

} // namespace

QString ConnectingText() {
    return QStringLiteral("Verbindung zur Datenbank wird hergestellt …");
}

bool ConnectAttemptRunning() {
    return attemptsRunning.load() > 0;
}

ConnectOutcome ConnectDatabaseWaiting(db::Attachment& database, const QString& path,
                                      const DbCredentials& credentials, const ConnectProgress& progress) {
    // Away from the window thread (the workstations of a benchmark) nobody waits for an event loop.
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()) {
        ConnectDatabase(database, path, credentials);
        return ConnectOutcome::Connected;
    }
    auto attempt = std::make_shared<Attempt>();
    ++attemptsRunning;
    // Captures path and credentials by value and the Attempt by shared pointer, since the worker
    // may outlive this call.
    QThread* worker = QThread::create([attempt, path, credentials] {
        QElapsedTimer clock;
        clock.start();
        try {
            ConnectDatabase(attempt->attachment, path, credentials);
        } catch (const db::DbError& e) {
            attempt->error = std::current_exception();
            // A server attempt that failed at the end of the time-out: the server did not answer.
            const int timeout = db::Attachment::connectTimeoutSeconds();
            // With a time-out of 10 seconds, a server attempt that fails after 9500 ms or more is
            // reported as the server not answering, and the original text goes to the log.
            if (db::Attachment::isServerPath(path) && clock.elapsed() >= timeout * 1000 - 500) {
                qWarning().noquote() << "Ursache:" << e.text();
                attempt->error = std::make_exception_ptr(
                    db::DbError({db::kClientNoAnswer},
                                QStringLiteral("Datenbank kann nicht geöffnet werden!\r\n\r\nDer "
                                               "Datenbankserver antwortet nicht (keine Antwort innerhalb von "
                                               "%1 Sekunden).")
                                    .arg(timeout),
                                true));
            }
        } catch (...) {
            attempt->error = std::current_exception();
        }
        {
            const std::lock_guard lock(attempt->mutex);
            attempt->done = true;
            // The waiting side has already given up, so the worker drops the connection it got
            // itself.
            if (attempt->abandoned) attempt->attachment.disconnect();
        }
        --attemptsRunning;
    });
    // The thread object deletes itself once finished, since the waiting call may have returned
    // long before.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);

    QEventLoop loop;
    ConnectOutcome outcome = ConnectOutcome::Connected;
    bool shown = false;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    QTimer progressTimer;
    progressTimer.setSingleShot(true);
    // Fires only once, after kProgressDelayMs; a connect that ends sooner shows nothing.
    QObject::connect(&progressTimer, &QTimer::timeout, &loop, [&] {
        if (!progress.show) return;
        shown = true;
        progress.show(ConnectingText(), [&] {
            outcome = ConnectOutcome::Cancelled;
            loop.quit();
        });
    });
    QTimer signalHandlers;
    // Puts the termination handlers back while the client library may install its own during the
    // first attach.
    QObject::connect(&signalHandlers, &QTimer::timeout, &loop, &TerminationSignals::reinstall);
    QObject::connect(&TerminationSignals::instance(), &TerminationSignals::received, &loop, [&] {
        outcome = ConnectOutcome::Terminated;
        loop.quit();
    });
    worker->start();
    progressTimer.start(kProgressDelayMs);
    signalHandlers.start(kSignalHandlerCheckMs);
    loop.exec();
    progressTimer.stop();
    signalHandlers.stop();
    if (shown && progress.close) progress.close();

    {
        const std::lock_guard lock(attempt->mutex);
        // Cancelled, terminated, or finished waiting before the worker: the attempt is abandoned.
        // A finished worker's connection is dropped here; an unfinished worker drops it itself.
        if (outcome != ConnectOutcome::Connected || !attempt->done) {
            attempt->abandoned = true;
            if (attempt->done) attempt->attachment.disconnect();
            if (outcome == ConnectOutcome::Connected) outcome = ConnectOutcome::Terminated;
            return outcome;
        }
    }
    // A stored failure is raised only when the caller waited for the attempt to finish.
    if (attempt->error) std::rethrow_exception(attempt->error);
    database.takeConnection(attempt->attachment);
    return ConnectOutcome::Connected;
}

} // namespace hx
