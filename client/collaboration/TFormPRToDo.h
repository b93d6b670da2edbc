#pragma once

#include "ProjectTodos.h"
#include "TodoEditDialog.h"

class QComboBox;

namespace hx::client {

// "Projektaufgabe erfassen/bearbeiten": every field open for every user.
class TFormPRToDo : public TodoEditDialog {
    Q_OBJECT
public:
    // todoId 0: a new project to-do.
    TFormPRToDo(TDM1& dm, int userNr, int todoId = 0, QWidget* parent = nullptr);

    void Speichern() override;

    QComboBox* e_proj;

private:
    void fillChoices() override;
    void loadTodo() override;

    ProjectTodos todos_;
};

} // namespace hx::client
