// The windows "Stammdaten User" and "User bearbeiten", headless: the menu entry of the admin main
// window, editing and saving a user, and an edit refused with its input kept.
#include "AdminTestSupport.h"
#include "Messages.h"
#include "TFormAdminMain.h"
#include "TFormUserEdit.h"
#include "TFormUsers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace hx;
using namespace hx::admin;
using namespace hx::admin::users;

namespace {

// Uses a test database holding chef, from test::AddChef, and anna as user 2, with the member
// session logged in through test::AdminLogin. The windows under test are built on that session.
class UserWindows : public ::testing::Test {
protected:
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        database->useForPrograms();
        test::AddChef(*database);
        // anna gets only a number, name and password. Her full name and working times are NULL,
        // which the later NULL checks rely on.
        database->exec(
            QStringLiteral("insert into USERS (USER_NR, USER_NAME, USER_PASS) values (2, 'anna', '%1')")
                .arg(HashPassword(QStringLiteral("anna"))));
        database->exec(QStringLiteral("set generator Gen_USER_NR to 20"));
        // An ASSERT in SetUp ends the test at once if the login fails.
        ASSERT_TRUE(test::AdminLogin(session, *database, folder.path()));
    }
    // Selects the grid row whose ColNr cell shows nr. The ASSERT then confirms that currentUserNr
    // follows the selection, and it fails when no row matches.
    void selectUser(TFormUsers& window, int nr) {
        for (int row = 0; row < window.cxGrid1->rowCount(); ++row)
            if (window.cxGrid1->item(row, TFormUsers::ColNr)->text() == QString::number(nr))
                window.cxGrid1->selectRow(row);
        ASSERT_EQ(window.currentUserNr(), nr);
    }

    ScriptedMessages messages;
    QTemporaryDir folder;
    std::unique_ptr<test::TestDatabase> database;
    AdminSession session;
};

// "Stammdaten" › "User" of the main window, as a user reaches it: offered to a full administrator
// and opening the list; a statistics-only administrator is not offered it.
TEST_F(UserWindows, MainMenuEntryOpensTheUserListForAdministratorsOnly) {
    // User 3 has only USER_L_STATADMIN set, so it logs in with the statistics right only.
    database->exec(
        QStringLiteral("insert into USERS (USER_NR, USER_NAME, USER_PASS, USER_L_STATADMIN) values "
                       "(3, 'statistik', '%1', 'Y')")
            .arg(HashPassword(QStringLiteral("zahlen"))));
    struct Case {
        const char* user;
        const char* password;
        bool offered;
    } cases[] = {{"chef", "geheim", true}, {"statistik", "zahlen", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        // A fresh session per case makes the main window log in by itself with the case's name and
        // password, instead of reusing the fixture's session.
        AdminSession fresh;
        TFormAdminMain window(
            fresh, {database->path(), QString::fromLatin1(c.user), QString::fromLatin1(c.password)});
        window.show();
        // Waits, with a limit of 10000, until startupComplete reports that the login and menu
        // setup are done.
        ASSERT_TRUE(test::waitFor([&] { return window.startupComplete(); }, 10000));
        QAction* entry = nullptr;
        for (QAction* action : window.Stammdaten1->actions())
            if (action->text() == QStringLiteral("User")) entry = action;
        ASSERT_NE(entry, nullptr);
        // The entry counts as offered only when both the Stammdaten menu and the User entry are
        // visible.
        EXPECT_EQ(window.Stammdaten1->menuAction()->isVisible() && entry->isVisible(), c.offered);
        if (!c.offered) continue;
        bool listShown = false;
        // This check is queued before trigger(). It can only run while the list window is open,
        // proves the list holds at least the two fixture users, and closes it with reject() so
        // that trigger() returns.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* list = qobject_cast<TFormUsers*>(w); list && list->isVisible()) {
                    listShown = list->cxGrid1->rowCount() >= 2;
                    list->reject();
                }
        });
        entry->trigger();
        EXPECT_TRUE(listShown) << "the user list opens with the users";
    }
}

TEST_F(UserWindows, EditWindowSavesChangedFields) {
    TFormUsers window(session);
    selectUser(window, 2);
    bool closed = false;
    // Button3 opens the edit dialog for the selected user and announces it with editWindowOpened.
    // The input is posted with singleShot so it runs once the dialog's own event loop is going.
    QObject::connect(&window, &TFormUsers::editWindowOpened, &window, [&](QDialog* dialog) {
        auto* edit = static_cast<TFormUserEdit*>(dialog);
        QTimer::singleShot(0, edit, [&, edit] {
            EXPECT_EQ(edit->Edit2_UserName->text(), QStringLiteral("anna"));
            // The password field opens empty, so nothing is changed unless a new password is
            // typed.
            EXPECT_TRUE(edit->Edit3_UserPass->text().isEmpty());
            edit->Edit4_UserNameFull->setText(QStringLiteral("Anna Berg"));
            edit->workFrom[0]->setText(QStringLiteral("08:15"));
            // Index 1 of the language box is stored as "en", as checked below.
            edit->ComboBoxLang->setCurrentIndex(1);
            // Clicking toggles statistics-only from anna's unset flag to 'Y'.
            edit->CheckBox_statadmin->click();
            edit->JvColorButtonHinter->setColor(0x0000FF00);
            // Button1 is the save button. A successful save closes the dialog. When it stays open,
            // reject() closes it so the test cannot hang, and closed remains false.
            edit->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
            closed = !edit->isVisible();
            if (!closed) edit->reject();
        });
    });
    window.Button3->click();
    EXPECT_TRUE(closed);
    const QString where = QStringLiteral(" from USERS where USER_NR = 2");
    EXPECT_EQ(database->scalar(QStringLiteral("select USER_NAME_FULL") + where).toString(),
              QStringLiteral("Anna Berg"));
    EXPECT_EQ(database->scalar(QStringLiteral("select USER_AZ_MO_VON") + where).toTime(), QTime(8, 15));
    // Only Monday was filled, so Tuesday's start stays NULL rather than being written as an empty
    // or zero time.
    EXPECT_TRUE(database->scalar(QStringLiteral("select USER_AZ_DI_VON") + where).isNull());
    EXPECT_EQ(database->scalar(QStringLiteral("select USER_LANGUAGE") + where).toString(),
              QStringLiteral("en"));
    EXPECT_EQ(database->scalar(QStringLiteral("select USER_L_STATADMIN") + where).toString(),
              QStringLiteral("Y"));
    EXPECT_EQ(database->scalar(QStringLiteral("select USER_COLOR") + where).toInt(), 0x0000FF00);
    // The list shows the change and keeps the edited user current.
    EXPECT_EQ(window.currentUserNr(), 2);
    EXPECT_EQ(window.cxGrid1->item(window.cxGrid1->currentRow(), TFormUsers::ColFullName)->text(),
              QStringLiteral("Anna Berg"));
}

// "CHEF" is chef's name in other case, so the save must be refused, the dialog must stay open with
// the typed full name, and the database must keep "anna".
TEST_F(UserWindows, RefusedSaveKeepsTheDialogAndItsInput) {
    TFormUsers window(session);
    selectUser(window, 2);
    bool open = false;
    QString kept;
    QObject::connect(&window, &TFormUsers::editWindowOpened, &window, [&](QDialog* dialog) {
        auto* edit = static_cast<TFormUserEdit*>(dialog);
        QTimer::singleShot(0, edit, [&, edit] {
            edit->Edit2_UserName->setText(QStringLiteral("CHEF"));
            edit->Edit4_UserNameFull->setText(QStringLiteral("Doppelt"));
            edit->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
            open = edit->isVisible();
            kept = edit->Edit4_UserNameFull->text();
            // The dialog is closed here because the refused save leaves it open.
            edit->reject();
        });
    });
    window.Button3->click();
    EXPECT_TRUE(open);
    EXPECT_EQ(kept, QStringLiteral("Doppelt"));
    EXPECT_TRUE(messages.contains(QStringLiteral("Der angegebene Username existiert schon!")));
    EXPECT_EQ(database->scalar(QStringLiteral("select USER_NAME from USERS where USER_NR = 2")).toString(),
              QStringLiteral("anna"));
}

// Enter in a field or on a check box moves on to the next control and never saves or closes.
TEST_F(UserWindows, EnterMovesBetweenTheFieldsOfTheEditWindow) {
    TFormUsers list(session);
    // The edit window is built directly on the list's data for user 2, without going through
    // Button3.
    TFormUserEdit edit(list.data(), 2);
    edit.show();
    QApplication::setActiveWindow(&edit);
    // Return on a line edit, a time field or a check box must move focus away while the dialog
    // stays visible.
    for (QWidget* field : std::initializer_list<QWidget*>{edit.Edit2_UserName, edit.Edit3_UserPass,
                                                          edit.workFrom[0], edit.CheckBox_Admin}) {
        field->setFocus();
        ASSERT_TRUE(field->hasFocus());
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_FALSE(field->hasFocus()) << field->objectName().toStdString();
        EXPECT_TRUE(edit.isVisible());
    }
    edit.Edit2_UserName->setFocus();
    // The keypad Enter key behaves like Return and moves from the name to the password field.
    QTest::keyClick(edit.Edit2_UserName, Qt::Key_Enter);
    EXPECT_TRUE(edit.Edit3_UserPass->hasFocus());
    edit.Edit4_UserNameFull->setText(QStringLiteral("Nicht gespeichert"));
    edit.Edit4_UserNameFull->setFocus();
    // Return in the full-name field does not save, so the column stays NULL.
    QTest::keyClick(edit.Edit4_UserNameFull, Qt::Key_Return);
    EXPECT_TRUE(
        database->scalar(QStringLiteral("select USER_NAME_FULL from USERS where USER_NR = 2")).isNull());
}

// Typed as a user does: name, Enter, password, Enter, Enter on "Hinzufügen".
TEST_F(UserWindows, AddFromTheListWindow) {
    TFormUsers window(session);
    window.show();
    QApplication::setActiveWindow(&window);
    window.Edit1->setFocus();
    QTest::keyClicks(window.Edit1, QStringLiteral("bert"));
    QTest::keyClick(window.Edit1, Qt::Key_Return);
    ASSERT_TRUE(window.Edit2->hasFocus());
    QTest::keyClicks(window.Edit2, QStringLiteral("pw"));
    QTest::keyClick(window.Edit2, Qt::Key_Return);
    // Return in the password field moves focus to Button1 ("Hinzufügen"), and Return on the button
    // adds the user.
    ASSERT_TRUE(window.Button1->hasFocus());
    QTest::keyClick(window.Button1, Qt::Key_Return);
    // After the add, the name field is cleared and the new user's row becomes the current one in
    // the grid.
    EXPECT_TRUE(window.Edit1->text().isEmpty());
    EXPECT_EQ(window.cxGrid1->item(window.cxGrid1->currentRow(), TFormUsers::ColName)->text(),
              QStringLiteral("bert"));
}

} // namespace

int main(int argc, char** argv) {
    // A QApplication rather than a QCoreApplication is created because the tests build widgets. It
    // is created before InitGoogleTest, which then removes the gtest flags from the arguments.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
