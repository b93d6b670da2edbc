#pragma once

#include "HelpTopics.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDate;
class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace hx::client {

// What the personal and the project to-do dialogs share: the due date (today for a new to-do),
// the task, the done flag, the note and the buttons. "&Speichern" closes only after the to-do was
// saved; leaving with a changed done flag or note asks first. Return moves to the next field.
class TodoEditDialog : public QDialog {
    Q_OBJECT
public:
    virtual void Speichern() = 0;

    QLineEdit* e_erl_bis;
    QPlainTextEdit* e_aufgabe = nullptr;
    QCheckBox* e_erled = nullptr;
    QPlainTextEdit* e_erled_not = nullptr;
    QPushButton* bSpeichern = nullptr;
    QPushButton* bAbbruch = nullptr;

public slots:
    // Asks before the done flag or the note typed in are dropped.
    void reject() override;

protected:
    // todoId 0: a new to-do. Creates the due date field only, so that the fields a subclass
    // creates next follow it in the tab order.
    TodoEditDialog(int todoId, QWidget* parent);
    // Creates the task, done flag, note and buttons and lays them out in rows 2 to 5 of layout,
    // spanning columns 1 to columns - 1; F1 opens helpTopic.
    void addTaskRows(QGridLayout* layout, int columns, ui::HelpTopic helpTopic);
    // Fills the choices of the drop-down list.
    virtual void fillChoices() = 0;
    virtual void loadTodo() = 0;
    void showStored(const QDate& dueDate, const QString& was, bool done, const QString& note);
    // Selects nr in box; a choice no longer offered (inactive, deleted) stays as stored.
    static void selectStored(QComboBox* box, int nr, const QString& name);

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    int todoId_;

private:
    bool shown_ = false;
    bool changed_ = false;
};

} // namespace hx::client
