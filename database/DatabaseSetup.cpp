/*
 * Creates a new database from the built-in schema and defaults scripts. SplitSqlScript cuts a
 * script into statements; RunSqlScript executes them one by one with a commit after each;
 * CreateDatabase runs both scripts and drops the database again if any step fails.
 */
#include "DatabaseSetup.h"

#include "db/Connection.h"
#include "db/DbError.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace hx::database {

QStringList SplitSqlScript(const QString& script) {
    static const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    // Ends the current statement; a "SET TERM x" statement is consumed to change the terminator
    // and is not returned.
    auto finish = [&] {
        const QString text = current.trimmed();
        current.clear();
        if (text.isEmpty()) return;
        const auto m = setTerm.match(text);
        if (m.hasMatch())
            terminator = m.captured(1);
        else
            statements << text;
    };
    for (qsizetype i = 0; i < script.size();) {
        const QChar c = script[i];
        // A quoted run is copied up to the matching quote, so terminators and comment marks inside
        // it are kept; a doubled quote such as 'it''s' simply starts a second run.
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < script.size() && script[j] != c)
                ++j;
            current += script.mid(i, j + 1 - i);
            i = j + 1;
        } else if (script.mid(i, 2) == QStringLiteral("--")) {
            const qsizetype j = script.indexOf(u'\n', i);
            // The newline itself stays and is appended on the next step.
            i = j < 0 ? script.size() : j;
        } else if (script.mid(i, 2) == QStringLiteral("/*")) {
            const qsizetype j = script.indexOf(QStringLiteral("*/"), i + 2);
            i = j < 0 ? script.size() : j + 2;
            // A space keeps the tokens on either side of a block comment apart.
            current += u' ';
        } else if (script.mid(i, terminator.size()) == terminator) {
            i += terminator.size();
            finish();
        } else {
            current += c;
            ++i;
        }
    }
    // Returns a last statement that lacks a terminator too.
    finish();
    return statements;
}

void RunSqlScript(db::Attachment& database, const QString& script) {
    db::Transaction transaction(database, db::TransactionParams::concurrencyWait(), QStringLiteral("Setup"));
    for (const QString& statement : SplitSqlScript(script)) {
        try {
            database.executeImmediate(transaction, statement);
            // Committing each statement keeps earlier statements when a later one fails.
            transaction.commit();
        } catch (const db::DbError& e) {
            transaction.rollbackQuietly();
            // The error names up to 300 characters of the failing statement.
            throw e.withPrefix(QStringLiteral("Fehler im Skript bei:\n%1\n\n").arg(statement.left(300)));
        }
    }
}

void CreateDatabase(db::Attachment& database, const QString& path, const DbCredentials& credentials) {
    // A server path cannot be checked on the local file system, so only local files are refused.
    if (!db::Attachment::isServerPath(path) && QFileInfo::exists(path))
        db::throwClientError(
            db::kClientConversion,
            QStringLiteral("Die Datei %1 existiert bereits und wird nicht überschrieben.").arg(path));
    database.create(path, credentials.user, credentials.password);
    try {
        RunSqlScript(database, QString::fromUtf8(schemaScript()));
        RunSqlScript(database, QString::fromUtf8(defaultsScript()));
    } catch (...) {
        try {
            database.dropDatabase();
        } catch (...) {
        }
        throw;
    }
}

} // namespace hx::database
