/*
 * Turns an exception into one German sentence for the user. A db::DbError is sorted by its
 * client-side code or by the gds codes it carries, checked in a fixed order so the first matching
 * cause wins. Any other std::exception gives its what() text, and anything else a fixed sentence.
 * WithCause appends that sentence to a message on a new line.
 */
#include "FailureCause.h"

#include "db/DbError.h"

#include <QRegularExpression>
#include <initializer_list>

namespace hx {

namespace {

// gds codes of the causes below that the layer does not name itself.
constexpr long kArithmeticException = 335544321;   // arith_except: numeric overflow or string truncation
constexpr long kNotNull = 335544347;               // not_valid: a column that must not be NULL
constexpr long kReadOnlyTransaction = 335544361;   // read_only_trans
constexpr long kForeignKey = 335544466;            // foreign_key
constexpr long kReadOnlyDatabase = 335544765;      // read_only_database
constexpr long kNumericOutOfRange = 335544779;     // numeric_out_of_range
constexpr long kConcurrentTransaction = 335544878; // concurrent_transaction: the row's other writer
constexpr long kStringTruncation = 335544914;      // string_truncation
constexpr long kTruncationLimits = 335545033;      // trunc_limits: "expected length N, actual M"

// True when the error carries at least one of the codes.
bool hasAny(const db::DbError& e, std::initializer_list<long> codes) {
    for (long code : codes)
        if (e.hasCode(code)) return true;
    return false;
}

QString databaseCause(const db::DbError& e) {
    // Client-side errors carry the layer's own code, so they are matched by code() instead of gds
    // codes.
    if (e.clientSide()) {
        switch (e.code()) {
        case db::kClientNotConnected:
            return QStringLiteral("Die Verbindung zur Datenbank ist unterbrochen.");
        case db::kClientUnencodableText:
            return e.text(); // names the character in German
        case db::kClientNoRow:
            return QStringLiteral("Der Datensatz ist nicht mehr vorhanden.");
        case db::kClientReadOnlyDatabase:
            return QStringLiteral("Die Datenbank ist schreibgeschützt.");
        default:
            return QStringLiteral("Die Datenbank hat den Vorgang abgelehnt (Fehlercode %1).").arg(e.code());
        }
    }
    // Checked before the code groups, so a lost connection is reported as such whatever other
    // codes come with it.
    if (e.connectionLost()) return QStringLiteral("Die Verbindung zur Datenbank ist unterbrochen.");
    if (hasAny(e, {kStringTruncation, kTruncationLimits})) {
        // Example: a text containing "expected length 40, actual 52" gives "höchstens 40 Zeichen";
        // without that phrase the general sentence is used.
        static const QRegularExpression limit(QStringLiteral("expected length (\\d+)"));
        const QRegularExpressionMatch m = limit.match(e.text());
        return m.hasMatch() ? QStringLiteral("Der Text ist zu lang: höchstens %1 Zeichen.").arg(m.captured(1))
                            : QStringLiteral("Der Text ist zu lang für sein Feld in der Datenbank.");
    }
    if (hasAny(e, {kNumericOutOfRange, kArithmeticException}))
        return QStringLiteral("Eine Zahl ist zu groß für ihr Feld in der Datenbank.");
    // Deadlocks, update and lock conflicts and a concurrent transaction all mean another
    // workstation holds the row, so the user is asked to retry.
    if (hasAny(e, {db::kDeadlock, db::kUpdateConflict, db::kLockConflict, kConcurrentTransaction}))
        return QStringLiteral("Der Datensatz wird gerade an einem anderen Arbeitsplatz bearbeitet. "
                              "Bitte später noch einmal speichern.");
    if (e.hasCode(db::kUniqueKeyViolation))
        return QStringLiteral("Ein Eintrag mit diesem Schlüssel ist schon vorhanden.");
    if (e.hasCode(kForeignKey))
        return QStringLiteral("Ein verknüpfter Datensatz fehlt oder wird noch verwendet.");
    if (e.hasCode(kNotNull)) return QStringLiteral("Ein Pflichtfeld ist leer.");
    if (hasAny(e, {kReadOnlyTransaction, kReadOnlyDatabase, db::kNoWriteAccess}))
        return QStringLiteral("Die Datenbank erlaubt diese Änderung nicht (schreibgeschützt oder keine "
                              "Berechtigung).");
    if (e.hasCode(db::kIoError))
        return QStringLiteral("Die Datenbankdatei kann nicht geschrieben werden (Datenträger voll oder "
                              "keine Berechtigung).");
    // Any code not matched above is named by its number.
    return QStringLiteral("Die Datenbank hat den Vorgang abgelehnt (Fehlercode %1).").arg(e.code());
}

} // namespace

QString FailureCause(const std::exception& error) {
    if (const auto* e = dynamic_cast<const db::DbError*>(&error)) return databaseCause(*e);
    return QStringLiteral("Unerwarteter Fehler: %1").arg(QString::fromLocal8Bit(error.what()));
}

// Rethrows to recover the exception's type; an object not derived from std::exception gets the
// fixed sentence.
QString FailureCause(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return FailureCause(e);
    } catch (...) {
        return QStringLiteral("Unerwarteter Fehler.");
    }
}

namespace {
QString joined(const QString& message, const QString& cause) {
    // A message that already ends with a line break takes the cause directly; otherwise CRLF is
    // put between them.
    if (message.endsWith(u'\n')) return message + cause;
    return message + QStringLiteral("\r\n") + cause;
}
} // namespace

QString WithCause(const QString& message, const std::exception& error) {
    return joined(message, FailureCause(error));
}

QString WithCause(const QString& message, std::exception_ptr error) {
    return joined(message, FailureCause(error));
}

} // namespace hx
