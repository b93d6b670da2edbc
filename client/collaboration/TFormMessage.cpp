/*
 * The dialog that sends one message to a given recipient, optionally quoting an earlier text. The
 * text pane is filled once, on first show: the recipient's name goes in the label, and the quote,
 * converted to pane line breaks, goes in the pane. Senden converts the pane back to stored line
 * breaks and accepts only when SendMessage succeeds. The button and Ctrl+Enter both send.
 */
#include "TFormMessage.h"

#include "Help.h"
#include "InternalMessages.h"
#include "MessageWindows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hx::client {

TFormMessage::TFormMessage(TDM1& dm, int senderNr, int recipientNr, const QString& quotedText,
                           QWidget* parent)
    : QDialog(parent), dm_(dm), senderNr_(senderNr), recipientNr_(recipientNr), quotedText_(quotedText) {
    setObjectName(QStringLiteral("TFormMessage"));
    setWindowTitle(QStringLiteral("Nachricht senden"));
    setFixedSize(504, 302);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Label1 = new QLabel(QStringLiteral("Nachricht an"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ButtonSenden = new QPushButton(QStringLiteral("&Senden"), this);
    ButtonSenden->setObjectName(QStringLiteral("ButtonSenden"));
    ButtonSenden->setAutoDefault(false);
    ButtonAbbrechen = new QPushButton(QStringLiteral("A&bbrechen"), this);
    ButtonAbbrechen->setObjectName(QStringLiteral("ButtonAbbrechen"));
    ButtonAbbrechen->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label1, 1);
    bottom->addWidget(ButtonSenden);
    bottom->addWidget(ButtonAbbrechen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addLayout(bottom);

    connect(ButtonSenden, &QPushButton::clicked, this, &TFormMessage::Senden);
    connect(ButtonAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    OnCtrlEnter(this, [this] { Senden(); });
    ui::BindHelpKey(this, ui::HelpTopic::Message);
}

void TFormMessage::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Filling only on the first show keeps typed text when the dialog is shown again.
    if (filled_) return;
    filled_ = true;
    Memo1->clear();
    Memo1->setFocus();
    // If the name is not found, the label keeps "Nachricht an".
    if (const auto name = LookupUserName(dm_, recipientNr_, QStringLiteral("Username nicht gefunden!")))
        Label1->setText(QStringLiteral("Nachricht senden an: ") + *name);
    Memo1->setPlainText(PaneText(QuoteForReply(quotedText_)));
    // The cursor goes after the quote, so the reply is typed below it.
    Memo1->moveCursor(QTextCursor::End);
}

void TFormMessage::Senden() {
    // If sending fails, the dialog stays open with its text, so the user can try again.
    if (SendMessage(dm_, recipientNr_, senderNr_, StoredText(Memo1->toPlainText()))) accept();
}

} // namespace hx::client
