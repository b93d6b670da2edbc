// The window "User-Kontakte", headless on a real database: its menu entry in the admin main window
// (after "User", for full administrators only, also while a synchronisation runs), choosing an
// owner, adding by button and removing by double-click, and the answers without an owner.
#include "DualListWidget.h"
#include "HelpTestSupport.h"
#include "Messages.h"
#include "PasswordHash.h"
#include "TFormAdminMain.h"
#include "TFormUserKontakte.h"
#include "TestDatabase.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace hx;
using namespace hx::admin;
using namespace hx::admin::contacts;

namespace {

// Button1 and Button2 both show this text while no owner is chosen, so useWindow expects it twice
// in a row.
const QString kChooseOwner = QStringLiteral("Bitte erst User auswählen.");

class UserContactsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        database->useForPrograms();
        // User 1 is the full administrator and user 2 has only the statistics right. Users 5 and 6
        // share the name carla and only 5 is deleted, so the owner box must tell them apart by the
        // deleted flag, not by name.
        addUser(1, "chef", "geheim", "Y", "N", "N");
        addUser(2, "statistik", "zahlen", "N", "Y", "N");
        addUser(3, "anna", "anna", "N", "N", "N");
        addUser(4, "bernd", "bernd", "N", "N", "N");
        addUser(5, "carla", "carla", "N", "N", "Y");
        addUser(6, "carla", "carla", "N", "N", "N");
    }
    // The password is stored as HashPassword of the plain text, and started() logs in with that
    // plain text, so the two arguments must match. The flags are the literal 'Y' or 'N' values of
    // the USERS columns.
    void addUser(int nr, const char* name, const char* password, const char* admin, const char* stat,
                 const char* deleted) {
        database->exec(
            QStringLiteral("insert into USERS (USER_NR, USER_NAME, USER_PASS, USER_ADMIN, "
                           "USER_L_STATADMIN, USER_DELETED) values (%1, '%2', '%3', '%4', '%5', '%6')")
                .arg(nr)
                .arg(QLatin1String(name), HashPassword(QLatin1String(password)), QLatin1String(admin),
                     QLatin1String(stat), QLatin1String(deleted)));
    }
    // Passes the database path, user and password as the window's arguments, shows it and waits up
    // to 10000 ms for startupComplete. A timeout is recorded as a failure, but the window is still
    // returned.
    std::unique_ptr<TFormAdminMain> started(AdminSession& session, const char* user, const char* password) {
        auto window = std::make_unique<TFormAdminMain>(
            session, QStringList{database->path(), QLatin1String(user), QLatin1String(password)});
        window->show();
        EXPECT_TRUE(test::waitFor([&] { return window->startupComplete(); }, 10000));
        return window;
    }
    // Joins the SHOWUSERS rows into "owner>shown" pairs separated by spaces, ordered by owner and
    // then by shown user. For example, "6>3" means user 6 has user 3 as a contact.
    QString stored() {
        return database
            ->scalar(QStringLiteral("select list(p, ' ') from (select SHOWUSERS_USER_NR || '>' || "
                                    "SHOWUSERS_USER_SHOW p from SHOWUSERS order by SHOWUSERS_USER_NR, "
                                    "SHOWUSERS_USER_SHOW)"))
            .toString();
    }
    // Compares only column 0, the name, and returns -1 when no row matches; the tests use -1 to
    // prove a user has left a grid.
    static int rowOf(QTableView* grid, const QString& name) {
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (grid->model()->index(row, 0).data().toString() == name) return row;
        return -1;
    }

    // Chooses an owner, adds a contact by button and removes it by double-click.
    void useWindow(TFormUserKontakte* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("User-Kontakte"));
        // Before a choice the box has no current item and both grids are empty. The later steps
        // show that cxGrid2 holds the users who can be added and cxGrid1 holds the owner's
        // contacts.
        EXPECT_EQ(w->ComboBox1->currentIndex(), -1);
        EXPECT_EQ(w->cxGrid2->model()->rowCount(), 0);
        EXPECT_EQ(w->cxGrid1->model()->rowCount(), 0);
        w->Button1->click();
        w->Button2->click();
        EXPECT_EQ(messages.texts(), (std::vector<QString>{kChooseOwner, kChooseOwner}));

        // The box lists carla once, the one who is not deleted, and never user 1.
        QStringList owners;
        for (int i = 0; i < w->ComboBox1->count(); ++i)
            owners << w->ComboBox1->itemText(i);
        EXPECT_EQ(owners, QStringList({"anna", "bernd", "carla", "statistik"}));
        // The lookup is by text, and the box holds one carla, so the owner must become user 6, the
        // carla who is not deleted.
        w->ComboBox1->setCurrentIndex(w->ComboBox1->findText(QStringLiteral("carla")));
        EXPECT_EQ(w->contacts().ContactOwnerNr(), 6);
        EXPECT_EQ(w->cxGrid2->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("User Nr."));

        const int anna = rowOf(w->cxGrid2, QStringLiteral("anna"));
        ASSERT_GE(anna, 0);
        // Button1 adds the current row of cxGrid2. After this, 6>3 is stored, anna has left
        // cxGrid2 and she is the only row of cxGrid1.
        w->cxGrid2->setCurrentIndex(w->cxGrid2->model()->index(anna, 0));
        w->Button1->click();
        EXPECT_EQ(stored(), QStringLiteral("6>3"));
        EXPECT_EQ(rowOf(w->cxGrid2, QStringLiteral("anna")), -1);
        ASSERT_EQ(w->cxGrid1->model()->rowCount(), 1);
        EXPECT_EQ(w->cxGrid1->model()->index(0, 0).data().toString(), QStringLiteral("anna"));

        const QRect cell = w->cxGrid1->visualRect(w->cxGrid1->model()->index(0, 0));
        // Clicks and then double-clicks the centre of anna's cell. The pair is removed from
        // SHOWUSERS, cxGrid1 empties and anna is offered again in cxGrid2.
        QTest::mouseClick(w->cxGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(w->cxGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_TRUE(stored().isEmpty());
        EXPECT_EQ(w->cxGrid1->model()->rowCount(), 0);
        EXPECT_GE(rowOf(w->cxGrid2, QStringLiteral("anna")), 0);

        // Clears the messages first, so the empty check below covers only what F1 produces,
        // besides the expected help page.
        messages.clear();
        EXPECT_TRUE(test::helpPageAfterF1(w).endsWith(QStringLiteral("hrx_admin_hilfe/2008.html")));
        EXPECT_TRUE(messages.texts().empty());
    }

    ScriptedMessages messages;
    std::unique_ptr<test::TestDatabase> database;
};

TEST_F(UserContactsWindow, MenuEntryOpensTheWindowThatAddsAndRemoves) {
    AdminSession session;
    auto main = started(session, "chef", "geheim");
    const QList<QAction*> entries = main->Stammdaten1->actions();
    ASSERT_TRUE(entries.contains(main->Userkontakte1));
    // The entry must sit directly after User1 in the Stammdaten1 menu, so its index is one more
    // than User1's.
    EXPECT_EQ(entries.indexOf(main->Userkontakte1), entries.indexOf(main->User1) + 1);
    EXPECT_EQ(main->Userkontakte1->text(), QStringLiteral("User-Kontakte"));
    EXPECT_TRUE(main->Userkontakte1->isVisible() && main->Userkontakte1->isEnabled());

    bool shown = false;
    // The handler is registered before trigger(), so it is in place when the window appears. It
    // works through the window and closes it with BExit, and shown records that it ran.
    test::whenShown<TFormUserKontakte>([&](TFormUserKontakte* w) {
        shown = true;
        useWindow(w);
        w->BExit->click();
    });
    main->Userkontakte1->trigger();
    EXPECT_TRUE(shown);
}

// A statistics-only administrator is not offered the entry; a running synchronisation keeps it.
TEST_F(UserContactsWindow, EntryFollowsTheRightsNotTheSynchronisation) {
    {
        // This scope ends the statistics user's session and window before chef logs in below.
        AdminSession session;
        auto main = started(session, "statistik", "zahlen");
        EXPECT_FALSE(main->Stammdaten1->menuAction()->isVisible());
        EXPECT_FALSE(main->Userkontakte1->isVisible());
    }
    // Replaces the HRX$SYNC_ACTIVE procedure so it always returns 'Y'. The next login therefore
    // sees an active synchronisation, and the entry must still be visible and enabled.
    database->exec(QStringLiteral("ALTER PROCEDURE HRX$SYNC_ACTIVE RETURNS (ISACTIVE CHAR(1)) AS BEGIN "
                                  "ISACTIVE = 'Y'; SUSPEND; END"));
    AdminSession session;
    auto main = started(session, "chef", "geheim");
    ASSERT_TRUE(session.SyncActive);
    EXPECT_TRUE(main->Userkontakte1->isVisible() && main->Userkontakte1->isEnabled());
}

} // namespace

int main(int argc, char** argv) {
    // A QApplication rather than a core application is needed because the tests create widgets. It
    // is built before gtest parses the arguments.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
