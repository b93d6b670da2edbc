#pragma once

#include "SleepLock.h"

#include <QObject>

class QSocketNotifier;

namespace hx::client {

// Reports that the workstation goes to sleep (logind's PrepareForSleep on the system bus, when
// there is one) and that the process is asked to end (SIGTERM, SIGHUP: the desktop session ends).
class PowerEvents : public QObject {
    Q_OBJECT
public:
    explicit PowerEvents(QObject* parent = nullptr);
    ~PowerEvents() override;

signals:
    void suspending();
    void sessionEnding();

public:
    // The work due before sleeping is written (or failed): the workstation may go to sleep.
    void releaseSleepLock();

private:
    SleepLock sleepLock_; // held from the start and again after each resume

private slots:
    void prepareForSleep(bool start);

private:
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace hx::client
