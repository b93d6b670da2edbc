#pragma once

#include "ProjectTodos.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace hx::client {

// "Projektaufgabe erfassen/bearbeiten": every field open for every user. "&Speichern" closes only
// after the project to-do was saved; otherwise the input stays.
class TFormPRToDo : public QDialog {
    Q_OBJECT
public:
    // todoId 0: a new project to-do.
    TFormPRToDo(TDM1& dm, int userNr, int todoId = 0, QWidget* parent = nullptr);

    void Speichern();

    QLineEdit* e_erl_bis;
    QComboBox* e_proj;
    QPlainTextEdit* e_aufgabe;
    QCheckBox* e_erled;
    QPlainTextEdit* e_erled_not;
    QPushButton* bSpeichern;
    QPushButton* bAbbruch;

public slots:
    // Asks before the done flag or the note typed in are dropped.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadTodo();

    ProjectTodos todos_;
    int todoId_;
    bool shown_ = false;
    bool changed_ = false;
};

} // namespace hx::client
