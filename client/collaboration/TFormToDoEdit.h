#pragma once

#include "Todos.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace hx::client {

// "Aufgabe erfassen/bearbeiten": a new to-do, or an existing one with the fields the user may
// change. "&Speichern" closes only after the to-do was saved; otherwise the input stays.
class TFormToDoEdit : public QDialog {
    Q_OBJECT
public:
    // todoId 0: a new to-do.
    TFormToDoEdit(TDM1& dm, int userNr, int todoId = 0, QWidget* parent = nullptr);

    void Speichern();

    QLineEdit* e_erl_bis;
    QLineEdit* e_erl_bis_t;
    QComboBox* e_mitarb;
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
    void fillAssignees();
    void loadTodo();

    Todos todos_;
    int todoId_;
    bool shown_ = false;
    bool changed_ = false;
};

} // namespace hx::client
