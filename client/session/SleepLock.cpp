/*
 * Holds a logind delay inhibitor against sleep: take sends Inhibit asynchronously, taken keeps the
 * returned descriptor only while wanted_ is set, and release clears both.
 */
#include "SleepLock.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace hx::client {

SleepLock::SleepLock(QObject* parent) : QObject(parent) {
    qRegisterMetaType<QDBusUnixFileDescriptor>(); // the answer's type, found by name
}

void SleepLock::take() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return;
    // wanted_ is set only when the system bus is connected, so without it no answer is awaited.
    wanted_ = true;
    QDBusMessage inhibit = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    inhibit << QStringLiteral("sleep") << QStringLiteral("Horavia")
            << QStringLiteral("Horavia beendet die laufende Buchung vor dem Ruhezustand.")
            << QStringLiteral("delay");
    bus.callWithCallback(inhibit, this, SLOT(taken(QDBusUnixFileDescriptor)));
}

void SleepLock::release() {
    wanted_ = false;
    lock_ = QDBusUnixFileDescriptor();
}

void SleepLock::taken(const QDBusUnixFileDescriptor& lock) {
    // An answer arriving after release finds wanted_ false and is dropped instead of being kept.
    if (wanted_) lock_ = lock;
}

} // namespace hx::client
