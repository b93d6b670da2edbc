#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

namespace hx::client {

class TDM1;

// A due date is accepted when it is valid and at most 3000 days before today.
bool DueDateAcceptable(const QDate& date, const QDate& today);
inline const QString kInvalidDueDate = QStringLiteral("(Fehler 213) ungültiges Datum");
// The check of a typed due date when its field is left: a field without digits passes; otherwise
// shows kInvalidDueDate and gives false unless the date is acceptable.
bool CheckDueDateField(const QString& text, const QDate& today);
inline const QString kInvalidTime = QStringLiteral("(Fehler 213) ungültige Uhrzeit");
inline const QString kChooseAssignee = QStringLiteral("Bitte wählen Sie einen Mitarbeiter aus!");

// A colleague or project offered in a drop-down list: its number and the name shown.
struct Choice {
    int nr = 0;
    QString name;
};

// How a save or delete ended. Refused: the statement changed no row, because the to-do is gone
// or the user lacks the right; the user was told so.
enum class TodoOutcome { Done, Refused, Failed };

// One personal to-do as stored, with the names of its creator and assignee.
struct TodoRow {
    int id = 0;
    QString was;
    std::optional<int> user; // assignee
    std::optional<int> creator;
    QString userName, creatorName;
    QDate dueDate;
    QTime dueTime;
    bool done = false;
    QString note;
    QDateTime entered, doneAt;
};

// What the logged-in user may do with an existing to-do: the creator everything, the assignee
// the done flag and the note, everybody else only look.
struct TodoRights {
    bool editAll = false;
    bool editDone = false;
    bool save = false;
    bool remove = false;
};
TodoRights RightsOn(const TodoRow& todo, int userNr);

// The input of "Aufgabe erfassen/bearbeiten".
struct TodoInput {
    int id = 0; // 0: a new to-do
    QString was;
    std::optional<int> user;
    QDate dueDate;
    QTime dueTime;
    bool done = false;
    QString note;
};

// The personal to-dos of the table TODO, seen by the logged-in user. Every statement runs on the
// detail transaction IBTransaction2; what the user may change is also a condition of the
// statement that changes it.
class Todos {
public:
    enum class Status { Open, Done, All };
    enum class Users { Mine, CreatedByMe, All };

    Todos(TDM1& dm, int userNr);
    int userNr() const { return userNr_; }

    // Sorted by due date and time; empty after "(Fehler 201) Aufgaben können nicht gelesen werden!".
    std::vector<TodoRow> LoadTodoList(Status status, Users users);
    // Nothing after "Aufgabe kann nicht gelesen werden!" or when the to-do is gone.
    std::optional<TodoRow> LoadTodo(int id);
    // Colleagues who may be given a to-do: not deleted, not disabled, never user number 1.
    // Empty after "Userliste kann nicht erstellt werden!".
    std::vector<Choice> LoadAssignees();
    // The due date and time must be valid. A new to-do is created by the user and needs an assignee; an
    // existing one is saved by its creator in full and by its assignee as done flag and note only.
    TodoOutcome SaveTodo(const TodoInput& input);
    // Only the creator's own to-dos are deleted.
    TodoOutcome DeleteTodo(int id);

private:
    TDM1& dm_;
    int userNr_;
};

} // namespace hx::client
