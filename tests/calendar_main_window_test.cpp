// The calendar's entries of the client's main window, headless on a real database: "Kalender"
// (Ctrl+K), the appointment list "Termine" (Ctrl+Q) with its kept state, and the tray's "Kalender".
#include "CalendarStorage.h"
#include "DemoData.h"
#include "Messages.h"
#include "PasswordHash.h"
#include "TFormMain.h"
#include "TFormTermine.h"
#include "TSchedulerMainForm.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace hx;
using namespace hx::client;

namespace {

// Each test starts from a fresh test database holding group 1 and user anna (number 5) with
// password "geheim" and USER_L_TERMINPLANER set to 'Y', and from cleared settings, so no window
// state carries over from an earlier test.
class CalendarMainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        database->useForPrograms();
        database->exec("insert into GROUPS (GROUP_NR, GROUP_NAME) values (1, 'Team')");
        database->exec(QString("insert into USERS (USER_NR, USER_NAME, USER_PASS, USER_GROUP, "
                               "USER_L_TERMINPLANER) values (5, 'anna', '%1', 1, 'Y')")
                           .arg(HashPassword("geheim")));
        QSettings("Norvale", "Horavia").clear();
    }
    // The window was given *dm at construction, so it is destroyed before dm.
    void TearDown() override {
        window.reset();
        dm.reset();
    }

    // An appointment of anna tomorrow, written as another workstation would.
    void insertAppointment(const QString& caption) {
        // The appointment goes through its own connection and a CalendarStorage for user 5; it
        // runs from 10:00 to 11:00 tomorrow and lists anna (5) as its resource.
        TDM1 other;
        database->connect(other);
        calendar::CalendarStorage storage(other, 5);
        calendar::Appointment a;
        a.start = QDateTime(QDate::currentDate().addDays(1), QTime(10, 0));
        a.finish = a.start.addSecs(3600);
        a.caption = caption;
        a.resources = {5};
        ASSERT_EQ(storage.Insert(a), calendar::WriteResult::Written);
    }

    // Logs in with database path, user and password as arguments, then waits up to 10 s until
    // startup is done and the calendar window exists; the window must be active before a test
    // sends key sequences to it.
    void start() {
        dm.emplace();
        window = std::make_unique<TFormMain>(*dm, QStringList{database->path(), "anna", "geheim"});
        window->show();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return window->startupComplete() && window->calendarWindow(); }, 10000));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Searches the context menus of all tray icons for an action with exactly this text and
    // returns nullptr when none matches.
    QAction* trayEntry(const QString& text) {
        for (auto* tray : window->findChildren<QSystemTrayIcon*>())
            for (QAction* action : tray->contextMenu()->actions())
                if (action->text() == text) return action;
        return nullptr;
    }
    // The same lookup in the options menu m_Optionen.
    QAction* optionsEntry(const QString& text) {
        for (QAction* action : window->m_Optionen->actions())
            if (action->text() == text) return action;
        return nullptr;
    }

    std::unique_ptr<test::TestDatabase> database;
    // Held in an optional so a test can destroy and rebuild it for a simulated restart.
    std::optional<TDM1> dm;
    std::unique_ptr<TFormMain> window;
    ScriptedMessages messages;
};

} // namespace

// The appointment exists before startup, so the list must load it. Both windows start hidden;
// Ctrl+K opens the calendar, the tray's entry reopens it after hiding, and Ctrl+Q opens the list
// with its single row.
TEST_F(CalendarMainWindow, CtrlKShowsTheCalendarAndCtrlQTheAppointmentList) {
    insertAppointment(QStringLiteral("Abstimmung Angebot"));
    start();
    QAction* kalender = optionsEntry("Kalender");
    QAction* termine = optionsEntry("Termine");
    ASSERT_TRUE(kalender && termine);
    EXPECT_TRUE(kalender->isVisible() && termine->isVisible()) << "calendar right";
    EXPECT_EQ(termine->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_FALSE(window->calendarWindow()->isVisible());
    EXPECT_FALSE(window->appointmentList()->isVisible());

    QTest::keySequence(window.get(), QKeySequence(Qt::CTRL | Qt::Key_K));
    EXPECT_TRUE(window->calendarWindow()->isVisible());
    window->calendarWindow()->hide();
    QAction* tray = trayEntry("Kalender");
    ASSERT_NE(tray, nullptr);
    EXPECT_TRUE(tray->isVisible());
    tray->trigger();
    EXPECT_TRUE(window->calendarWindow()->isVisible()) << "the tray's entry";

    // The calendar window took focus, so the main window is activated again before Ctrl+Q.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keySequence(window.get(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    calendar::TFormTermine* list = window->appointmentList();
    ASSERT_TRUE(list->isVisible());
    // Settings were cleared in SetUp, so the list has no stored size and comes up at 250 × 150.
    EXPECT_EQ(list->size(), QSize(250, 150)) << "a list without a size of its own";
    ASSERT_EQ(list->cxGrid1->rowCount(), 1);
    EXPECT_EQ(list->cxGrid1->item(0, 0)->text(), QStringLiteral("Abstimmung Angebot"));
    // Column 1 shows the start as day.month and time, e.g. "16.03 10:00" when today is 15 March.
    EXPECT_EQ(list->cxGrid1->item(0, 1)->text(),
              QDate::currentDate().addDays(1).toString("dd.MM") + " 10:00");
}

// The floating list opens right under the main window with left edges aligned, follows the window
// when it is minimised, hidden and shown again, and its visibility survives a quit while hidden.
TEST_F(CalendarMainWindow, TheFloatingListStartsBelowTheMainWindowAndGoesWithIt) {
    start();
    QTest::keySequence(window.get(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    calendar::TFormTermine* list = window->appointmentList();
    ASSERT_TRUE(list->isVisible() && list->isFloating());
    EXPECT_FALSE(list->frameGeometry().intersects(window->frameGeometry()))
        << "the list does not cover the main window";
    EXPECT_EQ(list->frameGeometry().left(), window->frameGeometry().left());

    // "Ausblenden" (Esc) minimises the window here (no tray); it comes back from the task bar.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(window->isMinimized() || window->isHidden());
    EXPECT_FALSE(list->isVisible()) << "the list leaves with the main window";
    // After showNormal the list gets up to 2 s to reappear.
    window->showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 2000));

    // Hidden into the tray and shown again by the tray's "Anzeigen / Verstecken".
    QAction* toggle = trayEntry("Anzeigen / Verstecken");
    ASSERT_NE(toggle, nullptr);
    window->hide();
    EXPECT_FALSE(list->isVisible());
    // Triggering the toggle on the hidden window must show both the window and the list at once,
    // with no wait.
    toggle->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(list->isVisible());

    // Hidden with the main window, it is still shown at the next start.
    window->hide();
    // Quits through the exit handler while the window is hidden; the fresh start must still show
    // the list.
    window->m_BeendenClick();
    window.reset();
    dm.reset();
    start();
    EXPECT_TRUE(window->appointmentList()->isVisible());
}

// A list docked onto the main window with NurmeineTermine1 cleared must come back docked in the
// bottom area, with the checkbox still cleared, after a restart.
TEST_F(CalendarMainWindow, ADockedListReappearsDockedAtTheNextStart) {
    start();
    calendar::TFormTermine* list = window->appointmentList();
    // The menu action is used here instead of Ctrl+Q.
    optionsEntry("Termine")->trigger();
    ASSERT_TRUE(list->isVisible());
    list->setFloating(false); // dropped onto the main window
    list->NurmeineTermine1->setChecked(false);
    window->m_BeendenClick();
    window.reset();
    dm.reset();

    start();
    list = window->appointmentList();
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(list->isFloating());
    EXPECT_EQ(window->dockWidgetArea(list), Qt::BottomDockWidgetArea);
    EXPECT_FALSE(list->NurmeineTermine1->isChecked()) << "\"All\" is kept";
}

// With USER_L_TERMINPLANER 'N' start() cannot be used, as it waits for a calendar window that is
// never created; both menu entries stay hidden, and the tray entry exists but is hidden.
TEST_F(CalendarMainWindow, WithoutTheCalendarRightNoCalendarEntries) {
    database->exec("update USERS set USER_L_TERMINPLANER = 'N' where USER_NR = 5");
    dm.emplace();
    window = std::make_unique<TFormMain>(*dm, QStringList{database->path(), "anna", "geheim"});
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->startupComplete(); }, 10000));
    EXPECT_EQ(window->calendarWindow(), nullptr);
    EXPECT_FALSE(optionsEntry("Kalender")->isVisible());
    EXPECT_FALSE(optionsEntry("Termine")->isVisible());
    ASSERT_NE(trayEntry("Kalender"), nullptr);
    EXPECT_FALSE(trayEntry("Kalender")->isVisible());
}

// The demo company's calendar as anna sees it: the list and the week view of the current week.
TEST_F(CalendarMainWindow, DemoCompanysWeekInTheListAndTheWeekView) {
    // Replaces the fixture's database with one filled with demo data dated around today; anna's
    // password there is "anna", and startup gets 20 s.
    database = std::make_unique<test::TestDatabase>();
    database->useForPrograms();
    tools::CreateDemoData(database->attachment(), QDate::currentDate());
    dm.emplace();
    window = std::make_unique<TFormMain>(*dm, QStringList{database->path(), "anna", "anna"});
    window->show();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window->startupComplete() && window->calendarWindow(); }, 20000));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    QTest::keySequence(window.get(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    calendar::TFormTermine* list = window->appointmentList();
    ASSERT_TRUE(list->isVisible());
    QStringList listed;
    for (int r = 0; r < list->cxGrid1->rowCount(); ++r)
        listed << list->cxGrid1->item(r, 0)->text();
    // The weekly meeting must appear exactly once in the list.
    EXPECT_TRUE(listed.filter("Wochenbesprechung").size() == 1) << listed.join("|").toStdString();

    // A click on a column header sorts by it, a second click the other way; every row keeps its times.
    QMap<QString, QString> shown; // subject -> "Start|Ende" as listed at first
    // Joins row r's start and end texts with '|', so sorting can be checked to move whole rows.
    const auto rowTexts = [list](int r) {
        return QStringList{list->cxGrid1->item(r, 1)->text(), list->cxGrid1->item(r, 2)->text()}.join('|');
    };
    for (int r = 0; r < list->cxGrid1->rowCount(); ++r)
        shown.insert(list->cxGrid1->item(r, 0)->text(), rowTexts(r));
    // Subjects must be unique for the map to key rows by subject.
    ASSERT_EQ(shown.size(), list->cxGrid1->rowCount()) << "subjects tell the rows apart";
    QHeaderView* header = list->cxGrid1->horizontalHeader();
    // Clicks the middle of the given column's header section.
    const auto clickHeader = [header](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                 header->height() / 2));
    };
    const auto column = [list](int c) {
        QStringList texts;
        for (int r = 0; r < list->cxGrid1->rowCount(); ++r)
            texts << list->cxGrid1->item(r, c)->text();
        return texts;
    };
    const auto bySubject = [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    };
    // The first click on the subject header sorts ascending, the second descending; the
    // expectation is a stable case-insensitive sort of the initial order, reversed for descending.
    for (const bool ascending : {true, false}) {
        clickHeader(0);
        QStringList expected = listed;
        std::stable_sort(expected.begin(), expected.end(), bySubject);
        if (!ascending) std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(column(0), expected) << (ascending ? "ascending" : "descending");
        for (int r = 0; r < list->cxGrid1->rowCount(); ++r) {
            EXPECT_EQ(rowTexts(r), shown.value(list->cxGrid1->item(r, 0)->text()));
            // rows() must follow the grid's sorting, so row r's appointment carries the caption
            // shown in row r.
            EXPECT_EQ(list->rows()[r].appointment->caption, list->cxGrid1->item(r, 0)->text());
        }
    }
    // Sorting by the start column restores the initial order, which was therefore by start.
    clickHeader(1);
    EXPECT_EQ(column(0), listed) << "by start again";

    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keySequence(window.get(), QKeySequence(Qt::CTRL | Qt::Key_K));
    calendar::TSchedulerMainForm* calendar = window->calendarWindow();
    ASSERT_TRUE(calendar->isVisible());
    calendar->resize(1100, 800);
    // Monday of the current week: dayOfWeek runs from 1 (Monday) to 7, so on a Thursday 1 − 4 = −3
    // days back.
    const QDate monday = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek());
    calendar->showView(calendar::SchedulerViewKind::Week, monday);
    // Scrolled to 08:00 so the events from that hour on are in view for eventRect below.
    calendar->Scheduler->scrollTo(QTime(8, 0));
    QMap<QString, int> keys;
    for (const auto& e : calendar->Scheduler->events())
        keys.insert(e.text.section(' ', 1), e.key);
    for (const char* caption : {"Wochenbesprechung (verschoben)", "Rückruf Kanzlei Hartmann", "Zahnarzt",
                                "Review Release 2.3", "Angebot Stadtwerke abstimmen"})
        EXPECT_TRUE(keys.contains(caption)) << caption;
    for (const auto& e : calendar->Scheduler->events())
        if (e.text.contains("Wochenbesprechung")) EXPECT_EQ(e.start.date(), monday.addDays(1)) << "moved";

    // The scheduler is rendered to an image, and the pixel a quarter of the box width right of the
    // call-back's centre is compared with the first colour eventColors gives for that appointment.
    const QImage shot = calendar->Scheduler->grab().toImage();
    const QRect box = calendar->Scheduler->eventRect(keys.value("Rückruf Kanzlei Hartmann"));
    ASSERT_FALSE(box.isEmpty());
    const calendar::Appointment* callBack = nullptr;
    for (const auto& a : calendar->storage().appointments())
        if (a.caption == "Rückruf Kanzlei Hartmann") callBack = &a;
    ASSERT_NE(callBack, nullptr);
    EXPECT_EQ(shot.pixelColor(box.center() + QPoint(box.width() / 4, 0)),
              calendar->eventColors(*callBack).first);
}

int main(int argc, char** argv) {
    // QApplication must exist before any widget is made; InitGoogleTest then strips the test
    // framework's own flags from argv.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
