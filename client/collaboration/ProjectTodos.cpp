/*
 * Reads and writes project to-dos (table PROJEKTTODO) and the project list, always on the data
 * module's IBTransaction2. Each read runs inside runOperation, which is given the error text to
 * report; if it fails, the read returns false, an empty list or nothing. Each write goes through
 * ChangeTodo with a lambda that executes one statement and returns the affected row count.
 * readProjectTodo maps the columns all to-do queries share, and each query adds the name it joins
 * in. The creator is written only on insert, from the user number given at construction, and
 * delete matches on it.
 */
#include "ProjectTodos.h"

#include "ClientDataModule.h"
#include "Funktionen.h"
#include "Messages.h"
#include "TodoStatements.h"

namespace hx::client {

namespace {

// Fills only the PROJEKTTODO columns; creatorName and projectName come from joins that only some
// queries make, so the callers set them.
ProjectTodoRow readProjectTodo(const db::Statement& q) {
    ProjectTodoRow row;
    row.id = q.field(QStringLiteral("PRTODO_ID")).toInt();
    row.was = q.field(QStringLiteral("PRTODO_WAS")).toString();
    row.project = OptionalNr(q.field(QStringLiteral("PRTODO_PROJEKT")));
    row.creator = OptionalNr(q.field(QStringLiteral("PRTODO_EINGESTELLT_VON")));
    row.dueDate = q.field(QStringLiteral("PRTODO_BIS_DAT")).toDate();
    row.done = YNToBool(q.field(QStringLiteral("PRTODO_ERLEDIGT")));
    row.note = q.field(QStringLiteral("PRTODO_ERL_NOTE")).toString();
    row.entered = q.field(QStringLiteral("PRTODO_TIMESTAMP")).toDateTime();
    row.doneAt = q.field(QStringLiteral("PRTODO_ERL_TIMESTAMP")).toDateTime();
    return row;
}

} // namespace

// Keeps a reference to the data module, so dm must outlive this object.
ProjectTodos::ProjectTodos(TDM1& dm, int userNr) : dm_(dm), userNr_(userNr) {}

bool ProjectTodos::ListableProject(int projNr) {
    db::Transaction& tr = dm_.IBTransaction2;
    bool listable = false;
    runOperation(
        tr, Failure::report(QStringLiteral("(Fehler 201) Projekt könnte nicht gelesen werden!")), [&] {
            db::Statement q(tr, QStringLiteral("select PROJ_NR from PROJ where PROJ_NR = :proj and "
                                               "PROJ_INACTIV = 'N' and PROJ_DELETED = 'N'"));
            q.set(QStringLiteral("proj"), projNr);
            // open() tells whether a row matched, and the filter only matches an active, undeleted
            // project with that number.
            listable = q.open();
            q.close();
        });
    return listable;
}

std::vector<ProjectTodoRow> ProjectTodos::LoadProjectTodoList(int projNr, bool onlyOpen) {
    db::Transaction& tr = dm_.IBTransaction2;
    std::vector<ProjectTodoRow> rows;
    const bool read = runOperation(
        tr, Failure::report(QStringLiteral("(Fehler 201) Aufgaben können nicht gelesen werden!")), [&] {
            QString sql = QStringLiteral(
                "select a.*,(select b.user_name from users b where b.user_nr = a.prtodo_eingestellt_von) as "
                "eingestellt from projekttodo a  where PRTODO_PROJEKT = :proj ");
            // The base text ends in a space so the appended clauses join onto it; without
            // onlyOpen, done to-dos are listed too.
            if (onlyOpen) sql += QStringLiteral("and  PRTODO_ERLEDIGT = 'N'");
            // Ties on the due date fall back to the id, which keeps the order stable between
            // reloads.
            sql += QStringLiteral("order by a.PRtodo_bis_dat,a.PRTODO_ID ");
            db::Statement q(tr, sql);
            q.set(QStringLiteral("proj"), projNr);
            for (q.open(); !q.eof(); q.next()) {
                ProjectTodoRow row = readProjectTodo(q);
                row.creatorName = q.field(QStringLiteral("EINGESTELLT")).toString();
                rows.push_back(std::move(row));
            }
            q.close();
        });
    // Rows collected before a failure are dropped, so a failed read never yields a partial list.
    return read ? rows : std::vector<ProjectTodoRow>{};
}

std::vector<Choice> ProjectTodos::LoadProjectNames() {
    return LoadChoices(dm_.IBTransaction2, QStringLiteral("Projektliste kann nicht erstellt werden!"),
                       QStringLiteral("select PROJ_NR, PROJ_NAME from PROJ where PROJ_DELETED <> 'Y' and "
                                      "PROJ_INACTIV <> 'Y' order by PROJ_NAME"),
                       QStringLiteral("PROJ_NR"), QStringLiteral("PROJ_NAME"));
}

std::optional<ProjectTodoRow> ProjectTodos::LoadProjectTodo(int id) {
    db::Transaction& tr = dm_.IBTransaction2;
    std::optional<ProjectTodoRow> row;
    runOperation(tr, Failure::report(QStringLiteral("Aufgabe kann nicht gelesen werden!")), [&] {
        // The outer join keeps a to-do whose project row is missing; its projectName is then
        // whatever the field gives for no value.
        db::Statement q(tr, QStringLiteral("select * from PROJEKTTODO left outer join proj on proj_nr = "
                                           "prtodo_projekt where PRTODO_ID = :id"));
        q.set(QStringLiteral("id"), id);
        if (q.open()) {
            row = readProjectTodo(q);
            row->projectName = q.field(QStringLiteral("PROJ_NAME")).toString();
        }
        q.close();
    });
    return row;
}

TodoOutcome ProjectTodos::SaveProjectTodo(const ProjectTodoInput& input) {
    // Checks run in this order: an invalid date always gives kInvalidDueDate, even without a
    // project; with a valid date, only a new to-do (id 0) without a project gives kChooseProject.
    // An existing to-do may be saved without a project.
    if (!input.dueDate.isValid() || (input.id == 0 && !input.project)) {
        Messages::show(input.dueDate.isValid() ? kChooseProject : kInvalidDueDate);
        return TodoOutcome::Refused;
    }
    db::Transaction& tr = dm_.IBTransaction2;
    return ChangeTodo(
        tr, QStringLiteral("Aufgabe kann nicht gespeichert werden!"),
        QStringLiteral("Aufgabe kann nicht gespeichert werden!\r\nSie ist nicht mehr vorhanden."), [&] {
            db::Statement q(tr);
            if (input.id == 0) {
                q.setSql(
                    QStringLiteral("insert into PROJEKTTODO (PRTODO_WAS, PRTODO_PROJEKT, PRTODO_BIS_DAT, "
                                   "PRTODO_EINGESTELLT_VON,PRTODO_ERLEDIGT,PRTODO_ERL_NOTE)"
                                   "values(:val0, :val1, :val2, :val3, :val4, :val5)"));
                // The creator is the current user on insert, and the update never touches it, so
                // it stays with whoever created the to-do.
                q.set(0, input.was).set(1, input.project).set(2, input.dueDate).set(3, userNr_);
                q.set(4, BoolToYN(input.done)).set(5, input.note);
            } else {
                q.setSql(
                    QStringLiteral("update PROJEKTTODO  set PRTODO_WAS = :val0, PRTODO_PROJEKT = :val1, "
                                   "PRTODO_BIS_DAT = :val2, PRTODO_ERLEDIGT = :val3 ,PRTODO_ERL_NOTE = :val4 "
                                   "where PRTODO_ID = :val5"));
                q.set(0, input.was).set(1, input.project).set(2, input.dueDate).set(3, BoolToYN(input.done));
                q.set(4, input.note).set(5, input.id);
            }
            q.execute();
            // The row count goes to ChangeTodo, which is also given the text for a to-do that no
            // longer exists.
            return q.rowsAffected();
        });
}

TodoOutcome ProjectTodos::DeleteProjectTodo(int id) {
    db::Transaction& tr = dm_.IBTransaction2;
    return ChangeTodo(
        tr, QStringLiteral("(Fehler 202) Aufgabe kann nicht gelöscht werden !"), kNotDeleted, [&] {
            // Matching on the creator as well means another user's to-do matches no row, and no
            // row is deleted.
            db::Statement q(tr, QStringLiteral("delete from PROJEKTTODO where PRTODO_ID = :id and "
                                               "PRTODO_EINGESTELLT_VON = :me"));
            q.set(QStringLiteral("id"), id).set(QStringLiteral("me"), userNr_);
            q.execute();
            return q.rowsAffected();
        });
}

} // namespace hx::client
