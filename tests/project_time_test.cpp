// The project-time evaluation against a real database: the range overview, one project's days and
// bookings, the export contents, the range's date fields, projects of the same name (one of them
// deleted), failures while reading, the windows headless, and the exports as text, .xlsx and .ods
// files read back.
#include "ClientDataModule.h"
#include "Clock.h"
#include "DesktopOpener.h"
#include "Funktionen.h"
#include "Messages.h"
#include "ProjectTimeEvaluation.h"
#include "ProjectTimeExport.h"
#include "TForm_Auswert_Projekte.h"
#include "TForm_Auswert_Projekte_Detail.h"
#include "TForm_Auswert_Projekte_Tag.h"
#include "TForm_Auswertung_Proj_Export.h"
#include "TTabellenKalkulation.h"
#include "TableModel.h"
#include "TestDatabase.h"
#include "TextExport.h"
#include "ZipTestSupport.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <map>

// Tests the project-time evaluation against a seeded database: the range overview, one project's
// days and bookings, the export tables, the range date check, projects of the same name, read
// failures, and the windows run headless with their text, .xlsx and .ods exports read back. The
// fixture inserts two users, five projects and the kFixture bookings, connects the data module and
// pins the clock to 15.03.2024. Model tests load a ProjectTimeOverview, then pass its range and a
// SelectedProject to ProjectTimeDays and ProjectTimeBookings, and flatten the results with rows()
// into "a|b|c" strings that compare whole lists at once. Window tests use OnShown to act on each
// modal window once its event loop runs, and ExportDesktop to redirect the home directories and
// record the files that get opened. PrintTo makes googletest print QString values quoted in
// failure output.
static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

using namespace hx;
using namespace hx::evaluation;

using hx::test::zipEntry;

namespace {

// These user numbers match the USERS rows inserted in SetUp.
constexpr int kAnna = 5;
constexpr int kBert = 6;
constexpr int kAlphaOld = 1; // deleted, named "Alpha" like kAlpha
constexpr int kAlpha = 4;
constexpr int kBeta = 2;
constexpr int kDelta5 = 5; // two live projects named "Delta"
constexpr int kDelta6 = 6;

// Each expected message is compared as exact text. 213 is for an unreadable date field, 504 for a
// level whose read fails (lost connection or an overflowing total), 505 for a user barred from the
// projects, and 605 and 515 for the days and bookings exports.
const QString k213 = QStringLiteral("(Fehler 213) ungültiges Datum");
const QString k504 = QStringLiteral("(Fehler 504) Userprojekte können nicht gelesen werden!");
const QString k505 = QStringLiteral("(Fehler 505) Userprojekte können nicht gelesen werden!");
const QString k605 = QStringLiteral("(Fehler 605) Userprojekte können nicht gelesen werden!");
const QString k515 = QStringLiteral("(Fehler 515) Userprojekte können nicht gelesen werden!");
// The same note as the first fixture booking; its semicolon and quotes test the quoting of the
// text export.
const QString kNote = QStringLiteral("Konzept; \"Entwurf\" fertig");

// March 2024 of user 5, worked out by hand (a time difference is divided per row with 4 decimals):
//   Mon 04.03. Alpha(4) 08:00-10:30 2.5000 h, note kNote; Alpha(1, deleted) 10:30-11:15 0.7500 h
//   Tue 05.03. Alpha(4) 09:00-09:20 0.3333, 13:00-13:20 0.3333, 14:00:00-14:20:30 0.3416 (20.50 min)
//              -> day 1.0082 -> 1.01
//   Wed 06.03. Beta 10:00-12:00 2.0000 h
//   Mon 11.03. Delta(5) 08:00-09:00 1.0000 h; Delta(6) 09:00-12:30 3.5000 h
// Alpha(4) 3.5082 -> 3.51; range total 10.7582 -> 10.76. Outside: user 5 on 29.02. and 01.04.,
// a booking 31.03. 23:00 to 01.04. 01:00 (ends after the range), user 6 on 04.03.
struct Booking {
    // A booking runs from day/from to dayTo/to, so it can end on a later day than it starts.
    int user;
    int project;
    const char* day;
    const char* from;
    const char* dayTo;
    const char* to;
    // Free note text; book() doubles its single quotes for the SQL literal.
    const char* text;
};
// On 05.03 the rows are inserted out of time order (13:00 before 09:00), so the expected lists
// show that bookings come back sorted by start time.
const Booking kFixture[] = {
    {kAnna, kAlpha, "2024-03-04", "08:00:00", "2024-03-04", "10:30:00", "Konzept; \"Entwurf\" fertig"},
    {kAnna, kAlphaOld, "2024-03-04", "10:30:00", "2024-03-04", "11:15:00", ""},
    {kAnna, kAlpha, "2024-03-05", "13:00:00", "2024-03-05", "13:20:00", ""},
    {kAnna, kAlpha, "2024-03-05", "09:00:00", "2024-03-05", "09:20:00", "früh"},
    {kAnna, kAlpha, "2024-03-05", "14:00:00", "2024-03-05", "14:20:30", ""},
    {kAnna, kBeta, "2024-03-06", "10:00:00", "2024-03-06", "12:00:00", ""},
    {kAnna, kDelta5, "2024-03-11", "08:00:00", "2024-03-11", "09:00:00", ""},
    {kAnna, kDelta6, "2024-03-11", "09:00:00", "2024-03-11", "12:30:00", ""},
    {kAnna, kAlpha, "2024-02-29", "08:00:00", "2024-02-29", "09:00:00", ""},
    {kAnna, kAlpha, "2024-04-01", "08:00:00", "2024-04-01", "09:00:00", ""},
    {kAnna, kAlpha, "2024-03-31", "23:00:00", "2024-04-01", "01:00:00", ""},
    {kBert, kAlpha, "2024-03-04", "08:00:00", "2024-03-04", "13:00:00", ""},
};

// The whole of March, with both ends included.
const DateRange kMarch{QDate(2024, 3, 1), QDate(2024, 3, 31)};

// Rows as text, so that a whole table compares at once.
QString cell(const db::Value& value) {
    // Decimals come out with a decimal point and two places, for example "0.75", unlike the comma
    // the windows show.
    if (const auto* d = std::get_if<db::Decimal>(&value.data())) return d->rescaled(2).toString();
    if (const auto* d = std::get_if<QDate>(&value.data())) return DateText(*d);
    if (const auto* t = std::get_if<QTime>(&value.data())) return t->toString(QStringLiteral("HH:mm:ss"));
    return value.toString();
}
// Project rows keep projNr so that projects of the same name can be told apart in the comparisons.
QStringList rows(const std::vector<RangeProject>& projects) {
    QStringList out;
    for (const RangeProject& p : projects)
        out << QStringLiteral("%1|%2|%3").arg(p.projNr).arg(p.name, p.hours.rescaled(2).toString());
    return out;
}
QStringList rows(const std::vector<ProjectDay>& days) {
    QStringList out;
    for (const ProjectDay& d : days)
        out << QStringLiteral("%1|%2|%3").arg(DateText(d.day), d.projectName, d.hours.rescaled(2).toString());
    return out;
}
// Minutes have two places, so 14:00:00 to 14:20:30 reads "20.50".
QStringList rows(const std::vector<ProjectBooking>& bookings) {
    QStringList out;
    for (const ProjectBooking& b : bookings)
        out << QStringLiteral("%1|%2|%3-%4|%5|%6")
                   .arg(DateText(b.day), b.projectName, b.from.toString(QStringLiteral("HH:mm:ss")),
                        b.to.toString(QStringLiteral("HH:mm:ss")), b.minutes.rescaled(2).toString(), b.text);
    return out;
}
// Flattens an export table cell by cell through cell(), so the variant type decides how each value
// is written.
QStringList rows(const ExportTable& table) {
    QStringList out;
    for (const auto& row : table.rows) {
        QStringList cells;
        for (const db::Value& v : row)
            cells << cell(v);
        out << cells.join(u'|');
    }
    return out;
}
QString hours(const std::optional<db::Decimal>& value) {
    // "none" separates an absent total from a zero one; TotalText still shows "0,00 Stunden" when
    // the total is absent.
    return value ? value->rescaled(2).toString() : QStringLiteral("none");
}

class ProjectTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        database->exec("insert into USERS (USER_NR, USER_NAME) values (5, 'anna')");
        database->exec("insert into USERS (USER_NR, USER_NAME) values (6, 'bert')");
        // Project 1 is marked deleted but still has a booking, so the overview must list it.
        database->exec("insert into PROJ (PROJ_NR, PROJ_NAME, PROJ_DELETED) values (1, 'Alpha', 'Y')");
        database->exec("insert into PROJ (PROJ_NR, PROJ_NAME) values (2, 'Beta')");
        database->exec("insert into PROJ (PROJ_NR, PROJ_NAME) values (4, 'Alpha')");
        database->exec("insert into PROJ (PROJ_NR, PROJ_NAME) values (5, 'Delta')");
        database->exec("insert into PROJ (PROJ_NR, PROJ_NAME) values (6, 'Delta')");
        for (const Booking& b : kFixture)
            book(b);
        dm.emplace();
        database->connect(*dm);
        // Fixes "today" to 15.03.2024, a day with no bookings, so the overview window first shows
        // 0,00 hours.
        Clock::set(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    }
    void TearDown() override {
        Clock::reset();
        dm.reset();
    }

    void book(const Booking& b) {
        // The booking number comes from ++lastNr and every row gets status 1; only the note is
        // escaped, and the other fields are inserted as given.
        database->exec(
            QString("insert into DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, "
                    "DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS, DATA_TEXT) values (%1, %2, %3, 1, "
                    "'%4', '%5', '%6', '%7', '%8')")
                .arg(++lastNr)
                .arg(b.user)
                .arg(b.project)
                .arg(b.day, b.from, b.dayTo, b.to, QString::fromUtf8(b.text).replace("'", "''")));
    }
    // The overview of March and the row of the project.
    SelectedProject selectedFromOverview(ProjectTimeOverview& overview, int projNr) {
        // EXPECT rather than ASSERT, because the helper has to return a value; on failure it
        // returns a default SelectedProject.
        EXPECT_TRUE(overview.laden_projekte_zeitraum(kMarch));
        for (const RangeProject& p : overview.projects())
            if (p.projNr == projNr) return p.selected();
        ADD_FAILURE() << "project " << projNr << " not in the overview";
        return {};
    }

    std::unique_ptr<test::TestDatabase> database;
    std::optional<client::TDM1> dm;
    ScriptedMessages messages;
    int lastNr = 0;
};

TEST_F(ProjectTimeTest, EachLevelShowsTheHandComputedFigures) {
    ProjectTimeOverview overview(*dm, kAnna);
    ASSERT_TRUE(overview.laden_projekte_zeitraum(kMarch));
    // The sum of the per-row hours with 4 decimals is 10.7582, which rounds to 10.76.
    EXPECT_EQ(hours(overview.hours()), "10.76");
    EXPECT_EQ(TotalText(overview.hours()), "10,76 Stunden");
    EXPECT_EQ(rows(overview.projects()),
              (QStringList{"1|Alpha|0.75", "4|Alpha|3.51", "2|Beta|2.00", "5|Delta|1.00", "6|Delta|3.50"}));

    const SelectedProject alpha = selectedFromOverview(overview, kAlpha);
    EXPECT_EQ(alpha.name, "Alpha");
    ProjectTimeDays days(*dm, kAnna, overview.range(), alpha);
    ASSERT_TRUE(days.laden_proj_detail());
    EXPECT_EQ(hours(days.hours()), "3.51");
    // 05.03 is 0.3333 + 0.3333 + 0.3416 = 1.0082, which shows as 1.01; the deleted Alpha's 0.75 on
    // 04.03 is not included, because the days follow the project number.
    EXPECT_EQ(rows(days.days()), (QStringList{"04.03.2024|Alpha|2.50", "05.03.2024|Alpha|1.01"}));

    ProjectTimeBookings bookings(*dm, kAnna, days.range(), days.project());
    ASSERT_TRUE(bookings.laden_proj_tag());
    // The total sums the 4-decimal hours of each row: 2.5000 + 0.3333 + 0.3333 + 0.3416 = 3.5082,
    // shown as 3.51, and not the hours of the 210.5 minutes in total.
    EXPECT_EQ(hours(bookings.hours()), "3.51");
    EXPECT_EQ(rows(bookings.bookings()), (QStringList{"04.03.2024|Alpha|08:00:00-10:30:00|150.00|" + kNote,
                                                      "05.03.2024|Alpha|09:00:00-09:20:00|20.00|früh",
                                                      "05.03.2024|Alpha|13:00:00-13:20:00|20.00|",
                                                      "05.03.2024|Alpha|14:00:00-14:20:30|20.50|"}));

    const ProjectReportHeader header = ReportHeader(bookings.range(), "Muster GmbH", "Abteilung Zeit", "anna",
                                                    bookings.project(), bookings.hours());
    EXPECT_EQ(header.Ueberschrift, "Projektzeiten im Zeitraum vom 01.03.2024 bis 31.03.2024");
    EXPECT_EQ(header.firma_name1, "Muster GmbH");
    EXPECT_EQ(header.firma_name2, "Abteilung Zeit");
    // The user name and the project are joined with three spaces and "Projekt: ".
    EXPECT_EQ(header.username, "anna   Projekt: Alpha");
    EXPECT_EQ(header.summe, "3,51 Stunden");

    // One day, and a range without bookings of the project.
    ASSERT_TRUE(overview.laden_projekte_zeitraum({QDate(2024, 3, 11), QDate(2024, 3, 11)}));
    // Only the two Delta bookings fall on 11.03: 1.00 + 3.50 = 4.50.
    EXPECT_EQ(hours(overview.hours()), "4.50");
    EXPECT_EQ(rows(overview.projects()), (QStringList{"5|Delta|1.00", "6|Delta|3.50"}));
    ProjectTimeDays none(*dm, kAnna, overview.range(), alpha);
    // With no bookings of the project in the range the load still succeeds; the total is absent
    // and there are no days.
    ASSERT_TRUE(none.laden_proj_detail());
    EXPECT_EQ(hours(none.hours()), "none");
    EXPECT_EQ(TotalText(none.hours()), "0,00 Stunden");
    EXPECT_TRUE(none.days().empty());
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(ProjectTimeTest, RangeEndingBeforeItStartsGivesNothing) {
    ProjectTimeOverview overview(*dm, kAnna);
    // The ends are swapped (from 31.03 to 01.03); the load succeeds and reads nothing.
    ASSERT_TRUE(overview.laden_projekte_zeitraum({kMarch.bis, kMarch.von}));
    EXPECT_EQ(hours(overview.hours()), "none");
    EXPECT_EQ(TotalText(overview.hours()), "0,00 Stunden");
    EXPECT_TRUE(overview.projects().empty());
    // The totals export still gives a table with its two columns; the empty SelectedProject is not
    // used for this choice.
    const auto table = ProjectExportContent(*dm, kAnna, ProjectExportChoice::ProjectTotals, overview, {});
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->rows.empty());
    EXPECT_EQ(table->columns.size(), 2u);
}

TEST_F(ProjectTimeTest, ProjectsOfTheSameNameStayApartOnEveryLevel) {
    // A deleted project and a live one named alike, and two live ones named alike: each row of the
    // overview leads to its own project's days and bookings, whose total is the row's hours.
    struct Case {
        int projNr;
        QStringList days;
        int bookings;
    } cases[] = {
        {kAlphaOld, {"04.03.2024|Alpha|0.75"}, 1},
        {kAlpha, {"04.03.2024|Alpha|2.50", "05.03.2024|Alpha|1.01"}, 4},
        {kDelta5, {"11.03.2024|Delta|1.00"}, 1},
        {kDelta6, {"11.03.2024|Delta|3.50"}, 1},
    };
    ProjectTimeOverview overview(*dm, kAnna);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.projNr);
        const SelectedProject project = selectedFromOverview(overview, c.projNr);
        EXPECT_EQ(project.projNr, c.projNr);
        ProjectTimeDays days(*dm, kAnna, kMarch, project);
        ASSERT_TRUE(days.laden_proj_detail());
        EXPECT_EQ(rows(days.days()), c.days);
        ProjectTimeBookings bookings(*dm, kAnna, kMarch, project);
        ASSERT_TRUE(bookings.laden_proj_tag());
        EXPECT_EQ(bookings.bookings().size(), std::size_t(c.bookings));
        // Each level adds up on its own, yet the bookings, the days and the overview row must give
        // the same hours.
        EXPECT_EQ(hours(bookings.hours()), hours(days.hours()));
        for (const RangeProject& p : overview.projects())
            if (p.projNr == c.projNr) {
                EXPECT_EQ(hours(days.hours()), hours(p.hours));
            }
    }

    // Renamed after the bookings were made: the overview shows the new name, the number still leads
    // to the bookings; a namesake left alone keeps its own figures.
    database->exec("update PROJ set PROJ_NAME = 'Alpha neu' where PROJ_NR = 4");
    // Renames Beta (2) to Alpha, so three projects now share that name and sort by number.
    database->exec("update PROJ set PROJ_NAME = 'Alpha' where PROJ_NR = 2");
    ASSERT_TRUE(overview.laden_projekte_zeitraum(kMarch));
    EXPECT_EQ(rows(overview.projects()), (QStringList{"1|Alpha|0.75", "2|Alpha|2.00", "4|Alpha neu|3.51",
                                                      "5|Delta|1.00", "6|Delta|3.50"}));
    ProjectTimeBookings renamed(*dm, kAnna, kMarch, selectedFromOverview(overview, kAlpha));
    ASSERT_TRUE(renamed.laden_proj_tag());
    EXPECT_EQ(renamed.bookings().size(), 4u);
    // The bookings show the project's current name, so the name is read from PROJ and not from the
    // booking.
    EXPECT_EQ(renamed.bookings().front().projectName, "Alpha neu");
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(ProjectTimeTest, AutomaticPauseDeductsNothingFromProjectTimes) {
    // Project hours carry no pause: with the deduction on (and due on two days), every figure stays.
    database->exec(
        "update KONF set KONF_USER_AUTOPAUSE = 'Y', KONF_USER_AUTOP1_AB = 3, KONF_USER_AUTOP1 = 30, "
        "KONF_USER_AUTOP2_AB = 0, KONF_USER_AUTOP2 = 0, KONF_USER_AUTOP3_AB = 0, "
        "KONF_USER_AUTOP3 = 0, KONF_USER_AUTOPFR = 'N' where KONF_A_INDEX = 1");
    // PROZ_BREAKTIME must report a deduction for user 5 in March; otherwise unchanged figures
    // would prove nothing.
    EXPECT_GT(database->scalar("select OUT_PAUSENABZUG from PROZ_BREAKTIME(5, '2024-03-01', '2024-03-31')")
                  .toDecimal(),
              db::Decimal())
        << "the fixture has days with a pause to deduct";
    ProjectTimeOverview overview(*dm, kAnna);
    ASSERT_TRUE(overview.laden_projekte_zeitraum(kMarch));
    // The same figures as in the test with the deduction off.
    EXPECT_EQ(hours(overview.hours()), "10.76");
    EXPECT_EQ(rows(overview.projects()),
              (QStringList{"1|Alpha|0.75", "4|Alpha|3.51", "2|Beta|2.00", "5|Delta|1.00", "6|Delta|3.50"}));
    ProjectTimeDays days(*dm, kAnna, kMarch, selectedFromOverview(overview, kAlpha));
    ASSERT_TRUE(days.laden_proj_detail());
    EXPECT_EQ(hours(days.hours()), "3.51");
}

TEST_F(ProjectTimeTest, ExportChoicesHoldTheLevelsRows) {
    ProjectTimeOverview overview(*dm, kAnna);
    const SelectedProject alpha = selectedFromOverview(overview, kAlpha);
    struct Case {
        ProjectExportChoice choice;
        QString text;
        QStringList titles;
        QStringList rows;
    } cases[] = {
        {ProjectExportChoice::ProjectTotals,
         "Projektzeiten gesamt",
         {"Projekt", "Stunden"},
         {"Alpha|0.75", "Alpha|3.51", "Beta|2.00", "Delta|1.00", "Delta|3.50"}},
        {ProjectExportChoice::ProjectDays,
         "Gewähltes Projekt (Zeiten je Tag)",
         {"Datum", "Projekt", "Stunden"},
         {"04.03.2024|Alpha|2.50", "05.03.2024|Alpha|1.01"}},
        {ProjectExportChoice::ProjectBookings,
         "Gewähltes Projekt (Zeiten Details)",
         {"Datum", "Projekt", "Zeit von", "Zeit bis", "Minuten"},
         {"04.03.2024|Alpha|08:00:00|10:30:00|150.00", "05.03.2024|Alpha|09:00:00|09:20:00|20.00",
          "05.03.2024|Alpha|13:00:00|13:20:00|20.00", "05.03.2024|Alpha|14:00:00|14:20:30|20.50"}},
        {ProjectExportChoice::ProjectBookingsWithNotes,
         "Gewähltes Projekt (Zeiten Details mit Notizen)",
         {"Datum", "Projekt", "Zeit von", "Zeit bis", "Minuten", "Notiz"},
         {"04.03.2024|Alpha|08:00:00|10:30:00|150.00|" + kNote,
          "05.03.2024|Alpha|09:00:00|09:20:00|20.00|früh", "05.03.2024|Alpha|13:00:00|13:20:00|20.00|",
          "05.03.2024|Alpha|14:00:00|14:20:30|20.50|"}},
    };
    using Kind = ExportTable::Kind;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ExportChoiceText(c.choice), c.text);
        // The totals choice takes its rows from the overview; the other choices use the alpha
        // project.
        const auto table = ProjectExportContent(*dm, kAnna, c.choice, overview, alpha);
        ASSERT_TRUE(table);
        QStringList titles;
        for (const auto& column : table->columns) {
            titles << column.title;
            // The kind expected from the title: "Datum" is a date, titles starting with "Zeit" are
            // times, "Stunden" and "Minuten" are decimals, and anything else is text.
            const Kind expected = column.title == "Datum"                                  ? Kind::Date
                                  : column.title.startsWith("Zeit")                        ? Kind::Time
                                  : column.title == "Stunden" || column.title == "Minuten" ? Kind::Decimal
                                                                                           : Kind::Text;
            EXPECT_EQ(column.kind, expected) << column.title.toStdString();
        }
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(rows(*table), c.rows);
        // Each cell's variant has to match its column's kind, which the spreadsheet writers depend
        // on.
        for (const auto& row : table->rows) {
            ASSERT_EQ(row.size(), table->columns.size());
            for (std::size_t i = 0; i < row.size(); ++i) {
                const auto& data = row[i].data();
                switch (table->columns[i].kind) {
                case Kind::Text:
                    EXPECT_TRUE(std::holds_alternative<QString>(data));
                    break;
                case Kind::Date:
                    EXPECT_TRUE(std::holds_alternative<QDate>(data));
                    break;
                case Kind::Time:
                    EXPECT_TRUE(std::holds_alternative<QTime>(data));
                    break;
                case Kind::Decimal:
                    EXPECT_TRUE(std::holds_alternative<db::Decimal>(data));
                    break;
                }
            }
        }
    }

    // "Projektzeiten gesamt" is the overview as it stands, not a new read.
    database->exec("delete from DATA");
    // All bookings are gone, yet the totals are unchanged, because they come from the overview
    // already loaded.
    EXPECT_EQ(rows(*ProjectExportContent(*dm, kAnna, ProjectExportChoice::ProjectTotals, overview, alpha)),
              cases[0].rows);
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(ProjectTimeTest, RangeDateFieldsRefuseUnreadableAndOldDates) {
    const QDate today = Clock::today();
    struct Case {
        QString text;
        RangeDateField outcome;
    } cases[] = {
        {"", RangeDateField::Empty},
        {"  .  .    ", RangeDateField::Empty},
        {"15.03.2024", RangeDateField::Valid},
        {DateText(today.addDays(-3000)), RangeDateField::Valid},
        {DateText(today.addDays(-3001)), RangeDateField::Invalid},
        {"31.12.2030", RangeDateField::Valid},
        {"31.02.2024", RangeDateField::Invalid},
        {"15.3", RangeDateField::Invalid},
        {"ab.03.2024", RangeDateField::Invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Cleared per case, so each Invalid case must produce k213 exactly once.
        messages.clear();
        EXPECT_EQ(CheckRangeDateField(c.text, today), c.outcome);
        EXPECT_EQ(messages.texts(), (c.outcome == RangeDateField::Invalid ? std::vector<QString>{k213}
                                                                          : std::vector<QString>{}));
    }
}

TEST_F(ProjectTimeTest, TotalThatCannotBeReadStopsTheOverview) {
    ProjectTimeOverview overview(*dm, kAnna);
    ASSERT_TRUE(overview.laden_projekte_zeitraum(kMarch));
    // A booking across thousands of years overflows the total; the list alone could be read.
    book({kAnna, kBeta, "2024-03-20", "08:00:00", "9999-12-31", "09:00:00", ""});
    // Extending the range to the year 9999 takes in the new booking, whose total overflows.
    EXPECT_FALSE(overview.laden_projekte_zeitraum({kMarch.von, QDate(9999, 12, 31)}));
    EXPECT_EQ(messages.texts(), std::vector<QString>{k504});
    // The figures of the earlier successful load are cleared as well.
    EXPECT_EQ(hours(overview.hours()), "none");
    EXPECT_TRUE(overview.projects().empty()) << "no list without its total";
}

TEST_F(ProjectTimeTest, ListThatCannotBeReadDropsItsTotalToo) {
    // A user who may read the bookings but not the projects: each total is read, each list fails.
    // The embedded engine takes the user name as given; a server would need the account.
    if (test::TestTarget::server()) GTEST_SKIP() << "embedded only";
    // Only DATA is granted to HX_LESER, not PROJ, so every project list fails.
    database->exec("grant select on DATA to HX_LESER");
    client::TDM1 reader;
    // A separate data module connected as that user; the main one stays connected as before.
    reader.IBDatabase1.connect(database->path(), QStringLiteral("HX_LESER"), QStringLiteral("x"));

    ProjectTimeOverview overview(reader, kAnna);
    EXPECT_FALSE(overview.laden_projekte_zeitraum(kMarch));
    ProjectTimeDays days(reader, kAnna, kMarch, {kAlpha, "Alpha"});
    EXPECT_FALSE(days.laden_proj_detail());
    ProjectTimeBookings bookings(reader, kAnna, kMarch, {kAlpha, "Alpha"});
    EXPECT_FALSE(bookings.laden_proj_tag());
    // Each of the three levels reports k505 once.
    EXPECT_EQ(messages.texts(), (std::vector<QString>{k505, k505, k505}));
    EXPECT_EQ(hours(overview.hours()), "none");
    EXPECT_TRUE(overview.projects().empty());
    EXPECT_EQ(hours(days.hours()), "none");
    EXPECT_TRUE(days.days().empty());
    EXPECT_EQ(hours(bookings.hours()), "none");
    EXPECT_TRUE(bookings.bookings().empty());
}

TEST_F(ProjectTimeTest, LostConnectionLeavesEveryLevelEmpty) {
    ProjectTimeOverview overview(*dm, kAnna);
    const SelectedProject alpha = selectedFromOverview(overview, kAlpha);
    ProjectTimeDays days(*dm, kAnna, kMarch, alpha);
    ASSERT_TRUE(days.laden_proj_detail());
    ProjectTimeBookings bookings(*dm, kAnna, kMarch, alpha);
    ASSERT_TRUE(bookings.laden_proj_tag());

    // Disconnected after successful loads, so the test also shows that each level drops the rows
    // it held before.
    dm->IBDatabase1.disconnect();
    EXPECT_FALSE(overview.laden_projekte_zeitraum(kMarch));
    EXPECT_FALSE(days.laden_proj_detail());
    EXPECT_FALSE(bookings.laden_proj_tag());
    EXPECT_EQ(messages.texts(), (std::vector<QString>{k504, k504, k504}));
    EXPECT_EQ(hours(overview.hours()), "none");
    EXPECT_TRUE(overview.projects().empty());
    EXPECT_EQ(hours(days.hours()), "none");
    EXPECT_TRUE(days.days().empty());
    EXPECT_EQ(hours(bookings.hours()), "none");
    EXPECT_TRUE(bookings.bookings().empty());

    messages.clear();
    struct Case {
        ProjectExportChoice choice;
        QString message;
    } cases[] = {{ProjectExportChoice::ProjectDays, k605},
                 {ProjectExportChoice::ProjectBookings, k515},
                 {ProjectExportChoice::ProjectBookingsWithNotes, k515}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ExportChoiceText(c.choice).toStdString());
        messages.clear();
        // On failure the export content is an empty optional, with one message for each choice.
        EXPECT_FALSE(ProjectExportContent(*dm, kAnna, c.choice, overview, alpha)) << "nothing to write";
        EXPECT_EQ(messages.texts(), std::vector<QString>{c.message});
    }
}

TEST_F(ProjectTimeTest, OverviewWindowReadsTheRangeOfItsFields) {
    TForm_Auswert_Projekte window(*dm, kAnna);
    window.show();
    EXPECT_EQ(window.windowTitle(), "Auswertung Projekte");
    // Both date fields start at Clock::today().
    EXPECT_EQ(window.DateEdit1->text(), "15.03.2024");
    EXPECT_EQ(window.DateEdit2->text(), "15.03.2024");
    EXPECT_EQ(window.Label4->text(), "0,00 Stunden") << "nothing booked today";
    EXPECT_EQ(window.cxGrid1->model()->rowCount(), 0);
    EXPECT_FALSE(window.selectedProject());

    const auto grid = [&] {
        QStringList out;
        const QAbstractItemModel* model = window.cxGrid1->model();
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->index(row, 0).data().toString() + "|" + model->index(row, 1).data().toString();
        return out;
    };
    // Sets the text and sends the focus-out event on which the window reads its range.
    const auto leave = [](QLineEdit* field, const QString& text) {
        field->setText(text);
        QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field, &event);
    };

    // The range becomes 01.03 to 15.03, which holds every March booking of user 5.
    leave(window.DateEdit1, "01.03.2024");
    EXPECT_EQ(window.Label4->text(), "10,76 Stunden");
    EXPECT_EQ(grid(), (QStringList{"Alpha|0,75", "Alpha|3,51", "Beta|2,00", "Delta|1,00", "Delta|3,50"}));
    EXPECT_EQ(window.cxGrid1->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Stunden");
    // Row 1 is Alpha (4), because namesakes sort by number.
    window.cxGrid1->setCurrentIndex(window.cxGrid1->model()->index(1, 0));
    ASSERT_TRUE(window.selectedProject());
    EXPECT_EQ(window.selectedProject()->projNr, kAlpha) << "the second Alpha is the live one";

    // An unreadable date is refused and emptied; the figures stay; an empty field reads nothing.
    leave(window.DateEdit2, "31.02.2024");
    EXPECT_EQ(messages.texts(), std::vector<QString>{k213});
    EXPECT_FALSE(ParseDateText(window.DateEdit2->text()).isValid());
    EXPECT_EQ(window.Label4->text(), "10,76 Stunden");
    leave(window.DateEdit2, "");
    // Leaving the field empty adds no message and reads nothing.
    EXPECT_EQ(messages.texts(), std::vector<QString>{k213});
    EXPECT_EQ(window.Label4->text(), "10,76 Stunden");

    // A day chosen from the calendar reads the range at once.
    auto* calendar = window.Calendar2->menu()->findChild<QCalendarWidget*>();
    ASSERT_NE(calendar, nullptr);
    emit calendar->clicked(QDate(2024, 3, 4));
    EXPECT_EQ(window.DateEdit2->text(), "04.03.2024");
    // The range 01.03 to 04.03 gives Alpha (1) 0.75 + Alpha (4) 2.50 = 3.25.
    EXPECT_EQ(window.Label4->text(), "3,25 Stunden");
    EXPECT_EQ(grid(), (QStringList{"Alpha|0,75", "Alpha|2,50"}));
}

// Acts on the first visible window of type T shown from now on, once the event loop runs again
// (for a modal dialog: its own loop). Runs once.
template <class T> class OnShown : public QObject {
public:
    // Filters every event in the application from construction until destruction, so an OnShown
    // must outlive the window it waits for.
    explicit OnShown(std::function<void(T*)> act) : act_(std::move(act)) { qApp->installEventFilter(this); }
    ~OnShown() override { qApp->removeEventFilter(this); }
    bool fired() const { return fired_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the first Show of a top-level T counts; fired_ is set at once, so later shows are
        // ignored.
        if (!fired_ && event->type() == QEvent::Show) {
            if (auto* window = qobject_cast<T*>(watched); window && window->isWindow()) {
                fired_ = true;
                QPointer<T> guard(window);
                // The action is queued rather than run inside the filter, so it runs once the
                // window's show has finished and the loop (for a modal dialog, its own loop)
                // processes events; the guard skips it if the window has been destroyed by then.
                QMetaObject::invokeMethod(
                    this,
                    [this, guard] {
                        if (guard) act_(guard);
                    },
                    Qt::QueuedConnection);
            }
        }
        // Returning false lets every event through unchanged.
        return false;
    }

private:
    std::function<void(T*)> act_;
    bool fired_ = false;
};

// Reads the display text, so decimals have a comma here, unlike in rows().
QStringList gridRows(const QTableView* grid) {
    QStringList out;
    const QAbstractItemModel* model = grid->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        out << cells.join(u'|');
    }
    return out;
}

void leaveField(QLineEdit* field, const QString& text) {
    field->setText(text);
    QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &event);
}

// The overview of March with Alpha (4) focused. The date field keeps the keyboard focus: a window
// opened over the overview is no leaving of it and must not read the range (and the row) anew.
void showMarch(TForm_Auswert_Projekte& window) {
    window.show();
    leaveField(window.DateEdit1, "01.03.2024");
    leaveField(window.DateEdit2, "31.03.2024");
    window.cxGrid1->setCurrentIndex(window.cxGrid1->model()->index(1, 0));
}

TEST_F(ProjectTimeTest, OverviewOpensTheDaysAndTheBookingsOfTheFocusedProject) {
    TForm_Auswert_Projekte overview(*dm, kAnna);
    showMarch(overview);
    ASSERT_EQ(overview.selectedProject()->projNr, kAlpha);

    QStringList dayRows, bookingRows;
    QString dayTitle, dayTotal, bookingTitle, bookingTotal;
    // The bookings OnShown is a local of this action, so it is armed before bDetailansicht is
    // clicked and is gone once the action ends.
    OnShown<TForm_Auswert_Projekte_Detail> days([&](TForm_Auswert_Projekte_Detail* window) {
        dayTitle = window->windowTitle();
        dayTotal = window->Label4->text();
        dayRows = gridRows(window->cxGrid1);
        OnShown<TForm_Auswert_Projekte_Tag> bookings([&](TForm_Auswert_Projekte_Tag* inner) {
            bookingTitle = inner->windowTitle();
            bookingTotal = inner->Label4->text();
            bookingRows = gridRows(inner->cxGrid1);
            inner->bSchliessen->click();
        });
        window->bDetailansicht->click();
        window->bSchliessen->click();
    });
    // Opens the days of the focused row; the whole chain of nested actions runs during this click.
    overview.bTagesansicht->click();
    ASSERT_TRUE(days.fired());
    EXPECT_EQ(dayTitle, "Auswertung Projekt / Zeitraum");
    EXPECT_EQ(dayTotal, "3,51 Stunden");
    EXPECT_EQ(dayRows, (QStringList{"04.03.2024|Alpha|2,50", "05.03.2024|Alpha|1,01"}));
    EXPECT_EQ(bookingTitle, "Auswertung Projekte / Detail");
    EXPECT_EQ(bookingTotal, "3,51 Stunden");
    EXPECT_EQ(bookingRows, (QStringList{"Alpha|04.03.2024|08:00:00|10:30:00|150,00|" + kNote,
                                        "Alpha|05.03.2024|09:00:00|09:20:00|20,00|früh",
                                        "Alpha|05.03.2024|13:00:00|13:20:00|20,00|",
                                        "Alpha|05.03.2024|14:00:00|14:20:30|20,50|"}));

    // The deleted namesake's row leads to its own day; a range without rows opens nothing.
    overview.cxGrid1->setCurrentIndex(overview.cxGrid1->model()->index(0, 0));
    OnShown<TForm_Auswert_Projekte_Detail> deleted([&](TForm_Auswert_Projekte_Detail* window) {
        dayTotal = window->Label4->text();
        dayRows = gridRows(window->cxGrid1);
        window->reject();
    });
    overview.bTagesansicht->click();
    EXPECT_EQ(dayTotal, "0,75 Stunden");
    EXPECT_EQ(dayRows, QStringList{"04.03.2024|Alpha|0,75"});
    leaveField(overview.DateEdit1, "01.01.2024");
    leaveField(overview.DateEdit2, "31.01.2024");
    // January has no bookings, so the grid is empty and the days button opens nothing.
    OnShown<TForm_Auswert_Projekte_Detail> none(
        [](TForm_Auswert_Projekte_Detail* window) { window->reject(); });
    overview.bTagesansicht->click();
    // Lets any queued action run before fired() is checked.
    QApplication::processEvents();
    EXPECT_FALSE(none.fired());
    EXPECT_TRUE(messages.texts().empty());
}

// A number cell as the windows show it: two decimals, decimal comma.
QString germanNumber(const QString& number) {
    // For example, "150.5" becomes "150,50", the form in which the windows show numbers.
    return QString::number(number.toDouble(), 'f', 2).replace(u'.', u',');
}

// The first sheet of an .xlsx file, rows of "a|b|c" without trailing empty cells; numbers marked "#"
// before their German text.
QStringList xlsxRows(const QString& file) {
    QStringList shared;
    // Shared strings are collected in file order, since a cell of type "s" holds the index into
    // this list.
    QXmlStreamReader strings(zipEntry(file, "xl/sharedStrings.xml"));
    while (!strings.atEnd())
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == u"si")
            shared << strings.readElementText(QXmlStreamReader::IncludeChildElements);
    std::map<int, std::map<int, QString>> cells;
    QXmlStreamReader xml(zipEntry(file, "xl/worksheets/sheet1.xml"));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"c") continue;
        const QString ref = xml.attributes().value("r").toString();
        const QString type = xml.attributes().value("t").toString();
        int column = 0, i = 0;
        for (; i < ref.size() && ref[i].isLetter(); ++i)
            column = column * 26 + (ref[i].unicode() - 'A' + 1);
        // The rest of the reference is the row, so "C12" is column 3 and row 12.
        const int row = ref.mid(i).toInt();
        QString value;
        // Reads up to the end of the cell: a <v> is a shared-string index or a number, and an <is>
        // holds inline text.
        while (!(xml.isEndElement() && xml.name() == u"c") && !xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"v") {
                const QString v = xml.readElementText();
                value = type == "s" ? shared.value(v.toInt()) : "#" + germanNumber(v);
            } else if (xml.isStartElement() && xml.name() == u"is") {
                value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        }
        // Ordered maps keep the rows and columns sorted, whatever order the file gives them in.
        cells[row][column] = value;
    }
    QStringList out;
    for (const auto& [row, columns] : cells) {
        QStringList values;
        // Fills gaps up to the last column with empty strings, then trims trailing empty cells, so
        // an empty final note disappears.
        for (int c = 1; c <= columns.rbegin()->first; ++c)
            values << (columns.count(c) ? columns.at(c) : QString());
        while (!values.isEmpty() && values.last().isEmpty())
            values.removeLast();
        out << values.join(u'|');
    }
    return out;
}

// The first sheet of an .ods file in the same form, without trailing empty rows and cells.
QStringList odsRows(const QString& file) {
    QXmlStreamReader xml(zipEntry(file, "content.xml"));
    QStringList out;
    QStringList row;
    while (!xml.atEnd()) {
        xml.readNext();
        // Stops at the end of the first table, which is the first sheet.
        if (xml.isEndElement() && xml.name() == u"table") break;
        if (xml.isStartElement() && xml.name() == u"table-row") row.clear();
        if (xml.isEndElement() && xml.name() == u"table-row") {
            while (!row.isEmpty() && row.last().isEmpty())
                row.removeLast();
            // Rows that are empty after trimming are left out.
            if (!row.isEmpty()) out << row.join(u'|');
        }
        if (!xml.isStartElement() || xml.name() != u"table-cell") continue;
        const auto attributes = xml.attributes();
        // A cell repeated n times stands for n equal columns; a missing attribute means 1.
        const int repeat = std::max(1, attributes.value("table:number-columns-repeated").toInt());
        QString value;
        if (attributes.value("office:value-type") == u"float")
            value = "#" + germanNumber(attributes.value("office:value").toString());
        const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        // Cells without a float value keep their text.
        if (value.isEmpty()) value = text;
        for (int i = 0; i < repeat; ++i)
            row << value;
    }
    return out;
}

// Where the exports go while a test runs: a home of its own (exports folder under Documents) and a
// desktop whose spreadsheet applications are there or not; the opener records the files.
class ExportDesktop {
public:
    explicit ExportDesktop(bool withOffice) {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
            saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        // HOME points into the temporary directory, so the exports folder under Documents lands
        // there; the XDG variables redirect the search for desktop applications.
        qputenv("HOME", home_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home_.filePath(".config").toUtf8());
        qputenv("XDG_DATA_HOME", home_.filePath("share").toUtf8());
        qputenv("XDG_DATA_DIRS", home_.filePath("system").toUtf8());
        if (withOffice) {
            QDir().mkpath(home_.filePath("share/applications"));
            QFile entry(home_.filePath("share/applications/calc.desktop"));
            entry.open(QIODevice::WriteOnly);
            // A desktop entry that claims both spreadsheet types; without it no application is
            // found for the files.
            entry.write("[Desktop Entry]\nType=Application\nExec=sh %U\nMimeType="
                        "application/vnd.oasis.opendocument.spreadsheet;"
                        "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;\n");
        }
        // Records each opened file instead of opening it and reports success; the destructor puts
        // the empty opener back.
        reports::setDocumentOpener([this](const QString& file) {
            opened.push_back(file);
            return true;
        });
    }
    ~ExportDesktop() {
        reports::setDocumentOpener({});
        for (const auto& [name, value, set] : saved_)
            set ? qputenv(name, value) : qunsetenv(name);
    }
    QString exportsFolder() const { return home_.filePath("Documents/Horavia-Exporte"); }
    // Every file of the exports folder, hidden ones too.
    QStringList exportFiles() const {
        // Hidden files count too, so a leftover hidden file also fails an "empty" check.
        return QDir(exportsFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // The text file lies outside the exports folder, so it does not count among exportFiles().
    QString textFile() const { return home_.filePath("export.txt"); }

    std::vector<QString> opened;

private:
    QTemporaryDir home_;
    std::vector<std::tuple<const char*, QByteArray, bool>> saved_;
};

// Runs the export window from the overview's "Export" button: chooses content and output, answers
// the save dialog with fileName (when empty: a text export's is cancelled, a spreadsheet takes the
// name proposed in the exports folder), then clicks "Weiter";
// prepare runs first. Gives whether the export window closed itself.
bool exportFromOverview(TForm_Auswert_Projekte& overview, ProjectExportChoice choice,
                        ProjectExportOutput output, const QString& fileName,
                        const std::function<void(TForm_Auswertung_Proj_Export*)>& prepare = {}) {
    bool closed = false;
    OnShown<TForm_Auswertung_Proj_Export> exportWindow([&](TForm_Auswertung_Proj_Export* window) {
        EXPECT_EQ(window->windowTitle(), "Projektdaten Exportieren");
        EXPECT_TRUE(window->Exportdaten[0]->isChecked()) << "Projektzeiten gesamt preselected";
        EXPECT_TRUE(window->Ausgabe[0]->isChecked()) << "Textdatei preselected";
        // The enum values index the radio button arrays.
        window->Exportdaten[int(choice)]->click();
        window->Ausgabe[int(output)]->click();
        if (prepare) prepare(window);
        // Armed inside the export action, before bWeiter opens the save dialog.
        OnShown<QFileDialog> save([&](QFileDialog* files) {
            EXPECT_EQ(files->windowTitle(), "Horavia Export");
            if (fileName.isEmpty() && output == ProjectExportOutput::Textdatei) {
                files->reject();
                return;
            }
            if (!fileName.isEmpty()) { // else a spreadsheet takes the name proposed
                files->selectFile(fileName);
                // Also types the name into the focused line edit, if there is one, so that
                // accepting takes this name.
                if (auto* name = qobject_cast<QLineEdit*>(files->focusWidget())) name->setText(fileName);
            }
            static_cast<QDialog*>(files)->accept();
        });
        window->bWeiter->click();
        // The window has closed itself only after a finished export; otherwise bAbbruch closes it
        // so that the overview's click can return.
        closed = !window->isVisible();
        if (!closed) window->bAbbruch->click();
    });
    overview.bExport->click();
    EXPECT_TRUE(exportWindow.fired());
    return closed;
}

// The contents of the four choices for Alpha (4) in March as the windows show them; "#" marks the
// cells that are numbers in a spreadsheet.
struct ExpectedExport {
    ProjectExportChoice choice;
    QStringList rows;
};
const ExpectedExport kExpectedExports[] = {
    {ProjectExportChoice::ProjectTotals,
     {"Projekt|Stunden", "Alpha|#0,75", "Alpha|#3,51", "Beta|#2,00", "Delta|#1,00", "Delta|#3,50"}},
    {ProjectExportChoice::ProjectDays,
     {"Datum|Projekt|Stunden", "04.03.2024|Alpha|#2,50", "05.03.2024|Alpha|#1,01"}},
    {ProjectExportChoice::ProjectBookings,
     {"Datum|Projekt|Zeit von|Zeit bis|Minuten", "04.03.2024|Alpha|08:00:00|10:30:00|#150,00",
      "05.03.2024|Alpha|09:00:00|09:20:00|#20,00", "05.03.2024|Alpha|13:00:00|13:20:00|#20,00",
      "05.03.2024|Alpha|14:00:00|14:20:30|#20,50"}},
    {ProjectExportChoice::ProjectBookingsWithNotes,
     {"Datum|Projekt|Zeit von|Zeit bis|Minuten|Notiz", "04.03.2024|Alpha|08:00:00|10:30:00|#150,00|" + kNote,
      "05.03.2024|Alpha|09:00:00|09:20:00|#20,00|früh", "05.03.2024|Alpha|13:00:00|13:20:00|#20,00",
      "05.03.2024|Alpha|14:00:00|14:20:30|#20,50"}},
};

// The text file of expected rows: quoted values (quotes doubled), semicolons, CR LF, Windows-1252.
QByteArray expectedText(const ExpectedExport& expected) {
    // The header row gives the width, and shorter rows are padded back to it, because the text
    // file writes every column, even an empty note.
    const int columns = int(expected.rows.front().split(u'|').size());
    QByteArray out;
    for (const QString& row : expected.rows) {
        QStringList values = row.split(u'|');
        while (values.size() < columns)
            values << QString();
        QStringList quoted;
        for (QString v : values)
            quoted << "\"" + v.remove(u'#').replace("\"", "\"\"") + "\"";
        out += reports::toWindows1252(quoted.join(u';')) + "\r\n";
    }
    return out;
}

TEST_F(ProjectTimeTest, EachChoiceIsWrittenAsTextXlsxAndOds) {
    ExportDesktop desktop(true);
    TForm_Auswert_Projekte overview(*dm, kAnna);
    showMarch(overview);
    for (const ExpectedExport& expected : kExpectedExports) {
        SCOPED_TRACE(ExportChoiceText(expected.choice).toStdString());
        // Removed first, so a file left from the previous choice cannot pass.
        QFile::remove(desktop.textFile());
        EXPECT_TRUE(exportFromOverview(overview, expected.choice, ProjectExportOutput::Textdatei,
                                       desktop.textFile()));
        QFile text(desktop.textFile());
        ASSERT_TRUE(text.open(QIODevice::ReadOnly));
        EXPECT_EQ(text.readAll(), expectedText(expected));

        for (const auto output : {ProjectExportOutput::MSExcel, ProjectExportOutput::OpenOffice}) {
            const bool xlsx = output == ProjectExportOutput::MSExcel;
            SCOPED_TRACE(xlsx ? "xlsx" : "ods");
            desktop.opened.clear();
            // With an empty name the spreadsheet takes the name proposed in the exports folder.
            EXPECT_TRUE(exportFromOverview(overview, expected.choice, output, {}));
            ASSERT_EQ(desktop.opened.size(), 1u) << "the finished file is opened";
            const QString file = desktop.opened.front();
            EXPECT_TRUE(file.startsWith(desktop.exportsFolder()));
            EXPECT_TRUE(file.endsWith(xlsx ? ".xlsx" : ".ods"));
            EXPECT_EQ(xlsx ? xlsxRows(file) : odsRows(file), expected.rows);
            // Removed so that the exports folder is empty at the end.
            QFile::remove(file);
        }
    }
    // The note with a semicolon and quotes stays one value; "ü" is one byte of the code page.
    QFile text(desktop.textFile());
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QByteArray bytes = text.readAll();
    EXPECT_TRUE(bytes.contains("\"150,00\";\"Konzept; \"\"Entwurf\"\" fertig\"\r\n"));
    EXPECT_TRUE(bytes.contains("\"20,00\";\"fr\xFCh\"\r\n"));
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_TRUE(desktop.exportFiles().isEmpty());
}

TEST_F(ProjectTimeTest, ExportThatDoesNotRunLeavesNoFile) {
    TForm_Auswert_Projekte overview(*dm, kAnna);
    showMarch(overview);
    const auto cancelProgress = [](TForm_Auswertung_Proj_Export* window) {
        // Zero makes the progress dialog appear at once.
        window->progressAfterMs = 0;
        // Cancelled as soon as the progress shows, in the middle of the rows.
        auto* cancel = new OnShown<QProgressDialog>([](QProgressDialog* progress) {
            if (auto* button = progress->findChild<QPushButton*>()) button->click();
        });
        QObject::connect(window, &QObject::destroyed, cancel, [cancel] { delete cancel; });
    };
    {
        ExportDesktop desktop(true);
        for (const auto output : {ProjectExportOutput::Textdatei, ProjectExportOutput::MSExcel,
                                  ProjectExportOutput::OpenOffice}) {
            SCOPED_TRACE(int(output));
            EXPECT_FALSE(exportFromOverview(overview, ProjectExportChoice::ProjectBookings, output,
                                            desktop.textFile(), cancelProgress))
                << "a cancelled export keeps the window open";
            // A cancelled export leaves no text file, no spreadsheet and nothing opened.
            EXPECT_FALSE(QFile::exists(desktop.textFile()));
            EXPECT_TRUE(desktop.exportFiles().isEmpty()) << desktop.exportFiles().join(", ").toStdString();
            EXPECT_TRUE(desktop.opened.empty());
        }
        // The save dialog cancelled: nothing is written.
        EXPECT_FALSE(exportFromOverview(overview, ProjectExportChoice::ProjectTotals,
                                        ProjectExportOutput::Textdatei, {}));
        EXPECT_FALSE(QFile::exists(desktop.textFile()));
        EXPECT_TRUE(messages.texts().empty());
    }
    {
        // Without a spreadsheet application on the desktop the file is written all the same and
        // its place told.
        ExportDesktop desktop(false);
        // Replaces the recorder with the desktop opener, which finds no spreadsheet application in
        // this home.
        ui::installDesktopOpener();
        for (const auto output : {ProjectExportOutput::MSExcel, ProjectExportOutput::OpenOffice}) {
            SCOPED_TRACE(int(output));
            messages.clear();
            EXPECT_TRUE(exportFromOverview(overview, ProjectExportChoice::ProjectTotals, output, {}));
            ASSERT_EQ(desktop.exportFiles().size(), 1u);
            const QString file = QDir(desktop.exportsFolder()).filePath(desktop.exportFiles().front());
            EXPECT_EQ(
                messages.texts(),
                std::vector<QString>{QStringLiteral("Die Tabelle wurde unter \"%1\" gespeichert, kann aber "
                                                    "nicht geöffnet werden.")
                                         .arg(file)});
            QFile::remove(file);
        }
        // The empty opener is set back before the desktop's destructor does the same.
        reports::setDocumentOpener({});
        messages.clear();
    }
    {
        // A list that cannot be read stops the export with its message before any file is chosen.
        ExportDesktop desktop(true);
        dm->IBDatabase1.disconnect();
        const std::tuple<ProjectExportChoice, ProjectExportOutput, QString> cases[] = {
            {ProjectExportChoice::ProjectDays, ProjectExportOutput::Textdatei, k605},
            {ProjectExportChoice::ProjectBookingsWithNotes, ProjectExportOutput::MSExcel, k515},
            {ProjectExportChoice::ProjectBookings, ProjectExportOutput::OpenOffice, k515}};
        for (const auto& [choice, output, message] : cases) {
            SCOPED_TRACE(ExportChoiceText(choice).toStdString());
            messages.clear();
            // Would reject any save dialog; that it never fires shows the export stopped before a
            // file was chosen.
            OnShown<QFileDialog> noDialog([](QFileDialog* files) { files->reject(); });
            EXPECT_FALSE(exportFromOverview(overview, choice, output, desktop.textFile()));
            EXPECT_EQ(messages.texts(), std::vector<QString>{message});
            EXPECT_FALSE(noDialog.fired());
            EXPECT_FALSE(QFile::exists(desktop.textFile()));
            EXPECT_TRUE(desktop.exportFiles().isEmpty());
        }
    }
}

TEST_F(ProjectTimeTest, LevelWindowsOpenTheExportOfTheirProject) {
    // From the bookings window the "Gewähltes Projekt" choices take the window's project.
    ExportDesktop desktop(true);
    TForm_Auswert_Projekte overview(*dm, kAnna);
    showMarch(overview);
    // Row 4 is Delta (6), whose only day is 11.03 with 3.50 hours.
    overview.cxGrid1->setCurrentIndex(overview.cxGrid1->model()->index(4, 0)); // Delta (6)
    bool exported = false;
    OnShown<TForm_Auswert_Projekte_Detail> days([&](TForm_Auswert_Projekte_Detail* window) {
        OnShown<TForm_Auswert_Projekte_Tag> bookings([&](TForm_Auswert_Projekte_Tag* inner) {
            OnShown<TForm_Auswertung_Proj_Export> exportWindow([&](TForm_Auswertung_Proj_Export* dialog) {
                dialog->Exportdaten[int(ProjectExportChoice::ProjectDays)]->click();
                OnShown<QFileDialog> save([&](QFileDialog* files) {
                    files->selectFile(desktop.textFile());
                    if (auto* name = qobject_cast<QLineEdit*>(files->focusWidget()))
                        name->setText(desktop.textFile());
                    static_cast<QDialog*>(files)->accept();
                });
                dialog->bWeiter->click();
                exported = !dialog->isVisible();
            });
            // The export window opens inside this click; reject() then closes the bookings, and
            // later the days.
            inner->bExport->click();
            inner->reject();
        });
        window->bDetailansicht->click();
        window->reject();
    });
    overview.bTagesansicht->click();
    EXPECT_TRUE(exported);
    QFile text(desktop.textFile());
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll(),
              QByteArray("\"Datum\";\"Projekt\";\"Stunden\"\r\n\"11.03.2024\";\"Delta\";\"3,50\"\r\n"));
}

} // namespace

int main(int argc, char** argv) {
    // Widgets need the application object, so it must exist before any test runs.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
