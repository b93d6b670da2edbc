#pragma once

#include <QDBusUnixFileDescriptor>
#include <QObject>

namespace hx::client {

// logind's delay lock against sleep ("delay" inhibitor on the system bus). While it is held, logind
// holds the workstation's sleep back (up to its InhibitDelayMaxSec) until the lock is given back,
// so the work due before sleeping is written first. Without logind there is no lock and nothing
// waits.
class SleepLock : public QObject {
    Q_OBJECT
public:
    explicit SleepLock(QObject* parent = nullptr);

    // Asks logind for the lock; the answer arrives through the event loop.
    void take();
    // Gives the lock back (closes its file descriptor); a lock still on its way is given back
    // as soon as it arrives.
    void release();

private slots:
    void taken(const QDBusUnixFileDescriptor& lock);

private:
    QDBusUnixFileDescriptor lock_;
    bool wanted_ = false;
};

} // namespace hx::client
