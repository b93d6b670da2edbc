#pragma once

#include "TodoEditDialog.h"
#include "Todos.h"

class QComboBox;

namespace hx::client {

// "Aufgabe erfassen/bearbeiten": a new to-do, or an existing one with the fields the user may
// change.
class TFormToDoEdit : public TodoEditDialog {
    Q_OBJECT
public:
    // todoId 0: a new to-do.
    TFormToDoEdit(TDM1& dm, int userNr, int todoId = 0, QWidget* parent = nullptr);

    void Speichern() override;

    QLineEdit* e_erl_bis_t;
    QComboBox* e_mitarb;

private:
    void fillChoices() override;
    void loadTodo() override;

    Todos todos_;
};

} // namespace hx::client
