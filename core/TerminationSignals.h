#pragma once

#include <QObject>

class QSocketNotifier;

namespace hx {

// SIGTERM, SIGINT and SIGHUP (the desktop session ends, Ctrl+C, the terminal goes away), handed
// from the signal handler to the event loop through a socket pair. install() is the first
// statement of main; a signal that comes before anything listens waits in the pair until the
// event loop runs. An event loop that has not taken the signal up 10 seconds later (the window
// thread stuck in a request) leaves the process to SIGALRM, which ends it.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Also ignores SIGXFSZ: a write beyond a file size limit then fails and is reported.
    static void install();
    // The Firebird client library puts its own SIGTERM and SIGINT handlers in place at the first
    // attach of a process (they shut the connections down and leave the process running): called
    // after that attach, this puts ours back. Does nothing when install() was not called.
    static void reinstall();
    // The receiver of the signals, a child of the application object.
    static TerminationSignals& instance();

signals:
    void received(int signalNumber);

private:
    explicit TerminationSignals(QObject* parent);
    void readPending();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace hx
