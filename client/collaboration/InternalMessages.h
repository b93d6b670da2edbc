#pragma once

#include "Operation.h"
#include "db/Connection.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace hx::client {

class TDM1;

// Internal messages between users: one row of MAILS per message, addressed by recipient and time
// stamp. The logged-in user is always the sender of what is sent and the recipient of what is read.

// The reserved user 1 never receives messages.
inline constexpr int kReservedUserNr = 1;

struct ReceivedMessage {
    int senderNr = 0;
    QString senderName; // empty for a sender without a USERS row
    QDateTime stamp;
    QString text;
};

struct SentMessage {
    int recipientNr = 0;
    QString recipientName;
    QDateTime stamp;
    QString text;
};

// Unread messages to the user, all messages to the user, unread messages the user sent.
struct MessageCounts {
    int unread = 0;
    int inbox = 0;
    int pendingSent = 0;
};

// Names of the users one may write to (not deleted, not user 1), sorted; nullopt after the message
// "Userliste kann nicht erstellt werden!".
std::optional<QStringList> LoadRecipientNames(TDM1& dm);
// The active user of that name who may receive messages; nullopt after "Message kann nicht gesendet
// werden!".
std::optional<int> ResolveRecipient(TDM1& dm, const QString& name);
// USER_NAME of the user; nullopt after failureText.
std::optional<QString> LookupUserName(TDM1& dm, int userNr, const QString& failureText);

// Stores the message with the server's time stamp; two messages to one recipient never share a
// stamp. The stamp, or nullopt after "Message kann nicht gesendet werden!".
std::optional<QDateTime> SendMessage(TDM1& dm, int recipientNr, int senderNr, const QString& text);

// Every message to the user, newest first; nullopt after "Absender-Daten nicht gefunden!".
std::optional<std::vector<ReceivedMessage>> LoadInbox(TDM1& dm, int userNr);
// The user's sent messages not yet read, newest first; nullopt after "Absender-Name nicht gefunden!".
std::optional<std::vector<SentMessage>> LoadOutbox(TDM1& dm, int userNr);

// Deletes a message to the user; a message already gone is no failure.
bool DeleteReceivedMessage(TDM1& dm, int userNr, const QDateTime& stamp, const Failure& failure);
// Marks a message to the user read ("Fehler beim Markieren der Nachricht!").
bool MarkMessageRead(TDM1& dm, int userNr, const QDateTime& stamp);

enum class WithdrawResult { Withdrawn, AlreadyRead, Gone, Failed };
// Withdraws a sent message while it is unread. One read meanwhile stays with its recipient and the
// sender is told so; failure: "Nachricht kann nicht gelöscht werden!".
WithdrawResult WithdrawSentMessage(TDM1& dm, int senderNr, const SentMessage& message);

// The counts on IBTransaction2, after a window changed them; nullopt on failure (nothing shown).
std::optional<MessageCounts> CountMessages(TDM1& dm, int userNr);

// The select-list columns MAILS_NEU, MAILS_EINGANG and MAILS_AUSGANG of the counts for the user in
// parameter :USER_NR, for a statement that reads them together with other values.
QString MessageCountColumnsSql();
MessageCounts ReadMessageCounts(const db::Statement& statement);
// The unread messages to the user, oldest first, in the caller's transaction (raises on failure).
std::vector<ReceivedMessage> LoadUnreadMessages(db::Transaction& transaction, int userNr);

// Every line prefixed with "> ", then two empty lines; an empty text stays empty.
QString QuoteForReply(const QString& text);

// The menu caption with its count: "Posteingang  (3)", or the base alone for 0.
QString CountedCaption(const QString& base, int count);

} // namespace hx::client
