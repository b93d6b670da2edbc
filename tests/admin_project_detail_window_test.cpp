// The project windows of "Auswertung Zeitraum", headless: "Projekte / User" and "Auswertung
// Projekt-Detailansicht" opened from the page "Projekte" by its buttons and by double-click, each
// with the project of its row (by number) and the window's period, and their printouts.
#include "AdminEvaluationFixture.h"
#include "AdminSession.h"
#include "Clock.h"
#include "HelpTestSupport.h"
#include "Messages.h"
#include "ProjectHoursChart.h"
#include "ReportPrinter.h"
#include "TFormAuswert_ProjUser.h"
#include "TFormAuswertung2.h"
#include "TFormAuswertung_ProjUserDetail.h"
#include "WindowTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPieSeries>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace hx;
using namespace hx::admin;
using namespace hx::admin::evaluation;

namespace {

// Collects the DATA_NR of each booking in the order the window holds them, so the tests check the
// loaded order as well as which bookings are there.
std::vector<int> numbers(const std::vector<PeriodBooking>& rows) {
    std::vector<int> nrs;
    for (const PeriodBooking& b : rows)
        nrs.push_back(b.dataNr);
    return nrs;
}

// Clicks once at the centre of the row's first cell and then double-clicks there, so the row is
// selected before the double-click arrives, as it would be for a user.
void doubleClickRow(QTableView* view, int row) {
    const QRect cell = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

// Each test starts from the filled test company, with the clock fixed and an administrator's
// "Auswertung Zeitraum" window set to March 2024 on its page "Projekte".
class ProjectWindows : public ::testing::Test {
protected:
    // The order matters: the session needs the database, a successful login and its settings
    // before the window is built on it, and the window must report ready before its dates are set.
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        database->useForPrograms();
        test::FillCompany(*database);
        // Booking 101 gets a note text, which the all-projects printout must show only while notes
        // are ticked.
        database->exec(
            QStringLiteral("update DATA set DATA_TEXT = 'Angebot besprochen' where DATA_NR = 101"));
        // Fixes "now" at 4 March 2024, 18:00, so the period and anything derived from today give
        // the same result on every run; TearDown resets it.
        Clock::set(QDateTime(QDate(2024, 3, 4), QTime(18, 0)));
        session = std::make_unique<AdminSession>();
        session->parseArguments({database->path(), QStringLiteral("chef"), QStringLiteral("geheim")});
        ASSERT_TRUE(session->connect(folder.path()));
        ASSERT_TRUE(session->CheckAdminLogin());
        ASSERT_TRUE(session->ReadAdminSettings());
        window = std::make_unique<TFormAuswertung2>(*session);
        window->show();
        ASSERT_TRUE(test::waitFor([&] { return window->ready(); }));
        window->DateEdit1->setText(QStringLiteral("01.03.2024"));
        window->DateEdit2->setText(QStringLiteral("31.03.2024"));
        // QLineEdit::setText does not emit editingFinished, so the signal is sent by hand to make
        // the window take the period 01.03.2024 to 31.03.2024.
        emit window->DateEdit2->editingFinished();
        window->PageControl1->setCurrentIndex(TFormAuswertung2::Projekte);
        // Six project rows in March with "Hauptprojekte" unticked; the main-project test expects
        // five once it is ticked.
        ASSERT_EQ(projectsGrid()->model()->rowCount(), 6);
    }
    // The window is destroyed before the session it was built on, and the fixed clock is released
    // last.
    void TearDown() override {
        window.reset();
        session.reset();
        Clock::reset();
    }
    QTableView* projectsGrid() const { return window->grids[TFormAuswertung2::Projekte]->view(); }
    // QComboBox::setCurrentIndex does not emit activated, so the signal is emitted explicitly for
    // the window to take the chosen project as a bound; a name the box lacks fails at findText's
    // -1.
    void chooseBound(QComboBox* box, const QString& name) {
        const int index = box->findText(name);
        ASSERT_GE(index, 0);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    // Collects the messages shown during a test; the F1 test checks that none appeared.
    ScriptedMessages messages;
    // Folder given to the session's connect call, removed with the fixture.
    QTemporaryDir folder;
    std::unique_ptr<test::TestDatabase> database;
    std::unique_ptr<AdminSession> session;
    std::unique_ptr<TFormAuswertung2> window;
};

// Two projects named "Alpha": each row opens its own project's users and bookings, by the button
// and by double-click, there by "De&tails alle User" and by double-click again.
TEST_F(ProjectWindows, ProjectRowOpensItsUsersAndTheirBookingsByNumber) {
    // One case per way of opening: the projects-grid row, the users expected in the first column,
    // the hours label and the booking numbers in the detail's default order.
    struct Case {
        const char* how;
        int row;
        QStringList users;
        QString total;
        std::vector<int> bookings;
    } cases[] = {
        {"Knopf, Alpha (10)", 0, {"anna", "carl"}, "5,00 Stunden", {105, 100}},
        {"Doppelklick, Alpha (16)", 1, {"bert"}, "1,50 Stunden", {103}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Row 0 is opened by the button "Projekte / User", row 1 by double-click, so both ways are
        // covered once.
        const bool byButton = c.row == 0;
        QStringList users;
        QString project, total, von, bis;
        // Start values that no open window would leave behind, so a window that never opens fails
        // the expectations instead of passing.
        int slices = -1;
        std::vector<int> viaButton, viaDoubleClick;
        int sortOrders = -1;
        bool boundsShown = true;
        // The handler is registered before the window is opened; it records what the window shows
        // and closes it with reject, and the expectations below read the captured values after the
        // opening call returns.
        test::whenShown<TFormAuswert_ProjUser>([&](TFormAuswert_ProjUser* w) {
            for (const QStringList& row : w->grid->rows())
                users << row.first();
            project = w->LabelProjekt->text();
            total = w->LabelStunden->text();
            von = w->LabelVon->text();
            bis = w->LabelBis->text();
            // Zero when the chart has no pie series, so the slice count can be compared with the
            // number of users.
            slices = w->chart->pieSeries() ? int(w->chart->pieSeries()->count()) : 0;
            // Registered before bDetails is clicked, as the outer handler is, so it sees the
            // detail window that click opens.
            test::whenShown<TFormAuswertung_ProjUserDetail>([&](TFormAuswertung_ProjUserDetail* d) {
                viaButton = numbers(d->bookings());
                sortOrders = d->ComboBoxSortierung->count();
                // For a single project neither bound label may be visible; only the all-projects
                // scope shows them.
                boundsShown = d->LabelProjektVon->isVisible() || d->LabelProjektBis->isVisible();
                d->reject();
            });
            w->bDetails->click();
            test::whenShown<TFormAuswertung_ProjUserDetail>([&](TFormAuswertung_ProjUserDetail* d) {
                viaDoubleClick = numbers(d->bookings());
                d->reject();
            });
            // Double-clicking the first user row must open the same bookings as "De&tails alle
            // User", so both lists are compared with one expected value.
            doubleClickRow(w->grid->view(), 0);
            w->reject();
        });
        if (byButton) {
            projectsGrid()->selectRow(c.row);
            window->bDetailsProjekt->click();
        } else {
            doubleClickRow(projectsGrid(), c.row);
        }
        EXPECT_EQ(project, QStringLiteral("Alpha"));
        EXPECT_EQ(users, c.users);
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(von, QStringLiteral("01.03.2024"));
        EXPECT_EQ(bis, QStringLiteral("31.03.2024"));
        // One pie slice per user of the project.
        EXPECT_EQ(slices, int(c.users.size()));
        EXPECT_EQ(viaButton, c.bookings);
        EXPECT_EQ(viaDoubleClick, c.bookings);
        // Two sort orders for a single project, against four in main-project mode and for all
        // projects.
        EXPECT_EQ(sortOrders, 2);
        EXPECT_FALSE(boundsShown);
    }
}

// With "Hauptprojekte" ticked a row opens the main project's and its sub-projects' bookings, sorted
// by project first; "Details &alle Projekte" is not offered then.
TEST_F(ProjectWindows, MainProjectRowOpensTheDetailInMainProjectMode) {
    // Ticking "Hauptprojekte" groups sub-projects under their main project, leaving five rows, and
    // hides "Details &alle Projekte".
    window->CheckBoxHaupt->setChecked(true);
    ASSERT_EQ(projectsGrid()->model()->rowCount(), 5);
    EXPECT_TRUE(window->bDetailsAlleProjekte->isHidden());
    // The main project's row; asserted by its first column so a change in the grid's order fails
    // here instead of opening another project.
    const int haupt = 4;
    ASSERT_EQ(window->grids[TFormAuswertung2::Projekte]->rows()[haupt].first(), QStringLiteral("Haupt"));
    std::vector<int> bookings;
    QString heading, name, sort;
    int sortOrders = -1;
    bool mainMode = false;
    test::whenShown<TFormAuswertung_ProjUserDetail>([&](TFormAuswertung_ProjUserDetail* d) {
        bookings = numbers(d->bookings());
        heading = d->LabelUeberschrift->text();
        name = d->LabelName->text();
        sort = d->ComboBoxSortierung->currentText();
        sortOrders = d->ComboBoxSortierung->count();
        mainMode = d->mainProjectMode();
        d->reject();
    });
    doubleClickRow(projectsGrid(), haupt);
    // Bookings of the main project and its sub-projects, ordered by project first as "Projekt +
    // Datum" sorts.
    EXPECT_EQ(bookings, (std::vector<int>{104, 107}));
    EXPECT_EQ(heading, QStringLiteral("Hauptprojekt"));
    EXPECT_EQ(name, QStringLiteral("Haupt"));
    EXPECT_EQ(sort, QStringLiteral("Projekt + Datum"));
    EXPECT_EQ(sortOrders, 4);
    EXPECT_TRUE(mainMode);
    // Unticking must show the all-projects button again.
    window->CheckBoxHaupt->setChecked(false);
    EXPECT_FALSE(window->bDetailsAlleProjekte->isHidden());
}

// "Details &alle Projekte": the projects within the window's bounds, reloaded in every sort order;
// the printout with and without notes, headed by the period.
TEST_F(ProjectWindows, AllProjectsKeepToTheBoundsAndPrintWithTheHeading) {
    // Lower and upper project bounds of the window; the all-projects detail must keep within Beta
    // to Haupt.
    chooseBound(window->ComboBox3, QStringLiteral("Beta"));
    chooseBound(window->ComboBox4, QStringLiteral("Haupt"));
    // Expected booking numbers for each sort order, in the order the detail lists them.
    struct Sort {
        QString name;
        std::vector<int> bookings;
    } sorts[] = {{QStringLiteral("nach Datum"), {104, 101, 106}},
                 {QStringLiteral("nach User"), {101, 106, 104}},
                 {QStringLiteral("Projekt + Datum"), {101, 106, 104}},
                 {QStringLiteral("Projekt + User"), {101, 106, 104}}};
    std::vector<std::vector<int>> loaded;
    QString lower, upper, name;
    QString withNotes, withoutNotes;
    QString layoutWith, layoutWithout;
    QTemporaryDir pdfs;
    // Loads the default layout of the report's layout name, saves the report as a PDF in pdfs and
    // returns its text with whitespace simplified, so headings split over lines still match; on a
    // layout error it returns an empty string after the failed expectation.
    auto print = [&](TFormAuswertung_ProjUserDetail* d) {
        const auto r = d->report();
        QString error;
        const auto layout = reports::ReportLayout::load(reports::ReportLayout::defaultFile(r.layout), &error);
        EXPECT_TRUE(layout) << error.toStdString();
        if (!layout) return QString();
        const QString file = pdfs.filePath(r.layout + QStringLiteral(".pdf"));
        EXPECT_TRUE(ui::ReportPrinter(*layout, r.table, r.header, r.layout).savePdf(file));
        return test::pdfText(file).simplified();
    };
    test::whenShown<TFormAuswertung_ProjUserDetail>([&](TFormAuswertung_ProjUserDetail* d) {
        // An empty string when the label is hidden, so a hidden bound fails the text comparison
        // below.
        lower = d->LabelProjektVon->isVisible() ? d->LabelProjektVon->text() : QString();
        upper = d->LabelProjektBis->isVisible() ? d->LabelProjektBis->text() : QString();
        name = d->projectName();
        for (const Sort& s : sorts) {
            // The bookings are read right after the index changes, so changing the sort order has
            // to reload them.
            d->ComboBoxSortierung->setCurrentIndex(d->ComboBoxSortierung->findText(s.name));
            loaded.push_back(numbers(d->bookings()));
        }
        // Notes are ticked when the window opens, so the first printout uses the layout with
        // notes.
        EXPECT_TRUE(d->notesTicked());
        layoutWith = d->report().layout;
        withNotes = print(d);
        // Unticking notes switches the layout from "ad_time6b" to "ad_time7".
        d->CheckBoxNotizen->setChecked(false);
        layoutWithout = d->report().layout;
        withoutNotes = print(d);
        d->reject();
    });
    window->bDetailsAlleProjekte->click();
    ASSERT_EQ(loaded.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(loaded[i], sorts[i].bookings) << sorts[i].name.toStdString();
    // The labels hold two spaces between the caption and the project name.
    EXPECT_EQ(lower, QStringLiteral("Projekt von  Beta"));
    EXPECT_EQ(upper, QStringLiteral("Projekt bis  Haupt"));
    EXPECT_EQ(name, QStringLiteral("Alle Projekte"));
    EXPECT_EQ(layoutWith, QStringLiteral("ad_time6b"));
    EXPECT_EQ(layoutWithout, QStringLiteral("ad_time7"));
    for (const QString& text : {withNotes, withoutNotes}) {
        EXPECT_TRUE(text.contains(QStringLiteral("Zeitraum vom 01.03.2024 bis 31.03.2024 ")))
            << text.toStdString();
        // For all projects the heading ends with the period; only a single project's heading names
        // the project after it.
        EXPECT_FALSE(text.contains(QStringLiteral("31.03.2024 Projekt"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Muster GmbH")));
        EXPECT_TRUE(text.contains(QStringLiteral("Bert Cramer")));
        // 300,00 is the sum of the listed bookings' minutes.
        EXPECT_TRUE(text.contains(QStringLiteral("300,00"))) << "the minutes' sum: " << text.toStdString();
    }
    EXPECT_TRUE(withNotes.contains(QStringLiteral("Angebot besprochen")));
    EXPECT_FALSE(withoutNotes.contains(QStringLiteral("Angebot besprochen")));
}

// The printout of one project names it in the heading; F1 in either window opens the period
// evaluation's help.
TEST_F(ProjectWindows, OneProjectsPrintoutNamesItAndF1OpensTheHelp) {
    // Built directly for project 11 "Beta" with the evaluation window's period, without going
    // through the grid.
    TFormAuswertung_ProjUserDetail detail(*session, window->period(),
                                          ProjectDetailScope::project(11, QStringLiteral("Beta")));
    detail.show();
    EXPECT_EQ(numbers(detail.bookings()), (std::vector<int>{101}));
    const auto r = detail.report();
    QString error;
    const auto layout = reports::ReportLayout::load(reports::ReportLayout::defaultFile(r.layout), &error);
    ASSERT_TRUE(layout) << error.toStdString();
    QTemporaryDir pdfs;
    const QString file = pdfs.filePath(QStringLiteral("beta.pdf"));
    ASSERT_TRUE(ui::ReportPrinter(*layout, r.table, r.header, r.layout).savePdf(file));
    const QString text = test::pdfText(file).simplified();
    // The heading of a single project's printout follows the period with "Projekt" and the name.
    EXPECT_TRUE(text.contains(QStringLiteral("Zeitraum vom 01.03.2024 bis 31.03.2024 Projekt Beta")))
        << text.toStdString();
    // 150,00 minutes, which the users window below shows as 150 / 60 = 2,50 hours.
    EXPECT_TRUE(text.contains(QStringLiteral("150,00")));
    TFormAuswert_ProjUser users(*session, window->period(), 11, QStringLiteral("Beta"));
    users.show();
    EXPECT_EQ(users.LabelStunden->text(), QStringLiteral("2,50 Stunden"));
    // Each dialog is made the active window before F1, so the help page opened belongs to it; the
    // message list is cleared so a message from the other dialog cannot count.
    for (QDialog* w : std::initializer_list<QDialog*>{&detail, &users}) {
        QApplication::setActiveWindow(w);
        messages.clear();
        EXPECT_TRUE(test::helpPageAfterF1(w).endsWith(QStringLiteral("hrx_admin_hilfe/2003.html")));
        EXPECT_TRUE(messages.texts().empty());
    }
}

} // namespace

// QApplication is created before the tests run, because the windows under test need a widget
// application.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
