// "Projektdaten Exportieren" headless, opened as a user opens it from "Auswertung Zeitraum": a text
// file of the page shown and of the user's bookings ("Export Det."), the output remembered for the
// next export, a missing spreadsheet application, and a cancelled file dialog; and the lists of the
// detail windows through their own "E&xport".
#include "AdminEvaluationFixture.h"
#include "AdminSession.h"
#include "Clock.h"
#include "DesktopOpener.h"
#include "Messages.h"
#include "TFormAuswertung2.h"
#include "TFormAuswertung_ProjUserDetail.h"
#include "TFormAuswertung_UserProjDetail.h"
#include "TFormAuswertung_UserTageDetail.h"
#include "TFormExport.h"
#include "TTabellenKalkulation.h"
#include "TextExport.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hx;
using namespace hx::admin;
using namespace hx::admin::evaluation;
using namespace hx::admin::exporting;

namespace {

// Every test gets its own fixture: a fresh test database filled with company data, the clock fixed
// at 4 March 2024 18:00, an admin session logged in as "chef", and a shown "Auswertung Zeitraum"
// window set to March 2024.
class ExportWindow : public ::testing::Test {
protected:
    // The database is made the programs' database before the session gets its path, and the clock
    // is fixed before the session and window exist. Each ASSERT here is fatal, so a failed login
    // or a window that never gets ready skips the test body.
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        database->useForPrograms();
        test::FillCompany(*database);
        Clock::set(QDateTime(QDate(2024, 3, 4), QTime(18, 0)));
        session.parseArguments({database->path(), QStringLiteral("chef"), QStringLiteral("geheim")});
        ASSERT_TRUE(session.connect(folder.path()));
        ASSERT_TRUE(session.CheckAdminLogin());
        ASSERT_TRUE(session.ReadAdminSettings());
        window = std::make_unique<TFormAuswertung2>(session);
        window->show();
        // Waits up to 10000 ms for the window to finish its first load before the date fields are
        // changed.
        ASSERT_TRUE(test::waitFor([&] { return window->ready(); }, 10000));
        window->DateEdit1->setText(QStringLiteral("01.03.2024"));
        window->DateEdit2->setText(QStringLiteral("31.03.2024"));
        // The signal is emitted by hand, as leaving the field would, so the window takes the range
        // 01.03.2024 to 31.03.2024.
        emit window->DateEdit2->editingFinished();
    }
    // The window is destroyed before the clock is reset, so it never runs against the real time.
    void TearDown() override {
        window.reset();
        Clock::reset();
    }

    // Presses button, and in the export window that opens: checks the preselected output, picks
    // output, answers the save dialog with fileName (a text file's is cancelled when empty, a
    // spreadsheet's takes the proposed name) and
    // presses "&Weiter". Gives whether the export window closed itself; a window left open is
    // closed with "A&bbruch".
    bool exportWith(QPushButton* button, ExportOutput preselected, ExportOutput output,
                    const QString& fileName, const std::function<void(TFormExport*)>& prepare = {}) {
        // The export window's handler is installed before the button is clicked; shown proves it
        // ran at all, and closed is read right after "&Weiter".
        bool shown = false, closed = false;
        test::whenShown<TFormExport>([&](TFormExport* dialog) {
            shown = true;
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Projektdaten Exportieren"));
            // Ausgabe is indexed by the ExportOutput value, so this checks the output the window
            // offers first, which is the one remembered in the session.
            EXPECT_TRUE(dialog->Ausgabe[int(preselected)]->isChecked());
            dialog->Ausgabe[int(output)]->click();
            if (prepare) prepare(dialog);
            // A spreadsheet without a file name takes the name proposed in the exports folder.
            test::whenShown<QFileDialog>([&](QFileDialog* files) {
                EXPECT_EQ(files->windowTitle(), QStringLiteral("Horavia Export"));
                proposedFolder = files->directory().absolutePath();
                // Only an empty name with "Textdatei" cancels. An empty name with a spreadsheet
                // falls through to accept and keeps the proposed name.
                if (fileName.isEmpty() && output == ExportOutput::Textdatei) {
                    files->reject();
                    return;
                }
                // The name is also typed into the focused line edit when there is one, so
                // accepting the dialog sees it either way.
                if (!fileName.isEmpty()) {
                    files->selectFile(fileName);
                    if (auto* name = qobject_cast<QLineEdit*>(files->focusWidget())) name->setText(fileName);
                }
                static_cast<QDialog*>(files)->accept(); // QFileDialog::accept takes the chosen name
            });
            dialog->bWeiter->click();
            closed = !dialog->isVisible();
            // A window that stayed open is closed here, so no test leaves it on screen.
            if (!closed) dialog->bAbbruch->click();
        });
        button->click();
        EXPECT_TRUE(shown);
        return closed;
    }

    // Reads a written file as raw lines. An unreadable file gives an empty list. Only the final
    // CRLF is cut off, so every line but the last keeps its "\r"; for example "a\r\nb\r\n" gives
    // "a\r" and "b".
    static QList<QByteArray> lines(const QString& file) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QByteArray bytes = f.readAll();
        if (bytes.endsWith("\r\n")) bytes.chop(2);
        return bytes.split('\n');
    }

    // Collects the messages shown during a test; the tests expect it to stay empty.
    ScriptedMessages messages;
    // Output files go here and are removed with the fixture.
    QTemporaryDir folder;
    QString proposedFolder; // where the last save dialog started
    // Declared before session, so the session is destroyed before its database.
    std::unique_ptr<test::TestDatabase> database;
    AdminSession session;
    std::unique_ptr<TFormAuswertung2> window;
};

// Starts with "MSExcel" preselected and picks "Textdatei". The page shown gives a header and three
// rows.
TEST_F(ExportWindow, ExportButtonWritesThePageShownAndRemembersTheOutput) {
    ASSERT_TRUE(window->bExport->isEnabled());
    const QString file = folder.filePath(QStringLiteral("gesamt.txt"));
    EXPECT_TRUE(exportWith(window->bExport, ExportOutput::MSExcel, ExportOutput::Textdatei, file));
    const QList<QByteArray> text = lines(file);
    ASSERT_EQ(text.size(), 4);
    // Only the header is converted with toWindows1252, because of "€"; the data rows are plain
    // ASCII with decimal commas, such as "9,17" hours.
    EXPECT_EQ(text[0], reports::toWindows1252(QStringLiteral(
                           "\"User\";\"Mitarbeiter\";\"Stunden\";\"Kosten €\";\"Pausenabzug h\"\r")));
    EXPECT_EQ(text[1], "\"anna\";\"Anna Berg\";\"9,17\";\"366,67\";\"0,33\"\r");
    EXPECT_EQ(session.ExportChoice, 0);

    // The next export starts with "Textdatei"; closing it keeps the choice.
    window->PageControl1->setCurrentIndex(TFormAuswertung2::Gruppen);
    const QString groups = folder.filePath(QStringLiteral("gruppen.txt"));
    EXPECT_TRUE(exportWith(window->bExport, ExportOutput::Textdatei, ExportOutput::Textdatei, groups));
    const QList<QByteArray> groupLines = lines(groups);
    ASSERT_EQ(groupLines.size(), 6);
    EXPECT_EQ(groupLines[0], "\"Alle\";\"\"\r");
    EXPECT_EQ(session.ExportChoice, 0);
    EXPECT_TRUE(messages.texts().empty());
}

// "Export Det." writes the bookings of the user days shown: a header and five bookings, all of
// anna's.
TEST_F(ExportWindow, ExportDetWritesTheUsersBookingsOfTheDaysShown) {
    window->PageControl1->setCurrentIndex(TFormAuswertung2::UserTage);
    ASSERT_TRUE(test::waitFor([&] { return !window->loading(); }, 10000));
    ASSERT_EQ(window->grids[TFormAuswertung2::UserTage]->view()->model()->rowCount(), 2); // anna
    const QString file = folder.filePath(QStringLiteral("tage.txt"));
    EXPECT_TRUE(exportWith(window->bExportDet, ExportOutput::MSExcel, ExportOutput::Textdatei, file));
    const QList<QByteArray> text = lines(file);
    ASSERT_EQ(text.size(), 6);
    EXPECT_EQ(text[0],
              "\"Datum\";\"Mitarbeiter\";\"Projekt\";\"Zeit von\";\"Zeit bis\";\"Minuten\";\"Notiz\"\r");
    EXPECT_EQ(text[1].toStdString(),
              "\"04.03.2024\";\"anna\";\"Alpha\";\"08:00:00\";\"12:00:00\";\"240,00\";\"\"\r");
    // The last line has no "\r" because lines() cut the final CRLF.
    EXPECT_EQ(text[5].toStdString(),
              "\"05.03.2024\";\"anna\";\"Haupt-Sub\";\"11:00:00\";\"12:00:00\";\"60,00\";\"\"");
}

// Each detail window opened through its button exports its list as loaded, by its own mode.
TEST_F(ExportWindow, DetailWindowsExportTheirListsAsLoaded) {
    // Each case gives the page, the detail button, and the header and first row expected. lines is
    // the exact line count, or 0 when only more than five lines are required.
    struct Case {
        const char* name;
        TFormAuswertung2::Page page;
        QPushButton* opener;
        QByteArray header;
        QByteArray firstRow;
        int lines;
    };
    const std::vector<Case> cases = {
        {"user-day detail (6)", TFormAuswertung2::UserTage, window->bDetailsUserTage,
         "\"Datum\";\"Mitarbeiter\";\"Projekt\";\"Zeit von\";\"Zeit bis\";\"Minuten\";\"Notiz\"\r",
         "\"04.03.2024\";\"anna\";\"Alpha\";\"08:00:00\";\"12:00:00\";\"240,00\";\"\"\r", 6},
        {"user-project detail (5)", TFormAuswertung2::UserProjekte, window->bDetailsUserProjekte,
         "\"Datum\";\"Projekt\";\"Zeit von\";\"Zeit bis\";\"Minuten\";\"Notiz\"\r",
         "\"04.03.2024\";\"Alpha\";\"08:00:00\";\"12:00:00\";\"240,00\";\"\"", 2},
        {"project detail, all projects (10)",
         TFormAuswertung2::Projekte,
         window->bDetailsAlleProjekte,
         "\"Projekt\";\"Datum\";\"Mitarbeiter\";\"Zeit von\";\"Zeit bis\";\"Minuten\";\"Notiz\"\r",
         {},
         0},
    };
    // Numbers the output files detail1.txt, detail2.txt and so on, so a case never reads an
    // earlier case's file.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->PageControl1->setCurrentIndex(c.page);
        ASSERT_TRUE(test::waitFor([&] { return !window->loading(); }, 10000));
        // Selects the first row, which the detail button opens.
        window->grids[c.page]->view()->selectRow(0);
        const QString file = folder.filePath(QStringLiteral("detail%1.txt").arg(++n));
        bool exported = false;
        // Runs inside the detail window. It sets ExportChoice back to "MSExcel" so that the next
        // case's preselection check holds again. It then rejects the detail window so that the
        // opener's click returns.
        const auto exportList = [&](QDialog* detail, QPushButton* button) {
            exported = exportWith(button, ExportOutput::MSExcel, ExportOutput::Textdatei, file);
            session.ExportChoice = int(ExportOutput::MSExcel);
            detail->reject();
        };
        // The handler has to match the detail window type that the page's button opens, or it
        // never fires.
        if (c.page == TFormAuswertung2::UserTage)
            test::whenShown<TFormAuswertung_UserTageDetail>(
                [&](TFormAuswertung_UserTageDetail* d) { exportList(d, d->bExport); });
        else if (c.page == TFormAuswertung2::UserProjekte)
            test::whenShown<TFormAuswertung_UserProjDetail>(
                [&](TFormAuswertung_UserProjDetail* d) { exportList(d, d->bExport); });
        else
            test::whenShown<TFormAuswertung_ProjUserDetail>(
                [&](TFormAuswertung_ProjUserDetail* d) { exportList(d, d->bExport); });
        c.opener->click();
        EXPECT_TRUE(exported);
        const QList<QByteArray> text = lines(file);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_EQ(text[0].toStdString(), c.header.toStdString());
        // The user-project case expects two lines, so its first row is also its last and has no
        // "\r".
        if (c.lines > 0) {
            EXPECT_EQ(text.size(), c.lines);
            EXPECT_EQ(text[1].toStdString(), c.firstRow.toStdString());
        } else {
            EXPECT_GT(text.size(), 5);
        }
    }
    // No case may have shown a message.
    EXPECT_TRUE(messages.texts().empty());
}

// Records each message with whether a progress window was still on screen when it came.
class MessagesAfterProgress : public MessagePresenter {
public:
    MessagesAfterProgress() : previous_(Messages::presenter()) { Messages::setPresenter(this); }
    ~MessagesAfterProgress() override { Messages::setPresenter(previous_); }
    void show(const QString& text, Kind) override {
        texts.push_back(text);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QProgressDialog*>(w) && w->isVisible()) behindProgress = true;
    }
    // Gives back the default answer it is passed, without asking.
    bool ask(const QString&, bool answer) override { return answer; }
    std::vector<QString> texts;
    bool behindProgress = false;

private:
    MessagePresenter* previous_;
};

// Without an application for .xlsx or .ods the spreadsheet is written all the same, where the save
// dialog (starting in the exports folder) says, and its place is told once the progress is closed.
TEST_F(ExportWindow, WithoutApplicationTheSpreadsheetIsWrittenAndItsPlaceTold) {
    // HOME and both XDG data variables point to an empty folder for this test and are restored
    // afterwards. The exports folder is expected under that HOME, in Documents/Horavia-Exporte.
    QTemporaryDir empty;
    const QByteArray home = qgetenv("HOME"), dataHome = qgetenv("XDG_DATA_HOME"),
                     dirs = qgetenv("XDG_DATA_DIRS");
    qputenv("HOME", QFile::encodeName(empty.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(empty.path()));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(empty.path()));
    ui::installDesktopOpener();
    const struct {
        ExportOutput output;
        QString file; // empty: the proposed name
    } cases[] = {{ExportOutput::MSExcel, folder.filePath(QStringLiteral("gesamt.xlsx"))},
                 {ExportOutput::OpenOffice, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.output));
        MessagesAfterProgress shown;
        // The expected preselection is whatever the session remembers, which the first case
        // changes. prepare sets progressAfterMs to 0 before "&Weiter" is pressed.
        EXPECT_TRUE(exportWith(window->bExport, ExportOutput(session.ExportChoice), c.output, c.file,
                               [](TFormExport* dialog) { dialog->progressAfterMs = 0; }));
        EXPECT_EQ(proposedFolder, QDir(empty.path()).filePath(QStringLiteral("Documents/Horavia-Exporte")));
        // When no .ods file exists, value(0) yields an empty path, and the ASSERT below stops the
        // case.
        const QString written =
            c.file.isEmpty()
                ? QDir(proposedFolder).entryInfoList({QStringLiteral("*.ods")}).value(0).filePath()
                : c.file;
        ASSERT_FALSE(written.isEmpty());
        EXPECT_GT(QFileInfo(written).size(), 0);
        EXPECT_EQ(shown.texts,
                  std::vector<QString>{QStringLiteral("Die Tabelle wurde unter \"%1\" gespeichert, "
                                                      "kann aber nicht geöffnet werden.")
                                           .arg(written)});
        EXPECT_FALSE(shown.behindProgress) << "the progress closes before any message";
    }
    // The document opener and the environment are put back before the remaining export.
    reports::setDocumentOpener({});
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", dataHome);
    qputenv("XDG_DATA_DIRS", dirs);
    // The last case chose "OpenOffice", and that is what the session remembers.
    EXPECT_EQ(session.ExportChoice, 2);

    // A cancelled save dialog closes the window without a file.
    EXPECT_TRUE(exportWith(window->bExport, ExportOutput::OpenOffice, ExportOutput::Textdatei, {}));
    EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("*.txt")}).isEmpty());
}

} // namespace

int main(int argc, char** argv) {
    // The QApplication must exist before any test creates widgets.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
