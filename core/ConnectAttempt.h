#pragma once

#include "Credentials.h"

#include <QString>
#include <functional>

namespace hx {

namespace db {
class Attachment;
}

// What a program shows while a connection attempt takes longer than a second: the text and a
// button "Abbrechen" that calls cancel. close takes it away again.
struct ConnectProgress {
    std::function<void(const QString& text, std::function<void()> cancel)> show;
    std::function<void()> close;
};

enum class ConnectOutcome { Connected, Cancelled, Terminated };

// "Verbindung zur Datenbank wird hergestellt …"
QString ConnectingText();

// ConnectDatabase on a worker thread while the window thread's event loop goes on (called on any
// other thread, it just connects), so that the program can be cancelled and ended: after a second the progress is shown; "Abbrechen" gives Cancelled, a
// termination signal (SIGTERM, SIGINT, SIGHUP) Terminated. A failed attempt is raised as by
// ConnectDatabase. An attempt left behind ends on its own within the connect time-out and drops
// its connection.
ConnectOutcome ConnectDatabaseWaiting(db::Attachment& database, const QString& path,
                                      const DbCredentials& credentials, const ConnectProgress& progress);

// Whether an attempt left behind still runs. A program that ends meanwhile leaves at once
// (std::_Exit), since the destructors of the client library would meet it.
bool ConnectAttemptRunning();

} // namespace hx
