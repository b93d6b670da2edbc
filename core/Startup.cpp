#include "Startup.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/FbClient.h"

#include <QCoreApplication>
#include <QDir>

namespace hx {

void ConnectDatabase(db::Attachment& database, const QString& path, const DbCredentials& credentials) {
    try {
        database.disconnect();
        database.connect(path, credentials.user, credentials.password);
    } catch (const db::DbError& e) {
        throw e.withPrefix(QStringLiteral("Datenbank kann nicht geöffnet werden!\r\n\r\n"));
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
        if (e.connectionLost()) return QStringLiteral("Die Verbindung zur Datenbank ist verloren!");
        QString text = QStringLiteral("Databank Fehler :") + QString::number(e.code());
        if (e.clientSide()) text += QStringLiteral("\r\n") + e.text();
        return text;
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    } catch (...) {
        return QStringLiteral("Unbekannter Fehler");
    }
}

QString HelpPagePath(const QString& book, int topic) {
    return QDir(ProgramFolder()).filePath(QStringLiteral("help/%1/%2.html").arg(book).arg(topic));
}

QString MissingHelpText(const QString& path) {
    return QStringLiteral("Hilfe-Datei nicht gefunden\r") + path;
}

} // namespace hx
