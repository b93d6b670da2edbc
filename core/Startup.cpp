/*
 * Opens the database for both programs and builds their startup texts. ConnectDatabase connects,
 * maps a missing write permission to the read-only message and then checks the database's
 * read-only flag. Any failure disconnects the database and raises a DbError headed by "Datenbank
 * kann nicht geöffnet werden!". UnhandledErrorText converts any exception into the text for the
 * last-chance message. The help functions find a help page through FindProgramFile.
 */
#include "Startup.h"

#include "ProgramFiles.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/FbClient.h"

#include <QCoreApplication>
#include <QDir>

namespace hx {

namespace {

const QString kCannotOpen = QStringLiteral("Datenbank kann nicht geöffnet werden!\r\n\r\n");

// Both programs write from their first step on: a database they cannot write is refused at once.
db::DbError readOnlyError(const QString& path, const QString& cause) {
    return db::DbError({db::kClientReadOnlyDatabase},
                       kCannotOpen + QStringLiteral("Die Datenbank %1 ist schreibgeschützt!\r\n%2\r\nHoravia "
                                                    "braucht Schreibzugriff auf die Datenbank.")
                                         .arg(path, cause),
                       true);
}

} // namespace

void ConnectDatabase(db::Attachment& database, const QString& path, const DbCredentials& credentials) {
    try {
        // An existing connection is dropped first, so a second call reconnects from scratch.
        database.disconnect();
        database.connect(path, credentials.user, credentials.password);
    } catch (const db::DbError& e) {
        // A missing write permission on the file gets the read-only message instead of the
        // server's text.
        if (e.hasCode(db::kNoWriteAccess))
            throw readOnlyError(
                path, QStringLiteral("Die Datei darf von diesem Benutzer nicht beschrieben werden."));
        throw e.withPrefix(kCannotOpen);
    }
    bool readOnly = false;
    try {
        readOnly = database.readOnly();
    } catch (const db::DbError& e) {
        // The connection is closed before rethrowing, so a failed check leaves no open attachment.
        database.disconnect();
        throw e.withPrefix(kCannotOpen);
    }
    // A database marked read-only is refused even though the connection succeeded.
    if (readOnly) {
        database.disconnect();
        throw readOnlyError(
            path,
            QStringLiteral("Sie ist als schreibgeschützt markiert (aufzuheben mit gfix -mode read_write)."));
    }
}

int GetIBClientVersion() {
    return db::FbClient::clientMajorVersion();
}

QString ProgramFolder() {
    return QCoreApplication::applicationDirPath();
}

QString UnhandledErrorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const db::DbError& e) {
        // A lost connection gets its own sentence instead of an error code.
        if (e.connectionLost()) return QStringLiteral("Die Verbindung zur Datenbank ist verloren!");
        QString text = QStringLiteral("Databank Fehler :") + QString::number(e.code());
        // Only client-side errors add their text; server errors show the number alone.
        if (e.clientSide()) text += QStringLiteral("\r\n") + e.text();
        return text;
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    } catch (...) {
        return QStringLiteral("Unbekannter Fehler");
    }
}

QString HelpPagePath(const QString& book, int topic) {
    // Book "hrx" and topic 12 give "help/hrx/12.html", which is searched beside the program, then
    // in the configuration and data folders.
    return FindProgramFile(QStringLiteral("help/%1/%2.html").arg(book).arg(topic));
}

QString MissingHelpText(const QString& path) {
    return QStringLiteral("Hilfe-Datei nicht gefunden\r") + path;
}

} // namespace hx
