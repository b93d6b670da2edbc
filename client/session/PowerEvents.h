#pragma once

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

private slots:
    void prepareForSleep(bool start);
};

} // namespace hx::client
