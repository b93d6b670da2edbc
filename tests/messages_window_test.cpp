// The message windows, headless, in the client's main window on a real database: the pop-up of
// the arrival check with its queue, the menu counts, the inbox and outbox from their menu entries,
// a new message and one to a colleague of the list.
#include "InternalMessages.h"
#include "Messages.h"
#include "PasswordHash.h"
#include "TFormMain.h"
#include "TFormMessage.h"
#include "TFormMessageInbox.h"
#include "TFormMessageLesen.h"
#include "TFormMessageOutbox.h"
#include "TForm_Message_New.h"
#include "TestDatabase.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace hx;
using namespace hx::client;
using hx::test::whenShown;

namespace {

constexpr int kTestTickMs = 250;
// The colleagues' user numbers: anna (5) is logged in to the main window, and bert (6) writes to
// her. In MAILS, MAILS_USER_NR holds the recipient and MAILS_ABSENDER the sender, as the reply
// query below checks.
constexpr int kAnna = 5, kBert = 6;

class MessageWindows : public ::testing::Test {
protected:
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        database->useForPrograms();
        // User 1 is inserted only so that the compose dialog can show that it is never offered as
        // a recipient.
        database->exec("insert into USERS (USER_NR, USER_NAME, USER_ACTIVE) values (1, 'admin', 'Y')");
        // Both colleagues share one password hash. Only bert is active ('Y') and anna is not
        // ('N'), yet the login and the recipient list below still work for anna.
        for (auto [nr, name] : {std::pair{kAnna, "anna"}, {kBert, "bert"}})
            database->exec(
                QString("insert into USERS (USER_NR, USER_NAME, USER_PASS, USER_GROUP, USER_ACTIVE) "
                        "values (%1, '%2', '%3', 1, '%4')")
                    .arg(nr)
                    .arg(name, HashPassword("geheim"), nr == kBert ? "Y" : "N"));
        // dm serves the main window. bertDm is connected at once, so bert's messages arrive
        // through a second attachment, as from another client.
        dm.emplace();
        bertDm.emplace();
        database->connect(*bertDm);
        // Clears stored window settings so that no state carries over between tests; main points
        // the settings location at a temporary directory.
        QSettings("Norvale", "Horavia").clear();
    }
    void TearDown() override {
        // The window goes first because it holds a raw pointer to the pop-up through
        // setMessagePopup. Both forms take *dm, so the data modules are reset only after them.
        window.reset();
        popup.reset();
        dm.reset();
        bertDm.reset();
    }

    // The pop-up and the short tick interval are set before show(), so every arrival check already
    // uses them. Start-up may take up to 10 s before any test step runs.
    void start() {
        window = std::make_unique<TFormMain>(*dm, QStringList{database->path(), "anna", "geheim"});
        popup = std::make_unique<TFormMessageLesen>(*dm);
        window->setMessagePopup(popup.get());
        window->clientSession().setTickInterval(kTestTickMs);
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->startupComplete(); }, 10000));
    }
    // Matches by prefix because the captions carry a count, such as "Posteingang  (4)". Returns
    // nullptr when no entry matches.
    QAction* entry(QMenu* menu, const QString& caption) {
        for (QAction* action : menu->actions())
            if (action->text().startsWith(caption)) return action;
        return nullptr;
    }
    // Sends over bert's own connection to anna, so the message reaches the main window only
    // through its periodic check.
    void fromBert(const QString& text) { ASSERT_TRUE(SendMessage(*bertDm, kAnna, kBert, text)); }
    // Reads the 'Y'/'N' read flag of the message with that text. The text is spliced into the SQL,
    // so it must not contain a quote.
    QString read(const QString& text) {
        return database->scalar("select MAILS_GELESEN from MAILS where MAILS_BLOB = '" + text + "'")
            .toString();
    }
    // True once the pop-up is visible with exactly that text, within 3000 ms, which is about
    // twelve ticks of 250 ms.
    bool popupShows(const QString& text) {
        return QTest::qWaitFor([&] { return popup->isVisible() && popup->MemoLesen->toPlainText() == text; },
                               3000);
    }

    std::unique_ptr<test::TestDatabase> database;
    std::optional<TDM1> dm, bertDm;
    std::unique_ptr<TFormMain> window;
    std::unique_ptr<TFormMessageLesen> popup;
    // Records each message box shown and supplies the answers queued with queueAnswer; an empty
    // entries() means no box appeared.
    ScriptedMessages messages;
};

TEST_F(MessageWindows, ArrivingMessagesPopUpOneAfterAnotherAndTheMenuCountsFollow) {
    start();
    // The four messages arrive in this order, and the pop-up queue follows it.
    for (const char* text : {"eins", "zwei", "drei", "vier"})
        fromBert(text);
    ASSERT_TRUE(popupShows("eins")) << "the oldest unread message pops up at the next tick";
    EXPECT_TRUE(popup->Label1->text().startsWith("Nachricht von bert, "))
        << popup->Label1->text().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->m_Posteingang->text() == "Posteingang  (4)"; }, 3000))
        << window->m_Posteingang->text().toStdString();

    // "&Schließen" marks it read and shows the next one of the queue at once.
    popup->ButtonSchliessen->click();
    // The close button stores the read flag at once, before the next message shows.
    EXPECT_EQ(read("eins"), "Y");
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->MemoLesen->toPlainText(), "zwei");

    // Esc leaves the rest unread; they come again at a later check.
    popup->activateWindow();
    // The key click only reaches the pop-up once it is the active window, so the test waits for
    // that first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(popup.get()));
    QTest::keyClick(popup->MemoLesen, Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(read("zwei"), "N");
    // "zwei" stayed unread, so a later tick brings it back as the oldest unread message.
    ASSERT_TRUE(popupShows("zwei"));

    // Deleting removes the row from MAILS and moves the pop-up on to "drei".
    popup->ButtonLoeschen->click();
    EXPECT_EQ(database->scalar("select count(*) from MAILS where MAILS_BLOB = 'zwei'").toInt(), 0);
    EXPECT_EQ(popup->MemoLesen->toPlainText(), "drei");

    // A reply that is sent removes the answered message; a cancelled one leaves it read.
    whenShown<TFormMessage>([](TFormMessage* reply) {
        EXPECT_EQ(reply->Label1->text(), "Nachricht senden an: bert");
        EXPECT_EQ(reply->Memo1->toPlainText(), "> drei\n\n");
        reply->Memo1->moveCursor(QTextCursor::End);
        reply->Memo1->insertPlainText("gern");
        reply->ButtonSenden->click();
    });
    // The handler is registered before the click because the click returns only after the reply
    // dialog has finished.
    popup->ButtonAntwort->click();
    EXPECT_EQ(database->scalar("select count(*) from MAILS where MAILS_BLOB = 'drei'").toInt(), 0);
    // The two "\n" of the quoted text are stored as CR LF pairs, hence the ascii_char(13) ||
    // ascii_char(10) twice. The reply goes to bert (6) from anna (5).
    EXPECT_EQ(database
                  ->scalar("select count(*) from MAILS where MAILS_USER_NR = 6 and MAILS_ABSENDER = 5 and "
                           "MAILS_BLOB = '> drei' || ascii_char(13) || ascii_char(10) || ascii_char(13) || "
                           "ascii_char(10) || 'gern'")
                  .toInt(),
              1);
    whenShown<TFormMessage>([](TFormMessage* reply) { reply->ButtonAbbrechen->click(); });
    popup->ButtonAntwort->click();
    // After a cancelled reply "vier" stays, but it is marked read. The queue is now empty, so the
    // pop-up closes.
    EXPECT_EQ(read("vier"), "Y");
    EXPECT_FALSE(popup->isVisible());
    // The inbox count covers every message left, read or not: four minus the deleted "zwei" and
    // "drei" gives 2.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->m_Posteingang->text() == "Posteingang  (2)"; }, 3000));
    EXPECT_EQ(window->m_Postausgang->text(), "Postausgang  (1)") << "the reply is not read yet";
    EXPECT_TRUE(messages.entries().empty());
}

TEST_F(MessageWindows, AHundredUnreadMessagesAreOnePopUpQueueAndTheTicksGoOn) {
    // The recursive query writes 100 unread messages from bert to anna, one second apart, so their
    // timestamps order them as Nr. 1 to Nr. 100. RDB$DATABASE is Firebird's one-row system table.
    database->exec(
        "insert into MAILS (MAILS_USER_NR, MAILS_ABSENDER, MAILS_TIMESTAMP, MAILS_BLOB)\n"
        "with recursive n as (select 1 as k from RDB$DATABASE union all select k + 1 from n where k < 100)\n"
        "select 5, 6, dateadd(k second to timestamp '2024-03-04 08:00:00'), 'Nr. ' || k from n");
    start();
    ASSERT_TRUE(popupShows("Nr. 1"));
    // While the pop-up stands the ticks go on: a new message shows in the count.
    fromBert("noch eine");
    // 100 queued messages plus the new one give the count of 101 while the pop-up still stands.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->m_Posteingang->text() == "Posteingang  (101)"; }, 3000))
        << window->m_Posteingang->text().toStdString();
    // Each close marks one message read and shows the next one by timestamp.
    for (int k = 2; k <= 4; ++k) {
        popup->ButtonSchliessen->click();
        EXPECT_EQ(popup->MemoLesen->toPlainText(), QString("Nr. %1").arg(k));
    }
}

TEST_F(MessageWindows, PosteingangFromItsMenuEntryShowsAndDeletesMessages) {
    // Two messages that are already read go to anna, a day apart, so no pop-up interferes with the
    // inbox window.
    for (auto [stamp, text] : {std::pair{"2024-03-04 09:00:00", "alt"}, {"2024-03-05 09:00:00", "neu"}})
        database->exec(
            QString("insert into MAILS (MAILS_USER_NR, MAILS_ABSENDER, MAILS_TIMESTAMP, MAILS_BLOB, "
                    "MAILS_GELESEN) values (5, 6, '%1', '%2', 'Y')")
                .arg(stamp, text));
    start();
    QAction* inbox = entry(window->m_Optionen, "Posteingang");
    ASSERT_NE(inbox, nullptr);
    // The count is filled after start-up, so the test waits for it instead of reading it at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return inbox->text() == "Posteingang  (2)"; }, 3000));
    bool shown = false;
    // The handler runs while the inbox window is open; trigger() returns only after the handler
    // has closed it.
    whenShown<TFormMessageInbox>([&](TFormMessageInbox* box) {
        shown = true;
        ASSERT_EQ(box->cxGrid1->model()->rowCount(), 2);
        EXPECT_EQ(box->cxGrid1->model()->index(0, 0).data().toString(), "bert");
        // Dates are shown as dd.MM.yyyy hh:mm:ss, and the newest message comes first.
        EXPECT_EQ(box->cxGrid1->model()->index(0, 1).data().toString(), "05.03.2024 09:00:00");
        EXPECT_EQ(box->Memo1->toPlainText(), "neu") << "the newest message is current";
        // The pane follows the highlight, by keyboard and by mouse; "Löschen" deletes the
        // highlighted message after asking, "Nein" keeps it.
        box->cxGrid1->setFocus();
        QTest::keyClick(box->cxGrid1, Qt::Key_Down);
        EXPECT_EQ(box->Memo1->toPlainText(), "alt");
        QTest::keyClick(box->cxGrid1, Qt::Key_Up);
        EXPECT_EQ(box->Memo1->toPlainText(), "neu");
        const QRect second = box->cxGrid1->visualRect(box->cxGrid1->model()->index(1, 0));
        QTest::mouseClick(box->cxGrid1->viewport(), Qt::LeftButton, {}, second.center());
        EXPECT_EQ(box->Memo1->toPlainText(), "alt");
        // Up and then Down leave the older message "alt" highlighted through the keyboard before
        // the delete.
        QTest::keyClick(box->cxGrid1, Qt::Key_Up);
        QTest::keyClick(box->cxGrid1, Qt::Key_Down);
        // The first answer is No, so the question is recorded once and both rows stay.
        messages.queueAnswer(false);
        QTest::mouseClick(box->ButtonLoeschen, Qt::LeftButton);
        ASSERT_EQ(messages.entries().size(), 1u);
        EXPECT_TRUE(messages.entries()[0].question);
        EXPECT_EQ(messages.entries()[0].text, "Die Nachricht von bert vom 04.03.2024 09:00:00 löschen?");
        EXPECT_EQ(box->cxGrid1->model()->rowCount(), 2);
        // The second answer is Yes. The highlighted "alt" goes, and the remaining row becomes
        // current with its text in the pane.
        messages.queueAnswer(true);
        QTest::mouseClick(box->ButtonLoeschen, Qt::LeftButton);
        ASSERT_EQ(box->cxGrid1->model()->rowCount(), 1);
        EXPECT_EQ(box->Memo1->toPlainText(), "neu");
        EXPECT_EQ(box->cxGrid1->currentIndex().row(), 0);
        box->ButtonSchliessen->click();
    });
    inbox->trigger();
    EXPECT_TRUE(shown);
    // Firebird's list() joins all remaining texts; only "neu" is left.
    EXPECT_EQ(database->scalar("select list(MAILS_BLOB) from MAILS").toString(), "neu");
    EXPECT_EQ(inbox->text(), "Posteingang  (1)") << "the count follows when the window closes";
}

TEST_F(MessageWindows, PostausgangWithdrawsTheHighlightedUnreadMessageAfterAsking) {
    // Two messages from anna to bert, both still unread by him, so both can be withdrawn from the
    // outbox.
    for (auto [stamp, text] :
         {std::pair{"2024-03-04 09:00:00", "zuerst"}, {"2024-03-05 09:00:00", "zurückholen"}})
        database->exec(
            QString("insert into MAILS (MAILS_USER_NR, MAILS_ABSENDER, MAILS_TIMESTAMP, MAILS_BLOB, "
                    "MAILS_GELESEN) values (6, 5, '%1', '%2', 'N')")
                .arg(stamp, text));
    start();
    QAction* outbox = entry(window->m_Optionen, "Postausgang");
    ASSERT_NE(outbox, nullptr);
    whenShown<TFormMessageOutbox>([&](TFormMessageOutbox* box) {
        ASSERT_EQ(box->cxGrid1->model()->rowCount(), 2);
        EXPECT_EQ(box->cxGrid1->model()->index(0, 0).data().toString(), "bert");
        EXPECT_EQ(box->Memo1->toPlainText(), "zurückholen");
        box->cxGrid1->setFocus();
        QTest::keyClick(box->cxGrid1, Qt::Key_Down);
        EXPECT_EQ(box->Memo1->toPlainText(), "zuerst");
        messages.queueAnswer(false);
        QTest::mouseClick(box->ButtonLoeschen, Qt::LeftButton);
        ASSERT_EQ(messages.entries().size(), 1u);
        EXPECT_TRUE(messages.entries()[0].question);
        // The outbox question names the recipient ("an bert"), where the inbox names the sender
        // ("von bert").
        EXPECT_EQ(messages.entries()[0].text, "Die Nachricht an bert vom 04.03.2024 09:00:00 löschen?");
        EXPECT_EQ(box->cxGrid1->model()->rowCount(), 2);
        messages.queueAnswer(true);
        QTest::mouseClick(box->ButtonLoeschen, Qt::LeftButton);
        ASSERT_EQ(box->cxGrid1->model()->rowCount(), 1);
        EXPECT_EQ(box->Memo1->toPlainText(), "zurückholen");
        box->ButtonSchliessen->click();
    });
    outbox->trigger();
    EXPECT_EQ(database->scalar("select list(MAILS_BLOB) from MAILS").toString(), "zurückholen");
    // One unread outgoing message is left after the withdrawal.
    EXPECT_EQ(outbox->text(), "Postausgang  (1)");
}

TEST_F(MessageWindows, NeueNachrichtNeedsARecipientAndKeepsTheTextWhenSendingFails) {
    // The database refuses a message with a price in euros, as a company's own rule could.
    database->exec("create exception HX_REFUSED 'Preise nicht per Nachricht'");
    database->exec("create trigger HX_REFUSE_PRICES for MAILS before insert as begin "
                   "if (new.MAILS_BLOB containing '€') then exception HX_REFUSED; end");
    start();
    QAction* compose = entry(window->m_Optionen, "Neue Nachricht");
    ASSERT_NE(compose, nullptr);
    bool shown = false;
    whenShown<TForm_Message_New>([&](TForm_Message_New* dialog) {
        shown = true;
        QStringList names;
        for (int k = 0; k < dialog->ComboBox1->count(); ++k)
            names << dialog->ComboBox1->itemText(k);
        // The list holds anna and bert but not the admin user 1; the inactive anna is still
        // offered.
        EXPECT_EQ(names, (QStringList{"anna", "bert"})) << "user 1 is never offered";
        // Nothing is preselected, so the first send is refused for lack of a recipient.
        EXPECT_EQ(dialog->ComboBox1->currentIndex(), -1);
        dialog->Memo1->setPlainText("Preis: 5 €");
        dialog->ButtonSenden->click();
        EXPECT_TRUE(messages.contains("Bitte erst einen User auswählen."));
        // Index 1 is bert, so the message goes to user 6.
        dialog->ComboBox1->setCurrentIndex(1);
        dialog->ButtonSenden->click(); // refused by the database's trigger
        EXPECT_TRUE(messages.texts().back().startsWith(
            "Message kann nicht gesendet werden!\r\nDie Datenbank hat den Vorgang abgelehnt"))
            << messages.texts().back().toStdString();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->Memo1->toPlainText(), "Preis: 5 €") << "the text is kept";
        dialog->Memo1->setPlainText("Preis: 5 EUR\nZeile 2");
        // Ctrl+Return sends as the button does. The "\n" is stored as CR LF, as the final query
        // shows.
        QTest::keyClick(dialog->Memo1, Qt::Key_Return, Qt::ControlModifier);
    });
    compose->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(database->scalar("select MAILS_BLOB from MAILS where MAILS_USER_NR = 6").toString(),
              "Preis: 5 EUR\r\nZeile 2");
}

TEST_F(MessageWindows, ADoubleClickOnAColleagueWritesToHim) {
    start();
    // The colleague list is filled by the ticks and is expected to hold bert alone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->cxListView1->count() == 1; }, 3000));
    // The timer is stopped so that the item pointer taken next is not replaced by a refill before
    // the clicks.
    window->Timer1.stop(); // each tick fills the list anew
    QListWidgetItem* bert = window->cxListView1->item(0);
    ASSERT_EQ(bert->text(), "bert");
    whenShown<TFormMessage>([](TFormMessage* dialog) {
        EXPECT_EQ(dialog->Label1->text(), "Nachricht senden an: bert");
        dialog->Memo1->setPlainText("Kaffee?");
        dialog->ButtonSenden->click();
    });
    const QPoint at = window->cxListView1->visualItemRect(bert).center();
    // The single click selects bert before the double click opens the message dialog.
    QTest::mouseClick(window->cxListView1->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(window->cxListView1->viewport(), Qt::LeftButton, {}, at);
    // Sender and text are joined in one value: 5 is anna, writing to bert (user 6).
    EXPECT_EQ(
        database->scalar("select MAILS_ABSENDER || ':' || MAILS_BLOB from MAILS where MAILS_USER_NR = 6")
            .toString(),
        "5:Kaffee?");
}

} // namespace

int main(int argc, char** argv) {
    // The settings go to a temporary directory, which is removed when main returns. The
    // environment variable is set before QApplication exists.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
