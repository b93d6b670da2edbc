/*
 * Base of the to-do editors. The constructor makes the due date field; a subclass then adds its
 * own fields and calls addTaskRows for the shared rows. On the first show, fillChoices runs before
 * loadTodo so that stored choices are found in the filled list, and note edits are tracked only
 * afterwards. changed_ drives the question in reject. The event filter turns Return into a move to
 * the next field and checks the due date when that field loses focus.
 */
#include "TodoEditDialog.h"

#include "Clock.h"
#include "Funktionen.h"
#include "Help.h"
#include "Messages.h"
#include "Todos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>

namespace hx::client {

TodoEditDialog::TodoEditDialog(int todoId, QWidget* parent) : QDialog(parent), todoId_(todoId) {
    e_erl_bis = new QLineEdit(this);
    e_erl_bis->setObjectName(QStringLiteral("e_erl_bis"));
    // Eight digits with fixed dots; the field starts at today's date.
    e_erl_bis->setInputMask(QStringLiteral("99.99.9999"));
    e_erl_bis->installEventFilter(this);
    e_erl_bis->setText(DateText(Clock::today()));
}

void TodoEditDialog::addTaskRows(QGridLayout* layout, int columns, ui::HelpTopic helpTopic) {
    e_aufgabe = new QPlainTextEdit(this);
    e_aufgabe->setObjectName(QStringLiteral("e_aufgabe"));
    e_erled = new QCheckBox(QStringLiteral("erledigt"), this);
    e_erled->setObjectName(QStringLiteral("e_erled"));
    e_erled_not = new QPlainTextEdit(this);
    e_erled_not->setObjectName(QStringLiteral("e_erled_not"));
    bSpeichern = new QPushButton(QStringLiteral("&Speichern"), this);
    bSpeichern->setObjectName(QStringLiteral("bSpeichern"));
    bAbbruch = new QPushButton(QStringLiteral("A&bbruch"), this);
    bAbbruch->setObjectName(QStringLiteral("bAbbruch"));
    for (QPushButton* button : {bSpeichern, bAbbruch})
        button->setAutoDefault(false);

    layout->addWidget(new QLabel(QStringLiteral("Aufgabe"), this), 2, 0, Qt::AlignTop);
    layout->addWidget(e_aufgabe, 2, 1, 1, columns - 1);
    layout->addWidget(e_erled, 3, 1);
    layout->addWidget(new QLabel(QStringLiteral("Notiz"), this), 4, 0, Qt::AlignTop);
    layout->addWidget(e_erled_not, 4, 1, 1, columns - 1);
    // When the dialog grows, the task gets two shares of the extra height and the note gets one.
    layout->setRowStretch(2, 2);
    layout->setRowStretch(4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bSpeichern);
    buttons->addWidget(bAbbruch);
    layout->addLayout(buttons, 5, 0, 1, columns);

    // clicked comes only from the user, so setChecked in showStored does not count as a change.
    connect(e_erled, &QCheckBox::clicked, this, [this] { changed_ = true; });
    connect(bSpeichern, &QPushButton::clicked, this, &TodoEditDialog::Speichern);
    connect(bAbbruch, &QPushButton::clicked, this, &TodoEditDialog::reject);
    ui::BindHelpKey(this, helpTopic);
}

void TodoEditDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    fillChoices();
    // fillChoices runs first so that selectStored in loadTodo finds the stored number among the
    // filled choices.
    if (todoId_ != 0) loadTodo();
    // Typing a note counts as a change from now on.
    connect(e_erled_not, &QPlainTextEdit::textChanged, this, [this] { changed_ = true; });
}

void TodoEditDialog::showStored(const QDate& dueDate, const QString& was, bool done, const QString& note) {
    e_erl_bis->setText(DateText(dueDate));
    e_aufgabe->setPlainText(was);
    e_erled->setChecked(done);
    e_erled_not->setPlainText(note);
}

void TodoEditDialog::selectStored(QComboBox* box, int nr, const QString& name) {
    int position = box->findData(nr);
    if (position < 0) {
        // A number no longer in the list is added: 12 with no name becomes "Nr. 12".
        box->addItem(name.isEmpty() ? QStringLiteral("Nr. %1").arg(nr) : name, nr);
        position = box->count() - 1;
    }
    box->setCurrentIndex(position);
}

void TodoEditDialog::reject() {
    // Esc and "A&bbruch" both land here, so either one asks before a changed to-do is dropped.
    if (changed_ && !Messages::ask(QStringLiteral("Wollen Sie die Änderungen verwerfen?"), true)) return;
    QDialog::reject();
}

bool TodoEditDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only fields with this filter installed move focus on Return; in the task and note panes
        // Return keeps its normal effect.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == e_erl_bis && isVisible()) {
        // A due date that CheckDueDateField rejects against today is cleared, and focus returns to
        // the field.
        if (!CheckDueDateField(e_erl_bis->text(), Clock::today())) {
            e_erl_bis->clear();
            e_erl_bis->setFocus();
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace hx::client
