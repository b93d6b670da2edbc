#pragma once

#include "Todos.h"

namespace hx::client {

// One project to-do as stored, with its creator's and project's names.
struct ProjectTodoRow {
    int id = 0;
    QString was;
    std::optional<int> project;
    std::optional<int> creator;
    QString creatorName, projectName;
    QDate dueDate;
    bool done = false;
    QString note;
    QDateTime entered, doneAt;
};

// The input of "Projektaufgabe erfassen/bearbeiten".
struct ProjectTodoInput {
    int id = 0; // 0: a new project to-do
    QString was;
    std::optional<int> project;
    QDate dueDate;
    bool done = false;
    QString note;
};

// The to-dos of projects (table PROJEKTTODO) on the detail transaction IBTransaction2. Every user
// may change any project to-do; only its creator may delete it.
class ProjectTodos {
public:
    ProjectTodos(TDM1& dm, int userNr);

    // Whether the project's to-dos are listed: it exists and is neither inactive nor deleted; false
    // also after "(Fehler 201) Projekt könnte nicht gelesen werden!".
    bool ListableProject(int projNr);
    // The project's to-dos by due date, then creation order; empty after
    // "(Fehler 201) Aufgaben können nicht gelesen werden!".
    std::vector<ProjectTodoRow> LoadProjectTodoList(int projNr, bool onlyOpen);
    // Projects neither deleted nor inactive; empty after "Projektliste kann nicht erstellt werden!".
    std::vector<Choice> LoadProjectNames();
    // Nothing after "Aufgabe kann nicht gelesen werden!" or when the to-do is gone.
    std::optional<ProjectTodoRow> LoadProjectTodo(int id);
    // The due date must be valid; a new project to-do needs a project.
    TodoOutcome SaveProjectTodo(const ProjectTodoInput& input);
    TodoOutcome DeleteProjectTodo(int id);

private:
    TDM1& dm_;
    int userNr_;
};

inline const QString kChooseProject = QStringLiteral("Bitte wählen Sie ein Projekt aus!");

} // namespace hx::client
