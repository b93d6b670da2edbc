// The windows "Gruppen", "Gruppen Sichtbarkeiten/Hierarchien" and "Horavia Konfiguration",
// headless: their menu entries in the admin main window, ticking a cycle in the matrix and
// finding it again, a failed load that offers no saving, and the configuration's checks with the
// window kept open with its input.
#include "AdminTestSupport.h"
#include "Messages.h"
#include "TFormAdminMain.h"
#include "TFormGroups.h"
#include "TFormGruppenViews.h"
#include "TFormKonfiguration.h"
#include "VisibilityMatrixModel.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace hx;
using namespace hx::admin;
using namespace hx::admin::groups;
using namespace hx::admin::configuration;

namespace {

// Each test gets its own test database with the chef administrator, a statistics-only user and
// three groups, plus a session already logged in; the tests that open windows through the main
// window log in again with their own session.
class GroupAndConfigurationWindows : public ::testing::Test {
protected:
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        database->useForPrograms();
        test::AddChef(*database);
        // The password is stored as HashPassword gives it, so logging in as 'statistik' with
        // 'zahlen' in the menu test matches this row.
        database->exec(
            QStringLiteral("insert into USERS (USER_NR, USER_NAME, USER_PASS, USER_L_STATADMIN) values "
                           "(2, 'statistik', '%1', 'Y')")
                .arg(HashPassword(QStringLiteral("zahlen"))));
        // Three groups: the groups grid is expected to show 3 rows, and the matrix has 3 rows and
        // columns with 'Vertrieb' as the caption of column 2.
        database->exec(QStringLiteral("insert into GROUPS (GROUP_NR, GROUP_NAME) values (1, 'Buchhaltung')"));
        database->exec(QStringLiteral("insert into GROUPS (GROUP_NR, GROUP_NAME) values (2, 'Entwicklung')"));
        database->exec(QStringLiteral("insert into GROUPS (GROUP_NR, GROUP_NAME) values (3, 'Vertrieb')"));
        // The windows built directly in the tests use this session, so setup stops here if the
        // login fails.
        ASSERT_TRUE(test::AdminLogin(session, *database, folder.path()));
    }
    // Acts on the first visible top-level window of type T once the event loop runs.
    template <class T> bool triggerAndAct(QAction* entry, std::function<void(T*)> act) {
        // The zero-delay timer can only fire in an event loop entered during trigger(), such as
        // the loop of a dialog shown by the entry; the lambda finds the visible window of type T,
        // runs act on it and rejects it, which ends that loop and lets trigger() return. If no
        // such window is visible when the timer fires, shown stays false and the caller's EXPECT
        // fails.
        bool shown = false;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* window = qobject_cast<T*>(w); window && window->isVisible()) {
                    shown = true;
                    act(window);
                    window->reject();
                    return;
                }
        });
        entry->trigger();
        return shown;
    }
    // The cell is made current and Space is pressed, so the tick goes through the view's own key
    // handling as a user's would, not straight into setData.
    static void toggle(TFormGruppenViews& window, int row, int column) {
        window.Matrix->setCurrentIndex(window.model()->index(row, column));
        QTest::keyClick(window.Matrix, Qt::Key_Space);
    }

    // Members are destroyed in reverse order of declaration, so the session goes before the
    // database, the temporary folder and the message recorder.
    ScriptedMessages messages;
    QTemporaryDir folder;
    std::unique_ptr<test::TestDatabase> database;
    AdminSession session;
};

// The entries as an administrator reaches them; a statistics-only administrator gets none of them,
// and while a synchronisation runs "Gruppen" is not offered.
TEST_F(GroupAndConfigurationWindows, MenuEntriesOpenTheirWindows) {
    {
        // A separate session lets the main window do its own login with the arguments passed,
        // without touching the fixture's logged-in session.
        AdminSession fresh;
        TFormAdminMain window(fresh, {database->path(), QStringLiteral("chef"), QStringLiteral("geheim")});
        window.show();
        ASSERT_TRUE(test::waitFor([&] { return window.startupComplete(); }, 10000));
        // For the chef all three entries must be both visible and enabled.
        for (QAction* entry : {window.Gruppen1, window.Gruppensichtbarkeiten1, window.Einstellungen1})
            EXPECT_TRUE(entry->isVisible() && entry->isEnabled()) << entry->text().toStdString();
        EXPECT_TRUE(window.Stammdaten1->actions().contains(window.Gruppen1));
        EXPECT_TRUE(window.Stammdaten1->actions().contains(window.Gruppensichtbarkeiten1));
        EXPECT_TRUE(window.ools1->actions().contains(window.Einstellungen1));
        int rows = 0;
        // The row count is read inside the callback because the window is rejected before
        // triggerAndAct returns; it is compared only afterwards.
        EXPECT_TRUE(triggerAndAct<TFormGroups>(window.Gruppen1,
                                               [&](TFormGroups* w) { rows = w->cxGrid1->rowCount(); }));
        EXPECT_EQ(rows, 3);
        QString header;
        EXPECT_TRUE(
            triggerAndAct<TFormGruppenViews>(window.Gruppensichtbarkeiten1, [&](TFormGruppenViews* w) {
                header = w->model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString();
                w->grab(); // paints the turned captions
            }));
        EXPECT_EQ(header, QStringLiteral("Vertrieb"));
        // Just opened, nothing has been changed yet, so 'Übernehmen' starts disabled.
        EXPECT_TRUE(triggerAndAct<TFormKonfiguration>(window.Einstellungen1, [&](TFormKonfiguration* w) {
            EXPECT_FALSE(w->ButtonUebernehmen->isEnabled());
        }));
    }
    {
        // A statistics-only administrator: the parent menus themselves are hidden, and so is each
        // entry.
        AdminSession fresh;
        TFormAdminMain window(fresh,
                              {database->path(), QStringLiteral("statistik"), QStringLiteral("zahlen")});
        window.show();
        ASSERT_TRUE(test::waitFor([&] { return window.startupComplete(); }, 10000));
        EXPECT_FALSE(window.Stammdaten1->menuAction()->isVisible());
        EXPECT_FALSE(window.ools1->menuAction()->isVisible());
        for (QAction* entry : {window.Gruppen1, window.Gruppensichtbarkeiten1, window.Einstellungen1})
            EXPECT_FALSE(entry->isVisible()) << entry->text().toStdString();
    }
    // Redefining HRX$SYNC_ACTIVE to return 'Y' makes every later login in this test see a running
    // synchronisation.
    database->exec(QStringLiteral("ALTER PROCEDURE HRX$SYNC_ACTIVE RETURNS (ISACTIVE CHAR(1)) AS BEGIN "
                                  "ISACTIVE = 'Y'; SUSPEND; END"));
    {
        AdminSession fresh;
        TFormAdminMain window(fresh, {database->path(), QStringLiteral("chef"), QStringLiteral("geheim")});
        window.show();
        ASSERT_TRUE(test::waitFor([&] { return window.startupComplete(); }, 10000));
        // Without the flag in the session, the checks below would not exercise the synchronisation
        // case, so the test stops here.
        ASSERT_TRUE(fresh.SyncActive);
        EXPECT_FALSE(window.Gruppen1->isVisible());
        EXPECT_TRUE(window.Gruppensichtbarkeiten1->isVisible());
        EXPECT_TRUE(window.Einstellungen1->isVisible());
    }
}

TEST_F(GroupAndConfigurationWindows, GroupsWindowAddsAndDeletes) {
    // With the generator at 10, the next group number drawn is 11.
    database->exec(QStringLiteral("set generator Gen_GROUP_NR to 10"));
    TFormGroups window(session);
    window.Edit1->setText(QStringLiteral("Lager"));
    // On success the field is emptied and the new group becomes the current row.
    window.Button1->click();
    EXPECT_TRUE(window.Edit1->text().isEmpty());
    EXPECT_EQ(window.currentGroupNr(), 11);
    EXPECT_EQ(window.cxGrid1->item(window.cxGrid1->currentRow(), TFormGroups::ColName)->text(),
              QStringLiteral("Lager"));
    // Adding the same name a second time is refused.
    window.Edit1->setText(QStringLiteral("Lager"));
    window.Button1->click();
    EXPECT_EQ(window.Edit1->text(), QStringLiteral("Lager")) << "a refused name stays in the field";
    // The queued true answers the delete confirmation; the current group 'Lager' is removed, which
    // leaves the three groups of SetUp.
    messages.queueAnswer(true);
    window.Button2->click();
    EXPECT_EQ(window.cxGrid1->rowCount(), 3);
}

// Group A sees B and B sees A: both ticks are saved and found again when the window reopens.
TEST_F(GroupAndConfigurationWindows, CycleTickedInTheMatrixSurvivesReopening) {
    {
        TFormGruppenViews window(session);
        window.show();
        // Save is enabled only after a successful load.
        ASSERT_TRUE(window.Button1->isEnabled());
        // Rows and columns are Buchhaltung, Entwicklung and Vertrieb: 0 and 1 see each other and 1
        // sees 2. Through 1, group 0 then sees 2, so cell (0,2) becomes Implied and disabled.
        toggle(window, 0, 1);
        toggle(window, 1, 0);
        toggle(window, 1, 2);
        EXPECT_EQ(window.model()->cell(0, 1), Cell::Stored);
        EXPECT_EQ(window.model()->cell(1, 0), Cell::Stored);
        EXPECT_EQ(window.model()->cell(0, 2), Cell::Implied);
        EXPECT_FALSE(window.model()->flags(window.model()->index(0, 2)) & Qt::ItemIsEnabled);
        // Saving accepts the dialog.
        window.Button1->click();
        EXPECT_EQ(window.result(), QDialog::Accepted);
    }
    // The three ticked pairs are stored; the implied pair (0,2) is not.
    EXPECT_EQ(database->scalar(QStringLiteral("select count(*) from GROUPSVISIBILITY")).toInt(), 3);
    TFormGruppenViews reopened(session);
    // After reopening, each stored pair, cycle included, is ticked and still changeable, while
    // (0,2) is worked out again as Implied.
    for (auto [row, column] : {std::pair(0, 1), std::pair(1, 0), std::pair(1, 2)}) {
        const QModelIndex index = reopened.model()->index(row, column);
        EXPECT_EQ(reopened.model()->data(index, Qt::CheckStateRole).toInt(), Qt::Checked);
        EXPECT_TRUE(reopened.model()->flags(index) & Qt::ItemIsEnabled);
    }
    EXPECT_EQ(reopened.model()->cell(0, 2), Cell::Implied);
    reopened.show(); // destroyed while shown, as when the program ends with the window open
}

TEST_F(GroupAndConfigurationWindows, FailedLoadOffersNoSaving) {
    // One stored pair, then a broken connection, so loading the matrix fails.
    database->exec(QStringLiteral("insert into GROUPSVISIBILITY (GRVS_N_NR, GRVS_N_VISNR) values (1, 2)"));
    session.IBDatabase1.disconnect();
    TFormGruppenViews window(session);
    // QAbstractButton::click does nothing on a disabled button. The count staying at 1 shows that
    // no save ran, so the stored pair was not overwritten.
    EXPECT_FALSE(window.Button1->isEnabled());
    window.Button1->click();
    EXPECT_EQ(database->scalar(QStringLiteral("select count(*) from GROUPSVISIBILITY")).toInt(), 1);
}

TEST_F(GroupAndConfigurationWindows, ConfigurationChecksKeepTheWindowOpenWithItsInput) {
    TFormKonfiguration window(session);
    window.show();
    // The checks below assume the configuration was read.
    ASSERT_TRUE(window.loaded());
    EXPECT_FALSE(window.ButtonUebernehmen->isEnabled());
    window.showPage(3);
    // Any change of input enables 'Übernehmen'.
    window.cbProjPreis->setChecked(true);
    EXPECT_TRUE(window.ButtonUebernehmen->isEnabled());

    // 0 hours per day with prices: refused, window and input stay.
    window.veTimeTag->selectAll();
    // selectAll followed by typing replaces the field's whole content.
    QTest::keyClicks(window.veTimeTag, QStringLiteral("0"));
    // 0 hours per day together with project prices is refused: the window stays open and KONF
    // still holds 'N'.
    window.ButtonOK->click();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.cbProjPreis->isChecked());
    EXPECT_EQ(database->scalar(QStringLiteral("select KONF_PROJ_PREIS from KONF")).toString(),
              QStringLiteral("N"));
    EXPECT_TRUE(window.ButtonUebernehmen->isEnabled());

    // Descending thresholds: the message, nothing saved, the values kept.
    window.cbKONF_USER_AUTOPAUSE->click();
    ASSERT_TRUE(window.pauseFrom[0]->isEnabled());
    // The first stage is set to 9 and the second to 6, which is descending. A valid 7,5 hours is
    // typed so that only this check fails.
    window.pauseFrom[0]->setValue(9);
    window.pauseFrom[1]->setValue(6);
    window.veTimeTag->selectAll();
    QTest::keyClicks(window.veTimeTag, QStringLiteral("7,5"));
    // Clearing first means contains() sees only the messages of this click.
    messages.clear();
    window.ButtonOK->click();
    EXPECT_TRUE(messages.contains(QStringLiteral("Bitte die Zeiten aufsteigend eingeben !")));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.pauseFrom[0]->value(), 9);
    EXPECT_EQ(database->scalar(QStringLiteral("select KONF_USER_AUTOPAUSE from KONF")).toString(),
              QStringLiteral("N"));

    // Put right: "Übernehmen" saves 7,5 hours and an emptied working time as none.
    window.pauseFrom[1]->setValue(10.5);
    window.workFrom[5]->clear();
    window.workTo[5]->clear();
    // 'Übernehmen' saves, keeps the window open and disables itself again.
    window.ButtonUebernehmen->click();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.ButtonUebernehmen->isEnabled());
    // Decimal(750, 2) is 7.50 hours and Decimal(1050, 2) is 10.50.
    EXPECT_EQ(database->scalar(QStringLiteral("select KONF_PROJ_TIME_TAG from KONF")).toDecimal(),
              db::Decimal(750, 2));
    EXPECT_EQ(database->scalar(QStringLiteral("select KONF_USER_AUTOP2_AB from KONF")).toDecimal(),
              db::Decimal(1050, 2));
    EXPECT_TRUE(database->scalar(QStringLiteral("select KONF_USER_AZ_SA_VON from KONF")).isNull());
    EXPECT_TRUE(database->scalar(QStringLiteral("select KONF_USER_AZ_SA_BIS from KONF")).isNull());

    // Without the automatic pause the stages are emptied and fixed; "OK" saves and closes.
    window.cbKONF_USER_AUTOPAUSE->click();
    EXPECT_FALSE(window.pauseFrom[0]->isEnabled());
    EXPECT_EQ(window.pauseFrom[1]->value(), 0);
    window.ButtonOK->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(database->scalar(QStringLiteral("select KONF_USER_AUTOP2_AB from KONF")).toDecimal(),
              db::Decimal(0, 0));
}

// A working day ending before it starts is refused with the window and its input kept.
TEST_F(GroupAndConfigurationWindows, ConfigurationRefusesAWorkingDayEndingBeforeItStarts) {
    TFormKonfiguration window(session);
    window.show();
    ASSERT_TRUE(window.loaded());
    // Page 2 holds the working times; index 0 is Monday, as the message below shows.
    window.showPage(2);
    // The stored end time is kept so the test can show that the refused input leaves it unchanged.
    const QString before =
        database->scalar(QStringLiteral("select KONF_USER_AZ_MO_BIS from KONF")).toString();
    // Four typed digits are shown as hh:mm; '1700' becomes 17:00 and '1630' becomes 16:30.
    for (auto [edit, text] : {std::pair{window.workFrom[0], "1700"}, {window.workTo[0], "1630"}}) {
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    messages.clear();
    window.ButtonOK->click();
    EXPECT_TRUE(messages.contains(QStringLiteral("Das Arbeitsende 16:30 liegt am Mo vor dem Arbeitsbeginn "
                                                 "17:00! Bitte die Arbeitszeit korrigieren.")));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.workTo[0]->text(), QStringLiteral("16:30"));
    EXPECT_EQ(database->scalar(QStringLiteral("select KONF_USER_AZ_MO_BIS from KONF")).toString(), before);

    // 17:30 lies after 17:00, so 'OK' saves and closes.
    window.workTo[0]->selectAll();
    QTest::keyClicks(window.workTo[0], QStringLiteral("1730"));
    window.ButtonOK->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(database->scalar(QStringLiteral("select KONF_USER_AZ_MO_BIS from KONF")).toTime(),
              QTime(17, 30));
}

} // namespace

int main(int argc, char** argv) {
    // The windows need a QApplication, and it must exist before any test builds a widget.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
