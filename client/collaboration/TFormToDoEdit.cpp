#include "TFormToDoEdit.h"

#include "Clock.h"
#include "Funktionen.h"
#include "Help.h"
#include "Messages.h"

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

TFormToDoEdit::TFormToDoEdit(TDM1& dm, int userNr, int todoId, QWidget* parent)
    : QDialog(parent), todos_(dm, userNr), todoId_(todoId) {
    setObjectName(QStringLiteral("TFormToDoEdit"));
    setWindowTitle(QStringLiteral("Aufgabe erfassen"));
    setFixedSize(729, 471);

    e_erl_bis = new QLineEdit(this);
    e_erl_bis->setObjectName(QStringLiteral("e_erl_bis"));
    e_erl_bis->setInputMask(QStringLiteral("99.99.9999"));
    e_erl_bis_t = new QLineEdit(this);
    e_erl_bis_t->setObjectName(QStringLiteral("e_erl_bis_t"));
    e_erl_bis_t->setInputMask(QStringLiteral("99:99"));
    e_mitarb = new QComboBox(this);
    e_mitarb->setObjectName(QStringLiteral("e_mitarb"));
    e_mitarb->setToolTip(QStringLiteral("Empfänger wählen"));
    e_mitarb->setMaxVisibleItems(20);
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

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Erledigen bis"), this), 0, 0);
    layout->addWidget(e_erl_bis, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Zeit"), this), 0, 2);
    layout->addWidget(e_erl_bis_t, 0, 3);
    layout->addWidget(new QLabel(QStringLiteral("Mitarbeiter"), this), 1, 0);
    layout->addWidget(e_mitarb, 1, 1, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("Aufgabe"), this), 2, 0, Qt::AlignTop);
    layout->addWidget(e_aufgabe, 2, 1, 1, 3);
    layout->addWidget(e_erled, 3, 1);
    layout->addWidget(new QLabel(QStringLiteral("Notiz"), this), 4, 0, Qt::AlignTop);
    layout->addWidget(e_erled_not, 4, 1, 1, 3);
    layout->setRowStretch(2, 2);
    layout->setRowStretch(4, 1);
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bSpeichern);
    buttons->addWidget(bAbbruch);
    layout->addLayout(buttons, 5, 0, 1, 4);

    for (QWidget* field : std::initializer_list<QWidget*>{e_erl_bis, e_erl_bis_t, e_mitarb})
        field->installEventFilter(this);
    connect(e_erled, &QCheckBox::clicked, this, [this] { changed_ = true; });
    connect(bSpeichern, &QPushButton::clicked, this, &TFormToDoEdit::Speichern);
    connect(bAbbruch, &QPushButton::clicked, this, &TFormToDoEdit::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
            [] { ui::ShowHelpTopic(QStringLiteral("hrx_hilfe"), 1014); });

    e_erl_bis->setText(DateText(Clock::today()));
    e_erl_bis_t->setText(QStringLiteral("00:00"));
    e_erled->setEnabled(false);
    e_erled_not->setEnabled(false);
}

void TFormToDoEdit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    fillAssignees();
    if (todoId_ != 0) loadTodo();
    // Typing a note counts as a change from now on.
    connect(e_erled_not, &QPlainTextEdit::textChanged, this, [this] { changed_ = true; });
}

void TFormToDoEdit::fillAssignees() {
    e_mitarb->clear();
    for (const Choice& choice : todos_.LoadAssignees())
        e_mitarb->addItem(choice.name, choice.nr);
    e_mitarb->setCurrentIndex(-1);
}

void TFormToDoEdit::loadTodo() {
    setWindowTitle(QStringLiteral("Aufgabe bearbeiten"));
    const std::optional<TodoRow> todo = todos_.LoadTodo(todoId_);
    if (!todo) return;
    e_erl_bis->setText(DateText(todo->dueDate));
    e_erl_bis_t->setText(todo->dueTime.toString(QStringLiteral("HH:mm")));
    e_aufgabe->setPlainText(todo->was);
    e_erled->setChecked(todo->done);
    e_erled_not->setPlainText(todo->note);
    e_erled->setEnabled(true);
    e_erled_not->setEnabled(true);
    if (todo->user) {
        // An assignee no longer offered stays as stored.
        int position = e_mitarb->findData(*todo->user);
        if (position < 0) {
            const QString name =
                todo->userName.isEmpty() ? QStringLiteral("Nr. %1").arg(*todo->user) : todo->userName;
            e_mitarb->addItem(name, *todo->user);
            position = e_mitarb->count() - 1;
        }
        e_mitarb->setCurrentIndex(position);
    }
    const TodoRights rights = RightsOn(*todo, todos_.userNr());
    for (QWidget* field : std::initializer_list<QWidget*>{e_erl_bis, e_erl_bis_t, e_mitarb, e_aufgabe})
        field->setEnabled(rights.editAll);
    e_erled->setEnabled(rights.editDone);
    e_erled_not->setEnabled(rights.editDone);
    bSpeichern->setEnabled(rights.save);
}

void TFormToDoEdit::Speichern() {
    TodoInput input;
    input.id = todoId_;
    input.was = e_aufgabe->toPlainText();
    if (e_mitarb->currentIndex() >= 0) input.user = e_mitarb->currentData().toInt();
    input.dueDate = ParseDateText(e_erl_bis->text());
    input.dueTime = QTime::fromString(e_erl_bis_t->text(), QStringLiteral("HH:mm"));
    input.done = e_erled->isChecked();
    input.note = e_erled_not->toPlainText();
    if (todos_.SaveTodo(input) == TodoOutcome::Done) accept();
}

void TFormToDoEdit::reject() {
    if (changed_ && !Messages::ask(QStringLiteral("Wollen Sie die Änderungen verwerfen?"), true)) return;
    QDialog::reject();
}

bool TFormToDoEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == e_erl_bis && isVisible()) {
        if (!CheckDueDateField(e_erl_bis->text(), Clock::today())) {
            e_erl_bis->clear();
            e_erl_bis->setFocus();
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace hx::client
