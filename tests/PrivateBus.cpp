/*
 * Runs a private dbus-daemon on a socket in a temporary folder and puts a logind-like object on
 * it. PrivateBus writes the daemon's config, starts it and waits for its socket to appear.
 * LogindStandIn connects to that address under a connection name of its own, exports its slots at
 * the login1 path and sends PrepareForSleep. It tracks each Inhibit lock through the read end of a
 * pipe.
 */
#include "PrivateBus.h"

#include <QDBusMessage>
#include <QFile>
#include <QThread>
#include <fcntl.h>
#include <unistd.h>

namespace hx::test {

PrivateBus::PrivateBus() {
    const QString config = dir_.filePath("bus.conf");
    QFile file(config);
    // If the config cannot be written or the daemon does not start, running_ stays false.
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(
        QString(
            "<busconfig><type>system</type><listen>unix:path=%1</listen><auth>EXTERNAL</auth>"
            "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/><allow send_destination=\"*\"/>"
            "<allow receive_sender=\"*\"/><allow eavesdrop=\"true\"/></policy></busconfig>")
            .arg(dir_.filePath("socket"))
            .toUtf8());
    file.close();
    daemon_.start("dbus-daemon", {"--config-file=" + config, "--nofork", "--nopidfile"});
    if (!daemon_.waitForStarted()) return;
    // The daemon creates the socket only after it has started, so this polls for it up to 100 × 50
    // ms = 5 s.
    for (int i = 0; i < 100 && !QFile::exists(dir_.filePath("socket")); ++i)
        QThread::msleep(50);
    running_ = QFile::exists(dir_.filePath("socket"));
}

PrivateBus::~PrivateBus() {
    daemon_.kill();
    daemon_.waitForFinished();
}

QString PrivateBus::address() const {
    return "unix:path=" + dir_.filePath("socket");
}

LogindStandIn::LogindStandIn(const QString& address) : connectionName_("logind-" + address) {
    QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName_);
    // The && chain stops at the first step that fails.
    registered_ = bus.isConnected() &&
                  bus.registerObject("/org/freedesktop/login1", this, QDBusConnection::ExportAllSlots) &&
                  bus.registerService("org.freedesktop.login1");
}

LogindStandIn::~LogindStandIn() {
    QDBusConnection::disconnectFromBus(connectionName_);
    // Only the read ends belong to this object; the write ends went to the callers.
    for (const Lock& lock : locks_)
        ::close(lock.readEnd);
}

void LogindStandIn::prepareForSleep(bool start) {
    QDBusMessage sleep = QDBusMessage::createSignal("/org/freedesktop/login1",
                                                    "org.freedesktop.login1.Manager", "PrepareForSleep");
    sleep << start;
    QDBusConnection(connectionName_).send(sleep);
}

bool LogindStandIn::released(int lock) {
    Lock& l = locks_.at(lock);
    char byte;
    // Because of O_NONBLOCK, a pipe that is still open gives -1 here instead of blocking. A result
    // of 0 is end of file, meaning every copy of the write end is closed. Once true, the result
    // stays true.
    if (!l.released && ::read(l.readEnd, &byte, 1) == 0) l.released = true;
    return l.released;
}

QDBusUnixFileDescriptor LogindStandIn::Inhibit(const QString& what, const QString& who, const QString&,
                                               const QString& mode) {
    int ends[2];
    // If the pipe cannot be made, an invalid descriptor goes back and no lock is recorded.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return {};
    locks_.push_back({what + "/" + who + "/" + mode, ends[0], false});
    QDBusUnixFileDescriptor handedOut;
    // giveFileDescriptor takes ownership of the write end without duplicating it, so after the
    // reply only the caller holds it and its close can show up in released.
    handedOut.giveFileDescriptor(ends[1]);
    return handedOut;
}

} // namespace hx::test
