// Project master data against a real database: saving, names, copies, deleting, search, the
// main-project list and concurrent saves; the window of both programs, headless; the printed list.
#include "AdminDataModule.h"
#include "ClientDataModule.h"
#include "GridPrinter.h"
#include "Messages.h"
#include "PrintTestSupport.h"
#include "ProjectMasterData.h"
#include "TFormProjekte.h"
#include "TestDatabase.h"
#include "WindowTestSupport.h"
#include "db/DbError.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace hx;
using namespace hx::client;
using namespace hx::projects;

namespace {

using test::pdfText;
using test::whenShown;

// The message the tests expect when a new name, or the name a copy would get, belongs to a project
// that is not deleted; the tests below show that only a deleted namesake frees a name.
const QString kNameExists =
    QStringLiteral("Ein Projekt mit diesem Name existiert schon. (wurde evtl. gelöscht)");
// The tests expect this as the last message when DeleteProject cannot count the project's
// bookings, and in that case nothing is deleted or marked.
const QString kFehler906 = QStringLiteral("(Fehler 906) Projekt kann nicht gelöscht werden");
// The start of the message for a save that failed in the database; the cause follows after the
// blank line, so the tests compare with startsWith and check the cause separately.
const QString kSaveFailed = QStringLiteral("Fehler(905), Vorgang konnte nicht abgeschlossen werden!\r\n\r\n");

// The columns that addProject fills for a test row; each flag is written as 'Y' or 'N'.
struct Flags {
    bool inactive = false;
    bool deleted = false;
    bool sub = false;
    // The number of the main project; 0 is written as NULL, not as a project number.
    int main = 0;
};

// The text pdftotext finds in a PDF file.
class ProjectsTest : public ::testing::Test {
protected:
    // Each test builds its own TestDatabase and connects dm to it before any ProjectMasterData is
    // built from dm.IBTrans_Funktionen, because every test relies on PROJ being empty at the start
    // (the first save expects number 1).
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        database->connect(dm);
    }

    // Inserts the row with plain SQL and skips every check of ProjectMasterData, so tests can set
    // up states the class would refuse, such as 35-character names or duplicate names. A quote is
    // doubled, so "O'Brien Umbau" is written as 'O''Brien Umbau'. Columns that are not named read
    // back as in "Bestand||0|0|NNN|0.00|0|N|NULL".
    void addProject(int nr, const QString& name, Flags f = {}) {
        database->exec(
            QStringLiteral("insert into PROJ (PROJ_NR, PROJ_NAME, PROJ_INACTIV, PROJ_DELETED, PROJ_SUBPROJ, "
                           "PROJ_MAINPROJ) values (%1, '%2', '%3', '%4', '%5', %6)")
                .arg(nr)
                .arg(QString(name).replace(u'\'', QStringLiteral("''")))
                .arg(f.inactive ? 'Y' : 'N')
                .arg(f.deleted ? 'Y' : 'N')
                .arg(f.sub ? 'Y' : 'N')
                .arg(f.main ? QString::number(f.main) : QStringLiteral("NULL")));
    }
    // One one-hour booking of user 1 on projNr. The tests only use DATA_PROJ: DeleteProject counts
    // these rows to choose between marking a project deleted and removing it.
    void addBooking(int dataNr, int projNr) {
        database->exec(
            QStringLiteral("insert into DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, "
                           "DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) values (%1, 1, %2, 1, "
                           "'2024-03-04', '08:00:00', '2024-03-04', '09:00:00')")
                .arg(dataNr)
                .arg(projNr));
    }
    // Assigns a user to a project. DeleteProject must remove these rows for the deleted project
    // and leave the other projects' rows alone.
    void assign(int userNr, int projNr) {
        database->exec(
            QStringLiteral("insert into USERPROJ (USERPROJ_USER_NR, USERPROJ_PROJ_NR) values (%1, %2)")
                .arg(userNr)
                .arg(projNr));
    }
    // Reads the first column of the first row as an int, for count(*) queries.
    int count(const QString& sql) { return database->scalar(sql).toInt(); }
    int projects() { return count(QStringLiteral("select count(*) from PROJ")); }
    // Name|description|month|total|inactive hidden deleted|price|type|sub|main, or empty.
    QString row(int nr) {
        // The three flags are joined with no separator, so "NYN" means not inactive, hidden, not
        // deleted. A NULL description becomes empty, and PROJ_MAINPROJ is cast so that NULL shows
        // as the text NULL. A missing row makes scalar return nothing, which toString turns into
        // the empty string.
        return database
            ->scalar(QStringLiteral(
                         "select PROJ_NAME || '|' || coalesce(PROJ_BESCHR, '') || '|' || PROJ_TIME_MONTH || "
                         "'|' || PROJ_TIME_ALL || '|' || PROJ_INACTIV || PROJ_AUSBLEND || PROJ_DELETED || "
                         "'|' || PROJ_PREIS || '|' || PROJ_PREISTYP || '|' || PROJ_SUBPROJ || '|' || "
                         "coalesce(cast(PROJ_MAINPROJ as varchar(11)), 'NULL') from PROJ where PROJ_NR = %1")
                         .arg(nr))
            .toString();
    }
    // Keeps the order of projects(), so comparing with a QStringList also checks the sort order of
    // the list.
    static QStringList names(const ProjectMasterData& data) {
        QStringList list;
        for (const ProjectRecord& p : data.projects())
            list << p.name;
        return list;
    }
    // Keeps the order of mainProjects(). The tests expect an empty name as the first entry, the
    // "no main project" choice.
    static QStringList mainNames(const ProjectMasterData& data) {
        QStringList list;
        for (const MainProjectEntry& e : data.mainProjects())
            list << e.name;
        return list;
    }

    // Created anew in each SetUp; RestrictedAccount and the concurrency tests open further
    // connections to the same path.
    std::unique_ptr<test::TestDatabase> database;
    // The client data module; its IBTrans_Funktionen is the transaction most tests hand to
    // ProjectMasterData and to the client window.
    TDM1 dm;
    // Records each text that is shown and answers questions with the answers given to queueAnswer.
    // Tests clear it between cases, so each expectation only sees the messages of its own step.
    ScriptedMessages messages;
};

// ---------------------------------------------------------------- saving

TEST_F(ProjectsTest, SavesNewProjectsWithTheNextNumberAndChangesExistingOnes) {
    // A new ProjectMasterData on an empty table, with nothing loaded, so SaveProject inserts.
    ProjectMasterData data(dm.IBTrans_Funktionen);
    data.current().name = QStringLiteral("Erstes");
    EXPECT_EQ(data.SaveProject(), 1) << "an empty table starts at 1";

    // Written directly so the next number must be 7 + 1 = 8, not the count of rows plus 1.
    addProject(7, QStringLiteral("Hauptprojekt"));
    ProjectRecord& p = data.current();
    // The blanks around the name are trimmed on save: the row reads back as "Neubau Halle".
    p.name = QStringLiteral("  Neubau Halle  ");
    p.beschr = QStringLiteral("Halle 3, Süd");
    p.timeMonth = 120;
    p.timeAll = 5000;
    p.ausblend = true;
    // The value 123450 with 2 decimals, that is 1234.50, the form the row shows.
    p.preis = db::Decimal(123450, 2);
    // PerDay is stored as 1, and PerWeek further below as 2, as the expected rows show.
    p.preisTyp = PerDay;
    p.subProj = true;
    p.mainProj = 7;
    EXPECT_EQ(data.SaveProject(), 8) << "the highest number + 1";
    EXPECT_EQ(row(8), QStringLiteral("Neubau Halle|Halle 3, Süd|120|5000|NYN|1234.50|1|Y|7"));
    EXPECT_EQ(data.current().nr, 0) << "the fields are cleared after saving";
    EXPECT_TRUE(data.current().name.isEmpty());
    EXPECT_TRUE(names(data).contains(QStringLiteral("Neubau Halle"))) << "the list is reloaded";

    // The fields were cleared by the save, so the project must be loaded again before it is
    // changed.
    ASSERT_TRUE(data.LoadProject(8));
    EXPECT_EQ(data.current().preis, db::Decimal(123450, 2));
    data.current().name = QStringLiteral("Neubau Halle 3");
    data.current().preisTyp = PerWeek;
    data.current().inactiv = true;
    data.current().subProj = false; // the main project goes with it
    // A loaded project keeps its number on save, so this updates row 8 and inserts nothing; the
    // count of 3 (rows 1, 7 and 8) confirms it.
    EXPECT_EQ(data.SaveProject(), 8);
    EXPECT_EQ(row(8), QStringLiteral("Neubau Halle 3|Halle 3, Süd|120|5000|YYN|1234.50|2|N|NULL"));
    EXPECT_EQ(projects(), 3);
    EXPECT_TRUE(messages.texts().empty());
}

// Every refusal must return 0, show exactly one message, insert nothing and leave project 5
// untouched. The last case shows that the limits themselves are accepted.
TEST_F(ProjectsTest, RefusesWhatCannotBeSavedAndTakesTheLimits) {
    addProject(5, QStringLiteral("Bestand"));
    const QString tooLongName = QStringLiteral("Ein Projektname mit 31 Zeichen!");
    ASSERT_EQ(tooLongName.size(), 31);
    const QString timeMessage =
        QStringLiteral("Die geplante Zeit muss eine ganze Zahl von 0 bis 999999 sein!");
    const QString priceMessage = QStringLiteral("Der Projektpreis muss zwischen 0 und 999999 liegen und darf "
                                                "höchstens zwei Nachkommastellen haben!");
    struct Case {
        const char* what;
        std::function<void(ProjectRecord&)> edit;
        QString message; // empty: saved
    } cases[] = {
        {"blanks only", [](ProjectRecord& p) { p.name = QStringLiteral("   "); },
         QStringLiteral("Bitte Projekt-Name angeben!")},
        {"31 characters", [&](ProjectRecord& p) { p.name = tooLongName; },
         QStringLiteral("Der Projekt-Name darf höchstens 30 Zeichen lang sein!")},
        {"51 characters of description", [](ProjectRecord& p) { p.beschr = QString(51, u'b'); },
         QStringLiteral("Die Beschreibung darf höchstens 50 Zeichen lang sein!")},
        {"negative time", [](ProjectRecord& p) { p.timeMonth = -1; }, timeMessage},
        {"time above 999999", [](ProjectRecord& p) { p.timeAll = 1000000; }, timeMessage},
        {"price above 999999", [](ProjectRecord& p) { p.preis = db::Decimal(100000000, 2); }, priceMessage},
        {"three decimals", [](ProjectRecord& p) { p.preis = db::Decimal(12345, 3); }, priceMessage},
        {"negative price", [](ProjectRecord& p) { p.preis = db::Decimal(-1, 2); }, priceMessage},
        {"own main project",
         [](ProjectRecord& p) {
             // After NewProject the number is set to 5 by hand, so the check compares mainProj
             // with the record's own number. A save that went through would update row 5, which
             // the unchanged row(5) check rules out.
             p.nr = 5;
             p.subProj = true;
             p.mainProj = 5;
         },
         QStringLiteral("Ein Projekt kann nicht sein eigenes Hauptprojekt sein!")},
        {"the limits",
         [](ProjectRecord& p) {
             // 30 characters of name, 50 of description, 999999 for both times and 99999900 with 2
             // decimals (999999.00) are the highest values that are still saved.
             p.name = QString(30, u'n');
             p.beschr = QString(50, u'b');
             p.timeMonth = p.timeAll = 999999;
             p.preis = db::Decimal(99999900, 2);
         },
         {}},
    };
    // Each case gets a fresh ProjectMasterData and empty messages, so a refused case cannot leave
    // state for the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        ProjectMasterData data(dm.IBTrans_Funktionen);
        // Loading 5 and then calling NewProject shows that NewProject clears the loaded project's
        // number; otherwise the save would update 5 instead of inserting.
        ASSERT_TRUE(data.LoadProject(5));
        data.NewProject();
        data.current().name = QStringLiteral("Neu");
        c.edit(data.current());
        // Counted right before the save, as accepted cases add rows while the loop runs.
        const int before = projects();
        const int saved = data.SaveProject();
        if (c.message.isEmpty()) {
            EXPECT_GT(saved, 0);
            EXPECT_EQ(projects(), before + 1);
            EXPECT_TRUE(messages.texts().empty());
            continue;
        }
        EXPECT_EQ(saved, 0);
        EXPECT_EQ(messages.texts(), std::vector<QString>{c.message});
        EXPECT_EQ(projects(), before);
        EXPECT_EQ(row(5), QStringLiteral("Bestand||0|0|NNN|0.00|0|N|NULL"));
    }
}

// A stored name longer than 30 characters, such as a copy's name, may be saved again as long as it
// is unchanged. A name the user types must keep the limit.
TEST_F(ProjectsTest, LongNamesFromCopiesStayButTypedNamesKeepTheLimit) {
    addProject(4, QStringLiteral("Wartungsvertrag Nord-Ost 24 - Kopie")); // 35 characters
    ProjectMasterData data(dm.IBTrans_Funktionen);
    ASSERT_TRUE(data.LoadProject(4));
    data.current().beschr = QStringLiteral("unverändert lang");
    // Only the description changed, so the 35-character name passes and row 4 is updated.
    EXPECT_EQ(data.SaveProject(), 4) << "an unchanged long name may stay";
    EXPECT_EQ(row(4),
              QStringLiteral("Wartungsvertrag Nord-Ost 24 - Kopie|unverändert lang|0|0|NNN|0.00|0|N|NULL"));

    ASSERT_TRUE(data.LoadProject(4));
    data.current().name = QStringLiteral("Wartungsvertrag Nord-Ost 2024 X");
    EXPECT_EQ(data.SaveProject(), 0);
    EXPECT_TRUE(messages.contains(QStringLiteral("Der Projekt-Name darf höchstens 30 Zeichen lang sein!")));
    // The refused rename leaves the stored name as it was.
    EXPECT_EQ(row(4).section(u'|', 0, 0), QStringLiteral("Wartungsvertrag Nord-Ost 24 - Kopie"));
}

// Names are compared without case and without the blanks around them: " Wartung " and "wartung"
// collide with "Wartung", and only a deleted namesake lets "WARTUNG" be saved as number 2.
TEST_F(ProjectsTest, NewNamesMustNotBelongToAProjectThatIsNotDeleted) {
    struct Case {
        const char* what;
        Flags namesake;
        QString name;
        bool saved;
    } cases[] = {
        {"deleted namesake", {.deleted = true}, QStringLiteral("WARTUNG"), true},
        {"inactive namesake", {.inactive = true}, QStringLiteral("wartung"), false},
        {"active namesake, blanks around", {}, QStringLiteral(" Wartung "), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with only project 1, so an accepted save always gets number 2.
        database->exec(QStringLiteral("delete from PROJ"));
        messages.clear();
        addProject(1, QStringLiteral("Wartung"), c.namesake);
        ProjectMasterData data(dm.IBTrans_Funktionen);
        data.current().name = c.name;
        EXPECT_EQ(data.SaveProject() == 2, c.saved);
        EXPECT_EQ(projects(), c.saved ? 2 : 1);
        EXPECT_EQ(messages.contains(kNameExists), !c.saved);
        // In the deleted case projects 1 and 2 both carry the name and the call yields 2; in the
        // other cases it yields 1.
        EXPECT_EQ(data.ProjectNameExists(QStringLiteral("wARTUNG")), c.namesake.deleted ? 2 : 1);
    }

}

// The rule for a project that already exists: its new name must not be the name of another project
// that is not deleted. A change that only alters the case of its own name, and a deleted project
// that stays deleted, are let through.
TEST_F(ProjectsTest, RenamingOrUndeletingMustNotTakeTheNameOfAnotherLiveProject) {
    const QString refused =
        QStringLiteral("Ein anderes Projekt heißt bereits \"%1\". Bitte einen anderen Projekt-Namen wählen.");
    struct Case {
        const char* what;
        Flags other;   // project 1 "Wartung"
        QString name3; // project 3 as stored
        bool deleted3;
        QString newName;
        bool undelete;
        bool saved;
    } cases[] = {
        {"rename onto a live name", {}, "Umbau", false, " wartung ", false, false},
        {"rename onto an inactive name", {.inactive = true}, "Umbau", false, "Wartung", false, false},
        {"rename onto a deleted name", {.deleted = true}, "Umbau", false, "Wartung", false, true},
        {"rename a deleted project", {}, "Umbau", true, "Wartung", false, true},
        {"undelete onto a live name", {}, "Wartung", true, "Wartung", true, false},
        {"undelete onto a deleted name", {.deleted = true}, "Wartung", true, "Wartung", true, true},
        {"only the case of the own name", {}, "Umbau", false, "UMBAU", false, true},
        {"other fields of a namesake of old", {}, "Wartung", false, "Wartung", false, true},
    };
    // Project 1 "Wartung" is the other project in every case; project 3 is the one being changed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        database->exec(QStringLiteral("delete from PROJ"));
        messages.clear();
        addProject(1, QStringLiteral("Wartung"), c.other);
        addProject(3, c.name3, {.deleted = c.deleted3});
        ProjectMasterData data(dm.IBTrans_Funktionen);
        // Set before loading, because project 3 is deleted in some cases and those cases must
        // still load it.
        data.showDeleted = true;
        ASSERT_TRUE(data.LoadProject(3));
        data.current().name = c.newName;
        data.current().beschr = QStringLiteral("neu");
        // Clearing the flag undeletes the project, which is when the name must again be unique
        // among live projects.
        if (c.undelete) data.current().deleted = false;
        EXPECT_EQ(data.SaveProject(), c.saved ? 3 : 0);
        // The refusal quotes the trimmed new name, so " wartung " appears as "wartung".
        EXPECT_EQ(messages.contains(refused.arg(c.newName.trimmed())), !c.saved);
        // The description is joined to the flag with no separator, so an accepted save reads for
        // example "Wartung|neuN".
        const QString stored = database->scalar("select PROJ_NAME || '|' || coalesce(PROJ_BESCHR, '') || "
                                                "PROJ_DELETED from PROJ where PROJ_NR = 3")
                                   .toString();
        // On success: trimmed new name, "neu", and Y only when project 3 was deleted and stays
        // deleted. On refusal: the old name, an empty description and the old flag.
        EXPECT_EQ(stored, c.saved ? c.newName.trimmed() + "|neu" + (c.deleted3 && !c.undelete ? "Y" : "N")
                                  : c.name3 + "|" + (c.deleted3 ? "Y" : "N"));
    }
}

// ---------------------------------------------------------------- copying

TEST_F(ProjectsTest, CopyTakesEveryFieldOnceAndRefusesTheSecondCopy) {
    // Project 3 has every field set to a non-default value, so the copy must show that each field
    // is taken over.
    addProject(1, QStringLiteral("Kunde"));
    addProject(3, QStringLiteral("Website"), {.inactive = true, .sub = true, .main = 1});
    database->exec(
        QStringLiteral("update PROJ set PROJ_BESCHR = 'Relaunch', PROJ_TIME_MONTH = 20, PROJ_TIME_ALL = 300, "
                       "PROJ_AUSBLEND = 'Y', PROJ_PREIS = 85.5, PROJ_PREISTYP = 2 where PROJ_NR = 3"));
    ProjectMasterData data(dm.IBTrans_Funktionen);

    // Nothing is loaded yet (number 0), so there is nothing to copy.
    EXPECT_EQ(data.CopyProject(), 0);
    EXPECT_EQ(messages.texts(), std::vector<QString>{QStringLiteral("Bitte erst ein Projekt auswählen")});

    ASSERT_TRUE(data.LoadProject(3));
    // The copy gets the next number, 4, and the name with " - Kopie" appended; every other field
    // is the same, and the row(3) check shows the source is unchanged.
    EXPECT_EQ(data.CopyProject(), 4);
    EXPECT_EQ(row(4), QStringLiteral("Website - Kopie|Relaunch|20|300|YYN|85.50|2|Y|1"));
    EXPECT_EQ(row(3), QStringLiteral("Website|Relaunch|20|300|YYN|85.50|2|Y|1"));

    messages.clear();
    ASSERT_TRUE(data.LoadProject(3));
    // "Website - Kopie" now exists and is not deleted, so the second copy is refused like a new
    // project with a taken name.
    EXPECT_EQ(data.CopyProject(), 0) << "the copy's name exists";
    EXPECT_EQ(messages.texts(), std::vector<QString>{kNameExists});
    EXPECT_EQ(projects(), 3);
    EXPECT_EQ(data.current().nr, 3) << "a refused copy leaves the loaded project in the fields";
    EXPECT_EQ(data.current().name, QStringLiteral("Website"));

    // A copy whose name would not fit the column is refused before anything is written.
    messages.clear();
    // 35 characters plus " - Kopie" makes 43, more than the 40 the message names, so the copy is
    // refused before anything is written; the count stays at 4 (projects 1, 3, 4 and 9).
    addProject(9, QStringLiteral("Wartungsvertrag Nord-Ost 24 - Kopie"));
    ASSERT_TRUE(data.LoadProject(9));
    EXPECT_EQ(data.CopyProject(), 0);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_TRUE(messages.texts()[0].contains(QStringLiteral("länger als 40 Zeichen")))
        << messages.texts()[0].toStdString();
    EXPECT_EQ(projects(), 4);
    EXPECT_EQ(data.current().nr, 9);
}

// ---------------------------------------------------------------- deleting

TEST_F(ProjectsTest, DeleteRemovesAssignmentsAndKeepsProjectsWithBookingsMarked) {
    // With bookings the project must stay as a row marked deleted so the bookings keep their
    // project; without bookings the row is removed. In both cases the project's assignments go.
    struct Case {
        const char* what;
        int bookings;
        ProjectMasterData::DeleteOutcome outcome;
    } cases[] = {{"with bookings", 2, ProjectMasterData::DeleteOutcome::MarkedDeleted},
                 {"without bookings", 0, ProjectMasterData::DeleteOutcome::Removed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        // Each case starts from empty tables, so the counts below only see this case's rows.
        for (const char* table : {"PROJ", "USERPROJ", "DATA"})
            database->exec(QStringLiteral("delete from %1").arg(table));
        addProject(1, QStringLiteral("Bleibt"));
        addProject(2, QStringLiteral("Weg"));
        // User 1 is on both projects and user 2 only on project 2, so after the delete exactly the
        // user 1 / project 1 row must remain.
        assign(1, 1);
        assign(1, 2);
        assign(2, 2);
        for (int b = 0; b < c.bookings; ++b)
            addBooking(100 + b, 2);
        ProjectMasterData data(dm.IBTrans_Funktionen);
        ASSERT_TRUE(data.LoadProject(2));
        // Answers yes to the question "Projekt wirklich löschen?" that DeleteProject asks.
        messages.queueAnswer(true);
        EXPECT_EQ(data.DeleteProject(), c.outcome);
        EXPECT_EQ(messages.texts(), std::vector<QString>{QStringLiteral("Projekt wirklich löschen?")});
        EXPECT_EQ(count(QStringLiteral("select count(*) from USERPROJ where USERPROJ_PROJ_NR = 2")), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from USERPROJ where USERPROJ_PROJ_NR = 1")), 1);
        EXPECT_EQ(count(QStringLiteral("select count(*) from DATA where DATA_PROJ = 2")), c.bookings);
        EXPECT_EQ(row(2).isEmpty(), c.bookings == 0);
        // The marked row keeps all its values except the deleted flag, NNN becoming NNY.
        if (c.bookings) EXPECT_EQ(row(2), QStringLiteral("Weg||0|0|NNY|0.00|0|N|NULL"));
        EXPECT_EQ(data.current().nr, 0);
        EXPECT_EQ(names(data), QStringList{QStringLiteral("Bleibt")});
        // The deleted project leaves the main-project choices as well, which are reloaded with the
        // list.
        EXPECT_EQ(mainNames(data), (QStringList{QString(), QStringLiteral("Bleibt")}));
        // With deleted projects shown, only the marked project comes back; the removed one has no
        // row left.
        data.showDeleted = true;
        data.LoadProjectList();
        EXPECT_EQ(names(data).contains(QStringLiteral("Weg")), c.bookings > 0);
    }
}

// DeleteProject goes by the loaded number, not the typed name, so a typed name of an existing
// project gives "Bitte Projekt wählen!" and no question.
TEST_F(ProjectsTest, DeleteNeedsALoadedProjectAndAYes) {
    addProject(1, QStringLiteral("Bleibt"));
    assign(1, 1);
    ProjectMasterData data(dm.IBTrans_Funktionen);
    data.current().name = QStringLiteral("Bleibt"); // typed, not loaded
    EXPECT_EQ(data.DeleteProject(), ProjectMasterData::DeleteOutcome::None);
    EXPECT_EQ(messages.texts(), std::vector<QString>{QStringLiteral("Bitte Projekt wählen!")});

    messages.clear();
    ASSERT_TRUE(data.LoadProject(1));
    // Answering no changes nothing, and the loaded project stays in the fields.
    messages.queueAnswer(false);
    EXPECT_EQ(data.DeleteProject(), ProjectMasterData::DeleteOutcome::None);
    EXPECT_EQ(projects(), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from USERPROJ")), 1);
    EXPECT_EQ(data.current().nr, 1);
}

// A second account of the database that may use projects and assignments but not read bookings
// (or, as GAST, nothing at all).
class RestrictedAccount {
public:
    // On a server target a user named user is created with the password "hx-" followed by the
    // name; the attachment then logs in as that user, so it has only the rights granted to that
    // name.
    RestrictedAccount(test::TestDatabase& database, const QString& user) : database_(database), user_(user) {
        if (test::TestTarget::server())
            database_.exec(QStringLiteral("create or alter user %1 password 'hx-%1'").arg(user_));
        attachment.connect(database_.path(), user_, QStringLiteral("hx-%1").arg(user_));
    }
    // Disconnects before the user is dropped. Errors of the drop are swallowed so the destructor
    // cannot throw while a failed test unwinds.
    ~RestrictedAccount() {
        attachment.disconnect();
        if (test::TestTarget::server()) {
            try {
                database_.exec(QStringLiteral("drop user %1").arg(user_));
            } catch (...) {
            }
        }
    }
    // Public so tests can build a db::Transaction on this account.
    db::Attachment attachment;

private:
    test::TestDatabase& database_;
    QString user_;
};

// The clerk may change PROJ and USERPROJ and read KONF but not read DATA, so counting the bookings
// fails. The assertions show that this failure leaves both the project row and its assignment in
// place.
TEST_F(ProjectsTest, WhenCountingBookingsFailsNothingIsDeleted) {
    addProject(1, QStringLiteral("Gebucht"));
    assign(1, 1);
    addBooking(100, 1);
    for (const char* grant :
         {"grant select, insert, update, delete on PROJ to HXCLERK",
          "grant select, insert, update, delete on USERPROJ to HXCLERK", "grant select on KONF to HXCLERK"})
        database->exec(QString::fromLatin1(grant));
    RestrictedAccount clerk(*database, QStringLiteral("HXCLERK"));
    // A transaction of the restricted account, so every statement of ProjectMasterData runs with
    // its rights.
    db::Transaction transaction(clerk.attachment, db::TransactionParams::concurrencyWait());
    ProjectMasterData data(transaction);
    ASSERT_TRUE(data.LoadProject(1));

    messages.queueAnswer(true);
    EXPECT_EQ(data.DeleteProject(), ProjectMasterData::DeleteOutcome::None);
    EXPECT_EQ(messages.texts().back(), kFehler906);
    EXPECT_EQ(row(1), QStringLiteral("Gebucht||0|0|NNN|0.00|0|N|NULL")) << "neither deleted nor marked";
    EXPECT_EQ(count(QStringLiteral("select count(*) from USERPROJ where USERPROJ_PROJ_NR = 1")), 1);
    // The failed delete leaves the transaction ended, not open.
    EXPECT_FALSE(transaction.active());
}

// The guest was granted nothing, so both the list load and the single load fail. Each must raise a
// DbError whose text starts with the save-failure prefix, here with empty parentheses, and must
// leave the transaction ended.
TEST_F(ProjectsTest, LoadingFailuresAreRaisedWithThePrefix) {
    RestrictedAccount guest(*database, QStringLiteral("HXGAST"));
    db::Transaction transaction(guest.attachment, db::TransactionParams::concurrencyWait());
    ProjectMasterData data(transaction);
    // Both loads run through the same checks in turn; ADD_FAILURE marks a load that returned
    // without an exception.
    for (const std::function<void()>& load : {std::function<void()>([&] { data.LoadProjectList(); }),
                                              std::function<void()>([&] { data.LoadProject(1); })}) {
        try {
            load();
            ADD_FAILURE() << "no error raised";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.text().startsWith(
                QStringLiteral("Fehler(), Vorgang konnte nicht abgeschlossen werden!\r\n\r\n")))
                << e.text().toStdString();
        }
        EXPECT_FALSE(transaction.active());
    }
}

// ---------------------------------------------------------------- list, search, main projects

TEST_F(ProjectsTest, SearchTextIsTakenAsText) {
    // The names hold a quote, a percent sign and an underscore, and project 2 holds quotes in its
    // description, so each search shows whether the character is matched as itself.
    addProject(1, QStringLiteral("O'Brien Umbau"));
    addProject(2, QStringLiteral("Lager"));
    addProject(3, QStringLiteral("100% Rabatt"));
    addProject(4, QStringLiteral("Halle_5"));
    database->exec(QStringLiteral("update PROJ set PROJ_BESCHR = 'Kunde: ''Meier''' where PROJ_NR = 2"));
    // "e_" would also find "Lager" and "O'Brien Umbau" if the underscore matched any character,
    // and "%" would find every project if it were a wildcard. "'MEIER'" finds Lager through its
    // description, regardless of case. Results and the empty search come back sorted by name.
    struct Case {
        QString search;
        QStringList found;
    } cases[] = {
        {QStringLiteral("'"), {QStringLiteral("Lager"), QStringLiteral("O'Brien Umbau")}},
        {QStringLiteral("o'b"), {QStringLiteral("O'Brien Umbau")}},
        {QStringLiteral("'MEIER'"), {QStringLiteral("Lager")}},
        {QStringLiteral("%"), {QStringLiteral("100% Rabatt")}},
        {QStringLiteral("e_"), {QStringLiteral("Halle_5")}},
        {QStringLiteral("' or 1=1 --"), {}},
        {QStringLiteral("€"), {}},
        {QString(),
         {QStringLiteral("100% Rabatt"), QStringLiteral("Halle_5"), QStringLiteral("Lager"),
          QStringLiteral("O'Brien Umbau")}},
    };
    // One object for all searches: changing searchText and reloading must be enough, with no state
    // left from the previous search.
    ProjectMasterData data(dm.IBTrans_Funktionen);
    for (const Case& c : cases) {
        data.searchText = c.search;
        data.LoadProjectList();
        EXPECT_EQ(names(data), c.found) << c.search.toStdString();
    }
    // No search, including the one that looks like SQL, may raise an error message.
    EXPECT_TRUE(messages.texts().empty());
}

// Project 4 is both inactive and deleted, so it is listed only when inactive projects are not
// hidden and deleted ones are shown. The KONF switches change before each reload and must be read
// again by it.
TEST_F(ProjectsTest, FiltersAndConfigurationSwitchesApplyOnEveryReload) {
    addProject(1, QStringLiteral("Beta"));
    addProject(2, QStringLiteral("Alpha"), {.inactive = true});
    addProject(3, QStringLiteral("Gamma"), {.deleted = true});
    addProject(4, QStringLiteral("Delta"), {.inactive = true, .deleted = true});
    struct Case {
        bool hideInactive, showDeleted;
        QStringList names;
        const char* preis;
        const char* subProj;
    } cases[] = {
        {true, false, {"Beta"}, "Y", "N"},
        {false, false, {"Alpha", "Beta"}, "N", "Y"},
        {true, true, {"Beta", "Gamma"}, "Y", "Y"},
        {false, true, {"Alpha", "Beta", "Delta", "Gamma"}, "N", "N"},
    };
    ProjectMasterData data(dm.IBTrans_Funktionen);
    // The defaults: inactive projects hidden, deleted ones not shown.
    EXPECT_TRUE(data.hideInactive);
    EXPECT_FALSE(data.showDeleted);
    for (const Case& c : cases) {
        // Written before each reload to show that LoadProjectList reads the switches each time
        // instead of keeping the first values.
        database->exec(QStringLiteral("update KONF set KONF_PROJ_PREIS = '%1', KONF_PROJ_SUB_PROJ = '%2'")
                           .arg(QString::fromLatin1(c.preis), QString::fromLatin1(c.subProj)));
        data.hideInactive = c.hideInactive;
        data.showDeleted = c.showDeleted;
        data.LoadProjectList();
        EXPECT_EQ(names(data), c.names);
        EXPECT_EQ(data.priceShown(), QByteArray(c.preis) == "Y");
        EXPECT_EQ(data.subProjectsShown(), QByteArray(c.subProj) == "Y");
    }
}

// Only projects that are neither inactive, deleted nor sub-projects can be chosen as main
// projects: here Alpha and Epsilon, after the empty choice, sorted by name.
TEST_F(ProjectsTest, MainProjectListHoldsEachSelectableProjectOnce) {
    addProject(1, QStringLiteral("Alpha"));
    addProject(2, QStringLiteral("Beta"), {.inactive = true});
    addProject(3, QStringLiteral("Gamma"), {.deleted = true});
    addProject(4, QStringLiteral("Delta"), {.sub = true, .main = 1});
    addProject(5, QStringLiteral("Epsilon"));
    const QStringList expected{QString(), QStringLiteral("Alpha"), QStringLiteral("Epsilon")};
    ProjectMasterData data(dm.IBTrans_Funktionen);
    // Three reloads in a row must give the same list, so a reload replaces the entries instead of
    // adding to them.
    for (int reload = 0; reload < 3; ++reload) {
        data.LoadProjectList();
        EXPECT_EQ(mainNames(data), expected);
    }
    ASSERT_TRUE(data.LoadProject(4));
    EXPECT_EQ(mainNames(data), expected);
    EXPECT_EQ(data.current().mainProj, 1);

    // A main project that became inactive stays the loaded sub-project's choice.
    database->exec(QStringLiteral("update PROJ set PROJ_INACTIV = 'Y' where PROJ_NR = 1"));
    ASSERT_TRUE(data.LoadProject(4));
    data.LoadProjectList();
    EXPECT_EQ(mainNames(data), (QStringList{QString(), QStringLiteral("Epsilon"), QStringLiteral("Alpha")}));
    // The sub-project saves with its main project 1 unchanged, and the reload after the save drops
    // Alpha again.
    EXPECT_EQ(data.SaveProject(), 4);
    EXPECT_EQ(row(4).section(u'|', -2), QStringLiteral("Y|1"));
    EXPECT_EQ(mainNames(data), (QStringList{QString(), QStringLiteral("Epsilon")}));

    // A sub-project without a main project, and a main project without the sub-project mark.
    struct Case {
        // Whether the new project is marked as a sub-project.
        bool sub;
        // The main project chosen; 0 means none.
        int main;
        // The last two fields of row(), the sub-project flag and the main project, as they should
        // be stored.
        QString stored;
    } cases[] = {{true, 0, QStringLiteral("Y|NULL")}, {false, 5, QStringLiteral("N|NULL")}};
    for (const Case& c : cases) {
        data.NewProject();
        data.current().name = QStringLiteral("Teil %1").arg(c.sub);
        data.current().subProj = c.sub;
        data.current().mainProj = c.main;
        const int nr = data.SaveProject();
        ASSERT_GT(nr, 0);
        EXPECT_EQ(row(nr).section(u'|', -2), c.stored);
    }
}

// ---------------------------------------------------------------- concurrency

TEST_F(ProjectsTest, SecondOfTwoSimultaneousNewProjectsFailsClearlyAndOverwritesNothing) {
    // The first workstation is in the middle of its save: its row is inserted, not yet committed.
    db::Attachment first;
    // A second connection, so the first insert runs in a transaction the save under test cannot
    // see until it commits.
    first.connect(database->path(), database->user(), database->password());
    db::Transaction firstSave(first, db::TransactionParams::concurrencyWait());
    firstSave.start();
    db::Statement insert(firstSave,
                         QStringLiteral("insert into PROJ (PROJ_NR, PROJ_NAME) values (1, 'Erster')"));
    // Row 1 now exists but is not committed, so the save below still takes 1 as its number and
    // must wait for this transaction.
    insert.execute();
    // Commits after 400 ms while SaveProject waits on the main thread; the join below makes sure
    // the commit finished before the table is checked.
    std::thread commitLater([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        firstSave.commit();
    });

    ProjectMasterData data(dm.IBTrans_Funktionen);
    data.current().name = QStringLiteral("Zweiter");
    const int saved = data.SaveProject(); // waits for the first, then fails on the number
    commitLater.join();
    EXPECT_EQ(saved, 0);
    ASSERT_EQ(messages.texts().size(), 1u);
    const QString text = messages.texts()[0];
    // The cause after the prefix names the number that was taken, 1, so the user knows another
    // workstation saved first.
    EXPECT_TRUE(
        text.startsWith(kSaveFailed + QStringLiteral("Ein anderer Benutzer hat soeben ein Projekt mit der "
                                                     "Nummer 1 angelegt.")))
        << text.toStdString();
    EXPECT_EQ(row(1).section(u'|', 0, 0), QStringLiteral("Erster"));
    EXPECT_EQ(projects(), 1);
    // The refused entry keeps number 0 and its typed name, so saving again inserts it.
    EXPECT_EQ(data.current().nr, 0) << "the entry stays new";
    EXPECT_EQ(data.current().name, QStringLiteral("Zweiter"));

    // Now row 1 is committed and visible, so the next number is 2.
    EXPECT_EQ(data.SaveProject(), 2) << "saving again takes the next number";
}

// The admin data module's transaction reads committed record versions and does not wait, so a save
// that meets another transaction's uncommitted change fails at once instead of blocking.
TEST_F(ProjectsTest, AdminVariantFailsAtOnceOnConflicts) {
    addProject(1, QStringLiteral("Vorhanden"));
    db::Attachment adminDatabase;
    adminDatabase.connect(database->path(), database->user(), database->password());
    admin::TDM1 adminDm(adminDatabase);
    EXPECT_EQ(adminDm.IBTransaction1.params().isolation,
              db::TransactionParams::Isolation::ReadCommittedRecVersion);
    EXPECT_FALSE(adminDm.IBTransaction1.params().wait);

    // Each case names the statement the other transaction leaves uncommitted and the project
    // loaded before saving (0 for a new project).
    struct Case {
        const char* what;
        QString otherStatement;
        int loaded;
    } cases[] = {
        {"edit of the same project",
         QStringLiteral("update PROJ set PROJ_BESCHR = 'anderswo' where PROJ_NR = 1"), 1},
        {"new project at the same time",
         QStringLiteral("insert into PROJ (PROJ_NR, PROJ_NAME) values (2, 'Parallel')"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        // Runs through dm's connection, a different connection from the admin data module's, so
        // the admin save meets the change as another transaction's.
        db::Transaction other(dm.IBDatabase1, db::TransactionParams::concurrencyWait());
        other.start();
        db::Statement(other, c.otherStatement).execute();
        // Ends the other transaction after 5 seconds, should the save wait for it.
        std::promise<void> saved;
        // The thread rolls the other transaction back after 5 seconds, or as soon as the promise
        // is set. A save that waited would therefore take about 5 seconds and fail the 3000 ms
        // check.
        std::thread release([&other, done = saved.get_future()] {
            done.wait_for(std::chrono::seconds(5));
            other.rollback();
        });

        // Built on the admin transaction, so the save uses its no-wait parameters.
        ProjectMasterData data(adminDm.IBTransaction1);
        // Loading project 1 makes the save an update of the row the other transaction changed;
        // without it the save inserts number 2, which collides with the uncommitted insert.
        if (c.loaded) EXPECT_TRUE(data.LoadProject(c.loaded));
        data.current().name = QStringLiteral("Admin");
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(data.SaveProject(), 0);
        EXPECT_LT(clock.elapsed(), 3000) << "no wait";
        // Releases the thread at once so it rolls back and the test does not sit out the 5
        // seconds.
        saved.set_value();
        release.join();
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_TRUE(messages.texts()[0].startsWith(kSaveFailed)) << messages.texts()[0].toStdString();
        // The other transaction was rolled back and the admin save failed, so project 1 is as
        // first inserted and no row was added.
        EXPECT_EQ(row(1), QStringLiteral("Vorhanden||0|0|NNN|0.00|0|N|NULL"));
        EXPECT_EQ(projects(), 1);
    }
}

// ---------------------------------------------------------------- the window

class ProjectWindowTest : public ProjectsTest {
protected:
    // The grid row whose name column shows name, or -1 if the grid does not show it.
    static int rowOf(const TFormProjekte& form, const QString& name) {
        const QAbstractItemModel* model = form.GridProjekte->model();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, TFormProjekte::ColName).data().toString() == name) return r;
        return -1;
    }
    // Clicks the centre of the name cell in the viewport, so the click goes through the view's own
    // mouse handling as a user's click would.
    static void clickRow(TFormProjekte& form, int row) {
        const QRect cell =
            form.GridProjekte->visualRect(form.GridProjekte->model()->index(row, TFormProjekte::ColName));
        QTest::mouseClick(form.GridProjekte->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Every entry of the combo box in order, empty entries included.
    static QStringList comboNames(const QComboBox* combo) {
        QStringList list;
        for (int i = 0; i < combo->count(); ++i)
            list << combo->itemText(i);
        return list;
    }
    // Sets both KONF switches for the window; the form only takes them up on its next reload.
    void configure(bool price, bool sub) {
        database->exec(QStringLiteral("update KONF set KONF_PROJ_PREIS = '%1', KONF_PROJ_SUB_PROJ = '%2'")
                           .arg(price ? 'Y' : 'N')
                           .arg(sub ? 'Y' : 'N'));
    }
};

// One client session end to end: a typed new project, loading by click, search, printing to PDF
// and deleting a project that has bookings.
TEST_F(ProjectWindowTest, ClientUserCreatesFindsPrintsAndDeletes) {
    configure(true, true);
    addProject(1, QStringLiteral("Kundenportal"));
    addProject(2, QStringLiteral("Altprojekt"));
    // Both assignments and both bookings belong to project 2, so deleting it must leave USERPROJ
    // empty and keep both bookings.
    assign(1, 2);
    assign(2, 2);
    addBooking(100, 2);
    addBooking(101, 2);

    TFormProjekte form(dm.IBTrans_Funktionen, TFormProjekte::Variant::Client);
    EXPECT_EQ(&form.data().transaction(), &dm.IBTrans_Funktionen);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Stammdaten Projekte"));
    EXPECT_EQ(form.GridProjekte->model()->rowCount(), 2);
    EXPECT_EQ(form.focusWidget(), form.ePROJ_NAME);

    // A new project with a price and a main project, typed as a user would.
    form.ButtonNeu->click();
    // keyClicks types character by character, so the fields' input limits and the form's reactions
    // to typing apply.
    QTest::keyClicks(form.ePROJ_NAME, QStringLiteral("Relaunch Webseite"));
    QTest::keyClicks(form.ePROJ_BESCHR, QStringLiteral("Kunde Nord"));
    QTest::keyClicks(form.vePROJ_TIME_MONTH, QStringLiteral("40"));
    // Selects the field's content so the typed price replaces it instead of being added to it.
    form.JvValidateEdit1->selectAll();
    // Typed with a decimal comma; it reaches the database as 1250.50.
    QTest::keyClicks(form.JvValidateEdit1, QStringLiteral("1250,5"));
    form.ButtonGroupPreistyp->button(PerDay)->click();
    // Marking the project as a sub-project fills the choice with the empty entry and both
    // projects, sorted by name.
    form.CheckBoxUnterprojekt->click();
    EXPECT_EQ(comboNames(form.CB_subpro),
              (QStringList{QString(), QStringLiteral("Altprojekt"), QStringLiteral("Kundenportal")}));
    form.CB_subpro->setCurrentIndex(form.CB_subpro->findText(QStringLiteral("Kundenportal")));
    form.ButtonSpeichern->click();
    EXPECT_TRUE(messages.texts().empty());
    // The monthly time 40 and the other values arrive as typed; the total time, never touched,
    // stays 0.
    EXPECT_EQ(row(3), QStringLiteral("Relaunch Webseite|Kunde Nord|40|0|NNN|1250.50|1|Y|1"));
    EXPECT_TRUE(form.ePROJ_NR->text().isEmpty()) << "fields cleared after saving";
    // After saving, the grid selects the new row and takes the focus.
    EXPECT_EQ(form.GridProjekte->currentIndex().row(), rowOf(form, QStringLiteral("Relaunch Webseite")));
    EXPECT_EQ(form.focusWidget(), form.GridProjekte);
    const int newRow = rowOf(form, QStringLiteral("Relaunch Webseite"));
    const QAbstractItemModel* model = form.GridProjekte->model();
    // The price is shown in German format with a non-breaking space before the euro sign, and the
    // price type PerDay as "T".
    EXPECT_EQ(model->index(newRow, TFormProjekte::ColPreis).data().toString(),
              QStringLiteral("1.250,50\u00A0€"));
    EXPECT_EQ(model->index(newRow, TFormProjekte::ColPreistyp).data().toString(), QStringLiteral("T"));
    EXPECT_EQ(
        model->index(newRow, TFormProjekte::ColSubProj).data(Qt::CheckStateRole).value<Qt::CheckState>(),
        Qt::Checked);

    // Clicking the row loads it into the fields.
    clickRow(form, newRow);
    // The click loads project 3 into every field, including the main-project choice, the price and
    // the price type.
    EXPECT_EQ(form.ePROJ_NR->text(), QStringLiteral("3"));
    EXPECT_EQ(form.CB_subpro->currentText(), QStringLiteral("Kundenportal"));
    EXPECT_EQ(form.JvValidateEdit1->value(), 1250.5);
    EXPECT_TRUE(form.ButtonGroupPreistyp->button(PerDay)->isChecked());

    // Found by search.
    QTest::keyClicks(form.e_suche, QStringLiteral("WEBS"));
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->index(0, TFormProjekte::ColName).data().toString(), QStringLiteral("Relaunch Webseite"));
    form.e_suche->clear();
    EXPECT_EQ(model->rowCount(), 3);

    // Printed to PDF from the preview.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("projekte.pdf"));
    bool previewShown = false;
    // Prepares the preview, before the click, to be saved to pdf and to set previewShown when it
    // appears.
    test::savePreviewAsPdf(pdf, previewShown);
    form.ButtonDrucken->click();
    EXPECT_TRUE(previewShown);
    const QString text = pdfText(pdf);
    // The printed list carries the title, every project name and the page count.
    for (const char* expected :
         {"Projektliste", "Kundenportal", "Altprojekt", "Relaunch Webseite", "Seite 1 von 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    // Deleting a project with bookings keeps it, marked, out of every list.
    clickRow(form, rowOf(form, QStringLiteral("Altprojekt")));
    EXPECT_EQ(form.ePROJ_NAME->text(), QStringLiteral("Altprojekt"));
    messages.queueAnswer(true);
    // The question is answered with the yes queued above. Because project 2 has bookings it is
    // marked deleted and not removed.
    form.ButtonLoeschen->click();
    EXPECT_EQ(row(2), QStringLiteral("Altprojekt||0|0|NNY|0.00|0|N|NULL"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from USERPROJ")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from DATA where DATA_PROJ = 2")), 2);
    EXPECT_EQ(rowOf(form, QStringLiteral("Altprojekt")), -1);
    EXPECT_FALSE(comboNames(form.CB_subpro).contains(QStringLiteral("Altprojekt")));
    EXPECT_TRUE(form.ePROJ_NAME->text().isEmpty());

    // Showing deleted projects reloads the grid. The marked project is shown in red on grey, and
    // live rows have no background colour.
    form.CheckBoxGeloeschteAnzeigen->click();
    const int deletedRow = rowOf(form, QStringLiteral("Altprojekt"));
    ASSERT_GE(deletedRow, 0);
    const QModelIndex deleted = model->index(deletedRow, TFormProjekte::ColName);
    EXPECT_EQ(deleted.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(deleted.data(Qt::BackgroundRole).value<QColor>(), QColor(192, 192, 192));
    EXPECT_FALSE(
        model->index(rowOf(form, QStringLiteral("Kundenportal")), 0).data(Qt::BackgroundRole).isValid());
}

// The editors keep typed input within what SaveProject accepts, while values loaded from the
// database are shown uncut and then refused on save.
TEST_F(ProjectWindowTest, FieldsRefuseWhatCannotBeSaved) {
    configure(true, true);
    TFormProjekte form(dm.IBTrans_Funktionen, TFormProjekte::Variant::Client);
    form.show();
    // 35 characters typed, only the first 30 are taken.
    QTest::keyClicks(form.ePROJ_NAME, QString(35, u'x'));
    EXPECT_EQ(form.ePROJ_NAME->text().size(), 30);
    // The time field takes only digits and at most six of them: the minus, the letter and the
    // comma are dropped, and the seventh digit is refused.
    struct Case {
        QString typed, shown;
    } times[] = {{QStringLiteral("-5"), QStringLiteral("5")},
                 {QStringLiteral("12a"), QStringLiteral("12")},
                 {QStringLiteral("1234567"), QStringLiteral("123456")},
                 {QStringLiteral("3,5"), QStringLiteral("35")}};
    for (const Case& c : times) {
        form.vePROJ_TIME_ALL->clear();
        QTest::keyClicks(form.vePROJ_TIME_ALL, c.typed);
        EXPECT_EQ(form.vePROJ_TIME_ALL->text(), c.shown) << c.typed.toStdString();
    }
    // The price field keeps at most two decimals and does not go above 999999: "1000000" stops at
    // 100000, "12,345" at 12.34, and a dot is taken as the decimal mark.
    struct PriceCase {
        QString typed;
        double value;
    } prices[] = {{QStringLiteral("1000000"), 100000},
                  {QStringLiteral("12,345"), 12.34},
                  {QStringLiteral("12.5"), 12.5},
                  {QStringLiteral("-3"), 3}}; // the minus is not taken
    for (const PriceCase& c : prices) {
        form.JvValidateEdit1->clear();
        QTest::keyClicks(form.JvValidateEdit1, c.typed);
        // Turns the typed text into the field's value before value() is read.
        form.JvValidateEdit1->interpretText();
        EXPECT_DOUBLE_EQ(form.JvValidateEdit1->value(), c.value) << c.typed.toStdString();
    }
    EXPECT_EQ(form.JvValidateEdit1->maximum(), 999999);

    // Blanks only count as an empty name, so nothing is saved.
    form.ePROJ_NAME->setText(QStringLiteral("   "));
    form.ButtonSpeichern->click();
    EXPECT_EQ(messages.texts(), std::vector<QString>{QStringLiteral("Bitte Projekt-Name angeben!")});
    EXPECT_EQ(projects(), 0);

    // What another program stored is shown as it is, not cut to what typing allows: a copy's
    // long name stays, a price out of range must be corrected before saving.
    addProject(4, QStringLiteral("Wartungsvertrag Nord-Ost 24 - Kopie"));
    database->exec(QStringLiteral("update PROJ set PROJ_PREIS = 1500000 where PROJ_NR = 4"));
    form.LoadProject(4);
    EXPECT_EQ(form.ePROJ_NAME->text(), QStringLiteral("Wartungsvertrag Nord-Ost 24 - Kopie"));
    EXPECT_EQ(form.JvValidateEdit1->value(), 1500000);
    messages.clear();
    // The stored price is out of range, so the save is refused with the price message and the row
    // stays as it was.
    form.ButtonSpeichern->click();
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_TRUE(messages.texts()[0].startsWith(QStringLiteral("Der Projektpreis muss")))
        << messages.texts()[0].toStdString();
    EXPECT_EQ(row(4), QStringLiteral("Wartungsvertrag Nord-Ost 24 - Kopie||0|0|NNN|1500000.00|0|N|NULL"));
    // After NewProject the typing limits are back: 30 characters and 999999.
    form.NewProject();
    EXPECT_EQ(form.ePROJ_NAME->maxLength(), 30);
    EXPECT_EQ(form.JvValidateEdit1->maximum(), 999999);
}

// Enter moves the focus to the next field instead of saving, and Escape closes the dialog without
// saving.
TEST_F(ProjectWindowTest, EnterMovesOnEscapeClosesAndFiltersStartAsDescribed) {
    TFormProjekte form(dm.IBTrans_Funktionen, TFormProjekte::Variant::Client);
    EXPECT_TRUE(form.CheckBoxInaktiveAusblenden->isChecked());
    EXPECT_FALSE(form.CheckBoxGeloeschteAnzeigen->isChecked());
    // Runs once exec has started the dialog's event loop, so the keys reach a shown, modal window;
    // exec returns only after Escape closes it.
    QTimer::singleShot(0, [&] {
        form.ePROJ_NAME->setFocus();
        QTest::keyClick(form.ePROJ_NAME, Qt::Key_Return);
        EXPECT_EQ(form.focusWidget(), form.ePROJ_BESCHR);
        QTest::keyClick(form.ePROJ_BESCHR, Qt::Key_Return);
        EXPECT_EQ(form.focusWidget(), form.vePROJ_TIME_MONTH);
        EXPECT_TRUE(messages.texts().empty()) << "Enter saves nothing";
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    EXPECT_EQ(projects(), 0);
}

// Each reload of the window reads the two switches and shows or hides the price and sub-project
// group boxes and their grid columns to match.
TEST_F(ProjectWindowTest, ConfigurationSwitchesShowPriceAndSubProjects) {
    struct Case {
        bool price, sub;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    TFormProjekte form(dm.IBTrans_Funktionen, TFormProjekte::Variant::Client);
    form.show();
    for (const Case& c : cases) {
        configure(c.price, c.sub);
        // A click on the filter checkbox reloads the grid, which is what takes up the switches
        // just written.
        form.CheckBoxInaktiveAusblenden->click(); // every reload reads the switches
        // isVisibleTo checks against the form, so the result does not depend on whether the test's
        // window is on screen.
        EXPECT_EQ(form.GroupBoxPreis->isVisibleTo(&form), c.price);
        EXPECT_EQ(form.GridProjekte->isColumnHidden(TFormProjekte::ColPreis), !c.price);
        EXPECT_EQ(form.GridProjekte->isColumnHidden(TFormProjekte::ColPreistyp), !c.price);
        EXPECT_EQ(form.GroupBoxUnterprojekt->isVisibleTo(&form), c.sub);
        EXPECT_EQ(form.GridProjekte->isColumnHidden(TFormProjekte::ColSubProj), !c.sub);
    }
}

// Both windows show the same data, but the admin variant has tooltips on its seven fields, other
// captions, and works on the admin transaction.
TEST_F(ProjectWindowTest, AdminVariantHasItsTransactionHintsAndCaptions) {
    db::Attachment adminDatabase;
    adminDatabase.connect(database->path(), database->user(), database->password());
    admin::TDM1 adminDm(adminDatabase);
    TFormProjekte adminForm(adminDm.IBTransaction1, TFormProjekte::Variant::Admin);
    TFormProjekte clientForm(dm.IBTrans_Funktionen, TFormProjekte::Variant::Client);
    EXPECT_EQ(&adminForm.data().transaction(), &adminDm.IBTransaction1);
    EXPECT_EQ(adminForm.variant(), TFormProjekte::Variant::Admin);
    EXPECT_EQ(clientForm.variant(), TFormProjekte::Variant::Client);

    // Paired by index with hints below; both hold seven entries, and the loop runs over hints, so
    // they must stay the same length.
    const std::pair<QWidget*, QWidget*> fields[] = {
        {adminForm.ePROJ_NAME, clientForm.ePROJ_NAME},
        {adminForm.ePROJ_BESCHR, clientForm.ePROJ_BESCHR},
        {adminForm.vePROJ_TIME_MONTH, clientForm.vePROJ_TIME_MONTH},
        {adminForm.vePROJ_TIME_ALL, clientForm.vePROJ_TIME_ALL},
        {adminForm.JvValidateEdit1, clientForm.JvValidateEdit1},
        {adminForm.CheckBoxInaktiv, clientForm.CheckBoxInaktiv},
        {adminForm.CB_subpro, clientForm.CB_subpro},
    };
    const QStringList hints{QStringLiteral("Kurzname des Projektes"),
                            QStringLiteral("Beschreibung"),
                            QStringLiteral("geplante Zeit aller Mitarbeiter je Monat"),
                            QStringLiteral("geplante Zeit aller Mitarbeiter"),
                            QStringLiteral("Verrechnungspreis je Einheit (Stund,Tag,Woche)"),
                            QStringLiteral("Projekt ist inaktiv und nicht mehr bebuchbar"),
                            QStringLiteral("Nummer des Hauptprojektes")};
    for (int i = 0; i < hints.size(); ++i) {
        EXPECT_EQ(fields[i].first->toolTip(), hints[i]);
        EXPECT_TRUE(fields[i].second->toolTip().isEmpty()) << hints[i].toStdString();
    }
    EXPECT_EQ(adminForm.CheckBoxInaktiveAusblenden->text(), QStringLiteral("inaktive Projekte ausblenden"));
    EXPECT_EQ(clientForm.CheckBoxInaktiveAusblenden->text(), QStringLiteral("Inaktive Projekte ausblenden"));
    // Column, admin header, client header; the name column is the same in both variants.
    const std::tuple<int, QString, QString> headers[] = {
        {TFormProjekte::ColTimeMonth, QStringLiteral("geplant h / Monat"),
         QStringLiteral("geplante Zeit/Monat")},
        {TFormProjekte::ColTimeAll, QStringLiteral("geplant gesamt"), QStringLiteral("geplante Zeit gesamt")},
        {TFormProjekte::ColName, QStringLiteral("Projekt Name"), QStringLiteral("Projekt Name")},
    };
    for (const auto& [column, adminHeader, clientHeader] : headers) {
        EXPECT_EQ(adminForm.GridProjekte->model()->headerData(column, Qt::Horizontal).toString(),
                  adminHeader);
        EXPECT_EQ(clientForm.GridProjekte->model()->headerData(column, Qt::Horizontal).toString(),
                  clientHeader);
    }

    // The admin window works on the admin transaction.
    addProject(1, QStringLiteral("Verwaltung"));
    adminForm.show();
    EXPECT_EQ(adminForm.GridProjekte->model()->rowCount(), 1);
    // Loads, edits and saves through the window's own methods, so the save goes through the admin
    // transaction.
    adminForm.LoadProject(1);
    adminForm.ePROJ_BESCHR->setText(QStringLiteral("vom Admin"));
    adminForm.SaveProject();
    EXPECT_EQ(row(1), QStringLiteral("Verwaltung|vom Admin|0|0|NNN|0.00|0|N|NULL"));
    // After the save the admin transaction is no longer active.
    EXPECT_FALSE(adminDm.IBTransaction1.active());
}

// ---------------------------------------------------------------- the printed list

TEST(GridPrinterTest, PrintsTheGridOnNumberedLandscapePagesWithItsBands) {
    // 60 rows fill more than one landscape page, and the hidden middle column holds text that must
    // not appear in the PDF.
    QStandardItemModel model(60, 3);
    model.setHorizontalHeaderLabels(
        {QStringLiteral("Nummer"), QStringLiteral("Verborgen"), QStringLiteral("Name")});
    for (int r = 0; r < 60; ++r) {
        model.setItem(r, 0, new QStandardItem(QString::number(r + 1)));
        model.setItem(r, 1, new QStandardItem(QStringLiteral("geheim")));
        model.setItem(r, 2, new QStandardItem(QStringLiteral("Zeile %1").arg(r + 1, 2, 10, QChar(u'0'))));
    }
    QTableView view;
    view.setModel(&model);
    view.setColumnHidden(1, true);
    view.setColumnWidth(0, 60);
    view.setColumnWidth(2, 240);
    // Moves the name column to the front, so the printed order must follow the view's visual
    // order, not the model's.
    view.horizontalHeader()->moveSection(2, 0);

    ui::GridPrinter printer(model, QStringLiteral("Testliste"));
    // Takes the visible columns in visual order with their widths from the view: name (section 2,
    // 240 wide), then number (60 wide).
    printer.takeColumnsFrom(view);
    ASSERT_EQ(printer.columns().size(), 2u);
    EXPECT_EQ(printer.columns()[0].section, 2) << "visual order";
    EXPECT_EQ(printer.columns()[0].width, 240);
    EXPECT_EQ(printer.columns()[1].width, 60);
    // A fixed print time, so the band's date text can be matched exactly.
    printer.setPrintedAt(QDateTime(QDate(2024, 12, 24), QTime(10, 30)));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("liste.pdf"));
    ASSERT_TRUE(printer.savePdf(pdf));
    const QString text = pdfText(pdf);
    for (const char* expected : {"Testliste", "24.12.2024 10:30", "Nummer", "Name", "Zeile 01", "Zeile 60",
                                 "Seite 1 von 2", "Seite 2 von 2"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(text.contains(QStringLiteral("geheim"))) << "hidden columns are not printed";
    // The title appears once per page, twice for two pages.
    EXPECT_EQ(text.count(QStringLiteral("Testliste")), 2) << "the bands repeat on every page";

    // pdfinfo reports the page size in points; landscape means the first number (width) is larger
    // than the second.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString pageSize = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size: +([0-9.]+) x ([0-9.]+) pts \\(A4\\)")).match(pageSize);
    ASSERT_TRUE(size.hasMatch()) << pageSize.toStdString();
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble()) << "landscape";

    // The preview: A4 landscape with the margins, the same pages.
    bool shown = false;
    // Runs when the preview dialog appears and closes it with reject, so preview() returns and the
    // test goes on.
    whenShown<QPrintPreviewDialog>([&](QPrintPreviewDialog* preview) {
        shown = true;
        const QPageLayout layout = preview->printer()->pageLayout();
        EXPECT_EQ(layout.pageSize().id(), QPageSize::A4);
        EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
        const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
        // Each of the four margins is 12.7 mm.
        for (double m : {margins.left(), margins.top(), margins.right(), margins.bottom()})
            EXPECT_NEAR(m, 12.7, 0.05);
        auto* pages = preview->findChild<QPrintPreviewWidget*>();
        EXPECT_EQ(pages ? pages->pageCount() : 0, 2);
        preview->reject();
    });
    printer.preview();
    EXPECT_TRUE(shown);
}

// A year overview's 14 columns from a grid with narrow columns: the project names are printed whole,
// so that two projects of the same beginning can be told apart.
TEST(GridPrinterTest, ColumnsAreAsWideAsTheirTexts) {
    // A project column, twelve month columns and a total, 14 in all, each set only 60 wide in the
    // view.
    QStringList headers{QStringLiteral("Projekt")};
    for (int m = 1; m <= 12; ++m)
        headers << QStringLiteral("M%1").arg(m);
    headers << QStringLiteral("Gesamt");
    QStandardItemModel model(2, int(headers.size()));
    model.setHorizontalHeaderLabels(headers);
    // The two names differ only in their last character, so a name cut to fit the column would
    // print the same for both.
    const QString names[] = {QStringLiteral("Falkenau - Kläranlage Nord, Bauabschnitt 1"),
                             QStringLiteral("Falkenau - Kläranlage Nord, Bauabschnitt 2")};
    for (int r = 0; r < 2; ++r) {
        model.setItem(r, 0, new QStandardItem(names[r]));
        for (int c = 1; c < model.columnCount(); ++c)
            model.setItem(r, c, new QStandardItem(QStringLiteral("1.234,5%1").arg(r)));
    }
    QTableView view;
    view.setModel(&model);
    for (int c = 0; c < model.columnCount(); ++c)
        view.setColumnWidth(c, 60);
    ui::GridPrinter printer(model, QStringLiteral("Jahresübersicht 2026"));
    printer.takeColumnsFrom(view);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("jahr.pdf"));
    ASSERT_TRUE(printer.savePdf(pdf));
    // simplified joins line breaks and runs of spaces into single spaces, so each name can be
    // found as one piece of text.
    const QString text = pdfText(pdf).simplified();
    for (const QString& name : names)
        EXPECT_TRUE(text.contains(name)) << name.toStdString() << " in " << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("1.234,51")), 13);
}

} // namespace

int main(int argc, char** argv) {
    // Built first because the window and print tests need an application object; it takes its own
    // options out of argc and argv before gtest reads the rest.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
