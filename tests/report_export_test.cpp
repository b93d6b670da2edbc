// Reports and exports without a window: the report table, the text export byte for byte, number
// formats and formulas, the spreadsheet files read back from their archives, the failures, the
// installation check, and the files as LibreOffice reads them.
#include "LibreOfficeSupport.h"
#include "Messages.h"
#include "ReportTable.h"
#include "SheetCells.h"
#include "TTabellenKalkulation.h"
#include "TextExport.h"
#include "ZipTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

// Lets gtest print a failing QString as quoted UTF-8 text.
static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

using namespace hx;
using namespace hx::reports;
using db::Decimal;

using hx::test::zipEntry;

namespace {

// A single Rand entry used for cells that should be framed; the header checks later expect the
// thin left border in xlsx and the 0.74pt solid black one in ods that these cells get.
const std::vector<Rand> kAllEdges{{15, 0}};
// Start of every failure message from the spreadsheet export; tests compare with startsWith or
// prepend it to the expected detail.
const QString kFailed = QStringLiteral("Export konnte nicht abgeschlossen werden!\r\n\r\n");

// One entry of a zip archive; *stored tells whether it is uncompressed, *index its place.
ReportTable bookingTable() {
    // Three rows in two groups: Alpha's two hold typed cells, including text that needs quoting
    // and characters outside ASCII, and Beta's row is built from db::Value so both ways of making
    // cells reach the same table.
    ReportTable t;
    t.addColumn(QStringLiteral("Datum"));
    t.addColumn(QStringLiteral("Projekt"));
    t.addColumn(QStringLiteral("Zeit von"));
    // Minuten is the only summed column and the one the text export writes with two decimals, as
    // 90,50 and -1234,57 show.
    t.addColumn(QStringLiteral("Minuten"), 2, true);
    t.addColumn(QStringLiteral("Notiz"));
    t.setHeaderValue(QStringLiteral("Ueberschrift"), QStringLiteral("Projektzeiten"));
    t.beginGroup(QStringLiteral("Alpha"));
    t.addRow({ReportCell::date({2024, 3, 5}), ReportCell::text(QStringLiteral("Müller & Söhne")),
              ReportCell::time({8, 5, 0}), ReportCell::number(Decimal(905, 1)),
              ReportCell::text(QStringLiteral("Kosten 12 € ; \"Angebot\""))});
    // This row has four cells for five columns; the missing Notiz comes out as an empty field in
    // the text export.
    t.addRow({ReportCell::date({2024, 12, 31}), ReportCell::text(QStringLiteral("Alpha")),
              ReportCell::time({23, 0, 59}), ReportCell::number(Decimal(-1234567, 3))});
    t.beginGroup(QStringLiteral("Beta"));
    // Both the default {} cell and an empty db::Value give cells that report isEmpty, checked at
    // columns 2 and 4 below.
    t.addRow({ReportCell::fromValue(db::Value(QDate(2024, 1, 2))),
              ReportCell::fromValue(db::Value("Beta")),
              {},
              ReportCell::fromValue(db::Value(Decimal(30, 0))),
              ReportCell::fromValue(db::Value())});
    return t;
}

} // namespace

TEST(ReportTable, SumsGroupsAndHeaderValues) {
    const ReportTable t = bookingTable();
    EXPECT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.headerValue(QStringLiteral("Ueberschrift")), QStringLiteral("Projektzeiten"));
    EXPECT_EQ(t.sum(3), Decimal(-1114067, 3)); // 90.5 - 1234.567 + 30
    ASSERT_EQ(t.groups().size(), 2u);
    EXPECT_EQ(t.groups()[0].rowCount, 2);
    // Alpha's sum is 90.5 - 1234.567 = -1144.067; Beta's 30 then completes the total checked
    // above.
    EXPECT_EQ(t.groupSum(0, 3), Decimal(-1144067, 3));
    EXPECT_EQ(t.groupSum(1, 3), Decimal(30, 0));
    EXPECT_TRUE(t.cell(2, 2).isEmpty());
    EXPECT_TRUE(t.cell(2, 4).isEmpty());
    EXPECT_EQ(ReportCell::money(Decimal(12, 0)).germanText(), QStringLiteral("12,00"));
    // -0.005 at two decimals rounds away from zero to -0,01, not to -0,00 or 0,00.
    EXPECT_EQ(ReportCell::number(Decimal(-5, 3)).germanText(2), QStringLiteral("-0,01"));
}

TEST(TextExport, WritesQuotedSemicolonLinesInWindows1252ByteForByte) {
    TextExport text;
    text.addLine({QStringLiteral("Anna"), QString()});
    text.addTable(bookingTable());
    // Every field is quoted, inner quotes doubled, lines end in CRLF, groups add no lines of their
    // own, times keep their seconds, numbers have a decimal comma and no thousands separator, and
    // the non-ASCII letters and the euro sign are single code-page bytes.
    const QByteArray expected = QByteArray("\"Anna\";\"\"\r\n"
                                           "\"Datum\";\"Projekt\";\"Zeit von\";\"Minuten\";\"Notiz\"\r\n"
                                           "\"05.03.2024\";\"M\xfcller & S\xf6hne\";\"08:05:00\";\"90,50\";"
                                           "\"Kosten 12 \x80 ; \"\"Angebot\"\"\"\r\n"
                                           "\"31.12.2024\";\"Alpha\";\"23:00:59\";\"-1234,57\";\"\"\r\n"
                                           "\"02.01.2024\";\"Beta\";\"\";\"30,00\";\"\"\r\n");
    EXPECT_EQ(text.bytes(), expected);
    // Every character of the table exists in the code page, so nothing was replaced.
    EXPECT_FALSE(text.replacedCharacters());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.txt"));
    // save writes the same bytes that bytes() returned.
    ASSERT_TRUE(text.save(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), expected);
}

TEST(TextExport, CharactersOutsideTheCodePageBecomeQuestionMarksAndAreReported) {
    struct Case {
        QString value;
        QByteArray bytes;
        bool replaced;
    };
    // The first case holds characters beyond Latin-1 that the code page does have, so nothing is
    // replaced; U+0081 has no character in Windows-1252, so even a code point below 0x100 can
    // become '?'.
    const Case cases[] = {
        {QStringLiteral("€ – „x“ Œ ™ ÿ"), "\x80 \x96 \x84x\x93 \x8c \x99 \xff", false},
        {QStringLiteral("Ω Zeit"), "? Zeit", true},
        {QString::fromUtf8("Kaffee \xe2\x98\x95 und \xf0\x9f\x98\x80!"), "Kaffee ? und ?!", true},
        {QString(QChar(0x81)), "?", true},
    };
    // An emoji is a surrogate pair in a QString yet turns into one '?', as the third case shows.
    for (const Case& c : cases) {
        bool replaced = false;
        EXPECT_EQ(toWindows1252(c.value, &replaced), c.bytes) << c.value.toStdString();
        EXPECT_EQ(replaced, c.replaced) << c.value.toStdString();
    }
    TextExport text;
    text.addLine({QStringLiteral("ok"), QString::fromUtf8("日本 \xf0\x9f\x98\x80")});
    text.addRawLine(QStringLiteral("Projekt: Ω"));
    EXPECT_TRUE(text.replacedCharacters());
    // Four replacements: the two CJK characters, the emoji counted once despite its two UTF-16
    // units, and Ω from the raw line; the count accumulates across addLine and addRawLine.
    EXPECT_EQ(text.replacedCount(), 4);
    EXPECT_EQ(
        TextExport::replacedMessage(text.replacedCount()),
        QStringLiteral("4 Zeichen konnten in der Textdatei nicht dargestellt werden und wurden durch „?“ "
                       "ersetzt."));
    // addRawLine writes its text as it is, without quotes or separators, still converted to the
    // code page.
    EXPECT_EQ(text.bytes(), QByteArray("\"ok\";\"?? ?\"\r\nProjekt: ?\r\n"));
}

TEST(TextExport, AFileThatCannotBeWrittenIsReportedAndLeavesTheOldFile) {
    ScriptedMessages messages;
    QTemporaryDir dir;
    TextExport text;
    text.addLine({QStringLiteral("x")});
    // The folder fehlt does not exist, so save fails and reports it once through the message
    // recorder.
    EXPECT_FALSE(text.save(dir.filePath(QStringLiteral("fehlt/export.txt"))));
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_TRUE(messages.texts()[0].startsWith(QStringLiteral("Die Datei \"")));
}

// A file size limit stands in for a full disk: every writer reports the failure in German and
// leaves neither a partial file under the target's name nor one beside it; an existing target
// keeps its content.
TEST(ExportFiles, AWriteThatFailsMidwayLeavesNoPartialFile) {
    // RAII guard: getrlimit saves the current limit, SIGXFSZ is ignored so that a write past the
    // limit fails with an error instead of ending the process, and only the soft limit is lowered.
    struct FileSizeLimit {
        rlimit saved{};
        explicit FileSizeLimit(rlim_t bytes) {
            ::getrlimit(RLIMIT_FSIZE, &saved);
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limited{bytes, saved.rlim_max};
            ::setrlimit(RLIMIT_FSIZE, &limited);
        }
        // Restores the limit and the signal's default action when the scope ends, before the
        // checks below read files.
        ~FileSizeLimit() {
            ::setrlimit(RLIMIT_FSIZE, &saved);
            ::signal(SIGXFSZ, SIG_DFL);
        }
    };
    // The target already exists with this content so the test can verify that a failed export
    // leaves it untouched.
    const QByteArray old = "alter Inhalt\r\n";
    for (const char* kind : {"txt", "ods", "xlsx"}) {
        SCOPED_TRACE(kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("export.") + QLatin1String(kind));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        ScriptedMessages messages;
        bool opened = false;
        // Any attempt to open the result would set opened; a failed export must not open it.
        setDocumentOpener([&](const QString&) { return opened = true; });
        bool written;
        {
            // 4096 * 3 = 12288 bytes; the export must cross this limit part way through writing.
            FileSizeLimit limit(4096 * 3);
            if (QLatin1String(kind) == QLatin1String("txt")) {
                TextExport text;
                // 4000 quoted lines of about 28 bytes each come to well over 100000 bytes.
                for (int i = 0; i < 4000; ++i)
                    text.addLine({QStringLiteral("Zeile %1").arg(i), QStringLiteral("Müller & Söhne")});
                written = text.save(path);
            } else {
                // 0 selects the ods writer and 1 the xlsx writer, matching the file extensions.
                TTabellenKalkulation sheet(QLatin1String(kind) == QLatin1String("ods") ? 0 : 1, path);
                written = sheet.starten();
                // The loop stops as soon as a write reports failure; 20000 rows of text mixed with
                // the hashed row number are meant to exceed the limit even after zipping.
                for (int row = 1; written && row <= 20000; ++row)
                    sheet.zelle_schreiben(row, 1, kAllEdges, -1, QStringLiteral("000"), QString(), 10, 0, 0,
                                          QStringLiteral("Zeile %1 mit Text, der sich kaum packen lässt: %2")
                                              .arg(row)
                                              .arg(std::hash<int>{}(row)*2654435761u));
                // abschliessen runs only if every write succeeded; its own failure also ends as
                // written being false.
                written = written && sheet.abschliessen();
            }
        }
        // Clears the opener so the lambda, which captures this iteration's locals by reference, is
        // not kept.
        setDocumentOpener({});
        EXPECT_FALSE(written);
        EXPECT_FALSE(opened);
        ASSERT_EQ(messages.entries().size(), 1u);
        const QString text = messages.texts()[0];
        // Spreadsheet failures may either name the file or start with kFailed; only the text
        // export's message is pinned word for word below.
        EXPECT_TRUE(text.contains(QStringLiteral("export.")) || text.startsWith(kFailed))
            << text.toStdString();
        if (QLatin1String(kind) == QLatin1String("txt"))
            EXPECT_EQ(text, QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden.\r\n\r\n"
                                           "Die Datei würde größer, als das System erlaubt.\r\n"
                                           "Die Datei wurde nicht gespeichert.")
                                .arg(path));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), old);
        // Listing hidden files as well catches a leftover dot-prefixed temporary file, so the
        // directory must hold the target alone.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{QStringLiteral("export.") + QLatin1String(kind)});
    }
}

TEST(SheetCells, NumberFormatsInEachNotation) {
    EXPECT_EQ(NumberFormats::toXlsx(NumberFormats::kCurrency),
              QStringLiteral("#,##0.00 \"€\";[Red]-#,##0.00 \"€\""));
    EXPECT_EQ(NumberFormats::toXlsx(NumberFormats::kTwoDecimals), QStringLiteral("#,##0.00"));
    EXPECT_EQ(NumberFormats::toXlsx(NumberFormats::kFiveDecimals), QStringLiteral("#,##0.00000"));
    EXPECT_EQ(NumberFormats::toXlsx(NumberFormats::kInteger), QStringLiteral("0"));
    struct Case {
        double value;
        QString format, shown;
    };
    // display renders a value in German notation: 1234.5 as 1.234,50 €, 12.5 rounded up to 13 with
    // kInteger, 0.004 down to 0,00.
    const Case cases[] = {{1234.5, NumberFormats::kCurrency, QStringLiteral("1.234,50 €")},
                          {-1234567.891, NumberFormats::kCurrency, QStringLiteral("-1.234.567,89 €")},
                          {0.004, NumberFormats::kTwoDecimals, QStringLiteral("0,00")},
                          {12.5, NumberFormats::kInteger, QStringLiteral("13")},
                          {3.141592, NumberFormats::kFiveDecimals, QStringLiteral("3,14159")}};
    for (const Case& c : cases)
        EXPECT_EQ(NumberFormats::display(c.value, c.format), c.shown);
}

TEST(SheetCells, GermanNumbers) {
    const std::pair<QString, std::optional<double>> cases[] = {{QStringLiteral("1,5"), 1.5},
                                                               {QStringLiteral("1.234,50"), 1234.5},
                                                               {QStringLiteral("1.500"), 1500},
                                                               {QStringLiteral("1.5"), 1.5},
                                                               {QStringLiteral("-3"), -3},
                                                               {QStringLiteral("12,50 €"), 12.5},
                                                               {QStringLiteral("1.2.3"), std::nullopt},
                                                               {QStringLiteral("abc"), std::nullopt},
                                                               {QStringLiteral(""), std::nullopt},
                                                               {QStringLiteral("1,2,3"), std::nullopt}};
    // The cases show a dot before exactly three digits read as a thousands separator (1.500 is
    // 1500) while 1.5 stays one and a half, a trailing euro sign accepted, and several dots or
    // commas, letters or empty text giving no value.
    for (const auto& [text, value] : cases)
        EXPECT_EQ(parseGermanNumber(text), value) << text.toStdString();
}

TEST(SheetCells, FormulasAreTranslatedAndComputed) {
    // evaluate passes zero-based row and column: B6 is row 5, column 1, so 51; likewise F5 is 45,
    // B14 131 and E15 144, which the expected results use.
    const auto value = [](int row, int col) { return double(row * 10 + col); }; // B6 = 51
    struct Case {
        QString text, xlsx, ods;
        std::optional<double> result;
        QString error;
    };
    const Case cases[] = {
        {QStringLiteral("=SUM(B6:B8)"),
         QStringLiteral("SUM(B6:B8)"),
         QStringLiteral("of:=SUM([.B6:.B8])"),
         51 + 61 + 71,
         {}},
        {QStringLiteral("=sum(F5:F7)/60"),
         QStringLiteral("SUM(F5:F7)/60"),
         QStringLiteral("of:=SUM([.F5:.F7])/60"),
         (45 + 55 + 65) / 60.0,
         {}},
        {QStringLiteral("=B14*E15"),
         QStringLiteral("B14*E15"),
         QStringLiteral("of:=[.B14]*[.E15]"),
         131.0 * 144,
         {}},
        {QStringLiteral("=B6/0"), QStringLiteral("B6/0"), QStringLiteral("of:=[.B6]/0"), std::nullopt,
         QStringLiteral("#DIV/0!")},
        {QStringLiteral("=-(A1+2)^2"),
         QStringLiteral("-(A1+2)^2"),
         QStringLiteral("of:=-([.A1]+2)^2"),
         4,
         {}}, // the sign binds first
        {QStringLiteral("=ROUND(A1,2)"),
         QStringLiteral("ROUND(A1,2)"),
         QStringLiteral("of:=ROUND([.A1];2)"),
         std::nullopt,
         {}},
    };
    // Each formula is parsed once and rendered for both formats: xlsx drops the leading '=',
    // OpenFormula adds the of: prefix, writes references as [.B6] and separates arguments with
    // ';'.
    for (const Case& c : cases) {
        const auto f = Formula::parse(c.text);
        ASSERT_TRUE(f) << c.text.toStdString();
        EXPECT_EQ(f->xlsx(), c.xlsx);
        EXPECT_EQ(f->openFormula(), c.ods);
        QString error;
        // A division by zero yields no value and the error text #DIV/0!, while ROUND, though
        // parsed and translated, yields no value and no error.
        EXPECT_EQ(f->evaluate(value, &error), c.result) << c.text.toStdString();
        EXPECT_EQ(error, c.error);
    }
    // Rejected: a dangling operator, an unclosed call, text without '=', a lone '=', two operators
    // in a row and a half-open range.
    for (const char* bad : {"=B6/", "=SUM(B6:B8", "B6", "=", "=1+*2", "=SUM(B6:)"})
        EXPECT_FALSE(Formula::parse(QString::fromLatin1(bad))) << bad;
}

namespace {

// The file a sheet was written to and every path the document opener was asked to open.
struct WrittenFile {
    QString path;
    QStringList opened;
};

// A small export of every kind of cell through the engine.
void fillSheet(TTabellenKalkulation& sheet) {
    // Empty border list for the summary rows, which are written unframed.
    const std::vector<Rand> none;
    auto header = [&](int col, const char* text) {
        sheet.zelle_schreiben(1, col, kAllEdges, 0xC0C0C0, QStringLiteral("100"), QString(), 10, 0, 0,
                              QString::fromUtf8(text));
    };
    header(1, "Projekt");
    header(2, "Stunden");
    header(3, "Kosten €");
    header(4, "Notiz");
    auto data = [&](int row, const QString& proj, const QString& hours, const QString& cost,
                    const QString& note) {
        sheet.zelle_schreiben(row, 1, kAllEdges, -1, QStringLiteral("000"), QString(), 10, 0, 0, proj);
        sheet.zelle_schreiben(row, 2, kAllEdges, -1, QStringLiteral("000"), QString(), 10, 0, 2, hours);
        sheet.zelle_schreiben(row, 3, kAllEdges, -1, QStringLiteral("000"), QString(), 10, 0, 1, cost);
        sheet.zelle_schreiben(row, 4, kAllEdges, -1, QStringLiteral("010"), QStringLiteral("Arial"), 10,
                              0x0000FF, 0, note);
    };
    // =nicht rechnen goes in as plain text, and both files must keep it a string rather than a
    // formula, just as 0815 must keep its leading zero.
    data(2, QStringLiteral("Müller <Bau> & Co"), QStringLiteral("12,50"), QStringLiteral("1.234,56"),
         QStringLiteral("=nicht rechnen"));
    // Beta's hours are empty, which the files store as an empty styled cell, and its note holds
    // quotes and a semicolon for the XML escaping.
    data(3, QStringLiteral("Beta"), QString(), QStringLiteral("-7,5"), QStringLiteral("a \"b\"; c"));
    data(4, QStringLiteral("0815"), QStringLiteral("3,25"), QString(), QString());
    sheet.zelle_schreiben(6, 1, none, -1, QStringLiteral("100"), QString(), 10, 0, 0,
                          QStringLiteral("SUMME"));
    // Expected cached value: 12.5 + 3.25 = 15.75, the empty B3 adding nothing.
    sheet.zelle_schreiben(6, 2, none, -1, QStringLiteral("000"), QString(), 10, 0, 4,
                          QStringLiteral("=SUM(B2:B4)"));
    // (1234.56 - 7.5) / 2 = 613.53, the empty C4 adding nothing.
    sheet.zelle_schreiben(6, 3, none, -1, QStringLiteral("000"), QString(), 10, 0, 4,
                          QStringLiteral("=SUM(C2:C4)/2"));
    sheet.zelle_schreiben(7, 2, none, -1, QStringLiteral("000"), QString(), 10, 0, 3, QStringLiteral("42"));
    sheet.zelle_schreiben(7, 3, none, -1, QStringLiteral("000"), QString(), 10, 0, 5,
                          QStringLiteral("0,123456"));
}

// Writes the same two-sheet export through either backend and records what the opener was asked to
// open; the second sheet's name holds a colon, which both files store as an underscore.
WrittenFile writeSheet(int backend, const QString& path) {
    WrittenFile out{path, {}};
    setDocumentOpener([&out](const QString& f) {
        out.opened << f;
        return true;
    });
    TTabellenKalkulation sheet(backend, path);
    EXPECT_TRUE(sheet.starten());
    sheet.blatt_benennen(QStringLiteral("Projekte"));
    fillSheet(sheet);
    sheet.blatt_neu(QStringLiteral("Zweites: Blatt"));
    sheet.zelle_schreiben(1, 1, {}, -1, QStringLiteral("000"), QString(), 10, 0, 0, QStringLiteral("zwei"));
    EXPECT_TRUE(sheet.abschliessen());
    // out is captured by reference and is about to be returned, so the opener is cleared before it
    // could refer to it again.
    setDocumentOpener({});
    return out;
}

} // namespace

// Each test gets a fresh message recorder and a temporary directory that is removed afterwards.
class SpreadsheetFiles : public ::testing::Test {
protected:
    ScriptedMessages messages;
    QTemporaryDir dir;
};

TEST_F(SpreadsheetFiles, XlsxHoldsStringsNumbersFormatsFormulasAndLooks) {
    const WrittenFile f = writeSheet(TTabellenKalkulation::MSExcel, dir.filePath(QStringLiteral("a.xlsx")));
    EXPECT_EQ(f.opened, QStringList{f.path});
    EXPECT_TRUE(messages.entries().empty())
        << (messages.texts().empty() ? std::string() : messages.texts()[0].toStdString());
    // After a successful finish no temporary .part file stays beside the target.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral(".a.xlsx.part"))));
    const QString sheet = QString::fromUtf8(zipEntry(f.path, "xl/worksheets/sheet1.xml"));
    const QString styles = QString::fromUtf8(zipEntry(f.path, "xl/styles.xml"));
    const QString book = QString::fromUtf8(zipEntry(f.path, "xl/workbook.xml"));
    EXPECT_TRUE(book.contains(QStringLiteral("name=\"Projekte\""))) << book.toStdString();
    EXPECT_TRUE(book.contains(QStringLiteral("name=\"Zweites_ Blatt\"")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<t>Müller &lt;Bau&gt; &amp; Co</t>"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<t>=nicht rechnen</t>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<t>0815</t>")));
    // Numbers are stored with a dot; B3 below keeps only its style.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"B2\" s=\"3\"><v>12.5</v></c>"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"B3\" s=\"3\"/>"))); // empty number: empty cell
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"C2\" s=\"4\"><v>1234.56</v></c>")));
    // Formulas keep the cached result next to the expression, so 15.75 is in the file without
    // recalculation.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"B6\" s=\"7\"><f>SUM(B2:B4)</f><v>15.75</v></c>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<f>SUM(C2:C4)/2</f><v>613.53</v>")));
    EXPECT_TRUE(
        styles.contains(QStringLiteral("formatCode=\"#,##0.00 &quot;€&quot;;[Red]-#,##0.00 &quot;€&quot;\"")))
        << styles.toStdString();
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"#,##0.00\"")));
    EXPECT_TRUE(styles.contains(QStringLiteral("<b/>")));
    EXPECT_TRUE(styles.contains(QStringLiteral("<fgColor rgb=\"FFC0C0C0\"/>")));
    EXPECT_TRUE(styles.contains(QStringLiteral("<color rgb=\"FFFF0000\"/>"))); // 0x0000FF is red
    EXPECT_TRUE(styles.contains(QStringLiteral("<left style=\"thin\">")));
}

TEST_F(SpreadsheetFiles, OdsHoldsStringsNumbersFormatsFormulasAndLooks) {
    const WrittenFile f = writeSheet(TTabellenKalkulation::OOCalc, dir.filePath(QStringLiteral("a.ods")));
    EXPECT_EQ(f.opened, QStringList{f.path});
    EXPECT_TRUE(messages.entries().empty())
        << (messages.texts().empty() ? std::string() : messages.texts()[0].toStdString());
    bool stored = false;
    zip_int64_t index = -1;
    // OpenDocument packaging requires the mimetype entry first and uncompressed, which stored and
    // index 0 verify.
    EXPECT_EQ(zipEntry(f.path, "mimetype", &stored, &index),
              "application/vnd.oasis.opendocument.spreadsheet");
    EXPECT_TRUE(stored);
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(zipEntry(f.path, "META-INF/manifest.xml").isEmpty());
    EXPECT_FALSE(zipEntry(f.path, "meta.xml").isEmpty());
    EXPECT_FALSE(zipEntry(f.path, "styles.xml").isEmpty());
    const QString c = QString::fromUtf8(zipEntry(f.path, "content.xml"));
    EXPECT_TRUE(c.contains(QStringLiteral("<table:table table:name=\"Projekte\">"))) << c.toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("<table:table table:name=\"Zweites_ Blatt\">")));
    EXPECT_TRUE(c.contains(
        QStringLiteral("office:value-type=\"string\"><text:p>Müller &lt;Bau&gt; &amp; Co</text:p>")));
    EXPECT_TRUE(c.contains(QStringLiteral("office:value-type=\"string\"><text:p>=nicht rechnen</text:p>")));
    EXPECT_TRUE(c.contains(QStringLiteral("<text:p>a &quot;b&quot;; c</text:p>")));
    // office:value holds the dot notation while the shown text is German, 12,50.
    EXPECT_TRUE(
        c.contains(QStringLiteral("<table:table-cell table:style-name=\"ce3\" office:value-type=\"float\" "
                                  "office:value=\"12.5\"><text:p>12,50</text:p>")))
        << c.toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("<table:table-cell table:style-name=\"ce3\"/>")));
    EXPECT_TRUE(c.contains(QStringLiteral("office:value=\"1234.56\"><text:p>1.234,56 €</text:p>")));
    EXPECT_TRUE(c.contains(QStringLiteral("office:value=\"-7.5\"><text:p>-7,50 €</text:p>")));
    EXPECT_TRUE(c.contains(QStringLiteral("table:formula=\"of:=SUM([.B2:.B4])\" office:value-type=\"float\" "
                                          "office:value=\"15.75\"><text:p>15,75</text:p>")));
    // Styles: header bold on silver with borders, currency with its red negative section.
    EXPECT_TRUE(c.contains(QStringLiteral("<style:table-cell-properties fo:background-color=\"#c0c0c0\" "
                                          "fo:border-left=\"0.74pt solid #000000\"")));
    EXPECT_TRUE(c.contains(QStringLiteral("fo:font-weight=\"bold\"")));
    EXPECT_TRUE(c.contains(QStringLiteral("fo:font-style=\"italic\"")));
    EXPECT_TRUE(c.contains(QStringLiteral("fo:color=\"#ff0000\" fo:font-family=\"Arial\"")));
    EXPECT_TRUE(c.contains(
        QStringLiteral("<style:text-properties fo:color=\"#ff0000\"/><number:text>-</number:text>"
                       "<number:number number:decimal-places=\"2\" number:min-decimal-places=\"2\" "
                       "number:min-integer-digits=\"1\" number:grouping=\"true\"/>"
                       "<number:text> €</number:text>")));
}

TEST_F(SpreadsheetFiles, FailuresAreShownOnceAndEndNothingButTheExport) {
    // A folder that cannot be created.
    QFile blocker(dir.filePath(QStringLiteral("datei")));
    // A plain file named datei makes the folder datei/unter impossible to create, for both
    // backends.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (int backend : {0, 1}) {
        messages.clear();
        bool opened = false;
        setDocumentOpener([&](const QString&) { return opened = true; });
        TTabellenKalkulation sheet(backend, dir.filePath(QStringLiteral("datei/unter/x.tab")));
        // After starten fails, further writes and abschliessen are still accepted without a second
        // message; exactly one is expected.
        EXPECT_FALSE(sheet.starten());
        sheet.zelle_schreiben(1, 1, {}, -1, QStringLiteral("000"), QString(), 10, 0, 0, QStringLiteral("x"));
        EXPECT_FALSE(sheet.abschliessen());
        EXPECT_TRUE(sheet.fehlgeschlagen());
        EXPECT_FALSE(opened);
        ASSERT_EQ(messages.entries().size(), 1u);
        EXPECT_TRUE(messages.texts()[0].startsWith(kFailed)) << messages.texts()[0].toStdString();
    }
    // A row that already went out to the file.
    for (int backend : {0, 1}) {
        messages.clear();
        const QString path = dir.filePath(QStringLiteral("spaet.%1").arg(backend));
        TTabellenKalkulation sheet(backend, path);
        ASSERT_TRUE(sheet.starten());
        // Writing kRowWindow + 10 rows pushes row 1 past the window, so the later write into row 1
        // can no longer be placed.
        for (int row = 1; row <= TTabellenKalkulation::kRowWindow + 10; ++row)
            sheet.zelle_schreiben(row, 1, {}, -1, QStringLiteral("000"), QString(), 10, 0, 2,
                                  QStringLiteral("1"));
        sheet.zelle_schreiben(1, 2, {}, -1, QStringLiteral("000"), QString(), 10, 0, 0,
                              QStringLiteral("zu spät"));
        // The failure surfaces only at abschliessen, with the row named in the message, and no
        // file is left at the path.
        EXPECT_FALSE(sheet.abschliessen());
        EXPECT_EQ(messages.texts(),
                  std::vector<QString>{kFailed + QStringLiteral("Die Zeile 1 ist bereits geschrieben.")});
        EXPECT_FALSE(QFile::exists(path));
    }
    // Written, but the desktop cannot open it.
    messages.clear();
    // An opener that reports failure does not undo the export: the file stays and a single message
    // says it cannot be opened.
    setDocumentOpener([](const QString&) { return false; });
    TTabellenKalkulation sheet(1, dir.filePath(QStringLiteral("ok.xlsx")));
    ASSERT_TRUE(sheet.starten());
    EXPECT_TRUE(sheet.abschliessen());
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("ok.xlsx"))));
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_TRUE(messages.texts()[0].contains(QStringLiteral("kann aber nicht geöffnet werden")));
    setDocumentOpener({});
}

TEST(OfficeCheck, FollowsTheDesktopEntriesOfTheFormats) {
    QTemporaryDir home, system;
    // Both XDG locations point at empty temporary folders, so desktop entries installed on the
    // machine do not count and the first result is 0000.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_DATA_DIRS", system.path().toUtf8());
    EXPECT_EQ(office_verfuegbar(), QStringLiteral("0000"));
    QDir().mkpath(system.filePath(QStringLiteral("applications")));
    auto entry = [&](const char* name, const char* exec, const char* types) {
        QFile f(system.filePath(QStringLiteral("applications/%1.desktop").arg(QLatin1String(name))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("[Desktop Entry]\nType=Application\nExec=") + exec + " %U\nMimeType=" + types +
                "\n");
    };
    // An entry whose Exec program cannot be found is ignored; with sh instead, the ods entry sets
    // the last two places and the xlsx entry then the second.
    entry("calc", "/nicht/da/localc", "application/vnd.oasis.opendocument.spreadsheet;");
    EXPECT_EQ(office_verfuegbar(), QStringLiteral("0000")); // its program is missing
    entry("calc", "sh", "application/vnd.oasis.opendocument.spreadsheet;");
    EXPECT_EQ(office_verfuegbar(), QStringLiteral("0011"));
    entry("excel", "sh", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;");
    EXPECT_EQ(office_verfuegbar(), QStringLiteral("0111"));
    // The variables are removed, not restored to any earlier values.
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");
}

TEST(LibreOffice, ReadsBothFilesWithTheirValues) {
    const QString soffice = test::findSoffice();
    // Without soffice the test is skipped, not failed.
    if (soffice.isEmpty()) GTEST_SKIP() << "soffice is not installed";
    ScriptedMessages messages;
    QTemporaryDir dir;
    // Rows as LibreOffice hands them back: numbers in dot notation, empty cells as empty strings
    // and the empty row 5 kept.
    const std::vector<QStringList> expected = {
        {"Projekt", "Stunden", "Kosten €", "Notiz"},
        {"Müller <Bau> & Co", "12.5", "1234.56", "=nicht rechnen"},
        {"Beta", "", "-7.5", "a \"b\"; c"},
        {"0815", "3.25", "", ""},
        {"", "", "", ""},
        {"SUMME", "15.75", "613.53", ""},
        {"", "42", "0.123456", ""},
    };
    for (int backend : {1, 0}) {
        const QString ext = backend == 1 ? QStringLiteral("xlsx") : QStringLiteral("ods");
        const QString file = writeSheet(backend, dir.filePath(QStringLiteral("lo.") + ext)).path;
        const QString out = dir.filePath(QStringLiteral("out-") + ext);
        QDir().mkpath(out);
        // One list of cell texts per row, in the order of the sheet.
        const auto rows = test::readWithLibreOffice(soffice, file, out);
        ASSERT_EQ(rows.size(), expected.size()) << ext.toStdString();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            QStringList want = expected[r];
            QStringList got = rows[r];
            // Rows may come back shorter or longer than expected; padding and cutting to the
            // expected width limits the comparison to the four written columns.
            while (got.size() < want.size())
                got << QString();
            got = got.mid(0, want.size());
            // Numbers in whichever notation the file's language gives them.
            for (qsizetype i = 0; i < want.size(); ++i) {
                // Commas become dots before parsing so a value read as 12,5 counts as 12.5; where
                // both sides are numbers within 1e-9, the expected text replaces the read one and
                // only differences in notation vanish.
                const auto a = parseGermanNumber(QString(got[i]).replace(u',', u'.'));
                const auto b = parseGermanNumber(want[i]);
                if (a && b && std::abs(*a - *b) < 1e-9) got[i] = want[i];
            }
            EXPECT_EQ(got, want) << ext.toStdString() << " row " << r + 1;
        }
    }
}
