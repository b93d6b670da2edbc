/*
 * Holds a sleep lock from construction and listens for logind's PrepareForSleep on the system bus.
 * It emits suspending when sleep begins and takes the lock again on resume. The owner releases the
 * lock with releaseSleepLock once the due work is done.
 */
#include "PowerEvents.h"

#include <QDBusConnection>

namespace hx::client {

PowerEvents::PowerEvents(QObject* parent) : QObject(parent) {
    sleepLock_.take();
    QDBusConnection bus = QDBusConnection::systemBus();
    if (bus.isConnected())
        bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                    QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                    SLOT(prepareForSleep(bool)));
}

void PowerEvents::prepareForSleep(bool start) {
    if (start)
        emit suspending();
    else
        sleepLock_.take();
}

void PowerEvents::releaseSleepLock() {
    sleepLock_.release();
}

} // namespace hx::client
