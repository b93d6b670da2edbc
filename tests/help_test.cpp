// The help of both programs, headless on a real database: every topic has its German page; every
// window reached from the main windows' menus binds a topic whose page names the window's buttons
// and fields; F1 and "Hilfe" open the page in the help window; a missing page is reported.
#include "AdminTestSupport.h"
#include "Help.h"
#include "HelpTestSupport.h"
#include "Messages.h"
#include "PasswordHash.h"
#include "Startup.h"
#include "TFormAdminMain.h"
#include "TFormHilfe.h"
#include "TFormMain.h"
#include "TestDatabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace hx;

namespace {

// The page's text as a reader sees it.
QString pageText(const QString& path) {
    // An unreadable file yields an empty string. Parsing the HTML through QTextDocument drops tags
    // and resolves entities, and simplified collapses whitespace, so two pages compare equal when
    // only their markup differs.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QTextDocument document;
    document.setHtml(QString::fromUtf8(file.readAll()));
    return document.toPlainText().simplified();
}

// Strips mnemonic ampersands, so "&Speichern" becomes "Speichern", matching the text the page
// shows.
QString caption(QString text) {
    return text.remove(u'&').simplified();
}

// What a window shows that its page has to explain: its buttons, check boxes and option buttons.
QStringList controls(QWidget* window) {
    QStringList found;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        // A calendar widget brings its own navigation buttons, which no page explains.
        bool inCalendar = false;
        for (QWidget* w = button; w && w != window; w = w->parentWidget())
            inCalendar = inCalendar || qobject_cast<QCalendarWidget*>(w);
        const QString text = caption(button->text());
        // Skips hidden buttons, captions with fewer than two letters of any script (such as
        // "..."), and captions already listed.
        if (inCalendar || !button->isVisibleTo(window) || text.count(QRegularExpression("\\p{L}")) < 2 ||
            found.contains(text))
            continue;
        found << text;
    }
    return found;
}

// The visible entries of a menu and its sub-menus.
void menuEntries(QMenu* menu, std::vector<QAction*>& entries) {
    // Recurses into sub-menus; an entry that opens a sub-menu is not listed itself, nor are
    // separators or hidden entries.
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible()) continue;
        if (action->menu())
            menuEntries(action->menu(), entries);
        else
            entries.push_back(action);
    }
}

// What open() records for each window: its class, its bound help topics and its controls.
struct SeenWindow {
    QString className;
    QList<int> topics;
    QStringList controls;
};

class Help : public ::testing::Test {
protected:
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        // The programs under test connect to this database.
        database->useForPrograms();
        // Clears saved settings so state from an earlier run cannot change which windows open.
        QSettings("Norvale", "Horavia").clear();
    }

    // Triggers the entry and notes every window it opens (modal or not), closing each; nested
    // windows are not opened.
    std::vector<SeenWindow> open(QAction* entry) {
        std::vector<SeenWindow> seen;
        // Windows already visible before the trigger are not counted as opened by it.
        std::set<QWidget*> before;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) before.insert(w);
        const auto note = [&](QWidget* w) {
            seen.push_back({QString::fromLatin1(w->metaObject()->className()), ui::BoundHelpTopics(w), controls(w)});
        };
        // trigger() does not return while a modal window runs its own loop; this timer fires
        // inside that loop and closes the modal window, so trigger() returns.
        QTimer closer;
        closer.setInterval(20);
        // Only ticks without a modal window are counted: 250 ticks of 20 ms give the 5 s limit.
        int rounds = 0;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                note(modal);
                // A QDialog is rejected; other modal widgets are closed.
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
            } else if (++rounds > 250) { // a modal window that never came: 5 s
                closer.stop();
            }
        });
        closer.start();
        entry->trigger();
        closer.stop();
        // Windows that opened without being modal are still visible; they are recorded and hidden.
        // Menus are top-level widgets too, so they are excluded.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !before.count(w) && !qobject_cast<QMenu*>(w)) {
                note(w);
                w->hide();
            }
        return seen;
    }

    // Checks each window's topics and that their page explains the window's controls; adds the
    // topics to shown.
    void check(const QString& entry, const std::vector<SeenWindow>& windows, std::set<int>& shown) {
        for (const SeenWindow& w : windows) {
            // Failures name the menu entry and the window class.
            SCOPED_TRACE((entry + " › " + w.className).toStdString());
            EXPECT_FALSE(w.topics.isEmpty()) << "the window binds no help topic";
            QString text;
            for (int topic : w.topics) {
                shown.insert(topic);
                // The topic determines its book, and both together the page path.
                const QString path = HelpPagePath(ui::HelpBook(ui::HelpTopic(topic)), topic);
                EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
                // The texts of all the window's pages are joined, so a control may be explained on
                // any one of them.
                text += pageText(path) + ' ';
            }
            for (const QString& control : w.controls)
                EXPECT_TRUE(text.contains(control))
                    << "the page does not explain \"" << control.toStdString() << "\"";
        }
    }

    std::unique_ptr<test::TestDatabase> database;
    ScriptedMessages messages;
};

} // namespace

// Checks each topic's source page: German HTML head, title, enough text, identical text beside the
// program, and links that resolve.
TEST(HelpPages, EveryTopicHasAGermanPageBesideTheProgramsAndInTheSources) {
    for (const ui::HelpTopic topic : ui::kHelpTopics) {
        SCOPED_TRACE(int(topic));
        // Relative path book/topic.html, shared by the source tree and the installed pages.
        const QString relative = QStringLiteral("%1/%2.html").arg(ui::HelpBook(topic)).arg(int(topic));
        const QString source = QStringLiteral(HX_HELP_SOURCE_DIR "/") + relative;
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << source.toStdString();
        const QString html = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(html.contains(QStringLiteral("<html lang=\"de\">")));
        EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        EXPECT_TRUE(html.contains(QRegularExpression("<title>Horavia[^<]+</title>")));
        // More than 600 characters of plain text, markup excluded.
        EXPECT_GT(pageText(source).size(), 600) << "what the window is for, its fields, buttons and keys";
        // Compares the installed page beside the program with the source by reader-visible text.
        EXPECT_EQ(pageText(HelpPagePath(ui::HelpBook(topic), int(topic))), pageText(source))
            << "the page beside the program";
        // Links between pages lead to pages.
        QRegularExpressionMatchIterator links = QRegularExpression("href=\"([^\"#:]+)\"").globalMatch(html);
        // Only hrefs without '#' or ':' match, so links with a scheme or a fragment are not
        // checked.
        while (links.hasNext()) {
            const QString target = links.next().captured(1);
            // A target is resolved relative to the folder of the page that links to it.
            EXPECT_TRUE(QFileInfo::exists(QFileInfo(source).dir().filePath(target))) << target.toStdString();
        }
    }
}

TEST_F(Help, EveryWindowOfTheClientsMenusHasItsPageAndF1OpensIt) {
    // Minimal data for a login: a group, a user with a hashed password, a project and its
    // assignment.
    database->exec("insert into GROUPS (GROUP_NR, GROUP_NAME) values (1, 'Team')");
    database->exec(QString("insert into USERS (USER_NR, USER_NAME, USER_PASS, USER_GROUP, USER_L_TERMINPLANER, "
                           "USER_CHANGE_DAYS) values (5, 'anna', '%1', 1, 'Y', 3)")
                       .arg(HashPassword("geheim")));
    database->exec("insert into PROJ (PROJ_NR, PROJ_NAME) values (1, 'Beta')");
    database->exec("insert into USERPROJ (USERPROJ_USER_NR, USERPROJ_PROJ_NR) values (5, 1)");
    client::TDM1 dm;
    client::TFormMain window(dm, {database->path(), "anna", "geheim"});
    window.show();
    // Waits up to 20 s for the login to finish and the calendar window to exist.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.startupComplete() && window.calendarWindow(); }, 20000));
    window.ComboBoxProjekt->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which fires only on user interaction, so the signal
    // is emitted by hand.
    emit window.ComboBoxProjekt->activated(0);
    window.RadioButton2->click(); // "Notiz" needs a booking

    std::set<int> shown;
    // The main window itself is checked like every opened window.
    check("Horavia", {{"TFormMain", ui::BoundHelpTopics(&window), controls(&window)}}, shown);
    std::vector<QAction*> entries;
    for (QAction* menu : window.menuBar()->actions())
        if (menu->menu() && menu->isVisible()) menuEntries(menu->menu(), entries);
    const QString mainPage = pageText(HelpPagePath("hrx_hilfe", 1001));
    for (QAction* entry : entries) {
        // Drops a trailing count such as " (3)", so "Entry (3)" is looked up as "Entry".
        const QString text = caption(entry->text()).remove(QRegularExpression("\\s+\\(\\d+\\)$"));
        EXPECT_TRUE(mainPage.contains(text)) << "the main window's page does not explain \"" << text.toStdString()
                                             << "\"";
        // These entries are checked against the main page only and are not opened.
        if (QStringList{"zurück zum letzten Projekt", "Termine", "Ausblenden", "Beenden", "Hilfe", "über Horavia"}
                .contains(text))
            continue;
        check(text, open(entry), shown);
    }
    // Every client topic belongs to a window reached so.
    for (const ui::HelpTopic topic : ui::kHelpTopics)
        if (int(topic) < 2000) {
            // Topics below 2000 belong to the client; each must have been bound by some window
            // reached above.
            EXPECT_TRUE(shown.count(int(topic))) << int(topic) << " is bound by no window";
        }

    // F1 in the main window and its "Hilfe" open the main window's page in the help window.
    window.activateWindow();
    // F1 goes to the active window, so the test waits until the main window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F1);
    // The help window is a child of the window that F1 was pressed in.
    auto* help = window.findChild<ui::TFormHilfe*>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(QFileInfo(help->page()).fileName(), "1001.html");
    EXPECT_TRUE(help->windowTitle().startsWith("Horavia")) << help->windowTitle().toStdString();
    EXPECT_TRUE(help->Browser->toPlainText().contains("Optionen"));
    help->close();
    // Lets pending events run so anything the close triggers is handled before the messages are
    // read.
    QTest::qWait(0);
    // No message about the help may have appeared.
    for (const QString& text : messages.texts())
        EXPECT_FALSE(text.contains("Hilfe")) << text.toStdString();
}

TEST_F(Help, EveryWindowOfTheAdminMenusHasItsPage) {
    // Adds the "chef" login with password "geheim" that the admin window uses.
    test::AddChef(*database);
    admin::AdminSession session;
    admin::TFormAdminMain window(session, {database->path(), "chef", "geheim"});
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.startupComplete(); }, 20000));

    std::set<int> shown;
    check("Horavia Admin", {{"TFormAdminMain", ui::BoundHelpTopics(&window), controls(&window)}}, shown);
    std::vector<QAction*> entries;
    for (QAction* menu : window.menuBar()->actions())
        if (menu->menu() && menu->isVisible()) menuEntries(menu->menu(), entries);
    const QString mainPage = pageText(HelpPagePath("hrx_admin_hilfe", 2001));
    for (QAction* entry : entries) {
        // Admin entries carry no count, so only the ampersands are removed.
        const QString text = caption(entry->text());
        EXPECT_TRUE(mainPage.contains(text)) << "the main window's page does not explain \"" << text.toStdString()
                                             << "\"";
        if (QStringList{"Beenden", "Nach Updates suchen", "Hilfe", "über Horavia"}.contains(text))
            continue;
        check(text, open(entry), shown);
    }
    // Topics from 2000 on belong to the admin program.
    for (const ui::HelpTopic topic : ui::kHelpTopics)
        if (int(topic) >= 2000) {
            EXPECT_TRUE(shown.count(int(topic))) << int(topic) << " is bound by no window";
        }

    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(QFileInfo(test::helpPageAfterF1(&window)).fileName(), "2001.html");
}

// F1 in a dialog opens its page beside it, usable while the dialog waits.
TEST(HelpWindow, F1InADialogOpensItsPageBesideIt) {
    // Runs only while the pages are present; in the copy without pages the next test runs instead.
    if (qEnvironmentVariableIsSet("HX_HELP_PAGES_GONE")) GTEST_SKIP();
    ScriptedMessages messages;
    QDialog dialog;
    // Binds F1 on the dialog to the inbox topic, whose page is 1012.html.
    ui::BindHelpKey(&dialog, ui::HelpTopic::Inbox);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_F1);
    auto* help = dialog.findChild<ui::TFormHilfe*>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(QFileInfo(help->page()).fileName(), "1012.html");
    EXPECT_EQ(help->windowTitle(), "Horavia – Posteingang");
    // A second F1 reuses the help window instead of opening another.
    QTest::keyClick(&dialog, Qt::Key_F1);
    EXPECT_EQ(dialog.findChildren<ui::TFormHilfe*>().size(), 1) << "one help window per window";
    EXPECT_TRUE(messages.entries().empty());
}

// Run by the next test in a copy of this program without its pages: F1 says so, nothing opens.
TEST(HelpWindow, AMissingPageIsReported) {
    // Runs only in the copy started by WithoutItsPagesTheProgramSaysSo.
    if (!qEnvironmentVariableIsSet("HX_HELP_PAGES_GONE")) GTEST_SKIP();
    ScriptedMessages messages;
    QDialog dialog;
    ui::BindHelpKey(&dialog, ui::HelpTopic::Inbox);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_F1);
    ASSERT_EQ(messages.entries().size(), 1u);
    // The message is the text, a CR, and the expected path under the program's own folder, where
    // the copy has no help folder.
    EXPECT_EQ(messages.entries()[0].text,
              "Hilfe-Datei nicht gefunden\r" + QCoreApplication::applicationDirPath() + "/help/hrx_hilfe/1012.html");
    EXPECT_TRUE(dialog.findChildren<ui::TFormHilfe*>().empty());
}

TEST(HelpWindow, WithoutItsPagesTheProgramSaysSo) {
    if (qEnvironmentVariableIsSet("HX_HELP_PAGES_GONE")) GTEST_SKIP();
    // The copy lives in a temporary folder with no help pages beside it.
    QTemporaryDir folder;
    const QString copy = folder.filePath("help_test");
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HX_HELP_PAGES_GONE", "1");
    run.setProcessEnvironment(environment);
    // Only the missing-page test runs in the copy.
    run.start(copy, {"--gtest_filter=HelpWindow.AMissingPageIsReported"});
    // Waits up to 120 s for the child to finish.
    ASSERT_TRUE(run.waitForFinished(120000));
    const QString output = QString::fromUtf8(run.readAllStandardOutput());
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    // Exit code 0 also results when the filter matches nothing or the test skips; "PASSED 1 test"
    // shows it really ran and passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

int main(int argc, char** argv) {
    // Settings go to a temporary config folder that lives until main returns; the variable is set
    // before QApplication exists so every QSettings in the run uses it.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The result of the whole gtest run becomes the process exit code.
    return RUN_ALL_TESTS();
}
