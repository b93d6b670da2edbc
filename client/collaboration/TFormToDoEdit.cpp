#include "TFormToDoEdit.h"

#include "Funktionen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace hx::client {

TFormToDoEdit::TFormToDoEdit(TDM1& dm, int userNr, int todoId, QWidget* parent)
    : TodoEditDialog(todoId, parent), todos_(dm, userNr) {
    setObjectName(QStringLiteral("TFormToDoEdit"));
    setWindowTitle(QStringLiteral("Aufgabe erfassen"));
    setFixedSize(729, 471);

    e_erl_bis_t = new QLineEdit(this);
    e_erl_bis_t->setObjectName(QStringLiteral("e_erl_bis_t"));
    // The mask takes four digits, so text such as "07:30" is what Speichern parses; the field
    // starts at "00:00".
    e_erl_bis_t->setInputMask(QStringLiteral("99:99"));
    e_mitarb = new QComboBox(this);
    e_mitarb->setObjectName(QStringLiteral("e_mitarb"));
    e_mitarb->setToolTip(QStringLiteral("Empfänger wählen"));
    e_mitarb->setMaxVisibleItems(20);
    // Return in these fields moves to the next one through the base class's event filter.
    for (QWidget* field : std::initializer_list<QWidget*>{e_erl_bis_t, e_mitarb})
        field->installEventFilter(this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Erledigen bis"), this), 0, 0);
    layout->addWidget(e_erl_bis, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Zeit"), this), 0, 2);
    layout->addWidget(e_erl_bis_t, 0, 3);
    layout->addWidget(new QLabel(QStringLiteral("Mitarbeiter"), this), 1, 0);
    layout->addWidget(e_mitarb, 1, 1, 1, 3);
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(3, 1);
    addTaskRows(layout, 4, ui::HelpTopic::TodoEdit);

    e_erl_bis_t->setText(QStringLiteral("00:00"));
    // A new to-do cannot be marked done or get a note; loadTodo enables both for a stored one.
    e_erled->setEnabled(false);
    e_erled_not->setEnabled(false);
}

void TFormToDoEdit::fillChoices() {
    e_mitarb->clear();
    for (const Choice& choice : todos_.LoadAssignees())
        e_mitarb->addItem(choice.name, choice.nr);
    e_mitarb->setCurrentIndex(-1);
}

void TFormToDoEdit::loadTodo() {
    setWindowTitle(QStringLiteral("Aufgabe bearbeiten"));
    const std::optional<TodoRow> todo = todos_.LoadTodo(todoId_);
    if (!todo) return;
    showStored(todo->dueDate, todo->was, todo->done, todo->note);
    e_erl_bis_t->setText(todo->dueTime.toString(QStringLiteral("HH:mm")));
    // Enabled first, then narrowed by the rights below; a to-do that fails to load keeps both
    // disabled.
    e_erled->setEnabled(true);
    e_erled_not->setEnabled(true);
    if (todo->user) selectStored(e_mitarb, *todo->user, todo->userName);
    // editAll governs the date, time, assignee and task, editDone the done flag and note, and save
    // the button, so a user with no rights sees every field disabled and cannot save.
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
    // Text that is no valid time, such as "25:00", gives an invalid QTime, which is passed to
    // SaveTodo as it is.
    input.dueTime = QTime::fromString(e_erl_bis_t->text(), QStringLiteral("HH:mm"));
    input.done = e_erled->isChecked();
    input.note = e_erled_not->toPlainText();
    if (todos_.SaveTodo(input) == TodoOutcome::Done) accept();
}

} // namespace hx::client
