// Internal messages against a real database: two users' sessions on one database send, read,
// answer, delete and withdraw messages; the arrival check and the counts come with the tick's
// readings; stamps come from the server and never collide.
#include "ClientDataModule.h"
#include "InternalMessages.h"
#include "MainTick.h"
#include "Messages.h"
#include "TestDatabase.h"
#include "UserSession.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace hx;
using namespace hx::client;

namespace {

// The function-local static creates one QCoreApplication on the first call, shared by every test.
// argc and argv are static because Qt keeps referring to them for the application's lifetime.
QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "messages_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// User numbers of the three regular users; SetUp also adds user 1 and user 5, which is marked
// deleted.
constexpr int kAnna = 2, kBert = 3, kCarl = 4;

// One workstation: its data module and the logged-in user.
struct Workstation {
    TDM1 dm;
    UserSession session;
    // Reads the tick's values for today. popupShown stands for an open message pop-up, during
    // which no unread messages are read.
    TickReadings tick(bool popupShown = false) {
        return ReadTickValues(dm, session, QDate::currentDate(), false, std::nullopt, popupShown);
    }
};

class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        HX_REQUIRE_TARGET();
        application();
        database = std::make_unique<test::TestDatabase>();
        // Every user is active; only user 5 is marked deleted.
        for (auto [nr, name, deleted] : {std::tuple{1, "admin", "N"},
                                         {kAnna, "anna", "N"},
                                         {kBert, "bert", "N"},
                                         {kCarl, "carl", "N"},
                                         {5, "dora", "Y"}})
            database->exec(QStringLiteral("insert into USERS (USER_NR, USER_NAME, USER_ACTIVE, USER_DELETED) "
                                          "values (%1, '%2', 'Y', '%3')")
                               .arg(nr)
                               .arg(QLatin1String(name), QLatin1String(deleted)));
        // Only users 2 and 3 get a workstation, each with its own connection; user 4 exists only
        // as a recipient.
        for (auto [station, nr] : {std::pair{&anna, kAnna}, {&bert, kBert}}) {
            station->emplace();
            database->connect((*station)->dm);
            (*station)->session.userNr = nr;
        }
    }
    void TearDown() override {
        // Drops both workstations, and with them their connections, while the database still
        // exists.
        anna.reset();
        bert.reset();
    }

    // Counts MAILS rows matching the raw SQL condition.
    int rows(const QString& where) {
        return database->scalar(QStringLiteral("select count(*) from MAILS where ") + where).toInt();
    }

    std::unique_ptr<test::TestDatabase> database;
    std::optional<Workstation> anna, bert;
    ScriptedMessages messages;
};

TEST_F(MessagesTest, RecipientsAreActiveUsersButNeverTheReservedOne) {
    // User 1 and deleted users are missing; the sender itself is listed.
    EXPECT_EQ(LoadRecipientNames(anna->dm), (QStringList{"anna", "bert", "carl"}))
        << "user 1 and deleted users are left out, oneself is not";
    EXPECT_EQ(ResolveRecipient(anna->dm, "bert"), kBert);
    for (const char* name : {"admin", "dora", "nobody"}) {
        // Cleared before each name, so contains() checks only that name's report.
        messages.clear();
        EXPECT_EQ(ResolveRecipient(anna->dm, name), std::nullopt) << name;
        EXPECT_TRUE(messages.contains("Message kann nicht gesendet werden!")) << name;
    }
    messages.clear();
    // Sending to user 1 fails with the same report and writes no row.
    EXPECT_FALSE(SendMessage(anna->dm, 1, kAnna, "an den Admin"));
    EXPECT_TRUE(messages.contains("Message kann nicht gesendet werden!"));
    EXPECT_EQ(rows("1=1"), 0);
}

// Two workstations on one database, as two colleagues use them.
TEST_F(MessagesTest, AMessageReachesTheOtherWorkstationAtItsNextTickAndIsAnsweredAndDeleted) {
    const QString text = QStringLiteral("Treffen um 10?\r\nRaum Müller");
    // On success, the optional holds the stamp the message was stored under.
    const auto sent = SendMessage(anna->dm, kBert, kAnna, text);
    ASSERT_TRUE(sent);

    // bert's next tick: the counts and the unread message; anna's tick counts it as pending.
    TickReadings b = bert->tick();
    EXPECT_EQ(b.messages.unread, 1);
    EXPECT_EQ(b.messages.inbox, 1);
    ASSERT_EQ(b.unreadMessages.size(), 1u);
    EXPECT_EQ(b.unreadMessages[0].senderNr, kAnna);
    EXPECT_EQ(b.unreadMessages[0].text, text);
    EXPECT_EQ(b.unreadMessages[0].stamp, *sent) << "the stamp read back is the one stored";
    EXPECT_EQ(anna->tick().messages.pendingSent, 1);
    // During the pop-up, unreadMessages is left empty, but the unread count still reports 1.
    EXPECT_TRUE(bert->tick(true).unreadMessages.empty()) << "no messages are read while the pop-up stands";
    EXPECT_EQ(bert->tick(true).messages.unread, 1);

    // bert closes the pop-up: read, no longer pending for anna, still in bert's inbox.
    ASSERT_TRUE(MarkMessageRead(bert->dm, kBert, b.unreadMessages[0].stamp));
    b = bert->tick();
    EXPECT_EQ(b.messages.unread, 0);
    EXPECT_EQ(b.messages.inbox, 1);
    EXPECT_TRUE(b.unreadMessages.empty());
    EXPECT_EQ(anna->tick().messages.pendingSent, 0);
    // The outbox lists only unread sent messages, so it is empty once the message has been read.
    EXPECT_TRUE(LoadOutbox(anna->dm, kAnna)->empty());
    const auto inbox = LoadInbox(bert->dm, kBert);
    ASSERT_EQ(inbox->size(), 1u);
    EXPECT_EQ((*inbox)[0].senderName, "anna");

    // bert answers with the quote and deletes the answered message.
    ASSERT_TRUE(SendMessage(bert->dm, kAnna, kBert, QuoteForReply(text) + "Ja."));
    // Deleting is again addressed by recipient and stamp.
    ASSERT_TRUE(DeleteReceivedMessage(bert->dm, kBert, (*inbox)[0].stamp, Failure::report("x")));
    EXPECT_EQ(bert->tick().messages.inbox, 0);
    const TickReadings a = anna->tick();
    EXPECT_EQ(a.messages.unread, 1);
    ASSERT_EQ(a.unreadMessages.size(), 1u);
    // The quote prefixes each line with "> " and adds an empty line before the answer.
    EXPECT_EQ(a.unreadMessages[0].text, QStringLiteral("> Treffen um 10?\r\n> Raum Müller\r\n\r\nJa."));
    EXPECT_TRUE(messages.entries().empty());
}

TEST_F(MessagesTest, WithdrawingTakesBackOnlyUnreadMessages) {
    // Two messages: the second is marked read below, so the outbox lists only the first.
    const auto unread = SendMessage(anna->dm, kBert, kAnna, "zurück");
    const auto read = SendMessage(anna->dm, kBert, kAnna, "gelesen");
    ASSERT_TRUE(unread && read);
    ASSERT_TRUE(MarkMessageRead(bert->dm, kBert, *read));
    const auto outbox = LoadOutbox(anna->dm, kAnna);
    ASSERT_EQ(outbox->size(), 1u);
    EXPECT_EQ((*outbox)[0].recipientName, "bert");

    EXPECT_EQ(WithdrawSentMessage(anna->dm, kAnna, (*outbox)[0]), WithdrawResult::Withdrawn);
    // The recipient's inbox keeps only the read message.
    EXPECT_EQ(bert->tick().messages.inbox, 1);
    EXPECT_EQ(LoadInbox(bert->dm, kBert)->at(0).text, "gelesen") << "the withdrawn one left bert's inbox";
    EXPECT_TRUE(messages.entries().empty());

    // Read meanwhile (the outbox was loaded before): it stays, and anna is told.
    const SentMessage stale{kBert, "bert", *read, "gelesen"};
    EXPECT_EQ(WithdrawSentMessage(anna->dm, kAnna, stale), WithdrawResult::AlreadyRead);
    // The read message stays stored under user 3.
    EXPECT_EQ(rows("MAILS_USER_NR = 3"), 1);
    EXPECT_TRUE(messages.contains(
        QStringLiteral("Die Nachricht wurde inzwischen gelesen und kann nicht mehr zurückgezogen werden.")));
    ASSERT_TRUE(DeleteReceivedMessage(bert->dm, kBert, *read, Failure::report("x")));
    messages.clear();
    // After the recipient deleted it, withdrawing gives Gone and reports nothing.
    EXPECT_EQ(WithdrawSentMessage(anna->dm, kAnna, stale), WithdrawResult::Gone);
    EXPECT_TRUE(messages.entries().empty()) << "a message the recipient deleted first is no failure";
}

TEST_F(MessagesTest, WithdrawingTouchesOnlyTheMessageToThatRecipient) {
    // Two recipients with the same stamp: the sender's stamp alone does not name one message.
    for (int to : {kBert, kCarl})
        database->exec(QStringLiteral("insert into MAILS (MAILS_USER_NR, MAILS_ABSENDER, MAILS_TIMESTAMP, "
                                      "MAILS_BLOB) values (%1, %2, '2024-03-04 10:00:00.123', 'x')")
                           .arg(to)
                           .arg(kAnna));
    const auto outbox = LoadOutbox(anna->dm, kAnna);
    ASSERT_EQ(outbox->size(), 2u);
    // The outbox order is not fixed here, so the entry for user 4 is picked by recipient.
    const SentMessage toCarl = (*outbox)[0].recipientNr == kCarl ? (*outbox)[0] : (*outbox)[1];
    EXPECT_EQ(WithdrawSentMessage(anna->dm, kAnna, toCarl), WithdrawResult::Withdrawn);
    // Only the row of the chosen recipient is removed.
    EXPECT_EQ(rows("MAILS_USER_NR = 4"), 0);
    EXPECT_EQ(rows("MAILS_USER_NR = 3"), 1);
}

TEST_F(MessagesTest, MessagesInTheSameMillisecondGetStampsOfTheirOwn) {
    // The next half second of stamps is taken: the message goes to the first free one.
    database->exec(QStringLiteral(
        "insert into MAILS (MAILS_USER_NR, MAILS_ABSENDER, MAILS_TIMESTAMP, MAILS_GELESEN)\n"
        "with recursive n as (select 0 as k from RDB$DATABASE union all select k + 1 from n where k < 499)\n"
        "select 3, 4, dateadd(k millisecond to cast(CURRENT_TIMESTAMP as timestamp)), 'Y' from n"));
    const QDateTime lastTaken =
        database->scalar("select max(MAILS_TIMESTAMP) from MAILS where MAILS_USER_NR = 3").toDateTime();
    std::vector<QDateTime> stamps;
    for (int k = 0; k < 20; ++k) {
        const auto stamp = SendMessage(anna->dm, kBert, kAnna, QStringLiteral("Nr. %1").arg(k));
        ASSERT_TRUE(stamp) << k;
        stamps.push_back(*stamp);
    }
    EXPECT_TRUE(messages.entries().empty());
    EXPECT_EQ(rows("MAILS_ABSENDER = 2"), 20);
    std::sort(stamps.begin(), stamps.end());
    // After sorting, any duplicate stamp would be adjacent; adjacent_find finds none.
    EXPECT_EQ(std::adjacent_find(stamps.begin(), stamps.end()), stamps.end());
    // Each message is found again by its stamp: the pop-up's order is the order of sending.
    const TickReadings b = bert->tick();
    // Exactly the 20 new messages are unread; the 500 prepared rows are read.
    ASSERT_EQ(b.unreadMessages.size(), 20u);
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(b.unreadMessages[k].text, QStringLiteral("Nr. %1").arg(k));
    // The first new stamp lies after every prepared one, so none of them was reused.
    EXPECT_GT(b.unreadMessages.front().stamp, lastTaken) << "no stamp taken twice";
}

TEST(QuoteForReply, PrefixesEveryLineAndAddsTwoEmptyLines) {
    const std::pair<QString, QString> cases[] = {
        {"a\r\nb", "> a\r\n> b\r\n\r\n"},
        {"", ""},
        {"eine Zeile", "> eine Zeile\r\n\r\n"},
        {"a\r\n\r\nb", "> a\r\n> \r\n> b\r\n\r\n"},
    };
    for (const auto& [text, quoted] : cases)
        EXPECT_EQ(QuoteForReply(text), quoted) << text.toStdString();
    EXPECT_EQ(CountedCaption("Posteingang", 3), "Posteingang  (3)");
    // With a count of 0 the caption has no count at all.
    EXPECT_EQ(CountedCaption("Postausgang", 0), "Postausgang");
}

} // namespace
