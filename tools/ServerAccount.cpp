/*
 * Creates or updates a Firebird user for the programs and grants it rights on the database's own
 * objects. CreateProgramUser checks the name and password, then creates the user and commits. It
 * then reads the non-system tables, procedures, functions and generators from the system tables
 * through names. Last, it issues one grant statement for each of those objects and commits.
 * literal builds the password literal, because DDL takes no parameters.
 */
#include "ServerAccount.h"

#include "db/Connection.h"
#include "db/DbError.h"

#include <QRegularExpression>
#include <QStringList>

namespace hx::tools {

namespace {

// Returns the first column of each row, trimmed, because Firebird pads names in the system tables
// with blanks.
QStringList names(db::Transaction& tr, const QString& sql) {
    QStringList result;
    db::Statement q(tr, sql);
    for (const auto& row : q.fetchAll())
        result << row[0].toString().trimmed();
    return result;
}

// A password as an SQL string literal (DDL takes no parameters).
QString literal(QString text) {
    // Doubles each single quote: o'k becomes 'o''k'.
    return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\'';
}

} // namespace

void CreateProgramUser(db::Attachment& database, const QString& user, const QString& password) {
    // The user name goes into the DDL unquoted. It must start with a letter and may only use
    // letters, digits, _ and $, up to 31 characters in all.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$"));
    if (!identifier.match(user).hasMatch())
        db::throwClientError(db::kClientConversion, QStringLiteral("Ungültiger Benutzername: %1").arg(user));
    if (password.isEmpty())
        db::throwClientError(db::kClientConversion, QStringLiteral("Das Passwort darf nicht leer sein."));

    db::Transaction tr(database, db::TransactionParams::concurrencyWait(), QStringLiteral("Setup"));
    database.executeImmediate(
        tr, QStringLiteral("create or alter user %1 password %2").arg(user, literal(password)));
    // The user is created and committed before the object lists are read, and the transaction is
    // then started again.
    tr.commit();
    tr.start();
    // Views (with RDB$VIEW_BLR set) are skipped, and a null system flag counts as a user object.
    const QStringList tables =
        names(tr, QStringLiteral("select RDB$RELATION_NAME from RDB$RELATIONS where "
                                 "coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null"));
    const QStringList procedures = names(
        tr, QStringLiteral(
                "select RDB$PROCEDURE_NAME from RDB$PROCEDURES where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
    const QStringList functions = names(
        tr, QStringLiteral(
                "select RDB$FUNCTION_NAME from RDB$FUNCTIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
    const QStringList generators = names(
        tr, QStringLiteral(
                "select RDB$GENERATOR_NAME from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
    // All four lists are read in full before any grant is issued.
    tr.commit();
    // Object names are used exactly as stored, in double quotes, while the user name stays a plain
    // identifier: grant select, insert, update, delete on "PERSON" to ANNA.
    for (const QString& table : tables)
        database.executeImmediate(
            tr, QStringLiteral("grant select, insert, update, delete on \"%1\" to %2").arg(table, user));
    for (const QString& procedure : procedures)
        database.executeImmediate(
            tr, QStringLiteral("grant execute on procedure \"%1\" to %2").arg(procedure, user));
    for (const QString& function : functions)
        database.executeImmediate(
            tr, QStringLiteral("grant execute on function \"%1\" to %2").arg(function, user));
    for (const QString& generator : generators)
        database.executeImmediate(
            tr, QStringLiteral("grant usage on generator \"%1\" to %2").arg(generator, user));
    tr.commit();
}

} // namespace hx::tools
