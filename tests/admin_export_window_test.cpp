// "Projektdaten Exportieren" headless, opened as a user opens it from "Auswertung Zeitraum": a text
// file of the page shown and of the user's bookings ("Export Det."), the output remembered for the
// next export, a missing spreadsheet application, and a cancelled file dialog; and the lists of the
// detail windows through their own "E&xport".
#include "AdminEvaluationFixture.h"
#include "AdminSession.h"
#include "Clock.h"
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
#include <QLineEdit>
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

class ExportWindow : public ::testing::Test {
protected:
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
        ASSERT_TRUE(test::waitFor([&] { return window->ready(); }, 10000));
        window->DateEdit1->setText(QStringLiteral("01.03.2024"));
        window->DateEdit2->setText(QStringLiteral("31.03.2024"));
        emit window->DateEdit2->editingFinished();
    }
    void TearDown() override {
        window.reset();
        Clock::reset();
    }

    // Presses button, and in the export window that opens: checks the preselected output, picks
    // output, answers the save dialog of a text file with fileName (cancels it when empty) and
    // presses "&Weiter". Gives whether the export window closed itself; a window left open is
    // closed with "A&bbruch".
    bool exportWith(QPushButton* button, ExportOutput preselected, ExportOutput output,
                    const QString& fileName) {
        bool shown = false, closed = false;
        test::whenShown<TFormExport>([&](TFormExport* dialog) {
            shown = true;
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Projektdaten Exportieren"));
            EXPECT_TRUE(dialog->Ausgabe[int(preselected)]->isChecked());
            dialog->Ausgabe[int(output)]->click();
            if (output == ExportOutput::Textdatei)
                test::whenShown<QFileDialog>([&](QFileDialog* files) {
                    EXPECT_EQ(files->windowTitle(), QStringLiteral("Horavia Export"));
                    if (fileName.isEmpty()) {
                        files->reject();
                        return;
                    }
                    files->selectFile(fileName);
                    if (auto* name = qobject_cast<QLineEdit*>(files->focusWidget())) name->setText(fileName);
                    static_cast<QDialog*>(files)->accept(); // QFileDialog::accept takes the chosen name
                });
            dialog->bWeiter->click();
            closed = !dialog->isVisible();
            if (!closed) dialog->bAbbruch->click();
        });
        button->click();
        EXPECT_TRUE(shown);
        return closed;
    }

    static QList<QByteArray> lines(const QString& file) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QByteArray bytes = f.readAll();
        if (bytes.endsWith("\r\n")) bytes.chop(2);
        return bytes.split('\n');
    }

    ScriptedMessages messages;
    QTemporaryDir folder;
    std::unique_ptr<test::TestDatabase> database;
    AdminSession session;
    std::unique_ptr<TFormAuswertung2> window;
};

TEST_F(ExportWindow, ExportButtonWritesThePageShownAndRemembersTheOutput) {
    ASSERT_TRUE(window->bExport->isEnabled());
    const QString file = folder.filePath(QStringLiteral("gesamt.txt"));
    EXPECT_TRUE(exportWith(window->bExport, ExportOutput::MSExcel, ExportOutput::Textdatei, file));
    const QList<QByteArray> text = lines(file);
    ASSERT_EQ(text.size(), 4);
    EXPECT_EQ(text[0], reports::toWindows1252(QStringLiteral(
                           "\"User\";\"Mitarbeiter\";\"Stunden\";\"Kosten €\";\"Pausenabzug h\"\r")));
    EXPECT_EQ(text[1], "\"anna\";\"Anna Berg\";\"9,17\";\"366,80\";\"0,33\"\r");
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
    EXPECT_EQ(text[5].toStdString(),
              "\"05.03.2024\";\"anna\";\"Haupt-Sub\";\"11:00:00\";\"12:00:00\";\"60,00\";\"\"");
}

// Each detail window opened through its button exports its list as loaded, by its own mode.
TEST_F(ExportWindow, DetailWindowsExportTheirListsAsLoaded) {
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
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->PageControl1->setCurrentIndex(c.page);
        ASSERT_TRUE(test::waitFor([&] { return !window->loading(); }, 10000));
        window->grids[c.page]->view()->selectRow(0);
        const QString file = folder.filePath(QStringLiteral("detail%1.txt").arg(++n));
        bool exported = false;
        const auto exportList = [&](QDialog* detail, QPushButton* button) {
            exported = exportWith(button, ExportOutput::MSExcel, ExportOutput::Textdatei, file);
            session.ExportChoice = int(ExportOutput::MSExcel);
            detail->reject();
        };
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
        if (c.lines > 0) {
            EXPECT_EQ(text.size(), c.lines);
            EXPECT_EQ(text[1].toStdString(), c.firstRow.toStdString());
        } else {
            EXPECT_GT(text.size(), 5);
        }
    }
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(ExportWindow, MissingApplicationKeepsTheWindowOpenAndCancelledFileWritesNothing) {
    QTemporaryDir empty;
    const QByteArray home = qgetenv("XDG_DATA_HOME"), dirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", QFile::encodeName(empty.path()));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(empty.path()));
    EXPECT_FALSE(exportWith(window->bExport, ExportOutput::MSExcel, ExportOutput::MSExcel, {}));
    EXPECT_FALSE(exportWith(window->bExport, ExportOutput::MSExcel, ExportOutput::OpenOffice, {}));
    qputenv("XDG_DATA_HOME", home);
    qputenv("XDG_DATA_DIRS", dirs);
    EXPECT_EQ(messages.texts(), (std::vector<QString>{reports::kExcelFehlt, reports::kOpenOfficeFehlt}));
    EXPECT_EQ(session.ExportChoice, 2);

    // A cancelled save dialog closes the window without a file.
    EXPECT_TRUE(exportWith(window->bExport, ExportOutput::OpenOffice, ExportOutput::Textdatei, {}));
    EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("*.txt")}).isEmpty());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
