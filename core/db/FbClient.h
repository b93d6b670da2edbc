#pragma once

#include <QString>
#include <firebird/Interface.h>

namespace hx::db {

// The Firebird client library, loaded on first use. Before loading, plain-file (embedded) use is
// prepared: the engine runs as SuperClassic from a private configuration folder, with a lock folder
// there, so that several processes of this user can open the same database file at once.
class FbClient {
public:
    // The master interface; throws DbError (client side, kClientLibraryMissing) when the client
    // library cannot be loaded.
    static Firebird::IMaster* master();
    static Firebird::IUtil* util();
    // Major version of the client library (3 for Firebird 3); throws like master().
    static int clientMajorVersion();
    // The lock folder of the embedded engine in this process.
    static QString lockFolder();

    // Throws DbError when the status carries an error.
    static void check(Firebird::CheckStatusWrapper& status);
};

// A status wrapper on the master's status object, disposed at scope end.
class Status {
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    Firebird::CheckStatusWrapper* operator&() { return &wrapper_; }
    void check() { FbClient::check(wrapper_); }
    bool failed() const { return (wrapper_.getState() & Firebird::IStatus::STATE_ERRORS) != 0; }

private:
    Firebird::IStatus* status_;
    Firebird::CheckStatusWrapper wrapper_;
};

} // namespace hx::db
