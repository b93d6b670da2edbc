// The windows of to-dos, project to-dos and contacts, headless on a real database: the main
// window's entries, shortcut and to-do bar, and the dialogs' keeping of input and stored numbers.
#include "DualListWidget.h"
#include "Messages.h"
#include "PasswordHash.h"
#include "TFormKontakte.h"
#include "TFormMain.h"
#include "TFormPRToDo.h"
#include "TFormProjekttodoliste.h"
#include "TFormToDoEdit.h"
#include "TFormToDoListe.h"
#include "TestDatabase.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

// Lets gtest print a QString in a failure message as quoted text rather than as raw bytes.
static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

using namespace hx;
using namespace hx::client;

namespace {

// anna (5) and bernd (6) in group 7, carla (8) deleted; anna has the projects Beta (1) and alpha (2),
// Gamma (3) is inactive.
class TodoWindows : public ::testing::Test {
protected:
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        database->useForPrograms();
        database->exec("insert into GROUPS (GROUP_NR, GROUP_NAME) values (7, 'Entwicklung')");
        // Only anna gets a hashed password, the one start() logs in with; the other users have
        // none.
        database->exec(
            QString("insert into USERS (USER_NR, USER_NAME, USER_PASS, USER_GROUP) values (5, 'anna', "
                    "'%1', 7)")
                .arg(HashPassword("geheim")));
        database->exec("insert into USERS (USER_NR, USER_NAME, USER_GROUP) values (1, 'admin', 7)");
        database->exec("insert into USERS (USER_NR, USER_NAME, USER_GROUP) values (6, 'bernd', 7)");
        database->exec(
            "insert into USERS (USER_NR, USER_NAME, USER_GROUP, USER_DELETED) values (8, 'carla', 7, "
            "'Y')");
        database->exec("insert into PROJ (PROJ_NR, PROJ_NAME) values (1, 'Beta')");
        database->exec("insert into PROJ (PROJ_NR, PROJ_NAME) values (2, 'alpha')");
        database->exec("insert into PROJ (PROJ_NR, PROJ_NAME, PROJ_INACTIV) values (3, 'Gamma', 'Y')");
        // anna is linked to Beta and alpha; Gamma is not hers and is inactive.
        for (int p : {1, 2})
            database->exec(
                QString("insert into USERPROJ (USERPROJ_USER_NR, USERPROJ_PROJ_NR) values (5, %1)").arg(p));
        // The data module is not connected here: start() logs in through the main window, and the
        // dialog tests connect IBDatabase1 themselves.
        dm.emplace();
        // Clears stored settings so window positions or choices from an earlier run cannot change
        // what a test sees.
        QSettings("Norvale", "Horavia").clear();
    }
    void TearDown() override {
        // The window was built on *dm, so it goes before the data module does.
        window.reset();
        dm.reset();
    }

    void start() {
        // Logs in as anna with the database path, user name and password passed like program
        // arguments.
        window = std::make_unique<TFormMain>(*dm, QStringList{database->path(), "anna", "geheim"});
        // A 250 ms tick lets the to-do bar update soon after startup.
        window->clientSession().setTickInterval(250);
        window->show();
        // Waits up to ten seconds for the startup to finish; the test stops if it does not.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->startupComplete(); }, 10000));
    }
    QAction* entry(const QString& text) {
        for (QAction* action : window->m_Optionen->actions())
            if (action->text() == text) return action;
        return nullptr;
    }
    // Runs the trigger; the modal dialog it opens is inspected and closed. Its class name.
    QString opened(const std::function<void()>& trigger, const std::function<void(QDialog*)>& inspect = {}) {
        QString name;
        QTimer closer; // ends with this call, also when nothing opened
        closer.setSingleShot(true);
        // Runs inside the event loop of the modal dialog that trigger opens, so the dialog is
        // visible by then. It handles every visible modal dialog, keeps the class name of the last
        // one and closes it.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QDialog*>(w);
                if (!dialog || !dialog->isVisible() || !dialog->isModal()) continue;
                name = dialog->metaObject()->className();
                if (inspect) inspect(dialog);
                // Rejecting ends the dialog's loop, so trigger returns and opened can report the
                // name.
                dialog->done(QDialog::Rejected);
            }
        });
        // Started before trigger so a zero-delay timeout is already queued when the dialog's loop
        // starts. If nothing opens, the timeout finds no dialog and the name stays empty.
        closer.start(0);
        trigger();
        return name;
    }
    int todo(int creator, int user, const QString& due) {
        // due is put into the statement as SQL, for example current_date; every to-do gets the
        // text 'Angebot' and the time 10:00.
        database->exec(QString("insert into TODO (TODO_WAS, TODO_USER, TODO_EINGESTELLT_VON, TODO_BIS_DAT, "
                               "TODO_BIS_ZEIT) values ('Angebot', %1, %2, %3, '10:00')")
                           .arg(user)
                           .arg(creator)
                           .arg(due));
        return database->scalar("select max(TODO_ID) from TODO").toInt();
    }

    std::unique_ptr<test::TestDatabase> database;
    std::optional<TDM1> dm;
    std::unique_ptr<TFormMain> window;
    ScriptedMessages messages;
};

TEST_F(TodoWindows, MainWindowEntriesShortcutAndTheRedBar) {
    // bernd (6) created it for anna (5), due today.
    todo(6, 5, "current_date");
    // A project to-do due today; the bar below still reads 1, counting only the personal to-do.
    database->exec(
        "insert into PROJEKTTODO (PRTODO_WAS, PRTODO_PROJEKT, PRTODO_EINGESTELLT_VON, PRTODO_BIS_DAT) "
        "values ('Beta prüfen', 1, 6, current_date)");
    start();
    ASSERT_FALSE(window->StatusBaroffen->isHidden()) << "a to-do due today turns the bar red";
    EXPECT_EQ(window->StatusBaroffen->text(), "Aufgaben heute 1");

    QStringList entries;
    for (const QAction* action : window->m_Optionen->actions())
        if (!action->isSeparator()) entries << action->text();
    const auto before = [&](const QString& a, const QString& b) {
        // True when b directly follows a among the entries, separators left out.
        return entries.indexOf(a) + 1 == entries.indexOf(b);
    };
    EXPECT_TRUE(before("zurück zum letzten Projekt", "Kontakte")) << entries.join('|').toStdString();
    EXPECT_TRUE(before("Kontakte", "Tagesauswertung"));
    EXPECT_TRUE(before("Notiz", "Aufgabe erstellen"));
    EXPECT_TRUE(before("Aufgabe erstellen", "Aufgaben anzeigen"));
    EXPECT_TRUE(before("Aufgaben anzeigen", "Projektaufgaben erfassen"));
    EXPECT_TRUE(before("Projektaufgaben erfassen", "Projektaufgaben anzeigen"));
    EXPECT_TRUE(before("Projektaufgaben anzeigen", "Ausblenden"));
    EXPECT_TRUE(entry("Kontakte")->isEnabled());

    // "Aufgaben anzeigen" lists anna's open to-do; bernd created it, so she cannot delete it.
    EXPECT_EQ(opened([&] { entry("Aufgaben anzeigen")->trigger(); },
                     [&](QDialog* dialog) {
                         auto* list = static_cast<TFormToDoListe*>(dialog);
                         // The single row is anna's to-do; column 0 shows the assignee and column
                         // 3 the creator.
                         ASSERT_EQ(list->rows().size(), 1u);
                         EXPECT_EQ(list->cxGrid1->model()->index(0, 0).data().toString(), "anna");
                         EXPECT_EQ(list->cxGrid1->model()->index(0, 3).data().toString(), "bernd");
                         EXPECT_EQ(test::cutColumns(list->cxGrid1), QStringList());
                         EXPECT_EQ(test::englishWords(list), QStringList());
                         // anna did not create the to-do, so the delete shows the refusal text and
                         // the row stays.
                         list->bLoeschen->click();
                     }),
              "hx::client::TFormToDoListe");
    EXPECT_TRUE(messages.contains("Nur selbst eingestellte Aufgaben können gelöscht werden !"));
    EXPECT_EQ(database->scalar("select count(*) from TODO").toInt(), 1);

    // Ctrl+A creates a to-do; a click on the red bar opens the list.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(entry("Aufgabe erstellen")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    EXPECT_EQ(opened([&] { QTest::keySequence(window.get(), QKeySequence(Qt::CTRL | Qt::Key_A)); }),
              "hx::client::TFormToDoEdit");
    EXPECT_EQ(opened([&] { QTest::mouseClick(window->StatusBaroffen, Qt::LeftButton); }),
              "hx::client::TFormToDoListe");
    EXPECT_EQ(opened([&] { entry("Projektaufgaben erfassen")->trigger(); }), "hx::client::TFormPRToDo");

    // The project to-dos of the chosen project, by its number (a deleted namesake's to-dos stay
    // out); without one the user is asked to choose.
    database->exec("insert into PROJ (PROJ_NR, PROJ_NAME, PROJ_DELETED) values (9, 'Beta', 'Y')");
    database->exec("insert into PROJEKTTODO (PRTODO_ID, PRTODO_WAS, PRTODO_PROJEKT, PRTODO_BIS_DAT) "
                   "values (gen_id(GEN_PRTODO_ID, 1), 'alt', 9, current_date)");
    const int beta = window->ComboBoxProjekt->findText("Beta");
    window->ComboBoxProjekt->setCurrentIndex(beta);
    QString caption;
    std::size_t rows = 0;
    EXPECT_EQ(opened([&] { entry("Projektaufgaben anzeigen")->trigger(); },
                     [&](QDialog* dialog) {
                         caption = dialog->windowTitle();
                         rows = static_cast<TFormProjekttodoliste*>(dialog)->rows().size();
                         EXPECT_EQ(test::cutColumns(static_cast<TFormProjekttodoliste*>(dialog)->cxGrid1),
                                   QStringList());
                     }),
              "hx::client::TFormProjekttodoliste");
    EXPECT_EQ(caption, "Projektaufgaben Beta");
    // One row: the to-do of project 1, not the one of the deleted namesake.
    EXPECT_EQ(rows, 1u) << "the project to-do shows in its project's list";
    // Index -1 leaves no project chosen.
    window->ComboBoxProjekt->setCurrentIndex(-1);
    // No dialog opens, so opened returns an empty name and only the message appears.
    EXPECT_EQ(opened([&] { entry("Projektaufgaben anzeigen")->trigger(); }), "");
    EXPECT_TRUE(messages.contains("Bitte wählen Sie zuerst ein Projekt aus!"));

    bool timerStopped = false;
    EXPECT_EQ(opened([&] { entry("Kontakte")->trigger(); },
                     [&](QDialog*) { timerStopped = !window->Timer1.isActive(); }),
              "hx::client::TFormKontakte");
    EXPECT_TRUE(timerStopped) << "the main timer waits while contacts change";
    // The timer runs again once the dialog is closed.
    EXPECT_TRUE(window->Timer1.isActive());
}

TEST_F(TodoWindows, ContactsAreDisabledForUsersWhoSeeEverybody) {
    // anna is marked as seeing everybody, which must disable the contacts entry.
    database->exec("update USERS set USER_CAN_SEE_ALL = 'Y' where USER_NR = 5");
    start();
    EXPECT_FALSE(entry("Kontakte")->isEnabled());
}

TEST_F(TodoWindows, EditingKeepsAnAssigneeNoLongerOfferedAndAFailedSaveKeepsTheInput) {
    // The dialog tests skip the main window and connect the data module themselves.
    dm->IBDatabase1.connect(database->path(), database->user(), database->password());
    // The assignee is carla, who has been deleted.
    const int id = todo(5, 8, "current_date");
    TFormToDoEdit dialog(*dm, 5, id);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Aufgabe bearbeiten");
    // The deleted assignee stays chosen although nobody could choose her now.
    EXPECT_EQ(dialog.e_mitarb->currentText(), "carla");
    QStringList offered;
    // The last item is the kept assignee carla, so it is left out; the rest are the users offered.
    for (int i = 0; i < dialog.e_mitarb->count() - 1; ++i)
        offered << dialog.e_mitarb->itemText(i);
    EXPECT_EQ(offered, QStringList({"anna", "bernd"})) << "never user 1 nor a deleted user";

    // Too long a text: the save fails, the dialog stays with what was typed.
    const QString tooLong(4001, 'x');
    dialog.e_aufgabe->setPlainText(tooLong);
    dialog.bSpeichern->click();
    EXPECT_TRUE(messages.contains(
        "Aufgabe kann nicht gespeichert werden!\r\nDer Text ist zu lang: höchstens 4000 Zeichen."));
    EXPECT_TRUE(dialog.isVisible());
    // The failed save keeps the dialog open with the typed text intact.
    EXPECT_EQ(dialog.e_aufgabe->toPlainText(), tooLong);

    dialog.e_aufgabe->setPlainText("Angebot neu");
    dialog.bSpeichern->click();
    EXPECT_FALSE(dialog.isVisible());
    // Accepted after the save, with carla (8) still the assignee.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(
        database->scalar(QString("select TODO_WAS || '|' || TODO_USER from TODO where TODO_ID = %1").arg(id))
            .toString(),
        "Angebot neu|8");
}

TEST_F(TodoWindows, TheAssigneeMayOnlyTickDoneAndWriteTheNote) {
    dm->IBDatabase1.connect(database->path(), database->user(), database->password());
    const int id = todo(5, 6, "current_date");
    // Opened by bernd, the assignee.
    TFormToDoEdit dialog(*dm, 6, id);
    dialog.show();
    EXPECT_FALSE(dialog.e_aufgabe->isEnabled());
    EXPECT_FALSE(dialog.e_mitarb->isEnabled());
    EXPECT_FALSE(dialog.e_erl_bis->isEnabled());
    EXPECT_TRUE(dialog.e_erled->isEnabled());
    // The click ticks the to-do done.
    dialog.e_erled->click();
    dialog.e_erled_not->setPlainText("erledigt am Telefon");
    // Abbruch asks first; "No" keeps the dialog.
    messages.queueAnswer(false);
    dialog.bAbbruch->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(messages.contains("Wollen Sie die Änderungen verwerfen?"));
    // Only the done flag and the note are stored, giving "Y" followed by the note.
    dialog.bSpeichern->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(
        database
            ->scalar(QString("select TODO_ERLEDIGT || TODO_ERL_NOTE from TODO where TODO_ID = %1").arg(id))
            .toString(),
        "Yerledigt am Telefon");

    // A bystander may save nothing.
    TFormToDoEdit other(*dm, 1, id);
    other.show();
    EXPECT_FALSE(other.bSpeichern->isEnabled());
    EXPECT_FALSE(other.e_erled->isEnabled());
}

TEST_F(TodoWindows, ProjectTodoOfAnInactiveProjectKeepsItsProject) {
    dm->IBDatabase1.connect(database->path(), database->user(), database->password());
    database->exec(
        "insert into PROJEKTTODO (PRTODO_WAS, PRTODO_PROJEKT, PRTODO_EINGESTELLT_VON, PRTODO_BIS_DAT) "
        "values ('alt', 3, 6, current_date)");
    const int id = database->scalar("select max(PRTODO_ID) from PROJEKTTODO").toInt();
    TFormPRToDo dialog(*dm, 5, id);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Projektaufgabe bearbeiten");
    // The inactive project still shows as the to-do's project.
    EXPECT_EQ(dialog.e_proj->currentText(), "Gamma");
    dialog.e_aufgabe->setPlainText("neu");
    dialog.bSpeichern->click();
    EXPECT_FALSE(dialog.isVisible());
    // Saving keeps project 3: "neu" followed by 3.
    EXPECT_EQ(
        database
            ->scalar(
                QString("select PRTODO_WAS || PRTODO_PROJEKT from PROJEKTTODO where PRTODO_ID = %1").arg(id))
            .toString(),
        "neu3");
}

TEST_F(TodoWindows, ContactsWindowAddsByDoubleClickAndRemovesByButton) {
    dm->IBDatabase1.connect(database->path(), database->user(), database->password());
    // The contacts window of anna (5) in group 7.
    TFormKontakte dialog(*dm, 5, 7);
    dialog.show();
    QTableView* left = dialog.lists->availableGrid;
    QTableView* right = dialog.lists->ownGrid;
    // Of group 7 only bernd is offered: not anna herself, not user 1 and not carla, who is
    // deleted.
    ASSERT_EQ(left->model()->rowCount(), 1) << "bernd only: not anna herself, user 1 or carla";
    EXPECT_EQ(left->model()->index(0, 0).data().toString(), "bernd");
    EXPECT_EQ(left->model()->headerData(1, Qt::Horizontal).toString(), "Name");

    const QRect cell = left->visualRect(left->model()->index(0, 0));
    // The first click selects the row; the double click then adds bernd.
    QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(left->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(left->model()->rowCount(), 0);
    ASSERT_EQ(right->model()->rowCount(), 1);
    EXPECT_EQ(
        database->scalar("select SHOWUSERS_USER_SHOW from SHOWUSERS where SHOWUSERS_USER_NR = 5").toInt(), 6);

    // Removal needs a selected row in the own list.
    right->setCurrentIndex(right->model()->index(0, 0));
    dialog.lists->removeButton->click();
    EXPECT_EQ(right->model()->rowCount(), 0);
    EXPECT_EQ(left->model()->rowCount(), 1);
    // Removing deletes the row from SHOWUSERS.
    EXPECT_EQ(database->scalar("select count(*) from SHOWUSERS").toInt(), 0);
    // With the own list empty, the button must neither fail nor show a message.
    dialog.lists->removeButton->click(); // an empty list: nothing happens
    EXPECT_TRUE(messages.entries().empty());
}

} // namespace

int main(int argc, char** argv) {
    // A full QApplication, since these tests create and show widgets.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
