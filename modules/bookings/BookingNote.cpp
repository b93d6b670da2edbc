/*
 * Reads and rewrites the note text of one booking row in DATA. Both calls run through runOperation
 * on the transaction the caller passes, so a failure shows its message and yields nullopt or
 * Failed.
 */
#include "BookingNote.h"

#include "BookingEdits.h"
#include "Messages.h"
#include "Operation.h"
#include "db/Connection.h"

namespace hx::evaluation {

std::optional<QString> notiz_laden(db::Transaction& transaction, int dataNr) {
    QString text;
    const bool ok = runOperation(
        transaction, Failure::report(QStringLiteral("Notiz zum Data-Eintrag kann nicht gelesen werden!")),
        [&] {
            db::Statement q(transaction, QStringLiteral("select DATA_TEXT from DATA where DATA_NR =:var0"));
            q.set(0, dataNr);
            // A missing row leaves text empty and still counts as success; only a failed read
            // gives nullopt.
            if (q.open()) text = q.field(QStringLiteral("DATA_TEXT")).toString();
            q.close();
        });
    return ok ? std::optional<QString>(text) : std::nullopt;
}

NoteSave notiz_speichern(db::Transaction& transaction, int dataNr, const QString& text) {
    int changed = 0;
    const bool saved = runOperation(
        transaction,
        Failure::reportWithCause(QStringLiteral("Notiz zum Data-Eintrag kann nicht gespeichert werden!")),
        [&] {
            db::Statement q(transaction,
                            QStringLiteral("update DATA set DATA_TEXT = :DATA_TEXT where DATA_NR = "
                                           ":OLD_DATA_NR"));
            // One line of at most kNoteLength characters: line breaks become blanks.
            QString line = text;
            // "\r\n" is replaced first so a Windows line break becomes one blank, not two:
            // "a\r\nb" gives "a b".
            line.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
                .replace(u'\n', u' ')
                .replace(u'\r', u' ');
            // The cut comes after the replacement, so blanks from line breaks count toward the
            // kNoteLength limit.
            q.set(QStringLiteral("DATA_TEXT"), db::leftCharacters(line, kNoteLength));
            q.set(QStringLiteral("OLD_DATA_NR"), dataNr);
            q.execute();
            // Zero rows changed means the booking was deleted elsewhere, which is reported as
            // BookingGone.
            changed = q.rowsAffected();
        });
    if (!saved) return NoteSave::Failed;
    if (changed == 0) {
        Messages::show(kBookingGone);
        return NoteSave::BookingGone;
    }
    return NoteSave::Saved;
}

} // namespace hx::evaluation
