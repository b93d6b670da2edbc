// The windows "Tagesauswertung", "Auswertung Detail" and "Auswertung Zeitraum", headless: the menu
// entries of the admin main window for both rights, the one period of every page, the printed
// reports and the booking buttons refused to statistics-only administrators.
#include "AdminEvaluationFixture.h"
#include "AdminSession.h"
#include "Clock.h"
#include "HelpTestSupport.h"
#include "Messages.h"
#include "ReportPrinter.h"
#include "TFormAdminMain.h"
#include "TFormAuswert1.h"
#include "TFormAuswert1Detail.h"
#include "TFormAuswertung2.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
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

namespace {

// Acts on a window of type T once it has shown and loaded its first page (from a timer, never inside
// one of its loads).
template <class T> void whenReady(std::function<void(T*)> act) {
    // The timer is created on the heap with no parent because the window it waits for opens only
    // after whenReady has returned; it deletes itself once it has acted.
    auto* timer = new QTimer;
    timer->setInterval(20);
    // The timer polls every 20 ms. The lambda holds copies of the timer pointer and of the action,
    // so both stay valid after whenReady has returned.
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        for (QWidget* w : QApplication::allWidgets()) {
            auto* window = qobject_cast<T*>(w);
            // Hidden windows and windows still loading their first page are skipped, so act never
            // sees a half-filled page.
            if (!window || !window->isVisible() || !window->ready()) continue;
            // The timer is stopped before act runs, so no later tick can act on the same window a
            // second time. deleteLater frees the timer once control is back in the event loop.
            timer->stop();
            timer->deleteLater();
            act(window);
            return;
        }
    });
    timer->start();
}

// Cancels the window's next load through its progress dialog, with "Abbrechen" or Esc as the user
// does once it shows. The dialog is set up right after the load starts; the cancel is queued ahead
// of the load's report of its end, so the load is cancelled however fast it is.
class CancelNextLoad : public QObject {
public:
    // Installs itself as event filter on the window. Destroying a QObject removes it from the
    // filters of the objects it watches, so the tests keep it in a block around exactly one load.
    CancelNextLoad(QWidget* window, bool escape) : window_(window), escape_(escape) {
        window->installEventFilter(this);
    }
    // Set only after the dialog was found and Esc or the button was sent. The tests assert it, so
    // a cancel that never reached the dialog fails the test.
    bool pressed = false;

protected:
    // The first child added to the window is taken as the sign that the load has set up its
    // dialog. queued_ makes the cancel be posted once, however many children follow.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::ChildAdded && !queued_) {
            queued_ = true;
            // Acting is deferred to a posted event because ChildAdded can arrive while the child
            // is still being built. HighEventPriority places this event in front of normally
            // posted events.
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
        }
        // Returns false so ChildAdded still reaches the window.
        return false;
    }
    void customEvent(QEvent*) override {
        // The dialog is found by its object name, so renaming it in a window leaves pressed false
        // in every cancel test.
        auto* progress = window_->findChild<QProgressDialog*>(QStringLiteral("LoadProgress"));
        if (!progress) return;
        progress->show();
        if (escape_) {
            QTest::keyClick(progress, Qt::Key_Escape);
        } else {
            // Takes the first push button under the dialog and clicks it only when its caption is
            // "Abbrechen"; any other caption leaves pressed false.
            auto* button = progress->findChild<QPushButton*>();
            if (!button || button->text() != QStringLiteral("Abbrechen")) return;
            button->click();
        }
        pressed = true;
    }

private:
    // The watched window, not owned.
    QWidget* window_;
    bool escape_;
    // Guards against posting more than one cancel per object.
    bool queued_ = false;
};

// Each test gets its own filled test database, a temporary folder for the session and a
// ScriptedMessages whose texts and queued answers the tests check and set.
class EvaluationWindows : public ::testing::Test {
protected:
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        database->useForPrograms();
        test::FillCompany(*database);
        // Pins the clock to 18:00 on 04.03.2024, so windows that start on the current day open on
        // that day. TearDown resets it.
        Clock::set(QDateTime(QDate(2024, 3, 4), QTime(18, 0)));
    }
    void TearDown() override { Clock::reset(); }
    // Logs a user in as the program's arguments would: database path, user name, password. EXPECT
    // rather than ASSERT lets a failed step be reported while the session is still returned.
    std::unique_ptr<AdminSession> login(const char* user, const char* password) {
        auto session = std::make_unique<AdminSession>();
        session->parseArguments({database->path(), QString::fromLatin1(user), QString::fromLatin1(password)});
        EXPECT_TRUE(session->connect(folder.path()));
        EXPECT_TRUE(session->CheckAdminLogin());
        EXPECT_TRUE(session->ReadAdminSettings());
        return session;
    }
    // Both texts are set first and only DateEdit2's editingFinished is emitted, as when the user
    // leaves the second field. That starts the load, and the tests read the page right after this
    // returns.
    static void setPeriod(TFormAuswertung2& window, const QString& von, const QString& bis) {
        window.DateEdit1->setText(von);
        window.DateEdit2->setText(bis);
        emit window.DateEdit2->editingFinished();
    }

    ScriptedMessages messages;
    QTemporaryDir folder;
    std::unique_ptr<test::TestDatabase> database;
};

// "Auswertung" › both entries, as a user reaches them: offered to administrators and to
// statistics-only administrators, each opening its window with the day's or period's figures.
TEST_F(EvaluationWindows, MenuEntriesOpenTheEvaluationsForBothRights) {
    // The two rights: the detail test below shows that statistik is refused the booking buttons
    // that chef gets.
    struct Case {
        const char *user, *password;
    } cases[] = {{"chef", "geheim"}, {"statistik", "zahlen"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        // A fresh session and main window for each user, started with the same arguments login()
        // uses.
        AdminSession session;
        TFormAdminMain main(session,
                            {database->path(), QString::fromLatin1(c.user), QString::fromLatin1(c.password)});
        main.show();
        // Waits up to 10 s for the main window's start, login included, before the menu is looked
        // at.
        ASSERT_TRUE(test::waitFor([&] { return main.startupComplete(); }, 10000));
        EXPECT_TRUE(main.Auswertung1->menuAction()->isVisible());
        QString dayTotal;
        // Registered before trigger(). The window is opened by trigger(); this timer reads the
        // total and closes it with reject(), after which the result is checked.
        whenReady<TFormAuswert1>([&](TFormAuswert1* w) {
            dayTotal = w->L_stunden->text();
            w->reject();
        });
        main.Tagesauswertung1->trigger();
        // The total of 04.03.2024, the day the pinned clock makes today; the cancel test finds the
        // same figure for that day.
        EXPECT_EQ(dayTotal, QStringLiteral("9,17 Stunden"));
        int rows = -1;
        // March is set as the period; setPeriod returns with the page loaded, so its row count is
        // read right away.
        whenReady<TFormAuswertung2>([&](TFormAuswertung2* w) {
            setPeriod(*w, QStringLiteral("01.03.2024"), QStringLiteral("31.03.2024"));
            rows = w->grids[TFormAuswertung2::Gesamt]->view()->model()->rowCount();
            w->reject();
        });
        main.AuswertungZeitraum1->trigger();
        EXPECT_EQ(rows, 3);
    }
}

TEST_F(EvaluationWindows, DayEvaluationKeepsBothPagesOnOneDayAndShowsTheUsersProjects) {
    auto session = login("chef", "geheim");
    // Built directly on the logged-in session, without the main window.
    TFormAuswert1 window(*session);
    window.show();
    ASSERT_TRUE(test::waitFor([&] { return window.ready(); }));
    EXPECT_EQ(window.ComboBox1->count(), 2) << "carl is disabled";
    // Changing Calendar1 moves Calendar2 and the first year box to the same day.
    window.Calendar1->setSelectedDate(QDate(2024, 3, 5));
    EXPECT_EQ(window.Calendar2->selectedDate(), QDate(2024, 3, 5));
    EXPECT_EQ(window.yearBoxes[0]->currentText(), QStringLiteral("2024"));
    // The other way round, Calendar2 moves Calendar1. On the User page, 04.03.2024 sums to 6,50
    // hours over two rows.
    window.Calendar2->setSelectedDate(QDate(2024, 3, 4));
    window.PageControl1->setCurrentIndex(TFormAuswert1::User);
    EXPECT_EQ(window.Calendar1->selectedDate(), QDate(2024, 3, 4));
    EXPECT_EQ(window.lSumStdUser->text(), QStringLiteral("6,50 Stunden"));
    EXPECT_EQ(window.gridUser->rows().size(), 2u);
}

TEST_F(EvaluationWindows, DetailHidesTheBookingButtonsFromStatisticsOnlyAdministrators) {
    // statistik runs first. chef's pass deletes booking 100, so in the other order statistik's
    // pass would find it already gone.
    for (auto [user, password, allowed] :
         {std::tuple{"statistik", "zahlen", false}, {"chef", "geheim", true}}) {
        SCOPED_TRACE(user);
        auto session = login(user, password);
        // The detail of user 2 on 04.03.2024, which lists three bookings.
        TFormAuswert1Detail detail(*session, 2, QDate(2024, 3, 4));
        detail.show();
        EXPECT_EQ(detail.bookings().size(), 3u);
        EXPECT_EQ(detail.bEinfuegen->isVisible(), allowed);
        EXPECT_EQ(detail.bLoeschen->isVisible(), allowed);
        messages.clear();
        detail.grid->view()->selectRow(0);
        // Yes is queued for the delete question ahead of time, so a refused delete cannot come
        // from a No.
        messages.queueAnswer(true);
        // Called directly, past the hidden button, so the refusal is checked beyond the button's
        // visibility.
        detail.LoeschenClick();
        // Row 0 is booking 100: none left after chef's delete, one after statistik's attempt.
        EXPECT_EQ(database->scalar(QStringLiteral("select count(*) from DATA where DATA_NR = 100")).toInt(),
                  allowed ? 0 : 1);
    }
}

// F1 opens each window's help page; Enter in the fields named for it moves on to the next control
// (leaving a date field reloads the period) and never closes the window.
TEST_F(EvaluationWindows, HelpKeyAndEnterMovingToTheNextField) {
    auto session = login("chef", "geheim");
    TFormAuswert1 day(*session);
    day.show();
    ASSERT_TRUE(test::waitFor([&] { return day.ready(); }));
    // hasFocus() is true only in the active window, so the window is made active before any focus
    // check.
    QApplication::setActiveWindow(&day);
    day.monthBoxes[TFormAuswert1::Gesamt]->setFocus();
    // Return on the first month box moves focus on to its year box.
    QTest::keyClick(day.monthBoxes[TFormAuswert1::Gesamt], Qt::Key_Return);
    EXPECT_TRUE(day.yearBoxes[TFormAuswert1::Gesamt]->hasFocus());
    day.PageControl1->setCurrentIndex(TFormAuswert1::User);
    // On the User page, Return in the user list and in the month box must take focus off the field
    // and leave the window open.
    for (QWidget* field :
         std::initializer_list<QWidget*>{day.ComboBox1, day.monthBoxes[TFormAuswert1::User]}) {
        SCOPED_TRACE(field->objectName().toStdString());
        field->setFocus();
        ASSERT_TRUE(field->hasFocus());
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_FALSE(field->hasFocus());
        EXPECT_TRUE(day.isVisible());
    }
    // Cleared so that the check after F1 sees only messages raised by the help request, and none
    // may appear.
    messages.clear();
    EXPECT_TRUE(test::helpPageAfterF1(&day).endsWith(QStringLiteral("hrx_admin_hilfe/2002.html")));
    EXPECT_TRUE(messages.texts().empty());
    day.reject();

    TFormAuswertung2 period(*session);
    period.show();
    ASSERT_TRUE(test::waitFor([&] { return period.ready(); }));
    QApplication::setActiveWindow(&period);
    period.DateEdit1->setFocus();
    period.DateEdit1->setText(QStringLiteral("01.03.2024"));
    QTest::keyClick(period.DateEdit1, Qt::Key_Return);
    ASSERT_TRUE(period.DateEdit2->hasFocus());
    period.DateEdit2->setText(QStringLiteral("31.03.2024"));
    // Key_Enter is the keypad key; here it must act as Return did in DateEdit1.
    QTest::keyClick(period.DateEdit2, Qt::Key_Enter);
    EXPECT_FALSE(period.DateEdit2->hasFocus());
    EXPECT_TRUE(period.isVisible());
    // Leaving DateEdit2 loaded the period: both dates were taken, and March sums to 12,17 hours.
    EXPECT_EQ(period.period().von, QDate(2024, 3, 1));
    EXPECT_EQ(period.period().bis, QDate(2024, 3, 31));
    EXPECT_EQ(period.L_stunden->text(), QStringLiteral("12,17 Stunden"));
    messages.clear();
    EXPECT_TRUE(test::helpPageAfterF1(&period).endsWith(QStringLiteral("hrx_admin_hilfe/2003.html")));
    EXPECT_TRUE(messages.texts().empty());
}

// A cancelled load leaves either window usable: no figures of the cancelled load nor of an earlier
// period stay on the page or in its printout, and the next load fills it again.
TEST_F(EvaluationWindows, CancelledLoadLeavesAnEmptyPageAndAUsableWindow) {
    auto session = login("chef", "geheim");
    TFormAuswertung2 window(*session);
    window.show();
    ASSERT_TRUE(test::waitFor([&] { return window.ready(); }));
    // One pass with the button and one with Esc. Each pass first loads March, so the page holds
    // figures that the cancel must clear.
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Esc" : "Abbrechen");
        setPeriod(window, QStringLiteral("01.03.2024"), QStringLiteral("31.03.2024"));
        ASSERT_EQ(window.grids[TFormAuswertung2::Gesamt]->rows().size(), 3u);
        {
            // The filter lives only for this block, so the reload further down is not cancelled.
            CancelNextLoad cancel(&window, escape);
            // A one-day period whose load is cancelled as soon as its progress dialog appears.
            setPeriod(window, QStringLiteral("04.03.2024"), QStringLiteral("04.03.2024"));
            ASSERT_TRUE(cancel.pressed);
        }
        EXPECT_TRUE(window.isVisible());
        // After the cancel no load is running, the tabs respond again, and neither the grid, the
        // total nor the report table keeps March's figures.
        EXPECT_FALSE(window.loading());
        EXPECT_TRUE(window.PageControl1->isEnabled());
        EXPECT_TRUE(window.grids[TFormAuswertung2::Gesamt]->rows().empty());
        EXPECT_TRUE(window.L_stunden->text().isEmpty()) << window.L_stunden->text().toStdString();
        EXPECT_EQ(window.report(TFormAuswertung2::Gesamt).table.rowCount(), 0);
        // Leaving the date field again loads the period shown.
        emit window.DateEdit2->editingFinished();
        // The uncancelled load of 04.03.2024 sums to 9,17 hours.
        EXPECT_EQ(window.L_stunden->text(), QStringLiteral("9,17 Stunden"));
        EXPECT_FALSE(window.grids[TFormAuswertung2::Gesamt]->rows().empty());
    }

    // The day window is checked the same way with the button only, starting from 04.03.2024 at
    // 9,17 hours.
    TFormAuswert1 day(*session);
    day.show();
    ASSERT_TRUE(test::waitFor([&] { return day.ready(); }));
    ASSERT_EQ(day.L_stunden->text(), QStringLiteral("9,17 Stunden"));
    {
        CancelNextLoad cancel(&day, false);
        // Picking 05.03.2024 starts the load that gets cancelled.
        day.Calendar2->setSelectedDate(QDate(2024, 3, 5));
        ASSERT_TRUE(cancel.pressed);
    }
    EXPECT_FALSE(day.loading());
    EXPECT_TRUE(day.L_stunden->text().isEmpty()) << day.L_stunden->text().toStdString();
    EXPECT_TRUE(day.gridGesamt->rows().empty());
    // Going back to 04.03.2024 loads again and shows its total.
    day.Calendar2->setSelectedDate(QDate(2024, 3, 4));
    EXPECT_EQ(day.L_stunden->text(), QStringLiteral("9,17 Stunden"));
}

// Every page reads the one period; each report prints it in its heading, with its sums.
TEST_F(EvaluationWindows, EveryPageAndReportUsesTheSharedPeriod) {
    auto session = login("chef", "geheim");
    TFormAuswertung2 window(*session);
    window.show();
    ASSERT_TRUE(test::waitFor([&] { return window.ready(); }));
    // March is loaded once; each page below is only switched to, never given a period of its own.
    setPeriod(window, QStringLiteral("01.03.2024"), QStringLiteral("31.03.2024"));
    EXPECT_EQ(window.L_stunden->text(), QStringLiteral("12,17 Stunden"));
    // Per page: the rows its grid shows and texts its PDF must hold.
    struct Page {
        TFormAuswertung2::Page page;
        int rows;
        QStringList printed; // besides the heading
    } pages[] = {
        {TFormAuswertung2::Gesamt,
         3,
         {QStringLiteral("12,17"), QStringLiteral("366,67"), QStringLiteral("Muster GmbH")}},
        {TFormAuswertung2::UserProjekte,
         4,
         {QStringLiteral("940,00"), QStringLiteral("9,50 Stunden"), QStringLiteral("User: anna")}},
        {TFormAuswertung2::UserTage,
         2,
         {QStringLiteral("9,17"), QStringLiteral("-1,83"), QStringLiteral("Alpha, Beta")}},
        {TFormAuswertung2::Projekte, 6, {QStringLiteral("12,50")}},
        {TFormAuswertung2::Gruppen,
         4,
         {QStringLiteral("anna"), QStringLiteral("carl"), QStringLiteral("12,17")}},
    };
    QTemporaryDir pdfs;
    for (const Page& p : pages) {
        SCOPED_TRACE(int(p.page));
        window.PageControl1->setCurrentIndex(p.page);
        EXPECT_EQ(window.grids[p.page]->view()->model()->rowCount(), p.rows);
        // report() gives the page's layout name, table and heading. The layout's default file is
        // loaded, and the test stops with the load error if that fails.
        const TFormAuswertung2::Report r = window.report(p.page);
        QString error;
        const auto layout = reports::ReportLayout::load(reports::ReportLayout::defaultFile(r.layout), &error);
        ASSERT_TRUE(layout) << error.toStdString();
        // One PDF per layout name in a temporary folder.
        const QString file = pdfs.filePath(r.layout + QStringLiteral(".pdf"));
        ASSERT_TRUE(ui::ReportPrinter(*layout, r.table, r.header, r.layout).savePdf(file));
        // simplified() turns the PDF text into one line with single spaces, so the heading and
        // figures match across the PDF's line breaks.
        const QString text = test::pdfText(file).simplified();
        EXPECT_TRUE(text.contains(QStringLiteral("Zeitraum vom 01.03.2024 bis 31.03.2024")))
            << text.toStdString();
        for (const QString& expected : p.printed)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();
    }
    // The year overview has its own year; its total row adds the months.
    window.PageControl1->setCurrentIndex(TFormAuswertung2::Jahresuebersicht);
    // Eight rows with the total last. Column 3 is March at 13,50, and the last column is the
    // year's total of 14,50.
    const auto& year = window.grids[TFormAuswertung2::Jahresuebersicht]->rows();
    ASSERT_EQ(year.size(), 8u);
    EXPECT_EQ(year.back().first(), QStringLiteral("Alle Projekte"));
    EXPECT_EQ(year.back().at(3), QStringLiteral("13,50"));
    EXPECT_EQ(year.back().last(), QStringLiteral("14,50"));
}

// The user highlighted on "Gesamt" is the one the user pages show; a range ending before it starts
// says so instead of showing empty pages.
TEST_F(EvaluationWindows, UserPagesShowTheHighlightedUserAndAReversedRangeSaysWhy) {
    auto session = login("chef", "geheim");
    TFormAuswertung2 window(*session);
    window.show();
    ASSERT_TRUE(test::waitFor([&] { return window.ready(); }));
    setPeriod(window, QStringLiteral("01.03.2024"), QStringLiteral("31.03.2024"));
    // Gesamt lists bert in row 1. The highlight starts above him, so one Down key moves it onto
    // bert.
    ASSERT_EQ(window.grids[TFormAuswertung2::Gesamt]->rows().at(1).first(), QStringLiteral("bert"));
    QTableView* gesamt = window.grids[TFormAuswertung2::Gesamt]->view();
    gesamt->setFocus();
    QTest::keyClick(gesamt, Qt::Key_Down);
    // Switching to UserTage selects bert in ComboBox2 and shows his one day; UserProjekte selects
    // him through ComboBox1.
    window.PageControl1->setCurrentIndex(TFormAuswertung2::UserTage);
    EXPECT_EQ(window.ComboBox2->currentText(), QStringLiteral("bert"));
    EXPECT_EQ(window.grids[TFormAuswertung2::UserTage]->rows().size(), 1u);
    window.PageControl1->setCurrentIndex(TFormAuswertung2::UserProjekte);
    EXPECT_EQ(window.ComboBox1->currentText(), QStringLiteral("bert"));
    // Back on "Gesamt" the chosen user stays highlighted.
    window.PageControl1->setCurrentIndex(TFormAuswertung2::Gesamt);
    EXPECT_EQ(window.grids[TFormAuswertung2::Gesamt]->currentRow(), 1);

    // The hint label stays hidden while the range is in order.
    EXPECT_FALSE(window.LabelZeitraum->isVisible());
    // Bis before von: the label names both dates, and the pages are left empty instead of loaded.
    setPeriod(window, QStringLiteral("31.03.2024"), QStringLiteral("01.03.2024"));
    EXPECT_TRUE(window.LabelZeitraum->isVisible());
    EXPECT_EQ(window.LabelZeitraum->text(),
              QStringLiteral("Das Datum bis (01.03.2024) liegt vor dem Datum von "
                             "(31.03.2024): Bitte den Zeitraum korrigieren."));
    EXPECT_TRUE(window.grids[TFormAuswertung2::Gesamt]->rows().empty());
    window.PageControl1->setCurrentIndex(TFormAuswertung2::Projekte);
    EXPECT_TRUE(window.grids[TFormAuswertung2::Projekte]->rows().empty());
    // Correcting the range hides the label, and Projekte fills again with six rows.
    setPeriod(window, QStringLiteral("01.03.2024"), QStringLiteral("31.03.2024"));
    EXPECT_FALSE(window.LabelZeitraum->isVisible());
    EXPECT_EQ(window.grids[TFormAuswertung2::Projekte]->rows().size(), 6u);
}

} // namespace

int main(int argc, char** argv) {
    // QApplication must exist before any widget is made. It removes the Qt arguments it knows, and
    // googletest then reads its own flags from the rest.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
