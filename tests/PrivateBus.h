#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <vector>

namespace hx::test {

// A private D-Bus daemon of type "system" that lets everybody own and call everything; programs
// take it as their system bus through DBUS_SYSTEM_BUS_ADDRESS.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    bool running() const { return running_; }
    QString address() const;

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    bool running_ = false;
};

// A stand-in for logind on a bus: announces sleep and resume (PrepareForSleep) and hands out delay
// locks (Inhibit), each the write end of a pipe whose read end it keeps to see when the lock is
// given back.
class LogindStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    explicit LogindStandIn(const QString& address);
    ~LogindStandIn() override;
    // False when it could not take the name org.freedesktop.login1.
    bool registered() const { return registered_; }

    void prepareForSleep(bool start);
    int locksHandedOut() const { return int(locks_.size()); }
    // The lock's what, who and mode joined by "/", e.g. "sleep/Horavia/delay".
    QString request(int lock) const { return locks_.at(lock).request; }
    // True once every holder closed the lock's descriptor.
    bool released(int lock);

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode);

private:
    struct Lock {
        QString request;
        int readEnd;
        bool released;
    };
    QString connectionName_;
    bool registered_ = false;
    std::vector<Lock> locks_;
};

} // namespace hx::test
