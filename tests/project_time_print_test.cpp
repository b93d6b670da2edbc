// "&Drucken" of the project-time levels: the overview and the days with the layout "p_time_1", the
// bookings with "p_time_2" or, with their notes, "p_time_2a", each beside the program and saved
// as PDF from the preview.
#include "ClientDataModule.h"
#include "Clock.h"
#include "Messages.h"
#include "PrintTestSupport.h"
#include "TForm_Auswert_Projekte.h"
#include "TForm_Auswert_Projekte_Detail.h"
#include "TForm_Auswert_Projekte_Tag.h"
#include "TestDatabase.h"
#include "WindowTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace hx;
using namespace hx::evaluation;

namespace {

using test::pdfText;
using test::whenShown;

// Checks that "&Drucken" on each project-time level gives a preview whose PDF text holds the
// report header, the rows and the total. The fixture seeds one user, two projects and two bookings
// on one day, connects the data module and pins the clock to that day, so the overview's default
// range covers the bookings. Each test builds a window, gives it the report identity, shows it and
// calls printed(), which arms test::savePreviewAsPdf before the click and returns the PDF's text.
// expectAll then looks for each expected fragment on its own.
class ProjectTimePrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        database->exec("insert into USERS (USER_NR, USER_NAME) values (5, 'anna')");
        database->exec("insert into PROJ (PROJ_NR, PROJ_NAME) values (2, 'Beta')");
        database->exec("insert into PROJ (PROJ_NR, PROJ_NAME) values (4, 'Alpha')");
        // 15.03.2024: Alpha 2.50 h, Beta 1.25 h.
        database->exec(
            "insert into DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, DATA_ZEIT_VON, "
            "DATA_DATE_BIS, DATA_ZEIT_BIS) values (1, 5, 4, 1, '2024-03-15', '08:00:00', '2024-03-15', "
            "'10:30:00')");
        // Only booking 1 gets a note, so the bookings printed with and without notes can be told
        // apart.
        database->exec("update DATA set DATA_TEXT = 'Konzept fertig' where DATA_NR = 1");
        database->exec(
            "insert into DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, DATA_ZEIT_VON, "
            "DATA_DATE_BIS, DATA_ZEIT_BIS) values (2, 5, 2, 1, '2024-03-15', '10:30:00', '2024-03-15', "
            "'11:45:00')");
        // The data module is created only after all rows are inserted, and is then connected to
        // the test database.
        dm.emplace();
        database->connect(*dm);
        // The overview's date fields start at today, so this fixes its range to 15.03.2024 to
        // 15.03.2024, the day of both bookings.
        Clock::set(QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
    }
    void TearDown() override {
        // Resets the clock so that later tests see real time again.
        Clock::reset();
        // Releases the data module here, ahead of the database member it is connected to.
        dm.reset();
    }

    std::unique_ptr<test::TestDatabase> database;
    std::optional<client::TDM1> dm;
    ScriptedMessages messages;

    // Clicks "&Drucken" and saves the preview as PDF; the PDF's text.
    QString printed(QPushButton* drucken) {
        // The temporary directory and the PDF in it are removed when printed() returns, so the
        // text is read before that.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("projekte.pdf"));
        bool previewShown = false;
        // Armed before the click so that it is in place when the preview opens; it sets
        // previewShown when the preview appears.
        test::savePreviewAsPdf(pdf, previewShown);
        drucken->click();
        EXPECT_TRUE(previewShown);
        // simplified() collapses the layout's whitespace runs, so fragments such as "Alpha 2,50"
        // match however the columns are spaced.
        return pdfText(pdf).simplified();
    }
    static void expectAll(const QString& text, std::initializer_list<const char*> expected) {
        for (const char* e : expected)
            EXPECT_TRUE(text.contains(QString::fromUtf8(e))) << e << "\n" << text.toStdString();
    }
    const ReportIdentity identity{QStringLiteral("Muster Software und Beratung GmbH"),
                                  QStringLiteral("Abteilung Zeit"), QStringLiteral("anna")};
};

TEST_F(ProjectTimePrintTest, DruckenPrintsTheOverviewWithItsHeader) {
    TForm_Auswert_Projekte window(*dm, 5);
    // The overview window takes the three identity strings one by one; the other levels take the
    // struct.
    window.setReportIdentity(identity.firmaName1, identity.firmaName2, identity.loginName);
    window.show();
    const QString text = printed(window.bDrucken);
    EXPECT_TRUE(messages.texts().empty());
    // The total is 2,50 h (08:00 to 10:30) plus 1,25 h (10:30 to 11:45), which gives 3,75.
    expectAll(text, {"Projektzeiten im Zeitraum vom 15.03.2024 bis 15.03.2024",
                     "Muster Software und Beratung GmbH", "Abteilung Zeit", "Mitarbeiter: anna",
                     "Projekt Stunden", "Alpha 2,50", "Beta 1,25", "Gesamtarbeitszeit: 3,75 Stunden"});
    EXPECT_FALSE(text.contains(QStringLiteral("Datum"))) << "the overview has no days";
}

TEST_F(ProjectTimePrintTest, DruckenPrintsTheDaysAndTheBookingsOfTheProject) {
    ProjectTimeOverview overview(*dm, 5);
    // The levels below are built from a loaded overview, so its range must be read first.
    ASSERT_TRUE(overview.laden_projekte_zeitraum({QDate(2024, 3, 15), QDate(2024, 3, 15)}));
    const SelectedProject alpha{4, QStringLiteral("Alpha")};

    TForm_Auswert_Projekte_Detail days(*dm, 5, overview, alpha);
    days.setReportIdentity(identity);
    days.show();
    expectAll(printed(days.bDrucken),
              {"Projektzeiten im Zeitraum vom 15.03.2024 bis 15.03.2024", "Muster Software und Beratung GmbH",
               "Mitarbeiter: anna Projekt: Alpha", "Datum Projekt Stunden", "15.03.2024 Alpha 2,50",
               "Gesamtarbeitszeit: 2,50 Stunden"});

    TForm_Auswert_Projekte_Tag bookings(*dm, 5, overview, alpha);
    bookings.setReportIdentity(identity);
    bookings.show();
    const QString withoutNotes = printed(bookings.bDrucken);
    // 150,00 is the minutes of 08:00 to 10:30 for the Alpha booking.
    expectAll(withoutNotes, {"Alpha 15.03.2024 08:00:00 10:30:00 150,00", "Abteilung Zeit",
                             "Gesamtarbeitszeit Projekt: 2,50 Stunden"});
    EXPECT_FALSE(withoutNotes.contains(QStringLiteral("Konzept"))) << "notes only when asked for";
    // Ticking the notes box makes the next print include the booking's note.
    bookings.CheckBoxNotizen->setChecked(true);
    expectAll(printed(bookings.bDrucken), {"Konzept fertig", "Gesamtarbeitszeit Projekt: 2,50 Stunden"});
    EXPECT_TRUE(messages.texts().empty());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
