#include "TFormPRToDo.h"

#include "Funktionen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace hx::client {

TFormPRToDo::TFormPRToDo(TDM1& dm, int userNr, int todoId, QWidget* parent)
    : TodoEditDialog(todoId, parent), todos_(dm, userNr) {
    setObjectName(QStringLiteral("TFormPRToDo"));
    setWindowTitle(QStringLiteral("Projektaufgabe erfassen"));
    setFixedSize(718, 492);

    // Created right after the base class's due date field so that it follows that field in the tab
    // order; the event filter lets Return move on to the next field.
    e_proj = new QComboBox(this);
    e_proj->setObjectName(QStringLiteral("e_proj"));
    e_proj->setMaxVisibleItems(20);
    e_proj->installEventFilter(this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Erledigen bis"), this), 0, 0);
    layout->addWidget(e_erl_bis, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Projekt"), this), 1, 0);
    layout->addWidget(e_proj, 1, 1, 1, 2);
    layout->setColumnStretch(2, 1);
    addTaskRows(layout, 3, ui::HelpTopic::ProjectTodoEdit);
}

void TFormPRToDo::fillChoices() {
    e_proj->clear();
    for (const Choice& choice : todos_.LoadProjectNames())
        e_proj->addItem(choice.name, choice.nr);
    // No project is preselected; if the user picks none, Speichern leaves input.project unset.
    e_proj->setCurrentIndex(-1);
}

void TFormPRToDo::loadTodo() {
    setWindowTitle(QStringLiteral("Projektaufgabe bearbeiten"));
    const std::optional<ProjectTodoRow> todo = todos_.LoadProjectTodo(todoId_);
    // An id that loads nothing leaves the fields as for a new to-do, with only the caption
    // changed.
    if (!todo) return;
    showStored(todo->dueDate, todo->was, todo->done, todo->note);
    if (todo->project) selectStored(e_proj, *todo->project, todo->projectName);
}

void TFormPRToDo::Speichern() {
    ProjectTodoInput input;
    input.id = todoId_;
    input.was = e_aufgabe->toPlainText();
    if (e_proj->currentIndex() >= 0) input.project = e_proj->currentData().toInt();
    input.dueDate = ParseDateText(e_erl_bis->text());
    input.done = e_erled->isChecked();
    input.note = e_erled_not->toPlainText();
    // Any outcome other than Done keeps the dialog open with the input as typed.
    if (todos_.SaveProjectTodo(input) == TodoOutcome::Done) accept();
}

} // namespace hx::client
