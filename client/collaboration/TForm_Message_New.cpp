/*
 * Composes one message from a combo box of recipient names, filled on first show, and a text pane.
 * Senden checks that a name is picked, resolves it to a user number and sends with the sender's
 * number. The dialog closes only when sending succeeds, so a failure keeps the text. Return in the
 * combo box jumps to the text, while Ctrl+Enter sends.
 */
#include "TForm_Message_New.h"

#include "Help.h"
#include "InternalMessages.h"
#include "MessageWindows.h"
#include "Messages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hx::client {

TForm_Message_New::TForm_Message_New(TDM1& dm, int senderNr, QWidget* parent)
    : QDialog(parent), dm_(dm), senderNr_(senderNr) {
    setObjectName(QStringLiteral("TForm_Message_New"));
    setWindowTitle(QStringLiteral("Neue Nachricht"));
    // These flags replace the defaults: a fixed-size dialog with a title, a system menu and a
    // close button only.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(496, 321);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setToolTip(QStringLiteral("Empfänger wählen"));
    ComboBox1->setMinimumWidth(200);
    ComboBox1->installEventFilter(this);
    ButtonSenden = new QPushButton(QStringLiteral("&Senden"), this);
    ButtonSenden->setObjectName(QStringLiteral("ButtonSenden"));
    ButtonSenden->setAutoDefault(false);
    ButtonAbbrechen = new QPushButton(QStringLiteral("A&bbrechen"), this);
    ButtonAbbrechen->setObjectName(QStringLiteral("ButtonAbbrechen"));
    ButtonAbbrechen->setAutoDefault(false);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Empfänger"), this));
    top->addWidget(ComboBox1, 1);
    top->addWidget(ButtonSenden);
    top->addWidget(ButtonAbbrechen);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Memo1, 1);

    connect(ButtonSenden, &QPushButton::clicked, this, &TForm_Message_New::Senden);
    connect(ButtonAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    // Ctrl+Enter sends from the text pane too, where plain Return inserts a line break.
    OnCtrlEnter(this, [this] { Senden(); });
    ui::BindHelpKey(this, ui::HelpTopic::Message);
}

void TForm_Message_New::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // filled_ keeps later shows from adding the names a second time.
    if (filled_) return;
    filled_ = true;
    // When no names come back, the box stays empty, and Senden can only report that none is
    // chosen.
    if (const auto names = LoadRecipientNames(dm_)) ComboBox1->addItems(*names);
    ComboBox1->setCurrentIndex(-1);
}

bool TForm_Message_New::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ComboBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool ctrl = static_cast<QKeyEvent*>(event)->modifiers() & Qt::ControlModifier;
        // Ctrl+Return is let through and left to the Ctrl+Enter binding.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !ctrl) {
            Memo1->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm_Message_New::Senden() {
    if (ComboBox1->currentIndex() < 0) {
        Messages::show(QStringLiteral("Bitte erst einen User auswählen."));
        return;
    }
    // The recipient is looked up by the shown name, not by position; with no match it returns
    // without sending and the dialog stays open.
    const std::optional<int> recipient = ResolveRecipient(dm_, ComboBox1->currentText());
    if (!recipient) return;
    if (SendMessage(dm_, *recipient, senderNr_, StoredText(Memo1->toPlainText()))) accept();
}

} // namespace hx::client
