// Personal to-dos, project to-dos and contacts against a real database: the rights held by the
// statements themselves, the filters and sort orders, the due count of the main tick, and the
// contact lists.
#include "ClientDataModule.h"
#include "Contacts.h"
#include "MainTick.h"
#include "Messages.h"
#include "ProjectTodos.h"
#include "TestDatabase.h"
#include "Todos.h"
#include "UserSession.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Lets gtest print a QString in a failure message as quoted text rather than as raw bytes.
static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

using namespace hx;
using namespace hx::client;

namespace {

// Users: 1 the installation's administrator, anna (5), bernd (6) and dora (9) in group 7, carla (8)
// deleted, emil (10) disabled, both in group 7, fritz (11) in group 8.
class Collaboration : public ::testing::Test {
protected:
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        database->exec("insert into GROUPS (GROUP_NR, GROUP_NAME) values (7, 'Entwicklung')");
        database->exec("insert into GROUPS (GROUP_NR, GROUP_NAME) values (8, 'Vertrieb')");
        struct User {
            int nr;
            const char* name;
            int group;
            const char* deleted;
            const char* disabled;
        } users[] = {{1, "admin", 7, "N", "N"}, {5, "anna", 7, "N", "N"}, {6, "bernd", 7, "N", "N"},
                     {8, "carla", 7, "Y", "N"}, {9, "dora", 7, "N", "N"}, {10, "emil", 7, "N", "Y"},
                     {11, "fritz", 8, "N", "N"}};
        // The name fills both %2 placeholders, so each user's full name is the name followed by "
        // Voll" (bernd gets "bernd Voll", which the contacts test checks). The last arg call fills
        // %4 and %5 together with the deleted and disabled flags.
        for (const User& u : users)
            database->exec(QString("insert into USERS (USER_NR, USER_NAME, USER_NAME_FULL, USER_GROUP, "
                                   "USER_DELETED, USER_DISABLED, USER_ACTIVE) values (%1, '%2', '%2 Voll', "
                                   "%3, '%4', '%5', 'Y')")
                               .arg(u.nr)
                               .arg(u.name)
                               .arg(u.group)
                               .arg(u.deleted, u.disabled));
        // Beta has number 1 and Alpha number 2, so a list in name order differs from one in number
        // order. Gamma is inactive and must stay out of project choices.
        database->exec("insert into PROJ (PROJ_NR, PROJ_NAME) values (1, 'Beta')");
        database->exec("insert into PROJ (PROJ_NR, PROJ_NAME) values (2, 'Alpha')");
        database->exec("insert into PROJ (PROJ_NR, PROJ_NAME, PROJ_INACTIV) values (3, 'Gamma', 'Y')");
        dm.emplace();
        database->connect(*dm);
        // Today's date comes from the database rather than the client clock, so due dates the
        // tests build agree with the server's current_date.
        today = database->scalar("select current_date from RDB$DATABASE").toDate();
    }

    // Builds a session that carries only the user number and returns the due count that the main
    // tick reads for that user as of today.
    int dueTodos(int userNr) {
        UserSession session;
        session.userNr = userNr;
        return ReadTickValues(*dm, session, today, false).dueTodos;
    }
    // A to-do of anna for the assignee, stored as the client stores it; its number.
    int newTodo(int creator, int assignee, const QDate& due, const QString& was = "Angebot schreiben",
                const QTime& time = QTime(0, 0)) {
        TodoInput input;
        input.was = was;
        input.user = assignee;
        input.dueDate = due;
        input.dueTime = time;
        // The expectation sits inside the helper, so a failing save is reported in whichever test
        // created the to-do.
        EXPECT_EQ(Todos(*dm, creator).SaveTodo(input), TodoOutcome::Done);
        return database->scalar("select max(TODO_ID) from TODO").toInt();
    }
    QString todoText(int id) {
        // Joins text, assignee, done flag and note with '|'; coalesce turns a missing assignee
        // into 0 and a missing note into an empty field, giving for example "Angebot|6|N|".
        return database
            ->scalar(
                QString("select TODO_WAS || '|' || coalesce(TODO_USER, 0) || '|' || TODO_ERLEDIGT || '|' || "
                        "coalesce(TODO_ERL_NOTE, '') from TODO where TODO_ID = %1")
                    .arg(id))
            .toString();
    }

    std::unique_ptr<test::TestDatabase> database;
    std::optional<TDM1> dm;
    // Collects the messages the code under test shows, so each check can look for one text and
    // clear the list before the next case.
    ScriptedMessages messages;
    QDate today;
};

// The exact text a refused save shows; the tests compare whole strings.
const QString kNotSaved = "Aufgabe kann nicht gespeichert werden!\r\nSie ist nicht mehr vorhanden, oder Sie "
                          "dürfen sie nicht ändern.";
// The exact text a refused delete shows, for to-dos and project to-dos alike.
const QString kNotDeleted = "Aufgabe wurde nicht gelöscht: sie ist nicht mehr vorhanden oder nicht selbst "
                            "eingestellt!";

TEST_F(Collaboration, ATodoDueTodayCountsForItsAssigneeAndOnlyItsCreatorDeletesIt) {
    // anna (5) creates the to-do for bernd (6), due today.
    const int id = newTodo(5, 6, today);
    EXPECT_EQ(dueTodos(6), 1) << "the assignee's bar shows it";
    EXPECT_EQ(dueTodos(5), 0) << "not the creator's";

    // Overdue counts, tomorrow and done ones do not.
    newTodo(5, 6, today.addDays(-1));
    // Due tomorrow, so it must not count.
    newTodo(5, 6, today.addDays(1));
    const int done = newTodo(5, 6, today);
    // Marked done straight in the table, bypassing the client.
    database->exec(QString("update TODO set TODO_ERLEDIGT = 'Y' where TODO_ID = %1").arg(done));
    // Two count: today's open one and yesterday's overdue one; tomorrow's and the done one stay
    // out.
    EXPECT_EQ(dueTodos(6), 2);

    // The assignee and a bystander cannot delete it, whatever the window allows.
    for (int user : {6, 9}) {
        // Cleared per user so the message check below proves that this user's attempt showed the
        // text.
        messages.clear();
        EXPECT_EQ(Todos(*dm, user).DeleteTodo(id), TodoOutcome::Refused) << user;
        EXPECT_TRUE(messages.contains(kNotDeleted)) << user;
    }
    // The row survives both refused attempts.
    EXPECT_EQ(database->scalar(QString("select count(*) from TODO where TODO_ID = %1").arg(id)).toInt(), 1);
    EXPECT_EQ(Todos(*dm, 5).DeleteTodo(id), TodoOutcome::Done);
    EXPECT_EQ(database->scalar(QString("select count(*) from TODO where TODO_ID = %1").arg(id)).toInt(), 0);
    messages.clear();
    // The row was deleted by the call above, so even its creator is refused now.
    EXPECT_EQ(Todos(*dm, 5).DeleteTodo(id), TodoOutcome::Refused) << "gone meanwhile";
    EXPECT_TRUE(messages.contains(kNotDeleted));
}

TEST_F(Collaboration, SavingChangesOnlyWhatTheUserMayChange) {
    const int id = newTodo(5, 6, today, "Angebot");
    // A complete change: new text, reassignment to dora (9), due in three days at 9:30, ticked
    // done, with the note "fertig".
    TodoInput change{id, "Anders", 9, today.addDays(3), QTime(9, 30), true, "fertig"};

    struct Case {
        int user;
        TodoOutcome outcome;
        QString stored;
    } cases[] = {
        {9, TodoOutcome::Refused, "Angebot|6|N|"},      // neither creator nor assignee
        {6, TodoOutcome::Done, "Angebot|6|Y|fertig"},   // the assignee: done flag and note only
        {5, TodoOutcome::Done, "Anders|9|Y|fertig"},    // the creator: everything
        {6, TodoOutcome::Refused, "Anders|9|Y|fertig"}, // no longer the assignee
    };
    for (const Case& c : cases) {
        messages.clear();
        EXPECT_EQ(Todos(*dm, c.user).SaveTodo(change), c.outcome) << c.user;
        EXPECT_EQ(todoText(id), c.stored) << c.user;
        // The message appears exactly when the save is refused.
        EXPECT_EQ(messages.contains(kNotSaved), c.outcome == TodoOutcome::Refused) << c.user;
    }
    // The time from the creator's save is stored too, although the joined text above does not show
    // it.
    EXPECT_EQ(database->scalar(QString("select TODO_BIS_ZEIT from TODO where TODO_ID = %1").arg(id)).toTime(),
              QTime(9, 30));

    // A to-do deleted meanwhile is not saved, and the creator is told so.
    database->exec(QString("delete from TODO where TODO_ID = %1").arg(id));
    messages.clear();
    // Deleted straight in the table, so even the creator's save finds nothing and is refused.
    EXPECT_EQ(Todos(*dm, 5).SaveTodo(change), TodoOutcome::Refused);
    EXPECT_TRUE(messages.contains(kNotSaved));

    // A new to-do needs an assignee and a valid date and time; nothing is stored without.
    struct Missing {
        TodoInput input;
        QString message;
    } missing[] = {
        {{0, "x", std::nullopt, today, QTime(8, 0), false, {}}, kChooseAssignee},
        {{0, "x", 6, QDate(), QTime(8, 0), false, {}}, kInvalidDueDate},
        {{0, "x", 6, today, QTime(), false, {}}, kInvalidTime},
    };
    for (const Missing& m : missing) {
        messages.clear();
        EXPECT_EQ(Todos(*dm, 5).SaveTodo(m.input), TodoOutcome::Refused);
        EXPECT_TRUE(messages.contains(m.message)) << m.message.toStdString();
    }
    // Zero rows: the one to-do was deleted above and none of the incomplete inputs was stored.
    EXPECT_EQ(database->scalar("select count(*) from TODO").toInt(), 0);
}

TEST_F(Collaboration, ListFiltersByStatusAndUserAndSortsByDueDateAndTime) {
    const int a = newTodo(5, 5, today.addDays(2), "a", QTime(8, 0));  // anna for herself
    const int b = newTodo(5, 6, today.addDays(1), "b", QTime(16, 0)); // anna for bernd
    const int c = newTodo(6, 5, today.addDays(1), "c", QTime(9, 0));  // bernd for anna
    const int d = newTodo(6, 9, today, "d", QTime(12, 0));            // bernd for dora, done
    // a and d are done, so a is anna's done to-do for herself and d is bernd's done one for dora.
    database->exec(QString("update TODO set TODO_ERLEDIGT = 'Y' where TODO_ID in (%1, %2)").arg(d).arg(a));

    using S = Todos::Status;
    using U = Todos::Users;
    struct Case {
        S status;
        U users;
        std::vector<int> ids;
    } cases[] = {
        {S::Open, U::Mine, {c}},        {S::Done, U::Mine, {a}},          {S::All, U::Mine, {c, a}},
        {S::Open, U::CreatedByMe, {b}}, {S::All, U::CreatedByMe, {b, a}}, {S::Open, U::All, {c, b}},
        {S::All, U::All, {d, c, b, a}}, {S::Done, U::All, {d, a}},
    };
    Todos todos(*dm, 5);
    for (const Case& k : cases) {
        std::vector<int> ids;
        for (const TodoRow& row : todos.LoadTodoList(k.status, k.users))
            ids.push_back(row.id);
        EXPECT_EQ(ids, k.ids) << int(k.status) << '/' << int(k.users);
    }
    // In All/All order the first row is d, created by bernd for dora.
    const std::vector<TodoRow> all = todos.LoadTodoList(S::All, U::All);
    EXPECT_EQ(all[0].creatorName, "bernd");
    EXPECT_EQ(all[0].userName, "dora");
    // newTodo sets neither timestamp and d was ticked done by a plain update, so both values must
    // come from the database.
    EXPECT_TRUE(all[0].entered.isValid()) << "the database stamps the entry";
    EXPECT_TRUE(all[0].doneAt.isValid()) << "and the completion";
}

TEST_F(Collaboration, AssigneesAndRightsAndDueDates) {
    QStringList names;
    // Offered assignees include anna herself and fritz from the other group.
    for (const Choice& c : Todos(*dm, 5).LoadAssignees())
        names << c.name;
    EXPECT_EQ(names, QStringList({"anna", "bernd", "dora", "fritz"})) << "never user 1, deleted or disabled";

    TodoRow todo;
    todo.creator = 5;
    todo.user = 6;
    const auto rights = [&](int user) {
        const TodoRights r = RightsOn(todo, user);
        // Renders editAll, editDone, save and remove as four digits, 1 for true and 0 for false.
        return QString("%1%2%3%4").arg(r.editAll).arg(r.editDone).arg(r.save).arg(r.remove);
    };
    EXPECT_EQ(rights(5), "1111");
    // The assignee may edit the done part and save, but may neither edit everything nor delete.
    EXPECT_EQ(rights(6), "0110");
    EXPECT_EQ(rights(9), "0000");

    EXPECT_TRUE(DueDateAcceptable(today.addDays(-3000), today));
    // The limit sits exactly 3000 days back: 3000 passes, 3001 fails.
    EXPECT_FALSE(DueDateAcceptable(today.addDays(-3001), today));
    EXPECT_FALSE(DueDateAcceptable(QDate(), today));
    // The blank input mask of the date field counts as empty and passes without any message, which
    // the next line confirms.
    EXPECT_TRUE(CheckDueDateField("  .  .    ", today)) << "an empty field passes";
    EXPECT_TRUE(messages.entries().empty());
    // 31 February is not a date, so the check fails and shows kInvalidDueDate.
    EXPECT_FALSE(CheckDueDateField("31.02.2020", today));
    EXPECT_TRUE(messages.contains(kInvalidDueDate));
}

TEST_F(Collaboration, ProjectTodosAreListedPerProjectAndDeletedOnlyByTheirCreator) {
    ProjectTodos anna(*dm, 5);
    ProjectTodos bernd(*dm, 6);
    // Delta is inserted only here, deleted from the start.
    database->exec("insert into PROJ (PROJ_NR, PROJ_NAME, PROJ_DELETED) values (4, 'Delta', 'Y')");
    ASSERT_TRUE(anna.ListableProject(1));
    EXPECT_FALSE(anna.ListableProject(3)) << "inactive";
    EXPECT_FALSE(anna.ListableProject(4)) << "deleted";
    EXPECT_FALSE(anna.ListableProject(99)) << "unknown";
    QStringList projects;
    for (const Choice& c : anna.LoadProjectNames())
        projects << c.name;
    // Alpha comes before Beta although its number is higher; Gamma (inactive) and Delta (deleted)
    // are absent.
    EXPECT_EQ(projects, QStringList({"Alpha", "Beta"}));

    const auto add = [&](ProjectTodos& as, int proj, const QDate& due, const char* was, bool done = false) {
        // Id 0 asks for a new project to-do; the fields that follow are text, project, due date,
        // done flag and note.
        EXPECT_EQ(as.SaveProjectTodo({0, was, proj, due, done, {}}), TodoOutcome::Done);
        return database->scalar("select max(PRTODO_ID) from PROJEKTTODO").toInt();
    };
    const int x = add(anna, 1, today.addDays(1), "x");
    const int y = add(bernd, 1, today, "y");
    // Created already done, which project to-dos allow.
    const int z = add(anna, 1, today.addDays(1), "z", true); // may be created done
    add(anna, 2, today, "other project");

    const auto ids = [&](bool onlyOpen) {
        std::vector<int> list;
        for (const ProjectTodoRow& row : anna.LoadProjectTodoList(1, onlyOpen))
            list.push_back(row.id);
        return list;
    };
    // Open only: y (today) before x (tomorrow); z is done and the to-do of project 2 is not
    // listed.
    EXPECT_EQ(ids(true), std::vector<int>({y, x}));
    // x and z share a due date, so the earlier creation puts x first.
    EXPECT_EQ(ids(false), std::vector<int>({y, x, z})) << "by due date, then creation";

    // Everybody may change it; only the creator deletes it.
    EXPECT_EQ(bernd.SaveProjectTodo({x, "x2", 2, today, true, "ok"}), TodoOutcome::Done);
    // "x2", project 2 and done flag Y joined give "x22Y".
    EXPECT_EQ(database
                  ->scalar(QString("select PRTODO_WAS || PRTODO_PROJEKT || PRTODO_ERLEDIGT from PROJEKTTODO "
                                   "where PRTODO_ID = %1")
                               .arg(x))
                  .toString(),
              "x22Y");
    EXPECT_EQ(bernd.DeleteProjectTodo(x), TodoOutcome::Refused);
    EXPECT_TRUE(messages.contains(kNotDeleted));
    EXPECT_EQ(anna.DeleteProjectTodo(x), TodoOutcome::Done);
    EXPECT_EQ(
        database->scalar(QString("select count(*) from PROJEKTTODO where PRTODO_ID = %1").arg(x)).toInt(), 0);
    messages.clear();
    // Project to-dos have their own refusal text for a row that is gone, shorter than the one for
    // personal to-dos.
    EXPECT_EQ(anna.SaveProjectTodo({x, "x3", 1, today, false, {}}), TodoOutcome::Refused) << "gone";
    EXPECT_TRUE(messages.contains("Aufgabe kann nicht gespeichert werden!\r\nSie ist nicht mehr vorhanden."));
    // No project chosen: the save is refused with kChooseProject.
    EXPECT_EQ(anna.SaveProjectTodo({0, "ohne", std::nullopt, today, false, {}}), TodoOutcome::Refused);
    EXPECT_TRUE(messages.contains(kChooseProject));
}

TEST_F(Collaboration, ContactsOfferTheOwnGroupOnlyAndKeepRowsOfDeletedUsers) {
    const auto names = [](const std::vector<ContactEntry>& entries) {
        QStringList list;
        for (const ContactEntry& e : entries)
            list << e.userName;
        return list;
    };
    // Contacts of anna (5), whose group is 7.
    Contacts contacts(*dm, 5, 7);
    contacts.Load();
    // emil is disabled but still offered, unlike among assignees; carla (deleted), fritz (group
    // 8), user 1 and anna are not.
    EXPECT_EQ(names(contacts.available()), QStringList({"bernd", "dora", "emil"}))
        << "never oneself, user 1, deleted users or other groups";
    EXPECT_TRUE(contacts.own().empty());
    EXPECT_EQ(contacts.available()[0].fullName, "bernd Voll");

    // Adding moves bernd from the available list to the own list.
    EXPECT_TRUE(contacts.AddContact(6));
    EXPECT_EQ(names(contacts.available()), QStringList({"dora", "emil"}));
    EXPECT_EQ(names(contacts.own()), QStringList({"bernd"}));
    EXPECT_FALSE(contacts.AddContact(1)) << "user 1 is never a contact";
    EXPECT_TRUE(contacts.AddContact(9));

    // A deleted contact disappears from the list, its row stays.
    database->exec("update USERS set USER_DELETED = 'Y' where USER_NR = 9");
    // After dora is marked deleted, a reload drops her from the own list while her SHOWUSERS row
    // stays, hence two rows for anna.
    contacts.Load();
    EXPECT_EQ(names(contacts.own()), QStringList({"bernd"}));
    EXPECT_EQ(database->scalar("select count(*) from SHOWUSERS where SHOWUSERS_USER_NR = 5").toInt(), 2);

    EXPECT_TRUE(contacts.RemoveContact(6));
    EXPECT_TRUE(contacts.own().empty());
    // bernd returns to the available list; dora, now deleted, is not offered again.
    EXPECT_EQ(names(contacts.available()), QStringList({"bernd", "emil"}));

    Contacts noGroup(*dm, 11, std::nullopt);
    noGroup.Load();
    // With no group the user is offered nobody, not even fritz of group 8.
    EXPECT_TRUE(noGroup.available().empty()) << "a user in no group is offered nobody";
}

} // namespace

int main(int argc, char** argv) {
    // One application object exists for the whole run; these tests need no widgets, so a core
    // application is enough.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
