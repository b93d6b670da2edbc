// The client's main window, headless, on a real database: start-up with login, booking through
// the status buttons and the project list, notes, and ending the session.
#include "ConnectAttempt.h"
#include "Messages.h"
#include "PasswordHash.h"
#include "TFormAuswertung.h"
#include "TFormMain.h"
#include "TFormNotiz.h"
#include "TerminationSignals.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>

using namespace hx;
using namespace hx::client;

namespace {

// Tick interval in milliseconds that start() sets on each session; at this rate the 5–8 second
// waits below cover many ticks.
constexpr int kTestTickMs = 250;

// Each test gets a fresh database with user 5, whose password is stored through HashPassword.
// Projects 1 to 3 are all assigned to that user through USERPROJ, and project 3 is inactive. Most
// tests then build the window through start(); tests that expect the start-up to fail build it
// directly.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        database->useForPrograms();
        // Only the hash is stored, so the login with "geheim" succeeds and the one with "falsch"
        // fails. The name is stored in lower case, yet the first test logs in as "ANNA" and the
        // title shows the typed form.
        database->exec(
            QString("insert into USERS (USER_NR, USER_NAME, USER_PASS, USER_CHANGE_DAYS) values (5, "
                    "'anna', '%1', 3)")
                .arg(HashPassword("geheim")));
        // Project 1 is 'Beta' and project 2 is 'alpha'. The combo lists alpha first, so it is
        // ordered by name without regard to case, not by number.
        database->exec("insert into PROJ (PROJ_NR, PROJ_NAME) values (1, 'Beta')");
        database->exec("insert into PROJ (PROJ_NR, PROJ_NAME) values (2, 'alpha')");
        // Project 3 is inactive, so the combo holds two entries although the user is assigned to
        // all three projects.
        database->exec("insert into PROJ (PROJ_NR, PROJ_NAME, PROJ_INACTIV) values (3, 'Gamma', 'Y')");
        for (int p : {1, 2, 3})
            database->exec(
                QString("insert into USERPROJ (USERPROJ_USER_NR, USERPROJ_PROJ_NR) values (5, %1)").arg(p));
        dm.emplace();
        // Clears stored placement and last project so values from an earlier test do not reach
        // this one; the placement test writes its own values afterwards.
        QSettings("Norvale", "Horavia").clear();
    }
    // The window was built on *dm, so the window is destroyed first and the data module after it.
    void TearDown() override {
        window.reset();
        dm.reset();
    }

    // Shows the window and waits for the start-up and its first tick. The ticks come faster than
    // the workstation's three seconds: the tests wait for their work, not for the clock.
    void start(const QStringList& args) {
        window = std::make_unique<TFormMain>(*dm, args);
        // Set before show() so that the first tick, which start-up completion waits for, already
        // runs at the test rate.
        window->clientSession().setTickInterval(kTestTickMs);
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->startupComplete(); }, 10000));
    }
    // The condition is appended as raw SQL; "1=1" counts every booking row.
    int count(const QString& where) {
        return database->scalar("select count(*) from DATA where " + where).toInt();
    }

    std::unique_ptr<test::TestDatabase> database;
    std::optional<TDM1> dm;
    std::unique_ptr<TFormMain> window;
    // Collects the message texts the client reports; tests query them with contains() and
    // entries().
    ScriptedMessages messages;
};

TEST_F(MainWindow, LogsInListsProjectsAndBooksThroughTheButtons) {
    start({database->path(), "ANNA", "geheim"});
    // The title carries the name as typed, here upper case, although the stored name is lower
    // case.
    EXPECT_EQ(window->windowTitle(), "HRX - ANNA");
    ASSERT_EQ(window->ComboBoxProjekt->count(), 2) << "inactive projects are not offered";
    EXPECT_EQ(window->ComboBoxProjekt->itemText(0), "alpha");
    EXPECT_EQ(window->ComboBoxProjekt->itemText(1), "Beta");
    // RadioButton1 is the absent state, which is the state after login.
    EXPECT_TRUE(window->RadioButton1->isChecked());
    EXPECT_EQ(database->scalar("select USER_ACTIVE from USERS where USER_NR = 5").toString(), "Y");

    // Choose "Beta", then "In Arbeit": one open booking on project 1.
    window->ComboBoxProjekt->setCurrentIndex(1);
    // setCurrentIndex does not emit activated(), which Qt sends only on user interaction, so the
    // test emits the signal itself.
    emit window->ComboBoxProjekt->activated(1);
    EXPECT_EQ(count("1=1"), 0) << "choosing a project while absent books nothing";
    window->RadioButton2->click();
    // RadioButton2 opens a booking row with DATA_STATUS 1 on the selected project.
    EXPECT_EQ(count("DATA_USER = 5 and DATA_PROJ = 1 and DATA_STATUS = 1"), 1);
    EXPECT_TRUE(window->Label2->text().startsWith("aktiv seit  ")) << window->Label2->text().toStdString();
    // The USERS row mirrors the state as status/project, here status 1 on project 1.
    EXPECT_EQ(
        database->scalar("select USER_STATUS || '/' || USER_PROJ from USERS where USER_NR = 5").toString(),
        "1/1");

    // "Bitte nicht stören" keeps the booking; another project starts a new one.
    window->RadioButton3->click();
    // Changing to RadioButton3 changes the state without adding a row.
    EXPECT_EQ(count("1=1"), 1);
    window->ComboBoxProjekt->setCurrentIndex(0);
    emit window->ComboBoxProjekt->activated(0);
    // The project change while RadioButton3 is checked opens a row with DATA_STATUS 2 on project
    // 2.
    EXPECT_EQ(count("1=1"), 2);
    EXPECT_EQ(count("DATA_PROJ = 2 and DATA_STATUS = 2"), 1);
    // An ended row carries DATA_MANUELL = ''. An open row has it null, as the second-login test
    // relies on.
    EXPECT_EQ(count("DATA_PROJ = 1 and DATA_MANUELL = ''"), 1) << "the first booking was ended by the change";

    // "Beenden" advances the open booking and signs the user off.
    window->m_BeendenClick();
    EXPECT_EQ(database->scalar("select USER_ACTIVE from USERS where USER_NR = 5").toString(), "N");
    EXPECT_EQ(count("DATA_PROJ = 2 and DATA_MANUELL = ''"), 1);
}

// The note belongs to the open booking, here on project 2 ('alpha').
TEST_F(MainWindow, NoteDialogWritesTheOpenBookingsNote) {
    start({database->path(), "anna", "geheim"});
    window->ComboBoxProjekt->setCurrentIndex(0);
    emit window->ComboBoxProjekt->activated(0);
    window->RadioButton2->click();
    // EditNote blocks in its note dialog, so this zero-delay timer fires while the dialog runs.
    // The lambda fills the dialog and saves it, which lets EditNote return.
    QTimer::singleShot(0, [&] {
        auto* note = window->findChild<evaluation::TFormNotiz*>();
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->lNotizProjekt->text(), "alpha");
        note->MemoNotiz->insert(QString::fromUtf8("Besprechung mit Müller"));
        // Label1 shows the characters left: the limit of 250 minus the 22 characters inserted
        // gives 228.
        EXPECT_EQ(note->Label1->text(), QString::number(250 - 22));
        note->bSpeichern->click();
    });
    window->booking().EditNote();
    // Read after EditNote returns: the saved text is on the open row of project 2.
    EXPECT_EQ(database->scalar("select DATA_TEXT from DATA where DATA_PROJ = 2").toString(),
              QString::fromUtf8("Besprechung mit Müller"));
}

TEST_F(MainWindow, WrongPasswordEndsTheClientWithTheLoginMessage) {
    // Built without start(), because startupComplete() would never become true; the test waits for
    // clientEnds instead.
    window = std::make_unique<TFormMain>(*dm, QStringList{database->path(), "anna", "falsch"});
    // -1 marks "not yet ended", since the codes checked in these tests are 0 or another nonzero
    // value.
    int exitCode = -1;
    QObject::connect(window.get(), &TFormMain::clientEnds, [&](int code) { exitCode = code; });
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return exitCode != -1; }, 10000));
    EXPECT_NE(exitCode, 0);
    EXPECT_TRUE(
        messages.contains("(Fehler bei der Anmeldung! Bitte überprüfen Sie Benutzername und Passwort!"));
    // After the failed login the user still reads as not active.
    EXPECT_EQ(database->scalar("select USER_ACTIVE from USERS where USER_NR = 5").toString(), "N");
}

TEST_F(MainWindow, SecondLoginOfTheSameUserEndsTheFirstClient) {
    start({database->path(), "anna", "geheim"});
    int firstEnded = -1;
    QObject::connect(window.get(), &TFormMain::clientEnds, [&](int code) { firstEnded = code; });
    window->ComboBoxProjekt->setCurrentIndex(0);
    emit window->ComboBoxProjekt->activated(0);
    window->RadioButton2->click();

    // The second workstation: its own connections, the same user.
    TDM1 secondDm;
    TFormMain second(secondDm, {database->path(), "anna", "geheim"});
    second.clientSession().setTickInterval(kTestTickMs);
    second.show();
    // The longer bound covers the second start-up waiting until the first session has been signed
    // off.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.startupComplete(); }, 15000));
    EXPECT_TRUE(
        messages.contains("Dieser Username ist bereits angemeldet!\r\nBitte warten, User wird abgemeldet!"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstEnded != -1; }, 5000))
        << "the first client notices on its tick";
    EXPECT_TRUE(messages.contains(
        "USER wurde an einer anderen Stelle erneut angemeldet!\r\nHoravia wird nun beendet!"));
    // The first client closed its database connection when it ended.
    EXPECT_FALSE(dm->IBDatabase1.connected());
    // After the takeover the user is active again, through the second client, and USER_KILLED is
    // back at 'N'.
    EXPECT_EQ(database->scalar("select USER_ACTIVE || USER_KILLED from USERS where USER_NR = 5").toString(),
              "YN");
    EXPECT_EQ(count("DATA_MANUELL is null"), 1) << "the first client's booking keeps its last advance";
    // Ends the second client before it and secondDm go out of scope, so the user is signed off.
    second.m_BeendenClick();
}

TEST_F(MainWindow, WithoutATrayClosingAndAusblendenMinimiseAndTheBookingGoesOn) {
    // The test platform has no tray, so the branch without a tray is the one exercised.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "offscreen has no tray";
    start({database->path(), "anna", "geheim"});
    window->ComboBoxProjekt->setCurrentIndex(0);
    emit window->ComboBoxProjekt->activated(0);
    window->RadioButton2->click();
    int ended = -1;
    QObject::connect(window.get(), &TFormMain::clientEnds, [&](int code) { ended = code; });
    QAction* hideEntry = nullptr;
    // Entries are found by their text; if several matched, the last one would win.
    for (QAction* action : window->m_Optionen->actions())
        if (action->text() == "Ausblenden") hideEntry = action;
    ASSERT_NE(hideEntry, nullptr);
    EXPECT_EQ(hideEntry->shortcut(), QKeySequence(Qt::Key_Escape));

    // Both ways of hiding must lead to the same result, so the same checks run for each.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"close button",
         [&] { EXPECT_FALSE(window->close()) << "the close button does not end the client"; }},
        {"Ausblenden", [&] { hideEntry->trigger(); }},
    };
    for (const auto& [way, hide] : ways) {
        // Restores the window before each way, so each way starts from a normal window.
        window->ShowClient();
        ASSERT_FALSE(window->isMinimized()) << way;
        hide();
        // Minimised rather than hidden, since without a tray icon nothing could show a hidden
        // window again.
        EXPECT_FALSE(window->isHidden()) << way << ": a hidden window could not come back";
        EXPECT_TRUE(window->isMinimized()) << way;
        // Resets the open row's end time to its start; only a later tick can make DATA_ZEIT_BIS
        // larger again, which proves ticks continue while minimised.
        database->exec("update DATA set DATA_ZEIT_BIS = DATA_ZEIT_VON");
        ASSERT_TRUE(QTest::qWaitFor([&] { return count("DATA_ZEIT_BIS > DATA_ZEIT_VON") == 1; }, 8000))
            << way << ": the heartbeat goes on";
        EXPECT_EQ(ended, -1) << way;
    }
    window->ShowClient();
    EXPECT_FALSE(window->isMinimized());
}

TEST_F(MainWindow, SignOffByTheAdministratorEndsTheClient) {
    start({database->path(), "anna", "geheim"});
    int ended = -1;
    QObject::connect(window.get(), &TFormMain::clientEnds, [&](int code) { ended = code; });
    // The change is made by another connection; the client notices it on its next tick and ends
    // itself.
    database->exec("update USERS set USER_ACTIVE = 'N' where USER_NR = 5");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended != -1; }, 8000));
    EXPECT_TRUE(messages.contains("USER wurde von der Datenbank abgemeldet!\r\nHoravia wird nun beendet!"));
}

TEST_F(MainWindow, SessionEndBySignalAdvancesTheBookingAndSignsOff) {
    start({database->path(), "anna", "geheim"});
    window->ComboBoxProjekt->setCurrentIndex(1);
    emit window->ComboBoxProjekt->activated(1);
    window->RadioButton2->click();
    // Early times make the advance visible: any end time after '00:00:02' must come from the
    // shutdown.
    database->exec("update DATA set DATA_ZEIT_VON = '00:00:01', DATA_ZEIT_BIS = '00:00:02'");
    int ended = -1;
    QObject::connect(window.get(), &TFormMain::clientEnds, [&](int code) { ended = code; });
    ::raise(SIGTERM); // what the desktop sends when the session ends
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended != -1; }, 5000));
    // Code 0: a session end counts as a normal end, unlike the failures above.
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(database->scalar("select USER_ACTIVE || USER_STATUS from USERS where USER_NR = 5").toString(),
              "N1");
    EXPECT_EQ(count("DATA_ZEIT_BIS > '00:00:02' and DATA_MANUELL = ''"), 1)
        << "the booking ends at the signal";
}

TEST_F(MainWindow, ColleaguesNumberedProjectsAndDueTodos) {
    database->exec("insert into GROUPS (GROUP_NR, GROUP_NAME) values (7, 'Entwicklung')");
    database->exec("update USERS set USER_GROUP = 7 where USER_NR = 5");
    // This colleague is active in the same group with status 1 on project 1, so its tip shows
    // 'Beta'. The next user is inactive and not listed at first.
    database->exec(
        "insert into USERS (USER_NR, USER_NAME, USER_GROUP, USER_ACTIVE, USER_STATUS, USER_PROJ) values "
        "(6, 'bernd', 7, 'Y', 1, 1)");
    database->exec(
        "insert into USERS (USER_NR, USER_NAME, USER_GROUP, USER_ACTIVE) values (8, 'carla', 7, 'N')");
    // The shortcut is stored as text; it becomes Ctrl+B on the menu entry, as the check below
    // shows.
    database->exec("update USERPROJ set USERPROJ_SHORTCUT = 'Strg+B' where USERPROJ_PROJ_NR = 1");
    // Due yesterday, yet counted in "Aufgaben heute", so overdue tasks are counted too.
    database->exec(
        "insert into TODO (TODO_WAS, TODO_USER, TODO_EINGESTELLT_VON, TODO_BIS_DAT) values ('x', 5, 5, "
        "current_date - 1)");
    start({database->path(), "anna", "geheim"});
    ASSERT_EQ(window->cxListView1->count(), 1) << "only logged-in colleagues";
    EXPECT_EQ(window->cxListView1->item(0)->text(), "bernd");
    EXPECT_EQ(window->ColleagueInfoTip(0), "Beta");
    EXPECT_FALSE(window->StatusBaroffen->isHidden());
    EXPECT_EQ(window->StatusBaroffen->text(), "Aufgaben heute 1");

    // carla starts her client: she appears within one tick.
    database->exec("update USERS set USER_ACTIVE = 'Y' where USER_NR = 8");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->cxListView1->count() == 2; }, 8000));
    // The colleague who just became active has no status set and shows as absent.
    EXPECT_EQ(window->ColleagueInfoTip(1), "Abwesend");

    // "Beta" has a shortcut: the numbered menu offers it and switches the project.
    EXPECT_TRUE(window->m_list->menuAction()->isVisible());
    // Only the project with a shortcut gets a visible entry; the entry for project 2, which has
    // none, stays hidden.
    QAction* first = window->m_list_entries[0];
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->text(), "Beta");
    EXPECT_EQ(first->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
    EXPECT_FALSE(window->m_list_entries[1]->isVisible());
    // Triggering only selects the project; the booking starts with RadioButton2 below.
    first->trigger();
    EXPECT_EQ(window->ComboBoxProjekt->currentText(), "Beta");
    window->RadioButton2->click();
    EXPECT_EQ(count("DATA_PROJ = 1"), 1);
}

TEST_F(MainWindow, AutomaticSignInBooksTheStartProjectOnTheFirstTick) {
    // With automatic sign-in and start project 1, the first tick books project 1 without any
    // click.
    database->exec("update USERS set USER_L_AUTOANMELDUNG = 'Y', USER_N_STARTPROJ = 1 where USER_NR = 5");
    start({database->path(), "anna", "geheim"});
    EXPECT_TRUE(window->RadioButton2->isChecked());
    EXPECT_EQ(window->ComboBoxProjekt->currentText(), "Beta");
    EXPECT_EQ(count("DATA_USER = 5 and DATA_PROJ = 1 and DATA_STATUS = 1"), 1);
}

TEST_F(MainWindow, UnreadableFaxFolderIsReportedOnce) {
    QTemporaryDir faxes;
    database->exec("update USERS set USER_FAX = 'Y' where USER_NR = 5");
    // The folder under the temporary directory does not exist yet, so the fax check cannot read
    // it.
    database->exec(QString("update KONF set KONF_FAX = 'Y', KONF_FAX_TIMER = 1, KONF_FAX_DIR = '%1'")
                       .arg(faxes.filePath("fehlt")));
    start({database->path(), "anna", "geheim"});
    const QString message =
        "Auf das Fax Verzeichnis kann nicht zugriffen werden!\r\nBitte überprüfen sie die "
        "Einstellungen.";
    EXPECT_TRUE(messages.contains(message));
    // At 10 ms, about twenty checks run during the 200 ms wait, yet the message must appear only
    // once.
    window->TimerFax.setInterval(10);
    window->TimerFax.start();
    QTest::qWait(200);
    EXPECT_EQ(std::count_if(messages.entries().begin(), messages.entries().end(),
                            [&](const auto& e) { return e.text == message; }),
              1);

    // A readable folder: the bar counts the .tif files.
    QDir().mkpath(faxes.filePath("fehlt"));
    for (const char* name : {"a.tif", "b.tif", "c.pdf"})
        QFile(faxes.filePath(QString("fehlt/") + name)).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->StatusBarFax->isHidden(); }, 3000));
    EXPECT_EQ(window->StatusBarFax->text(), "neue Faxe : 2");
}

TEST_F(MainWindow, DeletingTheOpenBookingInTheDayEvaluationMakesTheUserAbsent) {
    start({database->path(), "anna", "geheim"});
    window->ComboBoxProjekt->setCurrentIndex(0);
    emit window->ComboBoxProjekt->activated(0);
    window->RadioButton2->click();
    ASSERT_EQ(window->booking().status(), InArbeit);
    // m_TagesauswertungClick blocks in the modal evaluation window; this timer runs inside it. The
    // lambda deletes the open booking behind the client's back, then closes the window.
    QTimer::singleShot(0, [&] {
        auto* evaluation = window->findChild<evaluation::TFormAuswertung*>();
        ASSERT_NE(evaluation, nullptr);
        EXPECT_FALSE(window->Timer1.isActive()) << "the heartbeat waits while bookings may change";
        database->exec("delete from DATA");
        evaluation->reject();
    });
    window->m_TagesauswertungClick();
    // After the window closes, the client finds no open booking and falls back to absent.
    EXPECT_EQ(window->booking().status(), Abwesend);
    EXPECT_TRUE(window->RadioButton1->isChecked());
    // The heartbeat, stopped while the window stood, runs again.
    EXPECT_TRUE(window->Timer1.isActive());
}

TEST_F(MainWindow, CtrlLReturnsToTheProjectWorkedOnBeforeTheCurrentOne) {
    database->exec("insert into PROJ (PROJ_NR, PROJ_NAME) values (4, 'Delta')");
    database->exec("insert into USERPROJ (USERPROJ_USER_NR, USERPROJ_PROJ_NR) values (5, 4)");
    start({database->path(), "anna", "geheim"});
    // Delta sorts after alpha and Beta, so it has index 2.
    ASSERT_EQ(window->ComboBoxProjekt->itemText(2), "Delta");
    window->ComboBoxProjekt->setCurrentIndex(0);
    emit window->ComboBoxProjekt->activated(0);
    window->RadioButton2->click();
    window->ComboBoxProjekt->setCurrentIndex(1);
    emit window->ComboBoxProjekt->activated(1);
    // The switch ended the row on project 2 and opened one on project 1.
    ASSERT_EQ(count("DATA_PROJ = 1"), 1);
    // Time entered later by hand ("Zeiten nachbuchen"): the newest rows, for earlier and later times.
    for (const char* day : {"current_date - 1", "current_date + 1"})
        database->exec(QString("insert into DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, "
                               "DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS, DATA_MANUELL) values "
                               "(gen_id(GEN_USERPROJ_NR, 1), 5, 4, 1, %1, '08:00', %1, '09:00', 'M')")
                           .arg(day));

    // The shortcut reaches the window only while it is active.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keySequence(window.get(), QKeySequence(Qt::CTRL | Qt::Key_L));
    EXPECT_EQ(window->ComboBoxProjekt->currentText(), "alpha");
    // Returning to project 2 opens a second row on it.
    EXPECT_EQ(count("DATA_PROJ = 2"), 2) << "booking goes on on alpha";
    EXPECT_EQ(count("DATA_PROJ = 4"), 2) << "no booking on the project entered by hand";
    // And back again.
    QTest::keySequence(window.get(), QKeySequence(Qt::CTRL | Qt::Key_L));
    // Pressed again, Ctrl+L goes back to the project left just before, which is Beta.
    EXPECT_EQ(window->ComboBoxProjekt->currentText(), "Beta");
    EXPECT_EQ(count("DATA_PROJ = 1"), 2);
}

TEST_F(MainWindow, MenuBarShowsEveryMenuAtTheDefaultWidth) {
    // The project management right and a shortcut on project 1 make "Projektverwaltung" and
    // "&Liste" visible, so all four menus must fit.
    database->exec("update USERS set USER_L_PROJEKTANLAGE = 'Y' where USER_NR = 5");
    database->exec("update USERPROJ set USERPROJ_SHORTCUT = 'F2' where USERPROJ_PROJ_NR = 1");
    start({database->path(), "anna", "geheim"});
    QMenuBar* bar = window->menuBar();
    QStringList shown;
    for (QAction* action : bar->actions()) {
        if (!action->isVisible()) continue;
        shown << action->text();
        // The right edge of each visible menu must lie within the bar, or the menu would move
        // behind the overflow button.
        EXPECT_LE(bar->actionGeometry(action).right(), bar->width()) << action->text().toStdString();
    }
    EXPECT_EQ(shown, QStringList({"&Optionen", "Projektverwaltung", "&Liste", "&Hilfe"}));
    // Qt's overflow button for menus that do not fit; if it exists, it must not be visible.
    auto* more = bar->findChild<QWidget*>("qt_menubar_ext_button");
    EXPECT_TRUE(!more || !more->isVisible()) << "no menu hidden behind \"»\"";
}

TEST_F(MainWindow, OptionsMenuOpensTheEvaluationAndInsertWindows) {
    start({database->path(), "anna", "geheim"});
    QStringList entries;
    for (const QAction* action : window->m_Optionen->actions())
        if (!action->isSeparator() && action->isVisible()) entries << action->text();
    EXPECT_EQ(entries, QStringList({"Projekte", "zurück zum letzten Projekt", "Kontakte", "Tagesauswertung",
                                    "Monatsauswertung", "Zeiten nachbuchen", "Projektzeiten", "Neue Nachricht", "Posteingang",
                                    "Postausgang", "Notiz",
                                    "Aufgabe erstellen", "Aufgaben anzeigen", "Projektaufgaben erfassen",
                                    "Projektaufgaben anzeigen", "Ausblenden", "Beenden"}));

    struct Case {
        const char* text;
        QKeySequence shortcut;
        const char* window;
        // The case sets whether Timer1 is expected to be stopped while the window is open.
        bool timerStopped; // windows that may change bookings hold the heartbeat
    } cases[] = {
        {"Tagesauswertung", QKeySequence(Qt::CTRL | Qt::Key_T), "hx::evaluation::TFormAuswertung", true},
        {"Monatsauswertung", QKeySequence(Qt::CTRL | Qt::Key_M), "hx::evaluation::TForm_Auswertung_Monat",
         true},
        {"Zeiten nachbuchen", QKeySequence(Qt::CTRL | Qt::Key_Z), "hx::evaluation::TFormAuswertung_Insert",
         false},
        {"Projektzeiten", QKeySequence(Qt::CTRL | Qt::Key_P), "hx::evaluation::TForm_Auswert_Projekte", true},
    };
    for (const Case& c : cases) {
        for (const bool byShortcut : {true, false}) {
            const std::string label = std::string(c.text) + (byShortcut ? " (shortcut)" : " (menu)");
            QString opened;
            // Starts as true, so a case where no dialog opened also fails the timer check.
            bool timerActive = true;
            QTimer closer; // closes the modal window once it stands
            closer.setSingleShot(true);
            // Fires in the modal window's own event loop. It records the class of the visible
            // modal dialog and the heartbeat state, then rejects the dialog so the shortcut or
            // trigger call returns.
            QObject::connect(&closer, &QTimer::timeout, [&] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    auto* dialog = qobject_cast<QDialog*>(w);
                    if (!dialog || !dialog->isVisible() || !dialog->isModal()) continue;
                    opened = dialog->metaObject()->className();
                    timerActive = window->Timer1.isActive();
                    dialog->reject();
                }
            });
            if (byShortcut) {
                // Shortcuts work only in the active window, so the test waits for activation
                // before sending the keys.
                window->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(window.get())) << label;
                // Started just before the blocking call, so the zero-delay timeout runs once the
                // modal loop is up.
                closer.start(0);
                QTest::keySequence(window.get(), c.shortcut);
            } else {
                QAction* entry = nullptr;
                for (QAction* action : window->m_Optionen->actions())
                    if (action->text() == c.text) entry = action;
                ASSERT_NE(entry, nullptr) << label;
                // Menu and shortcut must agree, so the entry found by text carries the case's
                // shortcut.
                EXPECT_EQ(entry->shortcut(), c.shortcut) << label;
                closer.start(0);
                entry->trigger();
            }
            EXPECT_EQ(opened, c.window) << label;
            EXPECT_EQ(timerActive, !c.timerStopped) << label;
            EXPECT_TRUE(window->Timer1.isActive()) << label << ": the heartbeat goes on afterwards";
        }
    }
}

TEST_F(MainWindow, PlacementIsRestoredAndKeptOnScreen) {
    {
        QSettings settings("Norvale", "Horavia");
        // A left edge far beyond any screen; the window is moved back to x = 10, while the size is
        // kept.
        settings.setValue("Left", 100000);
        settings.setValue("Top", 50);
        settings.setValue("Width", 300);
        settings.setValue("Height", 500);
        // Project number 1 is Beta, which becomes the preselected entry.
        settings.setValue("last_Projekt", 1);
    }
    start({database->path(), "anna", "geheim"});
    EXPECT_EQ(window->x(), 10) << "a left edge beyond the screen comes back";
    EXPECT_EQ(window->size(), QSize(300, 500));
    EXPECT_EQ(window->ComboBoxProjekt->currentText(), "Beta");
    window->m_BeendenClick();
    QSettings settings("Norvale", "Horavia");
    // m_BeendenClick writes the last project and the size back to the same settings.
    EXPECT_EQ(settings.value("last_Projekt").toInt(), 1);
    EXPECT_EQ(settings.value("Width").toInt(), 300);
}

// A server that takes the connection and never answers: a listener of the test's own on loopback.
TEST(MainWindowConnecting, SilentServerShowsTheProgressAndAbbrechenEndsTheClient) {
    QTcpServer silent;
    // Port 0 lets the system choose a free port; the listener accepts connections but never
    // answers.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // Read by the connect attempt as its time-out; unset at the end so later tests get the
    // default.
    qputenv("HORAVIA_CONNECT_TIMEOUT", "5");
    ScriptedMessages messages;
    TDM1 dm;
    int ended = -1;
    QString text;
    {
        // The database path names the listener's host and port, so the attempt connects to the
        // silent server.
        TFormMain window(dm, {QString("127.0.0.1/%1:/horavia.fdb").arg(silent.serverPort()), "anna", "geheim"});
        QObject::connect(&window, &TFormMain::clientEnds, [&](int code) { ended = code; });
        // The start-up waits in an event loop of its own: the dialog is answered from a timer.
        QTimer answer;
        // Polls every 50 ms until the progress dialog is visible, then stops itself, records the
        // label and presses Abbrechen.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* progress = window.findChild<QProgressDialog*>("ConnectProgressDialog");
            if (!progress || !progress->isVisible()) return;
            answer.stop();
            text = progress->labelText();
            for (QPushButton* button : progress->findChildren<QPushButton*>())
                if (button->text() == "Abbrechen") button->click();
        });
        answer.start(50);
        window.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended != -1; }, 20000));
        EXPECT_EQ(text, "Verbindung zur Datenbank wird hergestellt …") << "no progress before the time-out";
        EXPECT_EQ(ended, EXIT_FAILURE);
        // A cancel reports nothing; only a failed connect would show a message.
        EXPECT_TRUE(messages.entries().empty()) << "cancelled, not failed";
        EXPECT_FALSE(dm.IBDatabase1.connected());
    }
    // The attempt left behind ends with its time-out.
    EXPECT_TRUE(QTest::qWaitFor([] { return !ConnectAttemptRunning(); }, 20000));
    qunsetenv("HORAVIA_CONNECT_TIMEOUT");
}

} // namespace

int main(int argc, char** argv) {
    // Installed before QApplication, as the client does, so the SIGTERM test reaches the client's
    // handling.
    TerminationSignals::install(); // as the client does
    // Window placements of this run go to a folder of their own.
    QTemporaryDir config;
    // Set before QApplication exists, so QSettings on this platform writes under the temporary
    // folder; the folder lives until main returns.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
