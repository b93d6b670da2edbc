#include "TFormPRToDo.h"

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

TFormPRToDo::TFormPRToDo(TDM1& dm, int userNr, int todoId, QWidget* parent)
    : QDialog(parent), todos_(dm, userNr), todoId_(todoId) {
    setObjectName(QStringLiteral("TFormPRToDo"));
    setWindowTitle(QStringLiteral("Projektaufgabe erfassen"));
    setFixedSize(718, 492);

    e_erl_bis = new QLineEdit(this);
    e_erl_bis->setObjectName(QStringLiteral("e_erl_bis"));
    e_erl_bis->setInputMask(QStringLiteral("99.99.9999"));
    e_proj = new QComboBox(this);
    e_proj->setObjectName(QStringLiteral("e_proj"));
    e_proj->setMaxVisibleItems(20);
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
    layout->addWidget(new QLabel(QStringLiteral("Projekt"), this), 1, 0);
    layout->addWidget(e_proj, 1, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Aufgabe"), this), 2, 0, Qt::AlignTop);
    layout->addWidget(e_aufgabe, 2, 1, 1, 2);
    layout->addWidget(e_erled, 3, 1);
    layout->addWidget(new QLabel(QStringLiteral("Notiz"), this), 4, 0, Qt::AlignTop);
    layout->addWidget(e_erled_not, 4, 1, 1, 2);
    layout->setRowStretch(2, 2);
    layout->setRowStretch(4, 1);
    layout->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bSpeichern);
    buttons->addWidget(bAbbruch);
    layout->addLayout(buttons, 5, 0, 1, 3);

    for (QWidget* field : std::initializer_list<QWidget*>{e_erl_bis, e_proj})
        field->installEventFilter(this);
    connect(e_erled, &QCheckBox::clicked, this, [this] { changed_ = true; });
    connect(bSpeichern, &QPushButton::clicked, this, &TFormPRToDo::Speichern);
    connect(bAbbruch, &QPushButton::clicked, this, &TFormPRToDo::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
            [] { ui::ShowHelpTopic(QStringLiteral("hrx_hilfe"), 1017); });

    e_erl_bis->setText(DateText(Clock::today()));
}

void TFormPRToDo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    e_proj->clear();
    for (const Choice& choice : todos_.LoadProjectNames())
        e_proj->addItem(choice.name, choice.nr);
    e_proj->setCurrentIndex(-1);
    if (todoId_ != 0) loadTodo();
    // Typing a note counts as a change from now on.
    connect(e_erled_not, &QPlainTextEdit::textChanged, this, [this] { changed_ = true; });
}

void TFormPRToDo::loadTodo() {
    setWindowTitle(QStringLiteral("Projektaufgabe bearbeiten"));
    const std::optional<ProjectTodoRow> todo = todos_.LoadProjectTodo(todoId_);
    if (!todo) return;
    e_erl_bis->setText(DateText(todo->dueDate));
    e_aufgabe->setPlainText(todo->was);
    e_erled->setChecked(todo->done);
    e_erled_not->setPlainText(todo->note);
    if (todo->project) {
        // A project no longer offered (inactive, deleted) stays as stored.
        int position = e_proj->findData(*todo->project);
        if (position < 0) {
            const QString name = todo->projectName.isEmpty() ? QStringLiteral("Nr. %1").arg(*todo->project)
                                                             : todo->projectName;
            e_proj->addItem(name, *todo->project);
            position = e_proj->count() - 1;
        }
        e_proj->setCurrentIndex(position);
    }
}

void TFormPRToDo::Speichern() {
    ProjectTodoInput input;
    input.id = todoId_;
    input.was = e_aufgabe->toPlainText();
    if (e_proj->currentIndex() >= 0) input.project = e_proj->currentData().toInt();
    input.dueDate = ParseDateText(e_erl_bis->text());
    input.done = e_erled->isChecked();
    input.note = e_erled_not->toPlainText();
    if (todos_.SaveProjectTodo(input) == TodoOutcome::Done) accept();
}

void TFormPRToDo::reject() {
    if (changed_ && !Messages::ask(QStringLiteral("Wollen Sie die Änderungen verwerfen?"), true)) return;
    QDialog::reject();
}

bool TFormPRToDo::eventFilter(QObject* watched, QEvent* event) {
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
