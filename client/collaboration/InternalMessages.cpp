/*
 * Reads and writes the MAILS table of internal messages. Almost every function runs inside
 * runOperation on IBTransaction2, which reports a failure with the given text. These functions
 * return nullopt, false or Failed in that case. A message row is addressed by its recipient and
 * its timestamp. SendMessage therefore searches for a timestamp that recipient does not have yet,
 * and deleting, marking and withdrawing match rows by those two values. MessageCountColumnsSql and
 * ReadMessageCounts belong together, because the latter reads the aliases the former defines.
 * LoadUnreadMessages runs in the caller's transaction without runOperation, so its errors reach
 * the caller.
 */
#include "InternalMessages.h"

#include "ClientDataModule.h"
#include "Messages.h"
#include "db/DbError.h"

namespace hx::client {

namespace {
const QString kSendFailed = QStringLiteral("Message kann nicht gesendet werden!");
// The MAILS_GELESEN value for unread; MarkMessageRead writes "Y".
const QString kUnread = QStringLiteral("N");
// Attempts at a free stamp; each one moves the stamp a millisecond on.
constexpr int kStampAttempts = 1000;
} // namespace

std::optional<QStringList> LoadRecipientNames(TDM1& dm) {
    QStringList names;
    const bool ok = runOperation(
        dm.IBTransaction2, Failure::report(QStringLiteral("Userliste kann nicht erstellt werden!")), [&] {
            db::Statement q(
                dm.IBTransaction2,
                QStringLiteral("select USER_NAME from USERS where USER_DELETED <> 'Y' and USER_NR <> 1\n"
                               "order by USER_NAME"));
            for (q.open(); !q.eof(); q.next())
                names.append(q.field(0).toString());
            q.close();
        });
    // On failure, names read so far are discarded and nullopt is returned.
    if (!ok) return std::nullopt;
    return names;
}

std::optional<int> ResolveRecipient(TDM1& dm, const QString& name) {
    std::optional<int> userNr;
    const bool ok = runOperation(dm.IBTransaction2, Failure::reportWithCause(kSendFailed), [&] {
        db::Statement q(
            dm.IBTransaction2,
            QStringLiteral("select USER_NR from USERS where USER_NAME = :var0 and USER_DELETED = 'N'"));
        q.set(0, name);
        // open() yields true only when a row matched. A missing or deleted user leaves userNr
        // empty, which is handled below.
        if (q.open()) userNr = q.field(0).toInt();
        q.close();
    });
    // The failure has already been reported with its cause, so no second message is shown.
    if (!ok) return std::nullopt;
    // A user deleted or renamed since the list was filled, or the reserved user.
    if (!userNr || *userNr == kReservedUserNr) {
        Messages::error(kSendFailed);
        return std::nullopt;
    }
    return userNr;
}

std::optional<QString> LookupUserName(TDM1& dm, int userNr, const QString& failureText) {
    std::optional<QString> name;
    runOperation(dm.IBTransaction2, Failure::report(failureText), [&] {
        db::Statement q(dm.IBTransaction2,
                        QStringLiteral("select USER_NAME from USERS where USER_NR = :var0"));
        q.set(0, userNr);
        // A missing user raises a client error inside the operation. runOperation then reports
        // failureText, and name stays empty, so nullopt is returned.
        if (!q.open()) db::throwClientError(db::kClientNoRow, QStringLiteral("kein User %1").arg(userNr));
        name = q.field(0).toString();
        q.close();
    });
    return name;
}

std::optional<QDateTime> SendMessage(TDM1& dm, int recipientNr, int senderNr, const QString& text) {
    // The reserved user is refused before the database is touched.
    if (recipientNr == kReservedUserNr) {
        Messages::error(kSendFailed);
        return std::nullopt;
    }
    std::optional<QDateTime> stamp;
    runOperation(dm.IBTransaction2, Failure::reportWithCause(kSendFailed), [&] {
        // The server's clock, to the millisecond. A stamp the recipient already has (a second
        // message in the same millisecond, from here or elsewhere) is taken a millisecond later;
        // the failed insert leaves nothing behind in the transaction. Counting on from one reading
        // of the clock keeps the stamps in the order of sending.
        db::Statement now(dm.IBTransaction2,
                          QStringLiteral("select cast(CURRENT_TIMESTAMP as timestamp) from RDB$DATABASE"));
        now.open();
        // One reading of the server clock is the base for every attempt below.
        const QDateTime base = now.field(0).toDateTime();
        now.close();
        db::Statement insert(
            dm.IBTransaction2,
            QStringLiteral("insert into MAILS (MAILS_USER_NR, MAILS_ABSENDER, MAILS_TIMESTAMP, MAILS_BLOB)\n"
                           "values(:val0, :val1, :val2, :val3)\n"
                           "returning MAILS_TIMESTAMP"));
        // Recipient, sender and text are bound once; only the timestamp changes between attempts.
        insert.set(0, recipientNr).set(1, senderNr).set(3, text);
        for (int attempt = 0;; ++attempt) {
            // With a base of 12:00:00.000, attempt 0 uses .000. After a duplicate key, attempt 1
            // uses .001, and so on up to base plus 999 ms.
            insert.set(2, base.addMSecs(attempt));
            try {
                insert.execute();
                // The stamp comes from the server's returning clause, i.e. the value actually
                // stored.
                stamp = insert.field(0).toDateTime();
                // This return leaves the lambda, which ends the operation successfully.
                return;
            } catch (const db::DbError& e) {
                // Any other database error, or the thousandth duplicate, is rethrown. runOperation
                // then reports it and stamp stays empty.
                if (!e.hasCode(db::kUniqueKeyViolation) || attempt + 1 >= kStampAttempts) throw;
            }
        }
    });
    return stamp;
}

std::optional<std::vector<ReceivedMessage>> LoadInbox(TDM1& dm, int userNr) {
    std::vector<ReceivedMessage> messages;
    const bool ok = runOperation(
        dm.IBTransaction2, Failure::report(QStringLiteral("Absender-Daten nicht gefunden!")), [&] {
            db::Statement q(
                dm.IBTransaction2,
                QStringLiteral("select MAILS_ABSENDER, u.USER_NAME as Absender,m.MAILS_TIMESTAMP as "
                               "Zeit,m.MAILS_BLOB from  MAILS m\n"
                               "left outer join USERS u on m.MAILS_ABSENDER = u.USER_NR\n"
                               "where m.MAILS_USER_NR = :var0 \n"
                               "order by m.MAILS_TIMESTAMP DESC"));
            q.set(0, userNr);
            for (q.open(); !q.eof(); q.next())
                messages.push_back({q.field(QStringLiteral("MAILS_ABSENDER")).toInt(),
                                    q.field(QStringLiteral("ABSENDER")).toString(),
                                    q.field(QStringLiteral("ZEIT")).toDateTime(),
                                    q.field(QStringLiteral("MAILS_BLOB")).toString()});
            q.close();
        });
    if (!ok) return std::nullopt;
    return messages;
}

std::optional<std::vector<SentMessage>> LoadOutbox(TDM1& dm, int userNr) {
    std::vector<SentMessage> messages;
    const bool ok = runOperation(
        dm.IBTransaction2, Failure::report(QStringLiteral("Absender-Name nicht gefunden!")), [&] {
            db::Statement q(
                dm.IBTransaction2,
                QStringLiteral("select m.MAILS_USER_NR, u.USER_NAME as Empfaenger,m.MAILS_TIMESTAMP as "
                               "Zeit,m.MAILS_BLOB from USERS u, MAILS m\n"
                               "where m.MAILS_ABSENDER = :var0 and m.MAILS_USER_NR = u.USER_NR and "
                               "m.MAILS_GELESEN =:var1 \n"
                               "order by m.MAILS_TIMESTAMP DESC"));
            q.set(0, userNr).set(1, kUnread);
            for (q.open(); !q.eof(); q.next())
                messages.push_back({q.field(QStringLiteral("MAILS_USER_NR")).toInt(),
                                    q.field(QStringLiteral("EMPFAENGER")).toString(),
                                    q.field(QStringLiteral("ZEIT")).toDateTime(),
                                    q.field(QStringLiteral("MAILS_BLOB")).toString()});
            q.close();
        });
    if (!ok) return std::nullopt;
    return messages;
}

bool DeleteReceivedMessage(TDM1& dm, int userNr, const QDateTime& stamp, const Failure& failure) {
    return runOperation(dm.IBTransaction2, failure, [&] {
        db::Statement q(dm.IBTransaction2, QStringLiteral("delete from MAILS where MAILS_USER_NR = :var0 and "
                                                          "MAILS_TIMESTAMP = :OLD_MAILS_TIMESTAMP"));
        q.set(0, userNr).set(1, stamp);
        // A delete that matches no row does not throw, so an already deleted message still counts
        // as success.
        q.execute();
    });
}

bool MarkMessageRead(TDM1& dm, int userNr, const QDateTime& stamp) {
    return runOperation(
        dm.IBTransaction2, Failure::report(QStringLiteral("Fehler beim Markieren der Nachricht!")), [&] {
            db::Statement q(dm.IBTransaction2,
                            QStringLiteral("update MAILS set MAILS_GELESEN = :var0 where MAILS_USER_NR = "
                                           ":OLD_MAILS_USER_NR and MAILS_TIMESTAMP = :OLD_MAILS_TIMESTAMP"));
            q.set(0, QStringLiteral("Y")).set(1, userNr).set(2, stamp);
            q.execute();
        });
}

WithdrawResult WithdrawSentMessage(TDM1& dm, int senderNr, const SentMessage& message) {
    // This stays Withdrawn when the guarded delete below removes the row.
    WithdrawResult result = WithdrawResult::Withdrawn;
    const bool ok = runOperation(
        dm.IBTransaction2, Failure::report(QStringLiteral("Nachricht kann nicht gelöscht werden!")), [&] {
            // Only while unread: a message the recipient has read is his.
            db::Statement q(
                dm.IBTransaction2,
                QStringLiteral("delete from MAILS where MAILS_ABSENDER = :var0 and MAILS_USER_NR = "
                               ":var1 and MAILS_TIMESTAMP = :OLD_MAILS_TIMESTAMP and MAILS_GELESEN = "
                               "'N'"));
            q.set(0, senderNr).set(1, message.recipientNr).set(2, message.stamp);
            q.execute();
            // Nothing was deleted, so the row was either read meanwhile or deleted by the
            // recipient.
            if (q.rowsAffected() > 0) return;
            db::Statement still(
                dm.IBTransaction2,
                QStringLiteral("select 1 from MAILS where MAILS_ABSENDER = :var0 and MAILS_USER_NR "
                               "= :var1 and MAILS_TIMESTAMP = :OLD_MAILS_TIMESTAMP"));
            still.set(0, senderNr).set(1, message.recipientNr).set(2, message.stamp);
            // The row still exists only if it is no longer 'N', which means it was read. Without a
            // row, the message is Gone, and no message is shown for that.
            result = still.open() ? WithdrawResult::AlreadyRead : WithdrawResult::Gone;
            still.close();
        });
    if (!ok) return WithdrawResult::Failed;
    if (result == WithdrawResult::AlreadyRead)
        Messages::show(QStringLiteral("Die Nachricht wurde inzwischen gelesen und kann nicht mehr "
                                      "zurückgezogen werden."));
    return result;
}

QString MessageCountColumnsSql() {
    // All three subqueries use the same named parameter :USER_NR, so one set by name fills all of
    // them.
    return QStringLiteral(
        "(select count(*) from MAILS where MAILS_USER_NR = :USER_NR and MAILS_GELESEN = 'N') as MAILS_NEU,\n"
        "(select count(*) from MAILS where MAILS_USER_NR = :USER_NR) as MAILS_EINGANG,\n"
        "(select count(*) from MAILS where MAILS_ABSENDER = :USER_NR and MAILS_GELESEN = 'N') as "
        "MAILS_AUSGANG");
}

MessageCounts ReadMessageCounts(const db::Statement& statement) {
    return {statement.field(QStringLiteral("MAILS_NEU")).toInt(),
            statement.field(QStringLiteral("MAILS_EINGANG")).toInt(),
            statement.field(QStringLiteral("MAILS_AUSGANG")).toInt()};
}

std::optional<MessageCounts> CountMessages(TDM1& dm, int userNr) {
    MessageCounts counts;
    const bool ok = runOperation(dm.IBTransaction2, Failure::quiet(), [&] {
        // RDB$DATABASE has a single row, so this select yields exactly one row of counts.
        db::Statement q(dm.IBTransaction2, QStringLiteral("select ") + MessageCountColumnsSql() +
                                               QStringLiteral(" from RDB$DATABASE"));
        q.set(QStringLiteral("USER_NR"), userNr);
        q.open();
        counts = ReadMessageCounts(q);
        q.close();
    });
    if (!ok) return std::nullopt;
    return counts;
}

// There is no join, so senderName stays empty. Messages come oldest first.
std::vector<ReceivedMessage> LoadUnreadMessages(db::Transaction& transaction, int userNr) {
    std::vector<ReceivedMessage> messages;
    db::Statement q(transaction,
                    QStringLiteral("select * from MAILS where MAILS_USER_NR =:var0 and MAILS_GELESEN "
                                   "=:var1 order by MAILS_TIMESTAMP"));
    q.set(0, userNr).set(1, kUnread);
    for (q.open(); !q.eof(); q.next())
        messages.push_back({q.field(QStringLiteral("MAILS_ABSENDER")).toInt(), QString(),
                            q.field(QStringLiteral("MAILS_TIMESTAMP")).toDateTime(),
                            q.field(QStringLiteral("MAILS_BLOB")).toString()});
    q.close();
    return messages;
}

QString QuoteForReply(const QString& text) {
    // An empty text returns empty rather than a lone "> ".
    if (text.isEmpty()) return {};
    // CRLF is turned into LF before splitting, so no "\r" is left at line ends, and the lines are
    // rejoined with CRLF. For example, "a\r\nb" becomes "> a\r\n> b\r\n\r\n".
    QStringList lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    for (QString& line : lines)
        line.prepend(QStringLiteral("> "));
    lines << QString() << QString();
    return lines.join(QStringLiteral("\r\n"));
}

QString CountedCaption(const QString& base, int count) {
    // "Posteingang" with 3 gives "Posteingang  (3)" with two spaces. A zero or negative count
    // gives the base alone.
    return count > 0 ? base + QStringLiteral("  (") + QString::number(count) + u')' : base;
}

} // namespace hx::client
