#pragma once

#include "SleepLock.h"

#include <QObject>

namespace hx::client {

// Reports that the workstation goes to sleep (logind's PrepareForSleep on the system bus, when
// there is one).
class PowerEvents : public QObject {
    Q_OBJECT
public:
    explicit PowerEvents(QObject* parent = nullptr);

signals:
    void suspending();

public:
    // The work due before sleeping is written (or failed): the workstation may go to sleep.
    void releaseSleepLock();

private:
    SleepLock sleepLock_; // held from the start and again after each resume

private slots:
    void prepareForSleep(bool start);
};

} // namespace hx::client
