#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hx {

namespace {
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int signalPair[2] = {-1, -1}; // [0] written by the handler, [1] read by the event loop
bool installed = false;
// A window thread that does not take the signal up within this time (stuck in a request to a
// server that stopped answering) does not keep the process: SIGALRM's default action ends it.
constexpr unsigned kWatchdogSeconds = 10;

void onSignal(int signalNumber) {
    const int saved = errno;
    const char byte = char(signalNumber);
    [[maybe_unused]] const auto written = ::write(signalPair[0], &byte, 1);
    ::alarm(kWatchdogSeconds);
    errno = saved;
}

bool openPair() {
    if (signalPair[0] >= 0) return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPair) != 0) return false;
    // The handler never blocks, the reader never waits.
    for (const int fd : signalPair)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return true;
}

void setHandlers() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : kSignals)
        ::sigaction(s, &action, nullptr);
}
} // namespace

void TerminationSignals::install() {
    // A file size limit ends no program: a write beyond it fails and is reported like a full disk.
    ::signal(SIGXFSZ, SIG_IGN);
    if (!openPair()) return;
    setHandlers();
    installed = true;
}

void TerminationSignals::reinstall() {
    if (installed) setHandlers();
}

TerminationSignals& TerminationSignals::instance() {
    static QPointer<TerminationSignals> self;
    if (!self) self = new TerminationSignals(QCoreApplication::instance());
    return *self;
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (!openPair()) return;
    notifier_ = new QSocketNotifier(signalPair[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
}

void TerminationSignals::readPending() {
    ::alarm(0); // taken up: the program ends its own way
    // Everything pending is taken before anyone reacts: a reaction may run a nested event loop.
    QByteArray pending;
    char bytes[16];
    ssize_t n;
    while ((n = ::read(signalPair[1], bytes, sizeof bytes)) > 0)
        pending.append(bytes, n);
    for (const char signalNumber : pending)
        emit received(signalNumber);
}

} // namespace hx
