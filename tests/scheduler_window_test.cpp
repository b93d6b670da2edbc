// The calendar window: drag and drop between resources and in time, and what the week view shows.
#include "DateNavigator.h"
#include "Messages.h"
#include "PrintTestSupport.h"
#include "Reminders.h"
#include "TFormReminders.h"
#include "TSchedulerMainForm.h"
#include "TestDatabase.h"
#include "TfmGoToDateForm2.h"
#include "WindowTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDropEvent>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace hx;
using namespace hx::calendar;

namespace {

// Each test gets a fresh test database with group 1 and two planner users, otto (7, colour 255)
// and berta (3, colour 65280), and a calendar window opened as otto with startLoader false.
class SchedulerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        database->connect(dm);
        database->exec("insert into GROUPS (GROUP_NR, GROUP_NAME) values (1, 'Team')");
        database->exec("insert into USERS (USER_NR, USER_NAME, USER_PASS, USER_GROUP, USER_L_TERMINPLANER, "
                       "USER_COLOR) values (7, 'otto', 'pw', 1, 'Y', 255)");
        database->exec("insert into USERS (USER_NR, USER_NAME, USER_PASS, USER_GROUP, USER_L_TERMINPLANER, "
                       "USER_COLOR) values (3, 'berta', 'pw', 1, 'Y', 65280)");
        CalendarContext context;
        context.userNr = 7;
        context.groupNr = 1;
        context.databasePath = database->path();
        context.credentials = database->credentials();
        context.startLoader = false;
        window = std::make_unique<TSchedulerMainForm>(dm, context);
        window->resize(1000, 800);
    }
    // The window is destroyed first, while the connection and database it was opened on still
    // exist.
    void TearDown() override { window.reset(); }

    // A Wednesday appointment of otto in the coming week, shown in the week view.
    Appointment insertShown() {
        // Adds 8 - dayOfWeek days, so Monday (1) gives next Monday and Sunday (7) gives tomorrow:
        // always the coming week, never today's, whatever the run date.
        const QDate monday = QDate::currentDate().addDays(8 - QDate::currentDate().dayOfWeek());
        Appointment a;
        a.start = QDateTime(monday.addDays(2), QTime(10, 0));
        a.finish = QDateTime(monday.addDays(2), QTime(11, 30));
        a.caption = QStringLiteral("Kundentermin Müller");
        a.location = QStringLiteral("Raum 1");
        a.resources = {7};
        // The insert goes through the window's storage, so the week view shown next contains the
        // appointment, which the tests then address as shown event 0.
        EXPECT_EQ(window->storage().Insert(a), WriteResult::Written);
        window->showView(SchedulerViewKind::Week, monday);
        window->Scheduler->scrollTo(QTime(9, 0));
        return a;
    }

    // The entry of the window's menus with this text (sub-menus included).
    QAction* entry(const QString& text) {
        // Searches breadth-first: top-level menus in menu-bar order, with sub-menus queued behind
        // them, so a shallower entry wins over a deeper one with the same text. A missing entry is
        // recorded as a test failure and gives nullptr.
        QList<QMenu*> menus;
        for (QAction* top : window->menuBar()->actions())
            if (top->menu()) menus << top->menu();
        while (!menus.isEmpty()) {
            QMenu* menu = menus.takeFirst();
            for (QAction* a : menu->actions()) {
                if (a->text() == text) return a;
                if (a->menu()) menus << a->menu();
            }
        }
        ADD_FAILURE() << "no entry " << text.toStdString();
        return nullptr;
    }

    // The entry at a path of menus, e.g. {"Optionen", "&Woche", "Wochenende verstecken"}.
    QAction* entryAt(const QStringList& path) {
        // Follows the path one level at a time. Among same-named entries on a level the last one
        // wins, and an entry without a sub-menu leaves the level unchanged for the next name.
        QList<QAction*> level = window->menuBar()->actions();
        QAction* found = nullptr;
        for (const QString& text : path) {
            found = nullptr;
            for (QAction* a : level)
                if (a->text() == text) found = a;
            if (!found) {
                ADD_FAILURE() << "no entry " << path.join(" > ").toStdString();
                return nullptr;
            }
            if (found->menu()) level = found->menu()->actions();
        }
        return found;
    }

    // Clicks a day of a month of the date navigator (its shown month).
    void clickNavigatorDay(QCalendarWidget* month, const QDate& day) {
        // QCalendarWidget's day grid is a QTableView whose row 0 holds the weekday names and
        // column 0 the week numbers, so day cells start at row 1, column 1.
        auto* view = month->findChild<QTableView*>();
        ASSERT_NE(view, nullptr);
        const QDate first(month->yearShown(), month->monthShown(), 1);
        ASSERT_EQ(day.month(), first.month());
        // A month starting on Wednesday gives offset 2, and day 17 then gives cell 18: row 1 + 18
        // / 7 = 3, column 1 + 18 % 7 = 5, which is Friday.
        int offset = first.dayOfWeek() - 1; // Monday first; a month starting on Monday gets a week before
        if (offset < 1) offset += 7;
        const int cell = offset + day.day() - 1;
        const QModelIndex index = view->model()->index(1 + cell / 7, 1 + cell % 7);
        // The computed cell must show the wanted day number before it is clicked, so grid
        // arithmetic that does not match the widget fails here rather than clicking a wrong day.
        ASSERT_EQ(index.data().toInt(), day.day());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }

    // Clicks the week number of the week of a day in a month of the date navigator.
    void clickNavigatorWeek(QCalendarWidget* month, const QDate& day) {
        auto* view = month->findChild<QTableView*>();
        ASSERT_NE(view, nullptr);
        const QDate first(month->yearShown(), month->monthShown(), 1);
        ASSERT_EQ(day.month(), first.month());
        int offset = first.dayOfWeek() - 1;
        if (offset < 1) offset += 7;
        // Uses the same row arithmetic as for a day, but column 0, whose cell must show the day's
        // ISO week number.
        const QModelIndex index = view->model()->index(1 + (offset + day.day() - 1) / 7, 0);
        ASSERT_EQ(index.data().toInt(), day.weekNumber());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }

    // Reads every column of the SCHEDULE row with this id, in column order, in its own
    // read-committed transaction, so it sees what the window's connection has committed.
    std::vector<db::Value> row(int id) {
        std::vector<db::Value> values;
        db::Transaction t(database->attachment(), db::TransactionParams::readCommittedWait(), "check");
        t.start();
        db::Statement q(t, QStringLiteral("select * from SCHEDULE where ID = %1").arg(id));
        q.open();
        for (int i = 0; i < q.fieldCount(); ++i)
            values.push_back(q.field(i));
        q.close();
        t.commit();
        return values;
    }
    // Gives a column's index in select * order, or -1 when absent; with row() it lets tests
    // compare rows column by column without naming each.
    int column(const QString& name) {
        db::Transaction t(database->attachment(), db::TransactionParams::readCommittedWait(), "names");
        t.start();
        db::Statement q(t, QStringLiteral("select * from SCHEDULE"));
        q.open();
        int found = -1;
        for (int i = 0; i < q.fieldCount(); ++i)
            if (q.fieldName(i) == name) found = i;
        q.close();
        t.commit();
        return found;
    }

    // Members are destroyed in reverse order: messages, window, dm, then database last. TearDown
    // already starts with the window.
    std::unique_ptr<test::TestDatabase> database;
    client::TDM1 dm;
    std::unique_ptr<TSchedulerMainForm> window;
    ScriptedMessages messages;
};

} // namespace

TEST_F(SchedulerWindowTest, DropOnAnotherResourceChangesOnlyResourceAndVersion) {
    const Appointment a = insertShown();
    const auto before = row(*a.id);
    const int key = 0;
    // Key 0 is the only shown event: the appointment insertShown added.
    ASSERT_NE(window->shownEvent(key), nullptr);

    // what the user list does with an appointment dropped on berta's entry
    window->dropEvent(key, std::nullopt, 3);
    // Polls the database until OBJ_VERSION reads 2, the sign that the drop on berta has been
    // written.
    ASSERT_TRUE(test::waitFor([&] { return row(*a.id)[column("OBJ_VERSION")].toInt() == 2; }));

    const auto after = row(*a.id);
    const int resource = column("RESOURCEID");
    const int version = column("OBJ_VERSION");
    EXPECT_EQ(after[resource].toString(), QStringLiteral("33")) << "user 3";
    // Every other column, in null-ness and in text, must be as before the drop: the move on the
    // user list may change only resource and version.
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (int(i) == resource || int(i) == version) continue;
        EXPECT_EQ(after[i].isNull(), before[i].isNull()) << i;
        EXPECT_EQ(after[i].toString(), before[i].toString()) << i;
    }
}

TEST_F(SchedulerWindowTest, MoveRefusedElsewhereIsUndoneWithAMessage) {
    const Appointment a = insertShown();
    // Changes the row behind the window's storage and raises OBJ_VERSION to 5, so the version the
    // window holds no longer matches the stored one.
    database->exec(
        QStringLiteral("update SCHEDULE set CAPTION = 'anderswo', OBJ_VERSION = 5 where ID = %1").arg(*a.id));
    const QRect box = window->Scheduler->eventRect(0);
    ASSERT_FALSE(box.isEmpty());
    // Moves the appointment one hour later without a resource change; the view shows the new start
    // before the write has been answered.
    window->dropEvent(0, a.start.addSecs(3600), std::nullopt);
    EXPECT_EQ(window->Scheduler->events()[0].start, a.start.addSecs(3600)) << "shown at once";
    // Once the refused write is reported with ChangedElsewhereText, the stored start must still be
    // the original, the view must be back at it, and the storage must hold the other writer's
    // caption.
    ASSERT_TRUE(test::waitFor([&] { return messages.contains(ChangedElsewhereText()); }));
    EXPECT_EQ(database->scalar(QStringLiteral("select \"START\" from SCHEDULE where ID = %1").arg(*a.id))
                  .toDateTime(),
              a.start);
    EXPECT_EQ(window->Scheduler->events()[0].start, a.start) << "the move is undone";
    EXPECT_EQ(window->storage().find(*a.id)->caption, QStringLiteral("anderswo"));
}

TEST_F(SchedulerWindowTest, WeekViewScreenshotShowsTheAppointmentInItsResourceColour) {
    insertShown();
    window->show();
    ASSERT_TRUE(test::waitFor([&] { return window->isVisible(); }));
    const QRect box = window->Scheduler->eventRect(0);
    ASSERT_FALSE(box.isEmpty());
    const QImage shot = window->Scheduler->grab().toImage();
    // Samples a point a quarter of the box width right of its centre, inside the filled box, and
    // compares it with the user's colour.
    EXPECT_EQ(shot.pixelColor(box.center() + QPoint(box.width() / 4, 0)), QColor(255, 0, 0))
        << "otto's colour 255 (0x0000FF as BGR) is red";
    // The status bar counts the loaded entries, here the single inserted one.
    EXPECT_EQ(window->StatusText->text(), QStringLiteral("Kalender enthält 1 Einträge"));
    EXPECT_TRUE(
        window->Scheduler->events()[0].hint.contains(QStringLiteral("Betreff : Kundentermin Müller")));
}

TEST_F(SchedulerWindowTest, ReminderDismissedInThePopUpStaysDueForTheOtherResource) {
    Appointment a;
    a.start = QDateTime::currentDateTime().addSecs(10 * 60);
    a.finish = a.start.addSecs(3600);
    a.caption = QStringLiteral("Teamrunde");
    // Two resources, otto and berta, so the same appointment is due for each of them.
    a.resources = {7, 3};
    a.options = DefaultOptions; // reminder on, 15 minutes ahead: due now
    ASSERT_EQ(window->storage().Insert(a), WriteResult::Written);

    // For otto (user 7) CheckReminders opens the pop-up with one row: the caption in column 0, and
    // the time left, ending in Minute(n), in column 1.
    window->CheckReminders();
    TFormReminders* popUp = window->reminderWindow();
    ASSERT_NE(popUp, nullptr);
    ASSERT_TRUE(popUp->isVisible());
    ASSERT_EQ(popUp->ListReminders->rowCount(), 1);
    EXPECT_EQ(popUp->ListReminders->item(0, 0)->text(), QStringLiteral("Teamrunde"));
    EXPECT_TRUE(popUp->ListReminders->item(0, 1)->text().endsWith(QStringLiteral("Minute(n)")));
    popUp->btnDismiss->click();
    EXPECT_FALSE(popUp->isVisible()) << "nothing left to remind of";

    // berta's workstation: her reminder is still due, otto's is dismissed
    client::TDM1 other;
    // A second connection plays berta's workstation; Reload reads the stored state, including the
    // dismissal made in otto's pop-up.
    database->connect(other);
    CalendarStorage berta(other, 3);
    berta.Reload();
    const auto now = QDateTime::currentDateTime();
    // DueReminders filters by user: for 3 the reminder is still due, while for 7 the dismissal
    // removes it.
    const auto due = DueReminders(berta.appointments(), 3, now);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].appointment->id, a.id);
    EXPECT_TRUE(DueReminders(berta.appointments(), 7, now).empty());
    // A second check at otto's finds nothing due, so the pop-up stays hidden.
    window->CheckReminders();
    EXPECT_FALSE(popUp->isVisible()) << "not offered again at otto's";
}

TEST_F(SchedulerWindowTest, DateNavigatorShowsTheClickedDayAndFollowsTheView) {
    window->show();
    ASSERT_TRUE(test::waitFor([&] { return window->isVisible(); }));
    DateNavigator* navigator = window->DateNavigator1;
    ASSERT_TRUE(navigator->isVisible());
    ASSERT_EQ(navigator->months().size(), 3);
    EXPECT_EQ(navigator->marked(), window->Scheduler->days()) << "the seven days of Standard are marked";

    // a day of the second month
    QCalendarWidget* second = navigator->months()[1];
    // Day 17 exists in every month, so the date is valid whatever month is shown second.
    const QDate day(second->yearShown(), second->monthShown(), 17);
    clickNavigatorDay(second, day);
    EXPECT_EQ(window->Scheduler->kind(), SchedulerViewKind::Day);
    EXPECT_EQ(window->Scheduler->days(), QList<QDate>{day});
    EXPECT_EQ(navigator->marked(), QList<QDate>{day});
    // Kept to show that switching to that day's week does not page the navigator, since the week
    // lies within its three months.
    const QDate firstMonth = navigator->firstMonth();

    // the week view and the arrows: marked in step; paged only when the days leave the three months
    entry(QStringLiteral("&Woche"))->trigger();
    EXPECT_EQ(navigator->marked(), ViewDays(SchedulerViewKind::Week, day));
    EXPECT_EQ(navigator->firstMonth(), firstMonth);
    auto* next = window->findChild<QPushButton*>(QStringLiteral("cxNextBtn"));
    // Ten week steps move the view 70 days from a week in the second month, beyond the third
    // month, so the navigator must page to keep the shown week inside its months.
    for (int i = 0; i < 10; ++i)
        next->click();
    const QList<QDate> shown = window->Scheduler->days();
    EXPECT_EQ(shown.first(), ViewDays(SchedulerViewKind::Week, day).first().addDays(70));
    EXPECT_EQ(navigator->marked(), shown);
    const QDate first = navigator->firstMonth();
    EXPECT_LE(first, shown.first());
    EXPECT_GT(first.addMonths(3), shown.last()) << "the shown week lies in the three months";

    // hidden and shown by the view menu
    entry(QStringLiteral("Datums-Navigator"))->trigger();
    EXPECT_FALSE(navigator->isVisible());
    entry(QStringLiteral("Datums-Navigator"))->trigger();
    EXPECT_TRUE(navigator->isVisible());
}

TEST_F(SchedulerWindowTest, AClickOnAWeekNumberShowsThatWeek) {
    window->show();
    ASSERT_TRUE(test::waitFor([&] { return window->isVisible(); }));
    // Starts from the month view; a week-number click then switches to the Day kind showing seven
    // days.
    entry(QStringLiteral("&Monat"))->trigger();
    const QList<QCalendarWidget*> months = window->DateNavigator1->months();
    // the first, the 17th and the last day of a month (the navigator may page after each click)
    for (const int m : {0, 2}) {
        for (const int which : {0, 1, 2}) {
            const QDate first(months[m]->yearShown(), months[m]->monthShown(), 1);
            // which 0, 1 and 2 pick offsets 0, 16 and daysInMonth - 1 from the 1st: the 1st, the
            // 17th and the last day.
            const QDate day = first.addDays(which == 0 ? 0 : which == 1 ? 16 : first.daysInMonth() - 1);
            clickNavigatorWeek(months[m], day);
            QList<QDate> week;
            for (int i = 0; i < 7; ++i)
                week << day.addDays(1 - day.dayOfWeek() + i);
            EXPECT_EQ(window->Scheduler->kind(), SchedulerViewKind::Day) << day.toString().toStdString();
            EXPECT_EQ(window->Scheduler->days(), week) << day.toString().toStdString();
            EXPECT_EQ(window->DateNavigator1->marked(), week);
        }
    }
}

TEST_F(SchedulerWindowTest, GoToDateShowsTheChosenDayInTheChosenView) {
    window->show();
    ASSERT_TRUE(test::waitFor([&] { return window->isVisible(); }));
    window->activateWindow();
    const QDate target(2031, 2, 12);
    struct Case {
        int view; // row of "Zeige in:"
        SchedulerViewKind kind;
        QList<QDate> days;
    } cases[] = {
        {0, SchedulerViewKind::Day, {target}},
        {1, SchedulerViewKind::Week, ViewDays(SchedulerViewKind::Week, target)},
        {2, SchedulerViewKind::Month, ViewDays(SchedulerViewKind::Month, target)},
        {3, SchedulerViewKind::WorkWeek, ViewDays(SchedulerViewKind::WorkWeek, target)},
    };
    for (const auto& c : cases) {
        QDate preset;
        // Registered before the entry is triggered, so it acts when the dialog appears. It records
        // the preset date, sets the target date and view row, and confirms with btnOK.
        test::whenShown<TfmGoToDateForm2>([&](TfmGoToDateForm2* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Gehe zu Tag"));
            preset = dialog->DateEdit->date();
            dialog->DateEdit->setDate(target);
            dialog->cbViews->setCurrentIndex(c.view);
            dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        });
        QAction* goTo = entry(QStringLiteral("Gehe zu Tag"));
        ASSERT_EQ(goTo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
        goTo->trigger();
        EXPECT_EQ(window->Scheduler->kind(), c.kind) << c.view;
        EXPECT_EQ(window->Scheduler->days(), c.days) << c.view;
        EXPECT_EQ(window->DateNavigator1->marked(), c.days);
        // The preset is the first shown day before the dialog opens. For row 1 that is the
        // previous case's Day view of the target, so it must equal the target.
        if (c.view == 1) {
            EXPECT_EQ(preset, target) << "preset to the first shown day";
        }
    }

    // "Abbrechen" leaves the view alone
    const QList<QDate> before = window->Scheduler->days();
    // reject() closes the dialog like Abbrechen; the date set just before must not be applied.
    test::whenShown<TfmGoToDateForm2>([&](TfmGoToDateForm2* dialog) {
        dialog->DateEdit->setDate(QDate(2030, 1, 1));
        dialog->reject();
    });
    entry(QStringLiteral("Gehe zu Tag"))->trigger();
    EXPECT_EQ(window->Scheduler->days(), before);
}

TEST_F(SchedulerWindowTest, OptionsMenuChangesTheViews) {
    const Appointment a = insertShown(); // week view of the coming week
    const QDate monday = a.start.date().addDays(-2);
    SchedulerView* view = window->Scheduler;
    // The window's texts are expected to be German throughout: englishWords finds none.
    EXPECT_EQ(test::englishWords(window.get()), QStringList());
    const QStringList day{QStringLiteral("Optionen"), QStringLiteral("&Tag")};
    const QStringList height = day + QStringList{QStringLiteral("Ganztages-Bereich"), QStringLiteral("Höhe")};
    // Each case checks its before state, triggers the entry and checks its after state. The cases
    // run in order and depend on each other: the all-day height goes 0, 3, 5 and back to 0 with
    // Standard.
    struct Case {
        QStringList path;
        std::function<bool()> before, after;
    } cases[] = {
        {height + QStringList{QStringLiteral("3 Termine")},
         [&] { return view->timeGridSpec().maxAllDayRows == 0; },
         [&] { return view->timeGridSpec().maxAllDayRows == 3; }},
        {height + QStringList{QStringLiteral("5 Termine")},
         [&] { return view->timeGridSpec().maxAllDayRows == 3; },
         [&] { return view->timeGridSpec().maxAllDayRows == 5; }},
        {height + QStringList{QStringLiteral("Standard")},
         [&] { return view->timeGridSpec().maxAllDayRows == 5; },
         [&] { return view->timeGridSpec().maxAllDayRows == 0; }},
        {day + QStringList{QStringLiteral("Nur Arbeitszeit")},
         [&] { return view->timeGridSpec().firstHour == 0; },
         [&] { return view->timeGridSpec().firstHour > 0 && view->timeGridSpec().lastHour < 24; }},
        {day + QStringList{QStringLiteral("Minuten auf Zeitleiste anzeigen")},
         [&] { return view->rulerLabel(9) == QStringLiteral("09:00"); },
         [&] { return view->rulerLabel(9) == QStringLiteral("9"); }},
        {day + QStringList{QStringLiteral("Tageskopf")},
         [&] { return view->timeGridSpec().headerHeight > 0; },
         [&] { return view->timeGridSpec().headerHeight == 0; }},
        {{QStringLiteral("Optionen"), QStringLiteral("&Woche"), QStringLiteral("Wochenende verstecken")},
         [&] { return view->days() == ViewDays(SchedulerViewKind::Week, monday); },
         [&] { return view->days() == ViewDays(SchedulerViewKind::WorkWeek, monday); }},
    };
    for (const auto& c : cases) {
        QAction* option = entryAt(c.path);
        ASSERT_NE(option, nullptr);
        EXPECT_TRUE(c.before()) << c.path.join(" > ").toStdString();
        option->trigger();
        EXPECT_TRUE(c.after()) << c.path.join(" > ").toStdString();
    }
    EXPECT_FALSE(view->eventRect(0).isEmpty()) << "still shown";

    // without the weekend the week view still steps by whole weeks
    window->findChild<QPushButton*>(QStringLiteral("cxNextBtn"))->click();
    // The expected days are the work week of monday + 7, not the days directly after Friday.
    EXPECT_EQ(view->days(), ViewDays(SchedulerViewKind::WorkWeek, monday.addDays(7)));

    // The month view keeps its own weekend option. weekdays stays empty, and with it all seven day
    // columns, until the Month menu's Wochenende verstecken is chosen.
    entryAt({QStringLiteral("&Anzeige"), QStringLiteral("&Monat")})->trigger();
    EXPECT_TRUE(view->monthGridSpec().weekdays.isEmpty());
    entryAt({QStringLiteral("Optionen"), QStringLiteral("&Monat"), QStringLiteral("Wochenende verstecken")})
        ->trigger();
    EXPECT_EQ(view->monthGridSpec().weekdays, (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(view->monthGridSpec().cellRect(monday.addDays(5)).isEmpty()) << "no cell for Saturday";
}

TEST_F(SchedulerWindowTest, PrintsTheWeekAndTheDayToPdf) {
    const Appointment a = insertShown(); // otto's Wednesday appointment, week view
    struct Case {
        QString entry;
        QStringList expected;
    } cases[] = {
        {QStringLiteral("Drucken"),
         {QStringLiteral("10:00-11:30 Kundentermin Müller"), QStringLiteral("Mittwoch")}},
        {QStringLiteral("Drucken (Tagesstil)"),
         {QStringLiteral("Kundentermin Müller"), QStringLiteral("otto")}},
    };
    // The week print must show the display text with its times and the weekday name; the day-style
    // print must show the caption and the resource name otto.
    for (const auto& c : cases) {
        // A fresh temporary directory per case, removed when the iteration ends, so one print's
        // PDF cannot satisfy the next case.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("kalender.pdf"));
        bool previewShown = false;
        // Prepared before the print entry is triggered; the check below expects it to have set
        // previewShown during that trigger.
        test::savePreviewAsPdf(pdf, previewShown);
        entryAt({QStringLiteral("&Kalender"), c.entry})->trigger();
        EXPECT_TRUE(previewShown);
        // simplified() collapses the PDF text's line breaks and runs of spaces, so the expected
        // phrases match across them.
        const QString text = test::pdfText(pdf).simplified();
        for (const QString& e : c.expected)
            EXPECT_TRUE(text.contains(e)) << c.entry.toStdString() << ": " << e.toStdString() << "\n"
                                          << text.toStdString();
    }
}

TEST_F(SchedulerWindowTest, MovedBesideTheMainWindowItSnapsToItsEdge) {
    QWidget mainWindow;
    mainWindow.setGeometry(100, 100, 400, 600);
    mainWindow.show();
    ASSERT_TRUE(test::waitFor([&] { return mainWindow.isVisible(); }));
    // The calendar stays a separate top-level window through Qt::Window, but gets the test's
    // widget as parent, the window it snaps to.
    window->setParent(&mainWindow, Qt::Window);
    window->resize(300, 500);
    window->show();
    // Snapping is checked on frames. main.right() is the last pixel column, so main.topRight() +
    // (1, 0) touches the right edge from outside.
    const QRect main = mainWindow.frameGeometry();
    // 10 px right of the right edge and 5 px below the top: both within the snap distance, so the
    // window ends flush with its top aligned.
    window->move(main.right() + 1 + 10, main.top() + 5);
    EXPECT_EQ(window->frameGeometry().topLeft(), main.topRight() + QPoint(1, 0)) << "right edge";
    // 8 px to the left with the top 200 px lower: only the horizontal edge snaps.
    window->move(main.left() - window->frameGeometry().width() - 8, main.top() + 200);
    EXPECT_EQ(window->frameGeometry().topLeft(),
              QPoint(main.left() - window->frameGeometry().width(), main.top() + 200))
        << "left edge";
    window->move(main.right() + 60, main.top());
    EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(main.right() + 60, main.top())) << "too far: stays";
    // Detached before mainWindow, a stack object, is destroyed: a QWidget deletes its children,
    // which would delete the window the fixture's unique_ptr still owns.
    window->setParent(nullptr);
}

TEST_F(SchedulerWindowTest, SittingBesideTheMainWindowItMovesAlongWithIt) {
    QWidget mainWindow;
    mainWindow.setGeometry(100, 100, 400, 600);
    mainWindow.show();
    ASSERT_TRUE(test::waitFor([&] { return mainWindow.isVisible(); }));
    window->setParent(&mainWindow, Qt::Window);
    window->resize(300, 500);
    window->show();
    const struct {
        const char* what;
        int gap; // between the two windows; negative: the calendar left of the main window
        int down;
        bool follows;
    } cases[] = {
        {"right of it", 0, 0, true},
        {"left of it, lower", -1, 120, true},
        {"apart from it", 60, 0, false},
    };
    for (const auto& c : cases) {
        const QRect main = mainWindow.frameGeometry();
        const QPoint origin = main.topLeft();
        // A negative gap places the calendar flush left of the main window; otherwise its left
        // edge is gap pixels past main.right() + 1.
        const int x = c.gap < 0 ? main.left() - window->frameGeometry().width() : main.right() + 1 + c.gap;
        const QPoint at(x, main.top() + c.down);
        window->move(at);
        // The placement itself must stay exactly where it was put, or the following check would
        // measure from the wrong point.
        ASSERT_EQ(window->frameGeometry().topLeft(), at) << c.what;
        // Moves the main window by (37, 25) from where this case started. A window sitting beside
        // it must move by the same amount; the one 60 px apart stays.
        mainWindow.move(origin + QPoint(37, 25));
        // Polled because a top-level move is applied by the window system, not at once.
        ASSERT_TRUE(
            test::waitFor([&] { return mainWindow.frameGeometry().topLeft() == origin + QPoint(37, 25); }));
        EXPECT_EQ(window->frameGeometry().topLeft(), c.follows ? at + QPoint(37, 25) : at) << c.what;
    }
    // Detached before the stack-allocated main window is destroyed, for the same ownership reason
    // as in the snapping test.
    window->setParent(nullptr);
}

// A QApplication must exist before any widget is created, so it is built before gtest runs the
// fixtures; InitGoogleTest then removes gtest's own flags from argv.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
