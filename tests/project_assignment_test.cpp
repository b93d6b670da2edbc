// Projects an employee assigns to himself, against a real database: both lists, assigning and
// removing, shortcuts and their check, the search filter; the window "Projekte verwalten", headless.
#include "ClientDataModule.h"
#include "Messages.h"
#include "ProjectAssignment.h"
#include "TFormProjVerwaltung.h"
#include "TestDatabase.h"
#include "WindowTestSupport.h"
#include "db/DbError.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

// Readable names in failure messages.
static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

using namespace hx;
using namespace hx::client;

namespace {

// The exact refusal text the tests expect, trailing space included. It is compared whole against
// messages.texts(), so any change in spacing breaks the shortcut tests.
const QString kTaken = QStringLiteral("Shortcut bereits vergeben ! ");

// Keeps only the names, in list order, so one EXPECT_EQ against kAllAvailable or a search case
// also checks the sorting.
QStringList names(const std::vector<AvailableProject>& projects) {
    QStringList list;
    for (const AvailableProject& p : projects)
        list << p.name;
    return list;
}
// Joins name and shortcut as "name=shortcut", so an own project without a shortcut shows as
// "Wartung=" and one comparison covers both values.
QStringList names(const std::vector<OwnProject>& projects) {
    QStringList list;
    for (const OwnProject& p : projects)
        list << p.name + '=' + p.shortcut;
    return list;
}
// Reads one column of the model the grid shows, row by row, as display strings; the window tests
// use it to check what the user sees rather than what ProjectAssignment holds.
QStringList column(const QTableView* grid, int col) {
    QStringList list;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        list << grid->model()->index(row, col).data().toString();
    return list;
}

// Fixture: each test gets a fresh TestDatabase with the same thirteen PROJ rows and four USERPROJ
// rows, and only then a connected dm. messages records the texts of the messages shown, so a test
// can check that exactly the expected ones appeared.
class Assignment : public ::testing::Test {
protected:
    void SetUp() override {
        // AssignmentWindow::SetUp checks IsSkipped() right after this SetUp returns, so this check
        // has to come before anything is built.
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        // Flags are "Y"/"N" texts and a null beschr becomes SQL NULL. The data makes Anna's
        // available list 13 − 1 own − 2 inactive − 2 deleted = 8 names, and lets "12" match
        // Wartung by number, "Umbau 2012" by name and Support by its description.
        struct Row {
            int nr;
            const char* name;
            const char* beschr;
            const char* inactiv;
            const char* deleted;
        };
        const Row projects[] = {
            {1, "Beta", "Hauptprojekt", "N", "N"},   {2, "alpha", nullptr, "N", "N"},
            {3, "Gamma", nullptr, "Y", "N"},         {4, "Delta", nullptr, "N", "Y"},
            {5, "Epsilon", nullptr, "Y", "N"},       {6, "Iota 12", nullptr, "N", "Y"},
            {12, "Wartung", "Server", "N", "N"},     {20, "Umbau 2012", nullptr, "N", "N"},
            {21, "Support", "Ticket 112", "N", "N"}, {22, "Omega", "Rabatt 50%", "N", "N"},
            {23, "Zeta", "a_b", "N", "N"},           {24, "Kappa", "axb", "N", "N"},
            {26, "Änderungen", nullptr, "N", "N"},
        };
        // Values are spliced into the SQL text, which works because no test name or description
        // contains a quote. The description is quoted only when present, so a missing one stays
        // NULL, and fromUtf8 keeps the umlaut of "Änderungen" intact.
        for (const Row& p : projects)
            database->exec(QString("insert into PROJ (PROJ_NR, PROJ_NAME, PROJ_BESCHR, PROJ_INACTIV, "
                                   "PROJ_DELETED) values (%1, '%2', %3, '%4', '%5')")
                               .arg(p.nr)
                               .arg(QString::fromUtf8(p.name),
                                    p.beschr ? QString("'%1'").arg(p.beschr) : QString("NULL"),
                                    QString(p.inactiv), QString(p.deleted)));
        // Anna (5) has Beta with F2 and an inactive and a deleted project; Bert (6) has alpha.
        assign(5, 1, "'F2'");
        // Gamma is inactive but keeps F3, which the shortcut test uses to show that an assignment
        // hidden from the list still blocks its shortcut.
        assign(5, 3, "'F3'");
        // Delta is deleted and has a NULL shortcut. Both this row and Gamma's stay in USERPROJ in
        // every test, so every expected assignments(5) string contains "3=F3 4=<null>".
        assign(5, 4, "NULL");
        // Bert owns alpha, yet alpha still appears in Anna's available list.
        assign(6, 2, "'Strg+B'");
        // dm is created only after all rows exist, then connected to this test's database.
        dm.emplace();
        database->connect(*dm);
    }

    // The shortcut is pasted into the SQL as is, so callers pass it already quoted ("'F2'") or as
    // NULL.
    void assign(int user, int proj, const char* shortcut) {
        database->exec(QString("insert into USERPROJ (USERPROJ_USER_NR, USERPROJ_PROJ_NR, USERPROJ_SHORTCUT) "
                               "values (%1, %2, %3)")
                           .arg(user)
                           .arg(proj)
                           .arg(shortcut));
    }
    // Reads USERPROJ directly, bypassing ProjectAssignment, as space-separated "proj=shortcut"
    // pairs ordered by project number. coalesce turns NULL into "<null>" but leaves an empty
    // string empty, so "1=" (cleared) differs from "4=<null>" (never set). Right after SetUp, user
    // 5 gives "1=F2 3=F3 4=<null>".
    QString assignments(int user) {
        return database
            ->scalar(QString("select list(USERPROJ_PROJ_NR || '=' || coalesce(USERPROJ_SHORTCUT, '<null>'), "
                             "' ') from (select * from USERPROJ where USERPROJ_USER_NR = %1 order by "
                             "USERPROJ_PROJ_NR)")
                         .arg(user))
            .toString();
    }

    // A pointer so the database is built in SetUp, after the skip check.
    std::unique_ptr<test::TestDatabase> database;
    // Optional so TDM1 is constructed only after the database is filled.
    std::optional<TDM1> dm;
    ScriptedMessages messages;
};

// By name as people sort it: "Änderungen" with the A, case ignored.
const QStringList kAllAvailable{"alpha", QString::fromUtf8("Änderungen"), "Kappa", "Omega",
                                "Support", "Umbau 2012", "Wartung", "Zeta"};

// Anna's own list shows only Beta, although Gamma and Delta are assigned to her as well.
TEST_F(Assignment, ListsLeaveOutDeletedAndInactiveProjectsOnBothSides) {
    ProjectAssignment a(*dm, 5);
    a.Load();
    EXPECT_EQ(names(a.available()), kAllAvailable) << "taken by another user does not matter";
    EXPECT_EQ(names(a.own()), QStringList{"Beta=F2"});
    EXPECT_TRUE(messages.entries().empty());

    ProjectAssignment bert(*dm, 6);
    bert.Load();
    EXPECT_EQ(names(bert.own()), QStringList{"alpha=Strg+B"});
    // Bert sees Beta where Anna saw alpha, so his list also has eight projects.
    EXPECT_EQ(bert.available().size(), kAllAvailable.size()) << "Beta instead of alpha";
}

TEST_F(Assignment, AssignAndRemoveMoveTheProjectAndKeepTheBookings) {
    // A booking of Anna's on Beta, counted again after Beta is removed to show that unassigning
    // touches only USERPROJ.
    database->exec("insert into DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS) values (1, 5, 1, 1)");
    ProjectAssignment a(*dm, 5);
    a.Load();

    // A new assignment has no shortcut: "12=<null>" in the database, "Wartung=" in the list.
    EXPECT_TRUE(a.AssignProject(12));
    EXPECT_EQ(assignments(5), "1=F2 3=F3 4=<null> 12=<null>");
    EXPECT_EQ(names(a.own()), (QStringList{"Beta=F2", "Wartung="}));
    EXPECT_FALSE(names(a.available()).contains("Wartung"));

    // Assigning a project already owned returns false, and no message appears.
    EXPECT_FALSE(a.AssignProject(12)) << "already assigned";
    EXPECT_TRUE(messages.entries().empty()) << "a failed assignment is ignored without a message";

    EXPECT_TRUE(a.UnassignProject(1));
    EXPECT_EQ(assignments(5), "3=F3 4=<null> 12=<null>");
    EXPECT_EQ(names(a.own()), QStringList{"Wartung="});
    EXPECT_TRUE(names(a.available()).contains("Beta"));
    EXPECT_EQ(database->scalar("select count(*) from DATA where DATA_PROJ = 1").toInt(), 1);
    EXPECT_EQ(assignments(6), "2=Strg+B") << "another user's assignments stay";
}

// Taken, together with exactly one kTaken message, comes only when another assignment of the same
// user holds the text, inactive Gamma included. The project's own shortcut, another user's
// shortcut and the empty text are stored.
TEST_F(Assignment, ShortcutIsRefusedOnlyWhenAnotherOwnProjectHasIt) {
    ProjectAssignment anna(*dm, 5), bert(*dm, 6);
    anna.AssignProject(12);
    anna.AssignProject(21);
    bert.Load();
    using O = ProjectAssignment::ShortcutOutcome;
    struct Step {
        ProjectAssignment* user;
        int proj;
        QString text;
        O outcome;
    };
    // Order matters: Support gets F2 only after Beta has cleared it, and Beta is refused
    // "Strg+Alt+Z" because Wartung took it two steps earlier.
    const Step steps[] = {
        {&anna, 12, "F2", O::Taken},          // Beta has it
        {&anna, 1, "F2", O::Stored},          // its own shortcut again
        {&anna, 12, "Strg+B", O::Stored},     // Bert's shortcut
        {&bert, 2, "F2", O::Stored},          // Anna's shortcut
        {&anna, 21, "F3", O::Taken},          // the inactive Gamma keeps it
        {&anna, 1, "", O::Stored},            // none
        {&anna, 12, "", O::Stored},           // none twice: no check
        {&anna, 21, "F2", O::Stored},         // freed by Beta
        {&anna, 12, "Strg+Alt+Z", O::Stored}, // new for the user
        {&anna, 1, "Strg+Alt+Z", O::Taken},   // now Wartung's
    };
    for (const Step& s : steps) {
        messages.clear();
        EXPECT_EQ(s.user->SetShortcut(s.proj, s.text), s.outcome) << s.proj << " " << s.text.toStdString();
        EXPECT_EQ(messages.texts(),
                  s.outcome == O::Taken ? std::vector<QString>{kTaken} : std::vector<QString>{});
    }
    // Beta's cleared shortcut is stored as an empty string ("1="), not as NULL.
    EXPECT_EQ(assignments(5), "1= 3=F3 4=<null> 12=Strg+Alt+Z 21=F2");
    EXPECT_EQ(assignments(6), "2=F2");
    EXPECT_EQ(names(anna.own()), (QStringList{"Beta=", "Support=F2", "Wartung=Strg+Alt+Z"}))
        << "the list shows the stored shortcuts without reading again";
}

// The first Load succeeds; disconnecting afterwards makes every later database call fail.
TEST_F(Assignment, FailuresShowTheirMessagesAndLeaveTheListsEmpty) {
    ProjectAssignment a(*dm, 5);
    a.Load();
    dm->IBDatabase1.disconnect();
    const std::vector<QString> unreadable{"Projekte können nicht gelesen werden!",
                                          "Userprojekte können nicht gelesen werden!"};

    // A failed Load reports both reads, in this order, and empties both lists.
    a.Load();
    EXPECT_EQ(messages.texts(), unreadable);
    EXPECT_TRUE(a.available().empty());
    EXPECT_TRUE(a.own().empty());

    messages.clear();
    // Unassigning reports "SQL Fehler", then reloads, which adds both read messages.
    EXPECT_FALSE(a.UnassignProject(1));
    std::vector<QString> expected{"SQL Fehler"};
    expected.insert(expected.end(), unreadable.begin(), unreadable.end());
    EXPECT_EQ(messages.texts(), expected);
    messages.clear();
    // A failed assignment shows no message of its own; only the reload that follows reports.
    EXPECT_FALSE(a.AssignProject(12));
    EXPECT_EQ(messages.texts(), unreadable) << "only the reload reports";

    messages.clear();
    // A failed shortcut write returns Failed with the 905 message, and none of the three dm
    // transactions is left active.
    EXPECT_EQ(a.SetShortcut(1, "F4"), ProjectAssignment::ShortcutOutcome::Failed) << "the client would end";
    EXPECT_EQ(messages.texts(),
              std::vector<QString>{"Fehler(905), Vorgang konnte nicht abgeschlossen werden!"});
    EXPECT_FALSE(dm->IBTrans_Funktionen.active());
    EXPECT_FALSE(dm->IBTransaction1.active());
    EXPECT_FALSE(dm->IBTransaction2.active());
}

// One object runs all cases, and each ApplySearchFilter call replaces the previous text. Matching
// is a case-insensitive substring test on name, description and number, with "%" and "_" taken
// literally, so "5%" finds nothing and "a_b" misses "axb".
TEST_F(Assignment, SearchFiltersTheAvailableProjectsByNameDescriptionAndNumber) {
    ProjectAssignment a(*dm, 5);
    a.Load();
    const struct {
        const char* text;
        QStringList found;
    } cases[] = {
        {"12", {"Support", "Umbau 2012", "Wartung"}}, // "Ticket 112", name, number 12
        {"wartung", {"Wartung"}},
        {"SERVER", {"Wartung"}},
        {"änd", {QString::fromUtf8("Änderungen")}},
        {"24", {"Kappa"}}, // number only
        {"50%", {"Omega"}},
        {"5%", {}},        // "%" is no wildcard
        {"a_b", {"Zeta"}}, // nor "_" ("axb")
        {"Iota", {}},      // deleted
        {"", kAllAvailable},
    };
    for (const auto& c : cases) {
        a.ApplySearchFilter(QString::fromUtf8(c.text));
        EXPECT_EQ(names(a.available()), c.found) << c.text;
        EXPECT_EQ(names(a.own()), QStringList{"Beta=F2"}) << "the own list is never filtered";
    }

    // After AssignProject reloads, the "12" filter still applies; Wartung has moved to the own
    // list, so two names remain.
    a.ApplySearchFilter("12");
    a.AssignProject(12);
    EXPECT_EQ(names(a.available()), (QStringList{"Support", "Umbau 2012"}))
        << "the filter stays over a reload";
}

TEST_F(Assignment, TypingBuildsTheSearchTextFromSearchableCharactersOnly) {
    ProjectAssignment a(*dm, 5);
    a.Load();
    // Accepted are letters, digits, German umlauts, ß, space and some punctuation; "é" and "É" are
    // refused.
    for (QChar c : QString::fromUtf8("aZ09ÄÖÜäöüß !%(),-./:;\\_"))
        EXPECT_TRUE(ProjectAssignment::IsSearchCharacter(c)) << QString(c).toStdString();
    for (QChar c : QString::fromUtf8("#'\"*?+=<>@éÉ&\t§"))
        EXPECT_FALSE(ProjectAssignment::IsSearchCharacter(c)) << QString(c).toStdString();

    // True means the character was appended and the filter reapplied; the quote is refused and
    // leaves the text "12".
    EXPECT_TRUE(a.TypeSearchCharacter('1'));
    EXPECT_FALSE(a.TypeSearchCharacter('\''));
    EXPECT_TRUE(a.TypeSearchCharacter('2'));
    EXPECT_EQ(a.searchText(), "12");
    EXPECT_EQ(names(a.available()), (QStringList{"Support", "Umbau 2012", "Wartung"}));
    // The third erase works on an already empty text and leaves it empty.
    a.EraseSearchCharacter();
    a.EraseSearchCharacter();
    a.EraseSearchCharacter();
    EXPECT_EQ(a.searchText(), "");
    EXPECT_EQ(names(a.available()), kAllAvailable);
}

TEST(ShortcutChoices, AreTheFiftyFourOfferedKeysInOrder) {
    // The empty choice comes first: 1 + 10 F-keys + 17 Strg + 26 Strg+Alt = 54.
    QStringList expected{"", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F11", "F12"};
    for (const char* letter :
         {"B", "C", "D", "E", "F", "G", "H", "I", "J", "O", "R", "S", "U", "V", "W", "X", "Y"})
        expected << QString("Strg+") + letter;
    for (const char* letter : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                               "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"})
        expected << QString("Strg+Alt+") + letter;
    ASSERT_EQ(expected.size(), 54);
    EXPECT_EQ(ShortcutChoices(), expected);
    // These keys are never offered.
    for (const char* used : {"F1", "F10", "Strg+A", "Strg+K", "Strg+L", "Strg+M", "Strg+N", "Strg+P",
                             "Strg+Q", "Strg+T", "Strg+Z"})
        EXPECT_FALSE(ShortcutChoices().contains(used)) << used;
}

// The window, shown headless.
class AssignmentWindow : public Assignment {
protected:
    void SetUp() override {
        Assignment::SetUp();
        // No window is built for a skipped test.
        if (IsSkipped()) return;
        window = std::make_unique<TFormProjVerwaltung>(*dm, 5);
        window->show();
        // Waits until the window is exposed, so grid geometry exists before any simulated click.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Destroys the window before the fixture's dm and database go.
    void TearDown() override { window.reset(); }

    // Center of the row's first cell in viewport coordinates, where mouse events must land.
    static QPoint cell(QTableView* grid, int row) {
        return grid->visualRect(grid->model()->index(row, 0)).center();
    }
    static void click(QTableView* grid, int row) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell(grid, row));
    }
    // The events of a real double-click: press, release, double-click, release.
    static void doubleClick(QTableView* grid, int row) {
        const QPoint at = cell(grid, row);
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
    }
    // -1 when the name is not shown in column 0.
    static int rowOf(QTableView* grid, const QString& name) { return column(grid, 0).indexOf(name); }
    // setCurrentIndex alone does not emit activated, so the signal is emitted here as a user's
    // choice would. findText gives index 0 for "" because the empty choice is listed first.
    void chooseShortcut(const QString& text) {
        const int index = window->CB_shortcut->findText(text);
        window->CB_shortcut->setCurrentIndex(index);
        emit window->CB_shortcut->activated(index);
    }

    std::unique_ptr<TFormProjVerwaltung> window;
};

// cutColumns and englishWords must both return empty lists, and the combo box must list
// ShortcutChoices() in the same order.
TEST_F(AssignmentWindow, ShowsBothGridsAndTheShortcutChoices) {
    EXPECT_EQ(window->windowTitle(), "Projekte verwalten");
    EXPECT_EQ(window->GridVerfuegbar->model()->headerData(1, Qt::Horizontal).toString(), "Beschreibung");
    EXPECT_EQ(window->GridEigene->model()->headerData(1, Qt::Horizontal).toString(), "Tastenkürzel");
    EXPECT_EQ(column(window->GridVerfuegbar, 0), kAllAvailable);
    EXPECT_EQ(column(window->GridVerfuegbar, 1)[rowOf(window->GridVerfuegbar, "Support")], "Ticket 112");
    EXPECT_EQ(column(window->GridEigene, 0), QStringList{"Beta"});
    EXPECT_EQ(column(window->GridEigene, 1), QStringList{"F2"});
    EXPECT_EQ(window->CB_shortcut->currentText(), "F2") << "the first own project is selected";
    EXPECT_EQ(test::cutColumns(window->GridVerfuegbar), QStringList());
    EXPECT_EQ(test::cutColumns(window->GridEigene), QStringList());
    EXPECT_EQ(test::englishWords(window.get()), QStringList());
    QStringList offered;
    for (int i = 0; i < window->CB_shortcut->count(); ++i)
        offered << window->CB_shortcut->itemText(i);
    EXPECT_EQ(offered, ShortcutChoices());
}

TEST_F(AssignmentWindow, ButtonsAndDoubleClicksAssignAndRemove) {
    click(window->GridVerfuegbar, rowOf(window->GridVerfuegbar, "Wartung"));
    window->ButtonHinzufuegen->click();
    EXPECT_EQ(assignments(5), "1=F2 3=F3 4=<null> 12=<null>");
    EXPECT_EQ(column(window->GridEigene, 0), (QStringList{"Beta", "Wartung"}));
    // The added project becomes the current row, and the combo box shows its empty shortcut.
    EXPECT_EQ(window->GridEigene->currentIndex().row(), 1) << "the new project is selected for its shortcut";
    EXPECT_EQ(window->CB_shortcut->currentText(), "");

    // A double-click in the left grid assigns; one in the right grid removes.
    doubleClick(window->GridVerfuegbar, rowOf(window->GridVerfuegbar, "Omega"));
    EXPECT_EQ(assignments(5), "1=F2 3=F3 4=<null> 12=<null> 22=<null>");
    EXPECT_FALSE(column(window->GridVerfuegbar, 0).contains("Omega"));

    doubleClick(window->GridEigene, rowOf(window->GridEigene, "Beta"));
    EXPECT_EQ(assignments(5), "3=F3 4=<null> 12=<null> 22=<null>");
    EXPECT_TRUE(column(window->GridVerfuegbar, 0).contains("Beta"));

    click(window->GridEigene, rowOf(window->GridEigene, "Wartung"));
    window->ButtonEntfernen->click();
    EXPECT_EQ(assignments(5), "3=F3 4=<null> 22=<null>");
    EXPECT_EQ(column(window->GridEigene, 0), QStringList{"Omega"});
    EXPECT_TRUE(messages.entries().empty());
}

TEST_F(AssignmentWindow, TypingIntoTheGridOrTheFieldFiltersTheLeftGridOnly) {
    window->GridVerfuegbar->setFocus();
    // Keys typed into the grid go into the search field; "#" is no search character and is
    // dropped.
    QTest::keyClicks(window->GridVerfuegbar, "1#2");
    EXPECT_EQ(window->JvEditSuche->text(), "12");
    EXPECT_EQ(column(window->GridVerfuegbar, 0), (QStringList{"Support", "Umbau 2012", "Wartung"}));
    EXPECT_EQ(column(window->GridEigene, 0), QStringList{"Beta"});

    // With no row clicked, the button assigns the first row found, Support (21).
    window->ButtonHinzufuegen->click();
    EXPECT_EQ(assignments(5), "1=F2 3=F3 4=<null> 21=<null>") << "the first row found is selected";
    EXPECT_EQ(column(window->GridVerfuegbar, 0), (QStringList{"Umbau 2012", "Wartung"}));

    QTest::keyClick(window->GridVerfuegbar, Qt::Key_Backspace);
    EXPECT_EQ(window->JvEditSuche->text(), "1");
    QTest::keyClick(window->GridVerfuegbar, Qt::Key_Backspace);
    // The two Backspaces empty the search, leaving eight projects minus Support.
    EXPECT_EQ(column(window->GridVerfuegbar, 0).size(), kAllAvailable.size() - 1);

    // Typing into the field filters as well; "rabatt 50" matches "Rabatt 50%" ignoring case.
    QTest::keyClicks(window->JvEditSuche, "rabatt 50");
    EXPECT_EQ(column(window->GridVerfuegbar, 0), QStringList{"Omega"});
    window->JvEditSuche->clear();
    EXPECT_EQ(column(window->GridVerfuegbar, 0).size(), kAllAvailable.size() - 1);
}

TEST_F(AssignmentWindow, ShortcutIsShownForTheClickedRowAndStoredWhenChosen) {
    click(window->GridVerfuegbar, rowOf(window->GridVerfuegbar, "Wartung"));
    window->ButtonHinzufuegen->click();
    click(window->GridEigene, 0);
    EXPECT_EQ(window->CB_shortcut->currentText(), "F2");
    click(window->GridEigene, 1);
    EXPECT_EQ(window->CB_shortcut->currentText(), "");

    // F2 is refused because Beta holds it, and the combo box returns to the stored empty shortcut.
    chooseShortcut("F2");
    EXPECT_EQ(messages.texts(), std::vector<QString>{kTaken});
    EXPECT_EQ(window->CB_shortcut->currentText(), "") << "back to the stored shortcut";
    EXPECT_EQ(assignments(5), "1=F2 3=F3 4=<null> 12=<null>");

    chooseShortcut("Strg+Alt+Q");
    EXPECT_EQ(assignments(5), "1=F2 3=F3 4=<null> 12=Strg+Alt+Q");
    EXPECT_EQ(column(window->GridEigene, 1), (QStringList{"F2", "Strg+Alt+Q"}));
    EXPECT_EQ(window->GridEigene->currentIndex().row(), 1);

    click(window->GridEigene, 0);
    // Choosing the empty entry stores an empty string, giving "1=".
    chooseShortcut("");
    EXPECT_EQ(assignments(5), "1= 3=F3 4=<null> 12=Strg+Alt+Q");
    EXPECT_EQ(column(window->GridEigene, 1), (QStringList{"", "Strg+Alt+Q"}));
}

TEST_F(AssignmentWindow, ChoosingAShortcutWithoutOwnProjectsDoesNothing) {
    window->GridEigene->setFocus();
    // Removes Beta, Anna's only listed project, so no own row remains for a shortcut.
    doubleClick(window->GridEigene, 0);
    ASSERT_EQ(window->GridEigene->model()->rowCount(), 0);
    // With no own row selected, choosing changes no assignment and shows no message.
    chooseShortcut("F5");
    EXPECT_EQ(assignments(5), "3=F3 4=<null>");
    EXPECT_TRUE(messages.entries().empty());
}

TEST_F(AssignmentWindow, EscCloses) {
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

} // namespace

int main(int argc, char** argv) {
    // The QApplication must exist before any widget is created in the tests.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
