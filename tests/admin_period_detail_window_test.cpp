// The detail windows of a user in "Auswertung Zeitraum", headless: opened through their buttons and
// by double-click for the rows' users and projects, the booking edits of the user-day detail with
// their questions and rights, and their printouts.
#include "AdminEvaluationFixture.h"
#include "AdminSession.h"
#include "Clock.h"
#include "HelpTestSupport.h"
#include "Messages.h"
#include "PrintTestSupport.h"
#include "TFormAuswertung2.h"
#include "TFormAuswertung_Change.h"
#include "TFormAuswertung_UserProjDetail.h"
#include "TFormAuswertung_UserTageDetail.h"
#include "TFormNotiz.h"
#include "WindowTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace hx;
using namespace hx::admin;
using namespace hx::admin::evaluation;
using test::whenShown;

namespace {

// Closes every dialog of type T that shows while it lives and remembers that one did.
template <class T> class DialogCloser {
public:
    // Polls on a 20 ms timer instead of waiting for the dialog, so it keeps acting while another
    // window's event loop holds the calling code. The timer starts here and stops when the object
    // is destroyed, so a closer covers exactly the scope it lives in.
    DialogCloser() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // Each tick scans every widget of the application; only visible instances of T count,
            // so a hidden one left over from an earlier check sets nothing.
            for (QWidget* w : QApplication::allWidgets())
                if (auto* dialog = qobject_cast<T*>(w); dialog && dialog->isVisible()) {
                    shown = true;
                    dialog->reject();
                }
        });
        timer_.start();
    }
    // Set on the first dialog closed and never reset; a new closer is needed for each separate
    // check.
    bool shown = false;

private:
    // Owned by the closer; the timeout lambda captures this, and the timer dies with the object,
    // so the lambda never outlives it.
    QTimer timer_;
};

// Closes a dialog when the check acting on it ends, also after a failed assertion.
struct RejectAtEnd {
    // Not owned; the dialog must still exist when this guard is destroyed.
    QDialog* dialog;
    // Also runs when an ASSERT inside a whenShown handler returns early, so the detail window
    // still closes and the click that opened it can return.
    ~RejectAtEnd() { dialog->reject(); }
};

// The events of a real double-click on a cell: press, release, double-click, release.
void doubleClick(QTableView* view, int row, int column) {
    const QModelIndex index = view->model()->index(row, column);
    // Scrolls first because visualRect of a row outside the visible area would give a point
    // outside the viewport, and the clicks would miss the cell.
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    // Press and release come before the double-click, as with a real mouse, so the view selects
    // the cell before it reacts to the double-click.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
}

// Linear search returning the first row whose cell in the given column equals text, or -1 when
// none does; callers check the result with EXPECT_GE or ASSERT_GE.
int rowOf(const EvaluationGrid& grid, int column, const QString& text) {
    for (std::size_t i = 0; i < grid.rows().size(); ++i)
        if (grid.rows()[i].at(column) == text) return int(i);
    return -1;
}

// What a detail window showed when it opened.
struct Opened {
    QString caption;
    // The bookings, users and projects vectors run in parallel, one entry per booking in the
    // window's order, so index i of each describes the same booking.
    std::vector<int> bookings;
    std::vector<int> users;
    std::vector<int> projects;
};

// The handler is registered before open is called, because open is what makes the window appear.
// If no window of type T shows, the caption stays empty and the vectors stay empty.
template <class T> Opened openedBy(const std::function<void()>& open) {
    Opened opened;
    whenShown<T>([&](T* w) {
        opened.caption = w->windowTitle();
        for (const PeriodBooking& b : w->bookings()) {
            opened.bookings.push_back(b.dataNr);
            opened.users.push_back(b.userNr);
            opened.projects.push_back(b.projNr);
        }
        // Rejecting closes the window so that the click or double-click made inside open can
        // return.
        w->reject();
    });
    open();
    return opened;
}

class PeriodDetailWindows : public ::testing::Test {
protected:
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        database->useForPrograms();
        test::FillCompany(*database);
        // Booking 100 gets a known note text, which the printout test looks for to tell whether
        // notes were printed.
        database->exec(QStringLiteral("update DATA set DATA_TEXT = 'Kundentermin Nord' where DATA_NR = 100"));
        // The clock is fixed at 4 March 2024, 18:00, so results do not depend on the day the tests
        // run; TearDown resets it.
        Clock::set(QDateTime(QDate(2024, 3, 4), QTime(18, 0)));
    }
    void TearDown() override { Clock::reset(); }

    // "Auswertung Zeitraum" for March, logged in as the user given.
    std::unique_ptr<TFormAuswertung2> openPeriod(const char* user, const char* password) {
        // Each call makes a new session and replaces the previous one, so a test can log in again
        // as another user.
        session = std::make_unique<AdminSession>();
        session->parseArguments({database->path(), QString::fromLatin1(user), QString::fromLatin1(password)});
        EXPECT_TRUE(session->connect(folder.path()));
        EXPECT_TRUE(session->CheckAdminLogin());
        EXPECT_TRUE(session->ReadAdminSettings());
        auto window = std::make_unique<TFormAuswertung2>(*session);
        window->show();
        // Waits until the window reports ready before changing the dates.
        EXPECT_TRUE(test::waitFor([&] { return window->ready(); }));
        window->DateEdit1->setText(QStringLiteral("01.03.2024"));
        window->DateEdit2->setText(QStringLiteral("31.03.2024"));
        // setText does not emit editingFinished, so the signal is emitted by hand, as when a user
        // leaves the field. Otherwise the window would keep the period it had before.
        emit window->DateEdit2->editingFinished();
        return window;
    }
    // setCurrentIndex does not emit activated, which Qt emits only on user interaction, so the
    // signal is sent explicitly. A name that is not found gives index -1, which clears the box.
    static void chooseUser(QComboBox* box, const QString& name) {
        box->setCurrentIndex(box->findText(name));
        emit box->activated(box->currentIndex());
    }
    // Gives 1 while the booking is stored and 0 once it is deleted.
    int stored(int dataNr) const {
        return database->scalar(QStringLiteral("select count(*) from DATA where DATA_NR = %1").arg(dataNr))
            .toInt();
    }

    // The answers queued with queueAnswer are the ones the delete test uses for the question
    // "Datensatz löschen?", and texts() lists the messages shown.
    ScriptedMessages messages;
    QTemporaryDir folder;
    std::unique_ptr<test::TestDatabase> database;
    std::unique_ptr<AdminSession> session;
};

// Every way into the two windows opens them for the user and project number of the row chosen,
// over the evaluation's period: bert's "Alpha" is another project than anna's.
TEST_F(PeriodDetailWindows, ButtonsAndDoubleClicksOpenTheDetailsOfTheRowsNumbers) {
    // All cases share this window and run in order, and the state carries over: the second case
    // relies on the User / Tage page that the first case set, and the last case relies on the User
    // / Projekte page and grid set by the fourth.
    auto window = openPeriod("chef", "geheim");
    auto& w = *window;
    const QString annaDays = QStringLiteral("Auswertung User/Tage Detailansicht User anna");
    struct Case {
        const char* what;
        std::function<Opened()> open;
        QString caption;
        std::vector<int> bookings;
        int user;
        // Left empty when a case does not check project numbers, as for the user-day windows.
        std::optional<int> project;
    } cases[] = {
        {"User / Tage: De&tails",
         [&] {
             w.PageControl1->setCurrentIndex(TFormAuswertung2::UserTage);
             return openedBy<TFormAuswertung_UserTageDetail>([&] { w.bDetailsUserTage->click(); });
         },
         annaDays,
         {100, 101, 102, 106, 107},
         2,
         {}},
        {"User / Tage: double-click",
         [&] {
             chooseUser(w.ComboBox2, QStringLiteral("bert"));
             return openedBy<TFormAuswertung_UserTageDetail>(
                 [&] { doubleClick(w.grids[TFormAuswertung2::UserTage]->view(), 0, 1); });
         },
         QStringLiteral("Auswertung User/Tage Detailansicht User bert"),
         {103, 104},
         3,
         {}},
        {"Gruppen: double-click on carl's row",
         [&] {
             w.PageControl1->setCurrentIndex(TFormAuswertung2::Gruppen);
             // The row is looked up by the user's name in column 0 rather than taken at a fixed
             // index.
             const int row = rowOf(*w.grids[TFormAuswertung2::Gruppen], 0, QStringLiteral("carl"));
             EXPECT_GE(row, 0);
             return openedBy<TFormAuswertung_UserTageDetail>(
                 [&] { doubleClick(w.grids[TFormAuswertung2::Gruppen]->view(), row, 2); });
         },
         QStringLiteral("Auswertung User/Tage Detailansicht User carl"),
         {105},
         4,
         {}},
        {"User / Projekte: De&tails on bert's Alpha",
         [&] {
             w.PageControl1->setCurrentIndex(TFormAuswertung2::UserProjekte);
             chooseUser(w.ComboBox1, QStringLiteral("bert"));
             const int row = rowOf(*w.grids[TFormAuswertung2::UserProjekte], 0, QStringLiteral("Alpha"));
             EXPECT_GE(row, 0);
             // The row is selected before the button is clicked, because "De&tails" opens the
             // selected row.
             w.grids[TFormAuswertung2::UserProjekte]->view()->selectRow(row);
             return openedBy<TFormAuswertung_UserProjDetail>([&] { w.bDetailsUserProjekte->click(); });
         },
         QStringLiteral("Auswertung User bert / Detailansicht Projekt Alpha"),
         {103},
         3,
         16},
        {"User / Projekte: double-click on anna's Alpha",
         [&] {
             chooseUser(w.ComboBox1, QStringLiteral("anna"));
             const int row = rowOf(*w.grids[TFormAuswertung2::UserProjekte], 0, QStringLiteral("Alpha"));
             EXPECT_GE(row, 0);
             return openedBy<TFormAuswertung_UserProjDetail>(
                 [&] { doubleClick(w.grids[TFormAuswertung2::UserProjekte]->view(), row, 1); });
         },
         QStringLiteral("Auswertung User anna / Detailansicht Projekt Alpha"),
         {100},
         2,
         10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Opened opened = c.open();
        EXPECT_EQ(opened.caption, c.caption);
        EXPECT_EQ(opened.bookings, c.bookings);
        // The bookings are compared first, so an empty list cannot pass this check unnoticed.
        for (int user : opened.users)
            EXPECT_EQ(user, c.user);
        if (c.project)
            for (int project : opened.projects)
                EXPECT_EQ(project, *c.project);
    }
}

// "&Löschen" asks first; the answer "Abbrechen" keeps the booking, "OK" deletes it at once, the list
// is read again and, once the window closes, the page shows the new figures.
TEST_F(PeriodDetailWindows, DeleteAsksAndTheListAndPageAreReadAgain) {
    auto window = openPeriod("chef", "geheim");
    window->PageControl1->setCurrentIndex(TFormAuswertung2::UserTage);
    // The summary label is read before the delete, so the test can show afterwards that the page
    // changed.
    const QString before = window->Label15->text();
    bool acted = false;
    whenShown<TFormAuswertung_UserTageDetail>([&](TFormAuswertung_UserTageDetail* detail) {
        acted = true;
        const RejectAtEnd close{detail};
        EXPECT_TRUE(detail->bLoeschen->isEnabled());
        // Row 1 is selected, and the assertion makes sure it is booking 101, so both clicks act on
        // a known booking.
        detail->grid->view()->selectRow(1);
        ASSERT_EQ(detail->bookings()[1].dataNr, 101);
        messages.clear();
        // The first answer declines, so the booking and the list of five rows must stay as they
        // were.
        messages.queueAnswer(false);
        detail->bLoeschen->click();
        EXPECT_EQ(messages.texts(), std::vector<QString>{QStringLiteral("Datensatz löschen?")});
        EXPECT_EQ(stored(101), 1);
        EXPECT_EQ(detail->bookings().size(), 5u);
        messages.queueAnswer(true);
        detail->bLoeschen->click();
        EXPECT_EQ(stored(101), 0);
        // After the confirmed delete the list is read again: four rows remain, and booking 102
        // moves up to index 1.
        ASSERT_EQ(detail->bookings().size(), 4u);
        EXPECT_EQ(detail->grid->rows().size(), 4u);
        EXPECT_EQ(detail->bookings()[1].dataNr, 102);
    });
    // The click returns only once the handler has closed the detail window; the page is checked
    // after that.
    window->bDetailsUserTage->click();
    ASSERT_TRUE(acted);
    EXPECT_NE(window->Label15->text(), before);
    EXPECT_EQ(window->Label15->text(), QStringLiteral("7,00 Stunden"));
}

// A double-click on "Notiz" opens the note dialog, elsewhere the change dialog, for an
// administrator; a statistics-only administrator sees the list with the edit buttons disabled and a
// double-click opens nothing.
TEST_F(PeriodDetailWindows, EditDialogsByDoubleClickAndDisabledForStatisticsOnly) {
    struct Case {
        const char *user, *password;
        bool allowed;
    } cases[] = {{"chef", "geheim", true}, {"statistik", "zahlen", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        auto window = openPeriod(c.user, c.password);
        window->PageControl1->setCurrentIndex(TFormAuswertung2::UserTage);
        bool acted = false;
        whenShown<TFormAuswertung_UserTageDetail>([&](TFormAuswertung_UserTageDetail* detail) {
            acted = true;
            const RejectAtEnd close{detail};
            EXPECT_EQ(detail->bookings().size(), 5u);
            // Only the three edit buttons depend on the right; printing and export stay enabled
            // for both logins.
            for (QPushButton* b : {detail->bEinfuegen, detail->bAendern, detail->bLoeschen})
                EXPECT_EQ(b->isEnabled(), c.allowed) << b->text().toStdString();
            for (QPushButton* b : {detail->bDrucken, detail->bExport})
                EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
            EXPECT_TRUE(detail->CheckBoxNotizen->isChecked());
            {
                DialogCloser<hx::evaluation::TFormNotiz> notes;
                DialogCloser<hx::evaluation::TFormAuswertung_Change> changes;
                // Row 0, note column: only the note dialog may open, and only with the right to
                // edit.
                doubleClick(detail->grid->view(), 0, TFormAuswertung_UserTageDetail::kNotiz);
                EXPECT_EQ(notes.shown, c.allowed);
                EXPECT_FALSE(changes.shown);
            }
            {
                DialogCloser<hx::evaluation::TFormNotiz> notes;
                DialogCloser<hx::evaluation::TFormAuswertung_Change> changes;
                // Any column other than the note column opens the change dialog for an
                // administrator.
                doubleClick(detail->grid->view(), 0, TFormAuswertung_UserTageDetail::kProjekt);
                EXPECT_FALSE(notes.shown);
                EXPECT_EQ(changes.shown, c.allowed);
            }
            // The closers reject the dialogs, so both double-clicks leave the bookings unchanged.
            EXPECT_EQ(detail->bookings().size(), 5u);
            messages.clear();
            // The detail window is made active so the F1 key reaches it; it must lead to help page
            // 2003 without showing any message.
            QApplication::setActiveWindow(detail);
            EXPECT_TRUE(test::helpPageAfterF1(detail).endsWith(QStringLiteral("hrx_admin_hilfe/2003.html")));
            EXPECT_TRUE(messages.texts().empty());
        });
        window->bDetailsUserTage->click();
        EXPECT_TRUE(acted);
    }
}

// "&Drucken" shows the print preview; saved as PDF it has the period's heading (with the project
// for the project detail) and the notes only while the box is ticked.
TEST_F(PeriodDetailWindows, PrintoutsCarryTheHeadingAndTheNotesByTheBox) {
    // Printing is checked with the statistics-only login, whose print button the edit test above
    // expects to be enabled.
    auto window = openPeriod("statistik", "zahlen");
    QTemporaryDir dir;
    // Clicks "&Drucken" and saves the preview as PDF; the PDF's text.
    auto printed = [&](QPushButton* drucken, const QString& name) {
        const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
        bool previewShown = false;
        // The preview handling is set up before the click, and previewShown reports whether a
        // preview appeared.
        test::savePreviewAsPdf(pdf, previewShown);
        drucken->click();
        EXPECT_TRUE(previewShown);
        // simplified() collapses line breaks and repeated spaces, so headings split across PDF
        // lines still match.
        return test::pdfText(pdf).simplified();
    };
    struct Case {
        const char* name;
        bool notes;
        QString heading;
    } cases[] = {
        {"days_notes", true, QStringLiteral("Zeitraum vom 01.03.2024 bis 31.03.2024")},
        {"days", false, QStringLiteral("Zeitraum vom 01.03.2024 bis 31.03.2024")},
        {"project_notes", true, QStringLiteral("Zeitraum vom 01.03.2024 bis 31.03.2024 / Projekt Alpha")},
        {"project", false, QStringLiteral("Zeitraum vom 01.03.2024 bis 31.03.2024 / Projekt Alpha")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString text;
        const QString name = QString::fromLatin1(c.name);
        // The name prefix picks the window: "days" uses the user-day detail, anything else uses
        // the project detail.
        if (name.startsWith(QStringLiteral("days"))) {
            window->PageControl1->setCurrentIndex(TFormAuswertung2::UserTage);
            whenShown<TFormAuswertung_UserTageDetail>([&](TFormAuswertung_UserTageDetail* detail) {
                // The box is set before the report is read, because the report's layout follows
                // the box.
                detail->CheckBoxNotizen->setChecked(c.notes);
                EXPECT_EQ(detail->report().layout,
                          c.notes ? kLayoutUserDayDetailNotes : kLayoutUserDayDetail);
                text = printed(detail->bDrucken, name);
                detail->reject();
            });
            window->bDetailsUserTage->click();
            EXPECT_TRUE(text.contains(QStringLiteral("Auswertung Zeitraum: User / Tage Detailansicht")));
            EXPECT_TRUE(text.contains(QStringLiteral("Versteckt"))) << "hidden projects are listed";
        } else {
            window->PageControl1->setCurrentIndex(TFormAuswertung2::UserProjekte);
            // The project detail opens for the selected row of the User / Projekte grid, so the
            // Alpha row is selected before the button is clicked.
            const int row = rowOf(*window->grids[TFormAuswertung2::UserProjekte], 0, QStringLiteral("Alpha"));
            ASSERT_GE(row, 0);
            window->grids[TFormAuswertung2::UserProjekte]->view()->selectRow(row);
            whenShown<TFormAuswertung_UserProjDetail>([&](TFormAuswertung_UserProjDetail* detail) {
                detail->CheckBoxNotizen->setChecked(c.notes);
                EXPECT_EQ(detail->report().layout,
                          c.notes ? kLayoutUserProjectDetailNotes : kLayoutUserProjectDetail);
                text = printed(detail->bDrucken, name);
                messages.clear();
                QApplication::setActiveWindow(detail);
                EXPECT_TRUE(test::helpPageAfterF1(detail).endsWith(QStringLiteral("hrx_admin_hilfe/2003.html")));
                EXPECT_TRUE(messages.texts().empty());
                detail->reject();
            });
            window->bDetailsUserProjekte->click();
            // The project printout must contain only Alpha's bookings.
            EXPECT_FALSE(text.contains(QStringLiteral("Beta")));
        }
        EXPECT_TRUE(text.contains(c.heading)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Muster GmbH"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("User: anna"))) << text.toStdString();
        // The note text of booking 100 appears exactly when the notes box is ticked.
        EXPECT_EQ(text.contains(QStringLiteral("Kundentermin Nord")), c.notes) << text.toStdString();
    }
}

} // namespace

int main(int argc, char** argv) {
    // The QApplication is created before the tests, because every widget the tests create needs
    // it.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
