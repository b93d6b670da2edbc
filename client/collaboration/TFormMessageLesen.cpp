/*
 * The modeless pop-up that goes through one batch of arriving messages. ShowMessages copies the
 * batch into queue_ and shows the first message. Each button finishes the front message through
 * the message functions and calls next(), which pops it, emits messagesChanged and either shows
 * the next message or hides the pop-up. Esc and the window's close both go through reject(), which
 * drops the rest of the queue without marking any of it read.
 */
#include "TFormMessageLesen.h"

#include "Help.h"
#include "MessageWindows.h"
#include "TFormMessage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hx::client {

TFormMessageLesen::TFormMessageLesen(TDM1& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("TFormMessageLesen"));
    setWindowTitle(QStringLiteral("Nachricht lesen"));
    // No buttons in the caption bar: the pop-up closes through its own buttons or Esc.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    resize(502, 303);
    setMinimumSize(502, 303);

    MemoLesen = new QPlainTextEdit(this);
    MemoLesen->setObjectName(QStringLiteral("MemoLesen"));
    MemoLesen->setReadOnly(true);
    Label1 = new QLabel(QStringLiteral("Nachricht von"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true); // sender and stamp never hidden behind the buttons
    ButtonAntwort = new QPushButton(QStringLiteral("&Antwort"), this);
    ButtonAntwort->setObjectName(QStringLiteral("ButtonAntwort"));
    ButtonLoeschen = new QPushButton(QStringLiteral("&Löschen"), this);
    ButtonLoeschen->setObjectName(QStringLiteral("ButtonLoeschen"));
    ButtonSchliessen = new QPushButton(QStringLiteral("&Schließen"), this);
    ButtonSchliessen->setObjectName(QStringLiteral("ButtonSchliessen"));
    for (QPushButton* button : {ButtonAntwort, ButtonLoeschen, ButtonSchliessen})
        button->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label1, 1);
    bottom->addWidget(ButtonAntwort);
    bottom->addWidget(ButtonLoeschen);
    bottom->addWidget(ButtonSchliessen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MemoLesen, 1);
    layout->addLayout(bottom);
    setTabOrder(ButtonAntwort, ButtonLoeschen);
    setTabOrder(ButtonLoeschen, ButtonSchliessen);

    connect(ButtonSchliessen, &QPushButton::clicked, this, &TFormMessageLesen::Schliessen);
    connect(ButtonLoeschen, &QPushButton::clicked, this, &TFormMessageLesen::Loeschen);
    connect(ButtonAntwort, &QPushButton::clicked, this, &TFormMessageLesen::Antwort);
    ui::BindHelpKey(this, ui::HelpTopic::Message);
}

void TFormMessageLesen::ShowMessages(int userNr, std::vector<ReceivedMessage> messages) {
    // A batch that arrives while the pop-up is visible is ignored, and none of it is marked read.
    if (isVisible() || messages.empty()) return;
    userNr_ = userNr;
    // The messages are moved into the deque, so next() can pop from the front.
    queue_.assign(std::make_move_iterator(messages.begin()), std::make_move_iterator(messages.end()));
    QApplication::beep(); // one sound for the arrival, however many messages came
    showCurrent();
    show();
    raise();
    activateWindow();
    MemoLesen->setFocus();
}

void TFormMessageLesen::showCurrent() {
    ReceivedMessage& message = queue_.front();
    // The sender's name is looked up only when missing, and the result is stored in the queued
    // message for later use.
    if (message.senderName.isEmpty())
        message.senderName =
            LookupUserName(dm_, message.senderNr, QStringLiteral("Absender-Name nicht gefunden!"))
                .value_or(QString());
    MemoLesen->setPlainText(PaneText(message.text));
    Label1->setText(QStringLiteral("Nachricht von ") + message.senderName + QStringLiteral(", ") +
                    StampText(message.stamp));
    // The reserved user receives no messages, so his cannot be answered.
    ButtonAntwort->setEnabled(message.senderNr != kReservedUserNr);
    MemoLesen->setFocus();
}

void TFormMessageLesen::next() {
    if (!queue_.empty()) queue_.pop_front();
    // Emitted even if the queue was already empty, so listeners can recount.
    emit messagesChanged();
    if (queue_.empty())
        hide();
    else
        showCurrent();
}

void TFormMessageLesen::Schliessen() {
    // Closing marks the message read but keeps it in the inbox.
    if (const ReceivedMessage* message = current()) MarkMessageRead(dm_, userNr_, message->stamp);
    next();
}

void TFormMessageLesen::Loeschen() {
    if (const ReceivedMessage* message = current())
        DeleteReceivedMessage(dm_, userNr_, message->stamp, Failure::quiet());
    next();
}

void TFormMessageLesen::Antwort() {
    const ReceivedMessage* message = current();
    if (!message) return;
    // The stamp is copied before the nested exec; the reply dialog is also destroyed at the end of
    // the block, before the database call.
    const QDateTime stamp = message->stamp;
    bool sent = false;
    {
        TFormMessage reply(dm_, userNr_, message->senderNr, message->text, this);
        sent = reply.exec() == QDialog::Accepted;
    }
    // A sent answer deletes the original; a cancelled one only marks it read.
    if (sent)
        DeleteReceivedMessage(dm_, userNr_, stamp,
                              Failure::report(QStringLiteral("Fehler beim löschen der Nachricht!")));
    else
        MarkMessageRead(dm_, userNr_, stamp);
    next();
}

void TFormMessageLesen::reject() {
    // Esc: the messages stay unread and come again at a later check.
    queue_.clear();
    hide();
}

void TFormMessageLesen::closeEvent(QCloseEvent* event) {
    // Ignoring the close and calling reject makes the window's close act exactly like Esc.
    event->ignore();
    reject();
}

} // namespace hx::client
