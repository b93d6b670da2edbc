#include "Todos.h"

#include "ClientDataModule.h"
#include "Funktionen.h"
#include "Messages.h"
#include "TodoStatements.h"

#include <algorithm>

namespace hx::client {

namespace {

// The cursor must stand on a row. A NULL assignee or creator becomes an empty optional, and
// RightsOn relies on that.
TodoRow readTodo(const db::Statement& q) {
    TodoRow row;
    row.id = q.field(QStringLiteral("TODO_ID")).toInt();
    row.was = q.field(QStringLiteral("TODO_WAS")).toString();
    row.user = OptionalNr(q.field(QStringLiteral("TODO_USER")));
    row.creator = OptionalNr(q.field(QStringLiteral("TODO_EINGESTELLT_VON")));
    row.dueDate = q.field(QStringLiteral("TODO_BIS_DAT")).toDate();
    row.dueTime = q.field(QStringLiteral("TODO_BIS_ZEIT")).toTime();
    row.done = YNToBool(q.field(QStringLiteral("TODO_ERLEDIGT")));
    row.note = q.field(QStringLiteral("TODO_ERL_NOTE")).toString();
    row.entered = q.field(QStringLiteral("TODO_TIMESTAMP")).toDateTime();
    row.doneAt = q.field(QStringLiteral("TODO_ERL_TIMESTAMP")).toDateTime();
    return row;
}

} // namespace

// daysTo(today) is positive for past dates. A date 3001 days before today gives 3001 and is
// refused, while 3000 passes. Any future date gives a negative count and passes.
bool DueDateAcceptable(const QDate& date, const QDate& today) {
    return date.isValid() && date.daysTo(today) <= 3000;
}

bool CheckDueDateField(const QString& text, const QDate& today) {
    // A text with no digit at all, such as an empty field, passes without being parsed, so a
    // cleared field can be left.
    if (!std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); })) return true;
    // A text with digits must parse to a date that DueDateAcceptable accepts; otherwise the
    // message is shown and the check fails.
    if (DueDateAcceptable(ParseDateText(text), today)) return true;
    Messages::show(kInvalidDueDate);
    return false;
}

TodoRights RightsOn(const TodoRow& todo, int userNr) {
    // The creator test comes first, so a user who is both creator and assignee gets all rights. An
    // empty optional never equals userNr. Example: creator 5, assignee 7, user 7 gives only
    // editDone and save.
    if (todo.creator == userNr) return {true, true, true, true};
    if (todo.user == userNr) return {false, true, true, false};
    return {};
}

Todos::Todos(TDM1& dm, int userNr) : dm_(dm), userNr_(userNr) {}

// Filters are appended to "where 1 = 1", so each one can start with "and". Status::All and
// Users::All add nothing.
std::vector<TodoRow> Todos::LoadTodoList(Status status, Users users) {
    db::Transaction& tr = dm_.IBTransaction2;
    std::vector<TodoRow> rows;
    const bool read = runOperation(
        tr, Failure::report(QStringLiteral("(Fehler 201) Aufgaben können nicht gelesen werden!")), [&] {
            // The subselects fetch the creator's and the assignee's user names beside every column
            // of the to-do.
            QString sql = QStringLiteral(
                "select a.*,(select b.user_name from users b where b.user_nr = a.todo_eingestellt_von) as "
                "eingestellt,(select c.user_name from users c where c.user_nr = a.todo_user) as fueruser "
                "from todo a  where 1 = 1 ");
            if (status == Status::Open) sql += QStringLiteral("and  TODO_ERLEDIGT = 'N'");
            if (status == Status::Done) sql += QStringLiteral("and  TODO_ERLEDIGT = 'Y'");
            if (users == Users::Mine) sql += QStringLiteral("and  TODO_USER = :me ");
            if (users == Users::CreatedByMe) sql += QStringLiteral("and  TODO_EINGESTELLT_VON = :me ");
            sql += QStringLiteral("order by a.todo_bis_dat,a.todo_bis_zeit ");
            db::Statement q(tr, sql);
            // :me is bound only when a user filter put it into the text; with Users::All the
            // statement has no such parameter.
            if (users != Users::All) q.set(QStringLiteral("me"), userNr_);
            for (q.open(); !q.eof(); q.next()) {
                TodoRow row = readTodo(q);
                row.creatorName = q.field(QStringLiteral("EINGESTELLT")).toString();
                row.userName = q.field(QStringLiteral("FUERUSER")).toString();
                rows.push_back(std::move(row));
            }
            q.close();
        });
    // Rows read before a failure are dropped, so a failed read never shows a partial list.
    return read ? rows : std::vector<TodoRow>{};
}

// The left outer join keeps the to-do even when no users row matches its assignee. creatorName is
// not filled here.
std::optional<TodoRow> Todos::LoadTodo(int id) {
    db::Transaction& tr = dm_.IBTransaction2;
    std::optional<TodoRow> row;
    runOperation(tr, Failure::report(QStringLiteral("Aufgabe kann nicht gelesen werden!")), [&] {
        db::Statement q(tr, QStringLiteral("select * from TODO left outer join users on user_nr = todo_user "
                                           "where TODO_ID = :id"));
        q.set(QStringLiteral("id"), id);
        // row is set only when open lands on a row; a missing id leaves it empty.
        if (q.open()) {
            row = readTodo(q);
            row->userName = q.field(QStringLiteral("USER_NAME")).toString();
        }
        q.close();
    });
    return row;
}

std::vector<Choice> Todos::LoadAssignees() {
    // Deleted and disabled users, and user number 1, are never offered as assignees.
    return LoadChoices(dm_.IBTransaction2, QStringLiteral("Userliste kann nicht erstellt werden!"),
                       QStringLiteral("select USER_NR, USER_NAME from USERS where USER_DELETED <> 'Y' and "
                                      "USER_DISABLED <> 'Y' and USER_NR <> 1 order by USER_NAME"),
                       QStringLiteral("USER_NR"), QStringLiteral("USER_NAME"));
}

TodoOutcome Todos::SaveTodo(const TodoInput& input) {
    // The checks run in order: date, then time, then assignee. Only the first problem is shown, so
    // an invalid date with no assignee shows kInvalidDueDate alone. An assignee is required only
    // when creating a to-do.
    if (!input.dueDate.isValid() || !input.dueTime.isValid() || (input.id == 0 && !input.user)) {
        Messages::show(!input.dueDate.isValid()   ? kInvalidDueDate
                       : !input.dueTime.isValid() ? kInvalidTime
                                                  : kChooseAssignee);
        return TodoOutcome::Refused;
    }
    db::Transaction& tr = dm_.IBTransaction2;
    return ChangeTodo(
        tr, QStringLiteral("Aufgabe kann nicht gespeichert werden!"),
        QStringLiteral("Aufgabe kann nicht gespeichert werden!\r\nSie ist nicht mehr vorhanden, "
                       "oder Sie dürfen sie nicht ändern."),
        [&] {
            // A new to-do records the current user as its creator. The insert's row count becomes
            // the outcome.
            if (input.id == 0) {
                db::Statement q(
                    tr, QStringLiteral("insert into TODO (TODO_WAS, TODO_USER, TODO_BIS_DAT, "
                                       "TODO_BIS_ZEIT,TODO_EINGESTELLT_VON,TODO_ERLEDIGT,TODO_ERL_NOTE)"
                                       "values(:val0, :val1, :val2, :val3, :val4, :val5, :val6)"));
                // The positional indexes 0 to 6 bind :val0 to :val6 in the order they appear in
                // the text.
                q.set(0, input.was).set(1, input.user).set(2, input.dueDate).set(3, input.dueTime);
                q.set(4, userNr_).set(5, BoolToYN(input.done)).set(6, input.note);
                q.execute();
                return q.rowsAffected();
            }
            // The creator changes everything; for anybody else the statement changes no row.
            db::Statement creator(
                tr,
                QStringLiteral("update TODO  set TODO_WAS = :val0, TODO_USER = :val1, TODO_BIS_DAT = :val2, "
                               "TODO_BIS_ZEIT = :val3, TODO_ERLEDIGT = :val4 ,TODO_ERL_NOTE = :val5 "
                               "where TODO_ID = :val6 and TODO_EINGESTELLT_VON = :me"));
            creator.set(0, input.was).set(1, input.user).set(2, input.dueDate).set(3, input.dueTime);
            creator.set(4, BoolToYN(input.done)).set(5, input.note).set(6, input.id);
            creator.set(QStringLiteral("me"), userNr_);
            creator.execute();
            // If the creator's update matched, the assignee update is skipped. If neither update
            // matches, 0 is returned and ChangeTodo refuses.
            if (const int changed = creator.rowsAffected(); changed > 0) return changed;
            // The assignee changes the done flag and the note only.
            db::Statement assignee(
                tr, QStringLiteral("update TODO  set TODO_ERLEDIGT = :val0 ,TODO_ERL_NOTE = :val1 "
                                   "where TODO_ID = :val2 and TODO_USER = :me"));
            // The assignee update leaves text, assignee and due date/time unchanged, even when the
            // input differs.
            assignee.set(0, BoolToYN(input.done)).set(1, input.note).set(2, input.id);
            assignee.set(QStringLiteral("me"), userNr_);
            assignee.execute();
            return assignee.rowsAffected();
        });
}

TodoOutcome Todos::DeleteTodo(int id) {
    db::Transaction& tr = dm_.IBTransaction2;
    // A missing id, or a to-do created by someone else, deletes 0 rows and ends as Refused with
    // kNotDeleted.
    return ChangeTodo(
        tr, QStringLiteral("(Fehler 202) Aufgabe kann nicht gelöscht werden !"), kNotDeleted, [&] {
            db::Statement q(
                tr, QStringLiteral("delete from todo where TODO_ID = :id and TODO_EINGESTELLT_VON = :me"));
            q.set(QStringLiteral("id"), id).set(QStringLiteral("me"), userNr_);
            q.execute();
            return q.rowsAffected();
        });
}

} // namespace hx::client
