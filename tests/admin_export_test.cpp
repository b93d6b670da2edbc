// "Projektdaten Exportieren" over the loaded tables of the period evaluation: the lines of the text
// file for every mode and column switch, the sum and price formulas of the spreadsheet files, text
// cells that stay text, the code page, and the exports that must leave no file.
#include "AdminEvaluationFixture.h"
#include "AdminExport.h"
#include "Messages.h"
#include "PeriodEvaluation.h"
#include "TTabellenKalkulation.h"
#include "TestDatabase.h"
#include "TextExport.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

using namespace hx;
using namespace hx::admin::evaluation;
using namespace hx::admin::exporting;

namespace {

Decimal d(const char* text) {
    return *Decimal::parse(QString::fromLatin1(text));
}

QByteArray zipEntry(const QString& archive, const char* name) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
    if (!z) return {};
    QByteArray out;
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) == 0) {
        zip_file_t* f = zip_fopen_index(z, st.index, 0);
        out.resize(qsizetype(st.size));
        zip_fread(f, out.data(), st.size);
        zip_fclose(f);
    }
    zip_close(z);
    return out;
}

QByteArray readFile(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The formula of a cell of the first sheet of an .xlsx file; empty when the cell has none.
QString formulaAt(const QString& sheetXml, const QString& cell) {
    const QRegularExpression re(QStringLiteral("<c r=\"%1\"[^>]*><f>([^<]*)</f>").arg(cell));
    const auto m = re.match(sheetXml);
    return m.hasMatch() ? m.captured(1) : QString();
}

class AdminExport : public ::testing::Test {
protected:
    void SetUp() override {
        HX_REQUIRE_TARGET();
        reports::setDocumentOpener([](const QString&) { return true; });
        database = std::make_unique<test::TestDatabase>();
        test::FillCompany(*database);
        db::Transaction t(database->attachment(), db::TransactionParams::readCommittedWait(), "Test");
        t.start();
        const Period march{QDate(2024, 3, 1), QDate(2024, 3, 31), {}, {}};
        Period alphaToGamma = march;
        alphaToGamma.setLowerBound(ProjectChoice{10, QStringLiteral("Alpha")});
        alphaToGamma.setUpperBound(ProjectChoice{12, QStringLiteral("Gamma")});
        overview = LoadPeriodOverview(t, march, true);
        userProjects = LoadUserProjects(t, alphaToGamma, 2);
        projects = LoadProjects(t, march, false);
        mainProjects = LoadProjects(t, march, true);
        days = LoadUserDays(t, march, 2, true);
        year = LoadYearOverview(t, 2024);
        groups = LoadGroupDays(t, march, true, std::nullopt);
        t.commit();
    }
    void TearDown() override { reports::setDocumentOpener({}); }

    ExportRequest request(int mode, bool autoPause, bool costs, bool prices) const {
        ExportRequest r;
        r.mode = mode;
        r.exportFrom = QStringLiteral("01.03.2024");
        r.exportTo = QStringLiteral("31.03.2024");
        r.autoPause = autoPause;
        r.personnelCosts = costs;
        r.withPrices = prices;
        r.employeeName = QStringLiteral("anna");
        r.rangeFrom = mode == ModeGroups ? QStringLiteral("Alle") : QString();
        r.hoursPerDay = d("8.00");
        r.hoursPerWeek = d("40.00");
        r.overview = &overview;
        r.projects = mode == ModeUserProjects   ? &userProjects
                     : mode == ModeMainProjects ? &mainProjects
                                                : &projects;
        r.days = &days;
        r.year = &year;
        r.groups = &groups;
        return r;
    }

    std::unique_ptr<test::TestDatabase> database;
    PeriodOverview overview;
    ProjectList userProjects, projects, mainProjects;
    UserDays days;
    YearOverview year;
    std::vector<GroupRow> groups;
    QTemporaryDir dir;
};

struct TextCase {
    int mode;
    bool autoPause, costs, prices;
    int headerLine; // index of the header among the lines
    const char* header;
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
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " AP " << c.autoPause << " PC " << c.costs
                                        << " prices " << c.prices);
        const ExportDocument doc = BuildExport(request(c.mode, c.autoPause, c.costs, c.prices));
        ASSERT_GT(doc.dataRows, 0);
        const QString file = dir.filePath(QStringLiteral("export%1.txt").arg(c.mode));
        ASSERT_EQ(WriteExport(doc, ExportOutput::Textdatei, file), ExportOutcome::Written);
        const QByteArray bytes = readFile(file);
        ASSERT_TRUE(bytes.endsWith("\r\n"));
        const QList<QByteArray> lines = bytes.chopped(2).split('\n');
        ASSERT_EQ(lines.size(), c.headerLine + 1 + doc.dataRows + (c.mode == ModeYear ? 1 : 0));
        EXPECT_EQ(lines[c.headerLine], reports::toWindows1252(QString::fromUtf8(c.header)) + '\r');
        const qsizetype values = lines[c.headerLine].count("\";\"") + 1;
        for (qsizetype i = c.headerLine + 1; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].count("\";\"") + 1, values) << lines[i].toStdString();
        if (c.headerLine == 1) {
            EXPECT_TRUE(lines[0].endsWith("\";\"\"\r"));
        }
    }
}

TEST_F(AdminExport, CostTitleIsWindows1252Euro) {
    const QString file = dir.filePath(QStringLiteral("kosten.txt"));
    ASSERT_EQ(
        WriteExport(BuildExport(request(ModeOverview, false, true, false)), ExportOutput::Textdatei, file),
        ExportOutcome::Written);
    const QByteArray bytes = readFile(file);
    EXPECT_TRUE(bytes.startsWith("\"User\";\"Mitarbeiter\";\"Stunden\";\"Kosten \x80\"\r\n"));
    EXPECT_EQ(QStringDecoder("windows-1252").decode(bytes.left(bytes.indexOf('\r'))).operator QString(),
              QStringLiteral("\"User\";\"Mitarbeiter\";\"Stunden\";\"Kosten €\""));
}

struct SheetCase {
    int mode;
    bool autoPause, costs, prices;
    std::vector<std::pair<const char*, const char*>> formulas; // cell, formula
    std::vector<const char*> noFormula;
};

TEST_F(AdminExport, SpreadsheetSumsSitBelowTheDataRowsOfEachMode) {
    // anna's March within Alpha .. Gamma: Alpha (hour), Beta (day), Gamma (week) in rows 6 to 8.
    ASSERT_EQ(userProjects.projects.size(), 3u);
    ASSERT_EQ(overview.users.size(), 3u);
    ASSERT_EQ(days.days.size(), 2u);
    ASSERT_EQ(groups.size(), 4u);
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
    };
    for (const SheetCase& c : cases) {
        for (ExportOutput output : {ExportOutput::MSExcel, ExportOutput::OpenOffice}) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " AP " << c.autoPause << " PC " << c.costs
                                            << " prices " << c.prices << " output " << int(output));
            const bool xlsx = output == ExportOutput::MSExcel;
            const QString file =
                dir.filePath(QStringLiteral("export%1.%2").arg(c.mode).arg(xlsx ? "xlsx" : "ods"));
            ASSERT_EQ(WriteExport(BuildExport(request(c.mode, c.autoPause, c.costs, c.prices)), output, file),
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
                    QString of = QString::fromLatin1(formula);
                    of.replace(QRegularExpression(QStringLiteral("([A-Z]+[0-9]+)")),
                               QStringLiteral("[.\\1]"));
                    of.replace(QStringLiteral("]:["), QStringLiteral(":"));
                    EXPECT_TRUE(content.contains(QStringLiteral("table:formula=\"of:=") + of + u'"')) << cell;
                }
                EXPECT_FALSE(content.contains(QStringLiteral("of:=SUM([.B6:.B8])/")));
            }
        }
    }
}

TEST_F(AdminExport, MissingOrZeroDivisorLeavesTheTimeAndPriceEmpty) {
    for (const std::optional<Decimal>& divisor :
         {std::optional<Decimal>(), std::optional<Decimal>(d("0.00"))}) {
        ExportRequest r = request(ModeUserProjects, false, false, true);
        r.hoursPerDay = divisor;
        const QString file = dir.filePath(QStringLiteral("divisor.xlsx"));
        ASSERT_EQ(WriteExport(BuildExport(r), ExportOutput::MSExcel, file), ExportOutcome::Written);
        const QString sheet = QString::fromUtf8(zipEntry(file, "xl/worksheets/sheet1.xml"));
        EXPECT_EQ(formulaAt(sheet, QStringLiteral("E7")), QString()); // Beta, per day
        EXPECT_EQ(formulaAt(sheet, QStringLiteral("G7")), QString());
        EXPECT_EQ(formulaAt(sheet, QStringLiteral("E8")), QStringLiteral("B8/40"));
        EXPECT_FALSE(sheet.contains(QStringLiteral("/<")) || sheet.contains(QStringLiteral("/0<")));
    }
}

TEST_F(AdminExport, NamesStayTextAndQuotesAreDoubled) {
    ProjectList list;
    list.projects.push_back({1, QStringLiteral("=SUM(A1:A9)"), d("1.50"), d("10.00"), {}, 0, d("0.00")});
    list.projects.push_back(
        {2, QStringLiteral("Bau \"Nord\"; Halle"), d("2.25"), d("20.00"), {}, 0, d("0.00")});
    ExportRequest r = request(ModeProjects, false, true, false);
    r.projects = &list;
    const ExportDocument doc = BuildExport(r);
    const QString text = dir.filePath(QStringLiteral("names.txt"));
    ASSERT_EQ(WriteExport(doc, ExportOutput::Textdatei, text), ExportOutcome::Written);
    const QByteArray bytes = readFile(text);
    EXPECT_TRUE(bytes.contains("\r\n\"=SUM(A1:A9)\";\"1,50\";\"10,00\"\r\n"));
    EXPECT_TRUE(bytes.contains("\r\n\"Bau \"\"Nord\"\"; Halle\";\"2,25\";\"20,00\"\r\n"));
    const QString xlsx = dir.filePath(QStringLiteral("names.xlsx"));
    ASSERT_EQ(WriteExport(doc, ExportOutput::MSExcel, xlsx), ExportOutcome::Written);
    const QString sheet = QString::fromUtf8(zipEntry(xlsx, "xl/worksheets/sheet1.xml"));
    EXPECT_EQ(formulaAt(sheet, QStringLiteral("A6")), QString());
    EXPECT_EQ(formulaAt(sheet, QStringLiteral("B9")), QStringLiteral("SUM(B6:B7)"));
    EXPECT_EQ(formulaAt(sheet, QStringLiteral("C9")), QStringLiteral("SUM(C6:C7)"));
    const QString ods = dir.filePath(QStringLiteral("names.ods"));
    ASSERT_EQ(WriteExport(doc, ExportOutput::OpenOffice, ods), ExportOutcome::Written);
    const QString content = QString::fromUtf8(zipEntry(ods, "content.xml"));
    EXPECT_FALSE(content.contains(QStringLiteral("of:=SUM([.A1:.A9])")));
    EXPECT_TRUE(content.contains(QStringLiteral("=SUM(A1:A9)")));
}

TEST_F(AdminExport, NoDataAndCancelLeaveNoFile) {
    ProjectList empty;
    ExportRequest r = request(ModeProjects, false, false, false);
    r.projects = &empty;
    const ExportDocument none = BuildExport(r);
    const ExportDocument some = BuildExport(request(ModeGroups, true, true, false));
    for (ExportOutput output : {ExportOutput::Textdatei, ExportOutput::MSExcel, ExportOutput::OpenOffice}) {
        SCOPED_TRACE(int(output));
        ScriptedMessages messages;
        const QString file = dir.filePath(QStringLiteral("none%1").arg(int(output)));
        EXPECT_EQ(WriteExport(none, output, file), ExportOutcome::NoData);
        EXPECT_EQ(messages.texts(), std::vector<QString>{kKeineDaten});
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_EQ(WriteExport(some, output, file, [](int done, int) { return done == 0; }),
                  ExportOutcome::Cancelled);
        EXPECT_FALSE(QFile::exists(file));
    }
}

} // namespace
