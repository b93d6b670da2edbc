// "Projektdaten Exportieren" over the loaded tables of the period evaluation and its detail windows:
// the lines of the text file for every mode and column switch, the sum and price formulas of the
// spreadsheet files, mode 7's price block, mode 10's project groups, mode 13's day figures paired by
// date, every file as LibreOffice reads it, text cells that stay text, the code page, and the
// exports that must leave no file.
#include "AdminEvaluationFixture.h"
#include "AdminExport.h"
#include "LibreOfficeSupport.h"
#include "Messages.h"
#include "PeriodEvaluation.h"
#include "SheetCells.h"
#include "TTabellenKalkulation.h"
#include "TestDatabase.h"
#include "TextExport.h"
#include "ZipTestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Lets googletest print QString values in failure messages as quoted text.
static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

using namespace hx;
using namespace hx::admin::evaluation;
using namespace hx::admin::exporting;

using hx::test::zipEntry;

namespace {

// Parses a decimal written with a point, such as "800.00". The result is dereferenced without a
// check, so it is used only with texts that parse.
Decimal d(const char* text) {
    return *Decimal::parse(QString::fromLatin1(text));
}

// A booking of a detail list.
PeriodBooking booking(int nr, const char* day, int user, const char* name, const char* full, int proj,
                      const char* project, const char* from, const char* to, const char* note = "") {
    // Fills the booking field by field; the day is read as dd.MM.yyyy and the times as hh:mm.
    PeriodBooking b;
    b.dataNr = nr;
    b.day = QDate::fromString(QString::fromLatin1(day), QStringLiteral("dd.MM.yyyy"));
    b.userNr = user;
    b.userName = QString::fromLatin1(name);
    b.nameFull = QString::fromLatin1(full);
    b.projNr = proj;
    b.projectName = QString::fromLatin1(project);
    b.zeitVon = QTime::fromString(QString::fromLatin1(from), QStringLiteral("hh:mm"));
    b.zeitBis = QTime::fromString(QString::fromLatin1(to), QStringLiteral("hh:mm"));
    // Minutes with two decimals: 12:10 to 14:40 is 9000 seconds, times 100 over 60 gives 15000, so
    // Decimal(15000, 2) is 150.00 minutes.
    b.minutes = Decimal(qint64(b.zeitVon.secsTo(b.zeitBis)) * 100 / 60, 2);
    b.text = QString::fromUtf8(note);
    return b;
}

// The cell of a built document at a place such as "E8"; null when there is none.
const ExportCell* cellAt(const ExportDocument& doc, const char* place) {
    // One column letter and the rest as row, both counted from 1: "K10" is column 11, row 10.
    const int column = place[0] - 'A' + 1;
    const int row = QByteArray(place + 1).toInt();
    // Linear search; the first cell at that place is returned.
    for (const ExportCell& c : doc.cells)
        if (c.row == row && c.column == column) return &c;
    return nullptr;
}
QString textAt(const ExportDocument& doc, const char* place) {
    const ExportCell* c = cellAt(doc, place);
    // A placeholder text instead of an empty string, so a missing cell and a cell with empty text
    // fail with different messages.
    return c ? c->text : QStringLiteral("<keine Zelle>");
}

QByteArray readFile(const QString& name) {
    QFile f(name);
    // Returns an empty array when the file cannot be opened; the callers' checks then fail.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The formula of a cell of the first sheet of an .xlsx file; empty when the cell has none.
QString formulaAt(const QString& sheetXml, const QString& cell) {
    // Matches the <c> element whose r attribute is the place, with <f> directly after its opening
    // tag, and captures the text inside <f>, which carries no leading '=' in these files.
    const QRegularExpression re(QStringLiteral("<c r=\"%1\"[^>]*><f>([^<]*)</f>").arg(cell));
    const auto m = re.match(sheetXml);
    return m.hasMatch() ? m.captured(1) : QString();
}

class AdminExport : public ::testing::Test {
protected:
    void SetUp() override {
        HX_REQUIRE_TARGET();
        // The document opener is replaced by one that only returns true, so writing an export
        // starts no program. TearDown clears it with an empty function.
        reports::setDocumentOpener([](const QString&) { return true; });
        database = std::make_unique<test::TestDatabase>();
        test::FillCompany(*database);
        // All evaluations are loaded in one read-committed transaction, which is committed before
        // the lists are used.
        db::Transaction t(database->attachment(), db::TransactionParams::readCommittedWait(), "Test");
        t.start();
        // March 2024 without project bounds. alphaToGamma adds the bounds Alpha (10) to Gamma (12)
        // for user 2's project list.
        const Period march{QDate(2024, 3, 1), QDate(2024, 3, 31), {}, {}};
        Period alphaToGamma = march;
        alphaToGamma.setLowerBound(ProjectChoice{10, QStringLiteral("Alpha")});
        alphaToGamma.setUpperBound(ProjectChoice{12, QStringLiteral("Gamma")});
        // The figures each mode exports: overview, user, project and main-project lists, user 2's
        // days, the year 2024, the group days, and user 2's bookings in total and for Alpha alone.
        overview = LoadPeriodOverview(t, march, true);
        userProjects = LoadUserProjects(t, alphaToGamma, 2);
        projects = LoadProjects(t, march, false);
        mainProjects = LoadProjects(t, march, true);
        days = LoadUserDays(t, march, 2, true);
        year = LoadYearOverview(t, 2024);
        groups = LoadGroupDays(t, march, true, std::nullopt);
        dayBookings = LoadUserDayDetail(t, 2, march.von, march.bis);
        alphaBookings = LoadUserProjectDetail(t, 2, 10, march.von, march.bis);
        t.commit();
        // The project detail's lists: Beta (800.00 per day) alone; Alpha and Beta by project and date.
        betaBookings = {booking(101, "04.03.2024", 2, "anna", "Anna Berg", 11, "Beta", "12:10", "14:40",
                                "=Angebot \"Nord\""),
                        booking(110, "05.03.2024", 3, "bert", "Bert Cramer", 11, "Beta", "08:00", "09:00")};
        // Each Beta booking gets price 800.00 and price type 1, the per-day case of the price
        // test.
        for (PeriodBooking& b : betaBookings) {
            b.projPrice = d("800.00");
            b.projPriceType = 1;
        }
        // Three bookings on 04.03.2024: carl's 60 and anna's 240 minutes on Alpha, and anna's 150
        // on Beta. This gives the group sums of 300 and 150 minutes.
        twoProjects = {booking(105, "04.03.2024", 4, "carl", "Carl Dorn", 10, "Alpha", "07:00", "08:00"),
                       booking(100, "04.03.2024", 2, "anna", "Anna Berg", 10, "Alpha", "08:00", "12:00"),
                       booking(101, "04.03.2024", 2, "anna", "Anna Berg", 11, "Beta", "12:10", "14:40")};
    }
    void TearDown() override { reports::setDocumentOpener({}); }

    // Builds a request for a mode with the switches given. It sets March as the period, anna as
    // employee, 8 hours per day and 40 per week, and points at the fixture list that mode exports.
    ExportRequest request(int mode, bool autoPause, bool costs, bool prices) const {
        ExportRequest r;
        r.mode = mode;
        r.exportFrom = QStringLiteral("01.03.2024");
        r.exportTo = QStringLiteral("31.03.2024");
        r.autoPause = autoPause;
        r.personnelCosts = costs;
        r.withPrices = prices;
        r.employeeName = QStringLiteral("anna");
        // rangeFrom is "Alle" for the group mode and empty otherwise; further down, the user
        // project detail overrides it with "Alpha".
        r.rangeFrom = mode == ModeGroups ? QStringLiteral("Alle") : QString();
        r.hoursPerDay = d("8.00");
        r.hoursPerWeek = d("40.00");
        r.overview = &overview;
        // The user project list for ModeUserProjects, the main projects for ModeMainProjects, and
        // all projects for every other mode.
        r.projects = mode == ModeUserProjects   ? &userProjects
                     : mode == ModeMainProjects ? &mainProjects
                                                : &projects;
        r.days = &days;
        r.year = &year;
        r.groups = &groups;
        // Alpha's bookings for the user project detail, Beta's for the project detail, both
        // projects for the projects detail, and user 2's day bookings otherwise.
        r.bookings = mode == ModeUserProjectDetail ? &alphaBookings
                     : mode == ModeProjectDetail   ? &betaBookings
                     : mode == ModeProjectsDetail  ? &twoProjects
                                                   : &dayBookings;
        r.rangeFrom = mode == ModeUserProjectDetail ? QStringLiteral("Alpha") : r.rangeFrom;
        // Only the project detail names Beta, which shows in its heading "Projekt: Beta, ...".
        r.projectName = mode == ModeProjectDetail ? QStringLiteral("Beta") : QStringLiteral("Alle Projekte");
        // Sorted by project and date with project prices and totals on; single tests switch these
        // off.
        r.sortIndex = SortByProjectDate;
        r.projectPrices = r.projectTotal = true;
        return r;
    }

    std::unique_ptr<test::TestDatabase> database;
    PeriodOverview overview;
    ProjectList userProjects, projects, mainProjects;
    UserDays days;
    YearOverview year;
    std::vector<GroupRow> groups;
    std::vector<PeriodBooking> dayBookings, alphaBookings, betaBookings, twoProjects;
    // Folder for the written files, removed with the fixture.
    QTemporaryDir dir;
};

// One row of the text test: mode and switches, the header's line index, its text, whether notes
// are exported, and a fixed line before the header if there is one.
struct TextCase {
    int mode;
    bool autoPause, costs, prices;
    int headerLine; // index of the header among the lines
    const char* header;
    bool notes = false;
    const char* before = nullptr; // the line before the header; else a value and an empty one
};

TEST_F(AdminExport, TextFileHasTheHeaderOfTheModeAndAsManyValuesInEveryLine) {
    const TextCase cases[] = {
        {1, false, false, false, 0, "\"User\";\"Mitarbeiter\";\"Stunden\""},
        {1, false, true, false, 0, "\"User\";\"Mitarbeiter\";\"Stunden\";\"Kosten €\""},
        {1, true, false, false, 0, "\"User\";\"Mitarbeiter\";\"Stunden\";\"Pausenabzug h\""},
        {1, true, true, false, 0, "\"User\";\"Mitarbeiter\";\"Stunden\";\"Kosten €\";\"Pausenabzug h\""},
        {2, false, false, false, 1, "\"Projekt\";\"Stunden\""},
        {2, false, true, false, 1, "\"Projekt\";\"Stunden\";\"Kosten €\""},
        {2, true, true, true, 1, "\"Projekt\";\"Stunden\";\"Preis €\";\"Kosten €\""},
        {4, false, true, false, 0, "\"Projekt\";\"Stunden\";\"Kosten €\""},
        {4, false, false, true, 0, "\"Projekt\";\"Stunden\";\"Preis €\""},
        {12, false, true, true, 0, "\"Projekt\";\"Stunden\";\"Preis €\";\"Kosten €\""},
        {3, false, false, false, 1,
         "\"Datum\";\"Stunden\";\"Pause gebucht h\";\"Projekt\";\"Soll h\";\"Differenz h\""},
        {3, true, true, false, 1,
         "\"Datum\";\"Stunden\";\"Pause gebucht h\";\"Pausenabzug min\";\"Kosten €\";\"Projekt\";\"Soll h\";"
         "\"Differenz h\""},
        {8, false, false, false, 0,
         "\"Projekt\";\"Januar\";\"Februar\";\"März\";\"April\";\"Mai\";\"Juni\";\"Juli\";\"August\";"
         "\"September\";\"Oktober\";\"November\";\"Dezember\";\"Gesamt\""},
        {9, false, false, false, 1, "\"Mitarbeiter\";\"Datum\";\"Stunden\";\"Pause gebucht h\""},
        {9, true, true, false, 1,
         "\"Mitarbeiter\";\"Datum\";\"Stunden\";\"Pause gebucht h\";\"Pausenabzug h\";\"Kosten €\""},
        {5, false, false, false, 0, "\"Datum\";\"Projekt\";\"Zeit von\";\"Zeit bis\";\"Minuten\""},
        {5, true, true, false, 0, "\"Datum\";\"Projekt\";\"Zeit von\";\"Zeit bis\";\"Minuten\";\"Notiz\"",
         true},
        {6, false, false, false, 0,
         "\"Datum\";\"Mitarbeiter\";\"Projekt\";\"Zeit von\";\"Zeit bis\";\"Minuten\""},
        {6, false, false, false, 0,
         "\"Datum\";\"Mitarbeiter\";\"Projekt\";\"Zeit von\";\"Zeit bis\";\"Minuten\";\"Notiz\"", true},
        {7, false, false, false, 1, "\"Datum\";\"Mitarbeiter\";\"Zeit von\";\"Zeit bis\";\"Minuten\"", false,
         "\"Projekt: Beta, Zeitraum 01.03.2024 bis 31.03.2024\""},
        {7, false, false, false, 1,
         "\"Datum\";\"Mitarbeiter\";\"Zeit von\";\"Zeit bis\";\"Minuten\";\"Notiz\"", true,
         "\"Projekt: Beta, Zeitraum 01.03.2024 bis 31.03.2024\""},
        {10, false, false, false, 0,
         "\"Projekt\";\"Datum\";\"Mitarbeiter\";\"Zeit von\";\"Zeit bis\";\"Minuten\""},
        {10, false, false, false, 0,
         "\"Projekt\";\"Datum\";\"Mitarbeiter\";\"Zeit von\";\"Zeit bis\";\"Minuten\";\"Notiz\"", true},
        {13, true, true, false, 0,
         "\"Datum\";\"Mitarbeiter\";\"Projekt\";\"Zeit von\";\"Zeit bis\";\"Minuten\";\"Notiz\""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " AP " << c.autoPause << " PC " << c.costs
                                        << " prices " << c.prices << " notes " << c.notes);
        ExportRequest r = request(c.mode, c.autoPause, c.costs, c.prices);
        r.withNotes = c.notes;
        // dataRows counts the data lines; without any, the line checks below would check nothing.
        const ExportDocument doc = BuildExport(r, ExportOutput::Textdatei);
        ASSERT_GT(doc.dataRows, 0);
        const QString file = dir.filePath(QStringLiteral("export%1.txt").arg(c.mode));
        ASSERT_EQ(WriteExport(doc, ExportOutput::Textdatei, file), ExportOutcome::Written);
        const QByteArray bytes = readFile(file);
        // The file ends with CRLF. Chopping those two bytes and splitting at '\n' leaves each line
        // ending in '\r', hence the '\r' in the expected lines.
        ASSERT_TRUE(bytes.endsWith("\r\n"));
        const QList<QByteArray> lines = bytes.chopped(2).split('\n');
        // Lines before the header, the header and the data lines. The year mode writes one line
        // more than its data rows.
        ASSERT_EQ(lines.size(), c.headerLine + 1 + doc.dataRows + (c.mode == ModeYear ? 1 : 0));
        // The expected header is turned into Windows-1252 bytes first, so "€" and the "ä" of
        // "März" compare as the file's single bytes.
        EXPECT_EQ(lines[c.headerLine], reports::toWindows1252(QString::fromUtf8(c.header)) + '\r');
        // Values are counted by their ";" separators. A header with two separators has three
        // values, and every later line must have as many.
        const qsizetype values = lines[c.headerLine].count("\";\"") + 1;
        for (qsizetype i = c.headerLine + 1; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].count("\";\"") + 1, values) << lines[i].toStdString();
        if (c.before) {
            EXPECT_EQ(lines[0], QByteArray(c.before) + '\r');
        } else if (c.headerLine == 1) {
            EXPECT_TRUE(lines[0].endsWith("\";\"\"\r"));
        }
    }
}

TEST_F(AdminExport, CostTitleIsWindows1252Euro) {
    const QString file = dir.filePath(QStringLiteral("kosten.txt"));
    ASSERT_EQ(WriteExport(BuildExport(request(ModeOverview, false, true, false), ExportOutput::Textdatei),
                          ExportOutput::Textdatei, file),
              ExportOutcome::Written);
    const QByteArray bytes = readFile(file);
    // The euro sign is byte 0x80 in Windows-1252, so the line is compared as raw bytes.
    EXPECT_TRUE(bytes.startsWith("\"User\";\"Mitarbeiter\";\"Stunden\";\"Kosten \x80\"\r\n"));
    // Decoding the first line from Windows-1252 gives back the header with "€".
    EXPECT_EQ(QStringDecoder("windows-1252").decode(bytes.left(bytes.indexOf('\r'))).operator QString(),
              QStringLiteral("\"User\";\"Mitarbeiter\";\"Stunden\";\"Kosten €\""));
}

// Cells with the formula they must hold, and cells that must hold none, for one mode and its
// switches.
struct SheetCase {
    int mode;
    bool autoPause, costs, prices;
    std::vector<std::pair<const char*, const char*>> formulas; // cell, formula
    std::vector<const char*> noFormula;
};

TEST_F(AdminExport, SpreadsheetSumsSitBelowTheDataRowsOfEachMode) {
    // anna's March within Alpha .. Gamma: Alpha (hour), Beta (day), Gamma (week) in rows 6 to 8.
    ASSERT_EQ(userProjects.projects.size(), 3u);
    // These sizes fix where the sums sit: 3 users give data rows 4 to 6 and sums in row 8 for mode
    // 1; 2 days give rows 5 and 6 and sums in row 8 for mode 3.
    ASSERT_EQ(overview.users.size(), 3u);
    ASSERT_EQ(days.days.size(), 2u);
    ASSERT_EQ(groups.size(), 4u);
    // In mode 2 with prices, E6 takes B6 (per hour), E7 divides B7 by 8 hours per day and E8
    // divides B8 by 40 per week. G multiplies the price in C by E. Without costs, C10 gets no sum.
    const SheetCase cases[] = {
        {2, false, false, false, {{"B10", "SUM(B6:B8)"}}, {"C10", "B9", "B11"}},
        {2, false, true, false, {{"B10", "SUM(B6:B8)"}, {"C10", "SUM(C6:C8)"}}, {}},
        {2,
         false,
         true,
         true,
         {{"B10", "SUM(B6:B8)"},
          {"G10", "SUM(G6:G8)"},
          {"H10", "SUM(H6:H8)"},
          {"E6", "B6"},
          {"E7", "B7/8"},
          {"E8", "B8/40"},
          {"G6", "C6*E6"},
          {"G7", "C7*E7"},
          {"G8", "C8*E8"}},
         {"C10", "E10"}},
        {1,
         true,
         true,
         false,
         {{"C8", "SUM(C4:C6)"}, {"D8", "SUM(D4:D6)"}, {"E8", "SUM(E4:E6)"}},
         {"B8", "C7"}},
        {3,
         true,
         true,
         false,
         {{"B8", "SUM(B5:B6)"},
          {"C8", "SUM(C5:C6)"},
          {"D8", "SUM(D5:D6)"},
          {"E8", "SUM(E5:E6)"},
          {"G8", "SUM(G5:G6)"},
          {"H8", "SUM(H5:H6)"}},
         {"F8"}},
        {9, false, false, false, {{"C7", "SUM(C3:C6)"}, {"D7", "SUM(D3:D6)"}}, {"B7"}},
        {5, false, false, false, {{"E7", "SUM(E6:E6)"}, {"E8", "SUM(E6:E6)/60"}}, {"E6", "E9"}},
        {6, false, false, false, {{"F10", "SUM(F5:F9)"}, {"F11", "SUM(F5:F9)/60"}}, {"E10", "F9"}},
        {7, false, false, false, {{"E7", "SUM(E4:E5)"}, {"E8", "E7/60/8"}, {"E10", "B7*E8"}}, {"B7", "E6"}},
        {10,
         false,
         false,
         false,
         {{"F6", "SUM(F4:F5)"}, {"F7", "SUM(F4:F5)/60"}, {"F10", "SUM(F9:F9)"}, {"F11", "SUM(F9:F9)/60"}},
         {"F8", "F9"}},
        {13,
         true,
         true,
         false,
         {{"F10", "SUM(F5:F9)"},
          {"G10", "SUM(G5:G9)"},
          {"H10", "SUM(H5:H9)"},
          {"I10", "SUM(I5:I9)"},
          {"J10", "SUM(J5:J9)"},
          {"K10", "SUM(K5:K9)"},
          {"F11", "SUM(F5:F9)/60"}},
         {"G7", "L10", "G11"}},
    };
    for (const SheetCase& c : cases) {
        for (ExportOutput output : {ExportOutput::MSExcel, ExportOutput::OpenOffice}) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " AP " << c.autoPause << " PC " << c.costs
                                            << " prices " << c.prices << " output " << int(output));
            const bool xlsx = output == ExportOutput::MSExcel;
            const QString file =
                dir.filePath(QStringLiteral("export%1.%2").arg(c.mode).arg(xlsx ? "xlsx" : "ods"));
            ASSERT_EQ(WriteExport(BuildExport(request(c.mode, c.autoPause, c.costs, c.prices), output),
                                  output, file),
                      ExportOutcome::Written);
            if (xlsx) {
                const QString sheet = QString::fromUtf8(zipEntry(file, "xl/worksheets/sheet1.xml"));
                for (const auto& [cell, formula] : c.formulas)
                    EXPECT_EQ(formulaAt(sheet, QString::fromLatin1(cell)), QString::fromLatin1(formula))
                        << cell;
                for (const char* cell : c.noFormula)
                    EXPECT_EQ(formulaAt(sheet, QString::fromLatin1(cell)), QString()) << cell;
            } else {
                const QString content = QString::fromUtf8(zipEntry(file, "content.xml"));
                for (const auto& [cell, formula] : c.formulas) {
                    // Rewrites the expected formula in OpenFormula form. Each place becomes [.B6]
                    // and a range's "]:[" is joined, so SUM(B6:B8) becomes SUM([.B6:.B8]) and B7/8
                    // becomes [.B7]/8.
                    QString of = QString::fromLatin1(formula);
                    of.replace(QRegularExpression(QStringLiteral("([A-Z]+[0-9]+)")),
                               QStringLiteral("[.\\1]"));
                    of.replace(QStringLiteral("]:["), QStringLiteral(":"));
                    // For .ods only the formulas are checked, each as an of:= attribute; noFormula
                    // is not.
                    EXPECT_TRUE(content.contains(QStringLiteral("table:formula=\"of:=") + of + u'"')) << cell;
                }
                // No mode's .ods may divide a sum over B6:B8.
                EXPECT_FALSE(content.contains(QStringLiteral("of:=SUM([.B6:.B8])/")));
            }
        }
    }
}

// One case of the project price block: the switches, the first booking's price and type (0 per
// hour, 1 per day, 2 per week in these cases), the hours per day, cells expected and cells that
// must be absent.
struct PriceCase {
    const char* name;
    bool prices, total, sumTimes;
    const char* price; // PROJ_PREIS of the list's first row
    int type;
    std::optional<Decimal> hoursPerDay;
    std::vector<std::pair<const char*, const char*>> cells; // place, text or formula
    std::vector<const char*> absent;
};

// Beta's two bookings in rows 4 and 5: minutes sum in row 7, the time in row 8, the price in row 10.
TEST_F(AdminExport, ProjectPriceBlockFollowsThePriceTypeAndTheSettings) {
    // Per day divides the minutes by 60 and 8 and multiplies B7 by the days. Per week divides by
    // 60 and the 40 hours per week, not by the 37.50 per day also set. A price of 0 or prices off
    // drop the price lines.
    const PriceCase cases[] = {
        {"per day",
         true,
         true,
         false,
         "800.00",
         1,
         d("8.00"),
         {{"A7", "Projektpreis"},
          {"B7", "800,00"},
          {"C7", "pro Tag"},
          {"D7", "SUMME:"},
          {"E7", "=SUM(E4:E5)"},
          {"D8", "Tage:"},
          {"E8", "=E7/60/8"},
          {"D10", "Preis"},
          {"E10", "=B7*E8"}},
         {}},
        {"per hour without total",
         true,
         false,
         false,
         "100.00",
         0,
         d("8.00"),
         {{"C7", "pro Stunde"}, {"D8", "Stunden:"}, {"E8", "=E7/60"}},
         {"D10", "E10"}},
        {"per week, 37.5 hours",
         true,
         true,
         false,
         "4000.00",
         2,
         d("37.50"),
         {{"C7", "pro Woche"}, {"D8", "Wochen:"}, {"E8", "=E7/60/40"}, {"E10", "=B7*E8"}},
         {}},
        {"price 0",
         true,
         true,
         false,
         "0.00",
         1,
         d("8.00"),
         {{"D7", "SUMME:"}, {"E7", "=SUM(E4:E5)"}},
         {"A7", "B7", "C7", "D8", "E8", "E10"}},
        {"prices off",
         false,
         true,
         false,
         "800.00",
         1,
         d("8.00"),
         {{"E7", "=SUM(E4:E5)"}},
         {"A7", "B7", "D8", "E8", "E10"}},
        {"prices off, times summed",
         false,
         true,
         true,
         "800.00",
         1,
         d("8.00"),
         {{"E7", "=SUM(E4:E5)"}, {"D8", "Tage:"}, {"E8", "=E7/60/8"}},
         {"A7", "E10"}},
        {"no hours per day",
         true,
         true,
         false,
         "800.00",
         1,
         std::nullopt,
         {{"D8", "Tage:"}, {"E8", ""}},
         {"E10"}},
    };
    for (const PriceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, so only this case's price and type reach the first booking.
        std::vector<PeriodBooking> list = betaBookings;
        list.front().projPrice = d(c.price);
        list.front().projPriceType = c.type;
        ExportRequest r = request(ModeProjectDetail, false, false, false);
        r.bookings = &list;
        r.projectPrices = c.prices;
        r.projectTotal = c.total;
        r.sumTimes = c.sumTimes;
        // hoursPerDay may be empty; hoursPerWeek is set to 40 for every case.
        r.hoursPerDay = c.hoursPerDay;
        r.hoursPerWeek = d("40.00");
        // Checked on the built document before any file is written; formulas appear there with a
        // leading '='.
        const ExportDocument doc = BuildExport(r, ExportOutput::MSExcel);
        EXPECT_EQ(textAt(doc, "A1"), QStringLiteral("Projekt: Beta, Zeitraum 01.03.2024 bis 31.03.2024"));
        for (const auto& [place, text] : c.cells)
            EXPECT_EQ(textAt(doc, place), QString::fromUtf8(text)) << place;
        for (const char* place : c.absent)
            EXPECT_EQ(cellAt(doc, place), nullptr) << place;
        // Where the price label is written, it has no borders.
        if (const ExportCell* label = cellAt(doc, "D10")) EXPECT_TRUE(label->noBorders);
    }
}

TEST_F(AdminExport, ProjectGroupsFollowTheSortOrder) {
    // By project: Alpha rows 4-5 with its sums in 6 and 7, row 8 empty, Beta row 9 with 10 and 11.
    ExportRequest r = request(ModeProjectsDetail, false, false, false);
    ExportDocument doc = BuildExport(r, ExportOutput::MSExcel);
    const std::pair<const char*, const char*> byProject[] = {
        {"A4", "Alpha"},          {"C4", "Carl Dorn"},   {"A5", "Alpha"},
        {"E6", "Projektsumme:"},  {"F6", "=SUM(F4:F5)"}, {"E7", "Stunden:"},
        {"F7", "=SUM(F4:F5)/60"}, {"A9", "Beta"},        {"E10", "Projektsumme:"},
        {"F10", "=SUM(F9:F9)"},   {"E11", "Stunden:"},   {"F11", "=SUM(F9:F9)/60"}};
    for (const auto& [place, text] : byProject)
        EXPECT_EQ(textAt(doc, place), QString::fromUtf8(text)) << place;
    // Row 8 between the groups stays empty, and no project name is written on Alpha's sum row.
    for (const char* place : {"A8", "E8", "F8", "A6"})
        EXPECT_EQ(cellAt(doc, place), nullptr) << place;
    EXPECT_EQ(textAt(doc, "A1"), QStringLiteral("Alle Projekte, Zeitraum 01.03.2024 bis 31.03.2024"));

    // Two projects of the same name stay two groups: they are told apart by number.
    std::vector<PeriodBooking> sameName = twoProjects;
    // Beta's booking is renamed Alpha but keeps project 11. It still forms a second group in row 9
    // with its sum in F10.
    sameName[2].projectName = QStringLiteral("Alpha");
    r.bookings = &sameName;
    doc = BuildExport(r, ExportOutput::MSExcel);
    EXPECT_EQ(textAt(doc, "F10"), QStringLiteral("=SUM(F9:F9)"));

    // By date or user: one empty row, then "Gesamt:" over every row.
    for (int sort : {SortByDate, SortByUser}) {
        // Back to the original list; only the sort changes.
        r.bookings = &twoProjects;
        r.sortIndex = sort;
        doc = BuildExport(r, ExportOutput::MSExcel);
        // Sorted by date or user there are no project sums: row 7 after the data rows 4 to 6 stays
        // empty, and row 8 carries the total.
        EXPECT_EQ(cellAt(doc, "E7"), nullptr);
        EXPECT_EQ(textAt(doc, "E8"), QStringLiteral("Gesamt:"));
        EXPECT_EQ(textAt(doc, "F8"), QStringLiteral("=SUM(F4:F6)"));
        EXPECT_EQ(textAt(doc, "E9"), QStringLiteral("Stunden:"));
        EXPECT_EQ(textAt(doc, "F9"), QStringLiteral("=SUM(F4:F6)/60"));
    }
}

TEST_F(AdminExport, DayFiguresPairWithTheBookingsByDate) {
    // Days 03.03 (no bookings), 04.03 (two) and 05.03 (one); 06.03 has a booking but no day row.
    UserDays days3;
    // Figures scale with the day number: day 3 has 3,00 hours and a difference of 300 − 800 =
    // −5,00. Every day has 0,50 booked pause, 30,00 pause minutes and 8,00 target.
    for (int day : {3, 4, 5}) {
        UserDayRowOfPeriod row;
        row.day = QDate(2024, 3, day);
        row.hours = Decimal(day * 100, 2);
        row.bookedPause = Decimal(50, 2);
        row.pauseMinutes = Decimal(3000, 2);
        row.target = Decimal(800, 2);
        row.difference = Decimal(day * 100 - 800, 2);
        days3.days.push_back(row);
    }
    std::vector<PeriodBooking> list = {
        booking(1, "04.03.2024", 2, "anna", "", 10, "Alpha", "08:00", "12:00"),
        booking(2, "04.03.2024", 2, "anna", "", 11, "Beta", "13:00", "14:00"),
        booking(3, "05.03.2024", 2, "anna", "", 12, "Gamma", "09:00", "14:00", "Notiz"),
        booking(4, "06.03.2024", 2, "anna", "", 10, "Alpha", "09:00", "10:00")};
    // Marks anna's Beta booking as manual; the flag shows in column L of its row 7.
    list[1].manuell = QStringLiteral("M");
    ExportRequest r = request(ModeUserDayBookings, true, true, false);
    r.days = &days3;
    r.bookings = &list;
    const ExportDocument doc = BuildExport(r, ExportOutput::OpenOffice);
    // A day without bookings gets its own row with an empty project. A day's figures stand on the
    // row of its last booking (04.03 on row 7, G6 empty). The 06.03 booking without a day row gets
    // none.
    const std::pair<const char*, const char*> cells[] = {{"A5", "03.03.2024"},
                                                         {"E5", ""},
                                                         {"G5", "3,00"},
                                                         {"K5", "-5,00"},
                                                         {"A6", "04.03.2024"},
                                                         {"E6", "Alpha"},
                                                         {"G6", ""},
                                                         {"A7", "04.03.2024"},
                                                         {"G7", "4,00"},
                                                         {"H7", "0,50"},
                                                         {"I7", "30,00"},
                                                         {"J7", "8,00"},
                                                         {"K7", "-4,00"},
                                                         {"L7", "M"},
                                                         {"D8", "Notiz"},
                                                         {"G8", "5,00"},
                                                         {"A9", "06.03.2024"},
                                                         {"G9", ""},
                                                         {"A10", "SUMME Minuten"},
                                                         {"F10", "=SUM(F5:F9)"},
                                                         {"G10", "=SUM(G5:G9)"},
                                                         {"F11", "=SUM(F5:F9)/60"}};
    for (const auto& [place, text] : cells)
        EXPECT_EQ(textAt(doc, place), QString::fromUtf8(text)) << place;
    // Five data rows: one for 03.03 and one for each of the four bookings.
    EXPECT_EQ(doc.dataRows, 5);
    // The text file holds the bookings alone, with as many data rows.
    const ExportDocument text = BuildExport(r, ExportOutput::Textdatei);
    EXPECT_EQ(text.dataRows, 5);
    // After chopping the final CRLF, the last of five lines is the 06.03 booking, with 60,00
    // minutes and an empty note.
    const QList<QByteArray> lines = text.text.bytes().chopped(2).split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[4], "\"06.03.2024\";\"anna\";\"Alpha\";\"09:00:00\";\"10:00:00\";\"60,00\";\"\"");
}

// One mode and its switches with the values LibreOffice must read at given places.
struct ReadCase {
    int mode;
    bool autoPause, costs, prices;
    std::vector<std::pair<const char*, const char*>> values; // place, value as LibreOffice gives it
};

// Every mode's .xlsx and .ods as LibreOffice reads them: the figures of the evaluation and its
// sums computed from the formulas.
TEST_F(AdminExport, LibreOfficeReadsTheFiguresAndSumsOfEveryMode) {
    // Skipped when no soffice is found, as the files can only be read back through it.
    const QString soffice = test::findSoffice();
    if (soffice.isEmpty()) GTEST_SKIP() << "soffice is not installed";
    // Mode 2 prices: 4 hours at 100 = 400; 2.5/8 = 0.3125 days at 800 = 250; 2/40 = 0.05 weeks at
    // 4000 = 200; 8.5 hours and 850 in all. Mode 7: 150 + 60 = 210 minutes, 210/60/8 = 0.4375
    // days, times 800 = 350.
    const ReadCase cases[] = {
        {1,
         false,
         true,
         false,
         {{"A4", "anna"},
          {"C4", "9.17"},
          {"D4", "366.67"},
          {"A8", "SUMME"},
          {"C8", "12.17"},
          {"D8", "466.67"}}},
        {2,
         false,
         true,
         true,
         {{"A2", "Mitarbeiter anna"},
          {"A6", "Alpha"},
          {"B6", "4"},
          {"E7", "0.3125"},
          {"E8", "0.05"},
          {"G6", "400"},
          {"G7", "250"},
          {"G8", "200"},
          {"B10", "8.5"},
          {"G10", "850"}}},
        {3, false, false, false, {{"A5", "04.03.2024"}, {"B5", "6.17"}, {"B6", "3"}, {"B8", "9.17"}}},
        {4, false, false, true, {{"B13", "12.5"}}},
        {12, false, false, false, {{"A4", "Hauptprojekt"}, {"B12", "12.5"}}},
        {5,
         false,
         false,
         false,
         {{"A3", "Projekt Alpha"},
          {"B6", "Alpha"},
          {"C6", "08:00:00"},
          {"E6", "240"},
          {"E7", "240"},
          {"E8", "4"}}},
        {6, false, false, false, {{"B5", "anna"}, {"C7", "Versteckt"}, {"F10", "630"}, {"F11", "10.5"}}},
        {7,
         false,
         false,
         false,
         {{"B4", "Anna Berg"}, {"F4", ""}, {"E7", "210"}, {"E8", "0.4375"}, {"E10", "350"}}},
        {8, false, false, false, {{"A11", "Alle Projekte"}, {"D11", "13.5"}, {"N11", "14.5"}}},
        {9, false, false, false, {{"C7", "12.17"}}},
        {10,
         false,
         false,
         false,
         {{"F6", "300"}, {"F7", "5"}, {"A9", "Beta"}, {"F10", "150"}, {"F11", "2.5"}}},
        {13,
         true,
         true,
         false,
         {{"G7", "6.17"}, {"G9", "3"}, {"L9", ""}, {"F10", "630"}, {"G10", "9.17"}, {"F11", "10.5"}}},
    };
    // No message may be shown while the files are written.
    ScriptedMessages messages;
    QStringList files;
    // Files are listed case by case, .xlsx before .ods. The reading loop below walks them in the
    // same order through f.
    for (const ReadCase& c : cases)
        for (ExportOutput output : {ExportOutput::MSExcel, ExportOutput::OpenOffice}) {
            const bool xlsx = output == ExportOutput::MSExcel;
            const QString file =
                dir.filePath(QStringLiteral("mode%1-%2.%2").arg(c.mode).arg(xlsx ? "xlsx" : "ods"));
            ASSERT_EQ(WriteExport(BuildExport(request(c.mode, c.autoPause, c.costs, c.prices), output),
                                  output, file),
                      ExportOutcome::Written);
            files << file;
        }
    const QString out = dir.filePath(QStringLiteral("csv"));
    QDir().mkpath(out);
    // One call converts every file; sheets maps each file to its rows of cell texts.
    const auto sheets = test::readWithLibreOffice(soffice, files, out);
    int f = 0;
    for (const ReadCase& c : cases)
        for (int format = 0; format < 2; ++format) {
            const QString& file = files[f++];
            SCOPED_TRACE(file.toStdString());
            const std::vector<QStringList>& rows = sheets.at(file);
            ASSERT_FALSE(rows.empty());
            for (const auto& [place, value] : c.values) {
                // Zero-based here: "C4" is rows[3][2]. A place outside the rows read gives an
                // empty text.
                const int column = place[0] - 'A';
                const std::size_t row = QByteArray(place + 1).toUInt() - 1;
                const QString got =
                    row < rows.size() && column < rows[row].size() ? rows[row][column] : QString();
                const QString want = QString::fromUtf8(value);
                // Both texts swap '.' for ',' and are parsed as German numbers. When both parse
                // they are compared within 1e-9, so "0.3125" matches either notation; otherwise
                // they are compared as text.
                const auto a = reports::parseGermanNumber(QString(got).replace(u'.', u','));
                const auto b = reports::parseGermanNumber(QString(want).replace(u'.', u','));
                if (a && b)
                    EXPECT_NEAR(*a, *b, 1e-9) << place;
                else
                    EXPECT_EQ(got, want) << place;
            }
        }
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(AdminExport, MissingOrZeroDivisorLeavesTheTimeAndPriceEmpty) {
    // Once without hours per day and once with 0.
    for (const std::optional<Decimal>& divisor :
         {std::optional<Decimal>(), std::optional<Decimal>(d("0.00"))}) {
        ExportRequest r = request(ModeUserProjects, false, false, true);
        r.hoursPerDay = divisor;
        const QString file = dir.filePath(QStringLiteral("divisor.xlsx"));
        ASSERT_EQ(WriteExport(BuildExport(r, ExportOutput::MSExcel), ExportOutput::MSExcel, file),
                  ExportOutcome::Written);
        const QString sheet = QString::fromUtf8(zipEntry(file, "xl/worksheets/sheet1.xml"));
        // Beta is priced per day, so with no usable hours per day its quantity in E7 and price in
        // G7 get no formula. Gamma, per week, still divides by 40.
        EXPECT_EQ(formulaAt(sheet, QStringLiteral("E7")), QString()); // Beta, per day
        EXPECT_EQ(formulaAt(sheet, QStringLiteral("G7")), QString());
        EXPECT_EQ(formulaAt(sheet, QStringLiteral("E8")), QStringLiteral("B8/40"));
        // No formula divides by an empty value or by 0.
        EXPECT_FALSE(sheet.contains(QStringLiteral("/<")) || sheet.contains(QStringLiteral("/0<")));
    }
}

TEST_F(AdminExport, NamesStayTextAndQuotesAreDoubled) {
    ProjectList list;
    // A name that reads like a formula, and a name with quotes and a semicolon.
    list.projects.push_back({1, QStringLiteral("=SUM(A1:A9)"), d("1.50"), d("10.00"), {}, 0, d("0.00")});
    list.projects.push_back(
        {2, QStringLiteral("Bau \"Nord\"; Halle"), d("2.25"), d("20.00"), {}, 0, d("0.00")});
    ExportRequest r = request(ModeProjects, false, true, false);
    r.projects = &list;
    const QString text = dir.filePath(QStringLiteral("names.txt"));
    ASSERT_EQ(WriteExport(BuildExport(r, ExportOutput::Textdatei), ExportOutput::Textdatei, text),
              ExportOutcome::Written);
    const QByteArray bytes = readFile(text);
    // The formula-like name stays a quoted value, and inner quotes are doubled: Bau "Nord"; Halle
    // is written as "Bau ""Nord""; Halle".
    EXPECT_TRUE(bytes.contains("\r\n\"=SUM(A1:A9)\";\"1,50\";\"10,00\"\r\n"));
    EXPECT_TRUE(bytes.contains("\r\n\"Bau \"\"Nord\"\"; Halle\";\"2,25\";\"20,00\"\r\n"));
    const QString xlsx = dir.filePath(QStringLiteral("names.xlsx"));
    ASSERT_EQ(WriteExport(BuildExport(r, ExportOutput::MSExcel), ExportOutput::MSExcel, xlsx),
              ExportOutcome::Written);
    const QString sheet = QString::fromUtf8(zipEntry(xlsx, "xl/worksheets/sheet1.xml"));
    // The name in A6 gets no formula, while the sums over rows 6 and 7 in B9 and C9 do.
    EXPECT_EQ(formulaAt(sheet, QStringLiteral("A6")), QString());
    EXPECT_EQ(formulaAt(sheet, QStringLiteral("B9")), QStringLiteral("SUM(B6:B7)"));
    EXPECT_EQ(formulaAt(sheet, QStringLiteral("C9")), QStringLiteral("SUM(C6:C7)"));
    const QString ods = dir.filePath(QStringLiteral("names.ods"));
    ASSERT_EQ(WriteExport(BuildExport(r, ExportOutput::OpenOffice), ExportOutput::OpenOffice, ods),
              ExportOutcome::Written);
    const QString content = QString::fromUtf8(zipEntry(ods, "content.xml"));
    // In .ods the name appears as text, never as an of:= formula.
    EXPECT_FALSE(content.contains(QStringLiteral("of:=SUM([.A1:.A9])")));
    EXPECT_TRUE(content.contains(QStringLiteral("=SUM(A1:A9)")));
}

TEST_F(AdminExport, NoDataAndCancelLeaveNoFile) {
    ProjectList empty;
    ExportRequest r = request(ModeProjects, false, false, false);
    // An empty project list gives a document with no data rows.
    r.projects = &empty;
    for (ExportOutput output : {ExportOutput::Textdatei, ExportOutput::MSExcel, ExportOutput::OpenOffice}) {
        SCOPED_TRACE(int(output));
        const ExportDocument none = BuildExport(r, output);
        // Groups with every switch on give data for the cancel check.
        const ExportDocument some = BuildExport(request(ModeGroups, true, true, false), output);
        // Created inside the loop, so texts() holds only this output's messages.
        ScriptedMessages messages;
        const QString file = dir.filePath(QStringLiteral("none%1").arg(int(output)));
        // NoData shows exactly the kKeineDaten message and writes nothing.
        EXPECT_EQ(WriteExport(none, output, file), ExportOutcome::NoData);
        EXPECT_EQ(messages.texts(), std::vector<QString>{kKeineDaten});
        EXPECT_FALSE(QFile::exists(file));
        // The progress callback answers true only while done is 0. The write must end Cancelled
        // and leave no file behind.
        EXPECT_EQ(WriteExport(some, output, file, [](int done, int) { return done == 0; }),
                  ExportOutcome::Cancelled);
        EXPECT_FALSE(QFile::exists(file));
    }
}

} // namespace
