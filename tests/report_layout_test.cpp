// Printed reports from their JSON layouts: the shipped layouts filled with a small table and read
// back from the PDF, pages and sums, layouts of another shape, and missing or faulty layout files.
#include "Messages.h"
#include "ReportLayout.h"
#include "ReportPrinter.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace hx;
using namespace hx::reports;

namespace {

using test::pdfText;

// Directory of the shipped layouts, passed into the build as the HX_LAYOUT_DIR macro; every test
// that uses a shipped layout finds it here by name.
const QString kLayouts = QStringLiteral(HX_LAYOUT_DIR);

// Loads a shipped layout by name through ReportLayout::filePath and load. On failure it records a
// non-fatal failure carrying the loader's message and returns a default ReportLayout, so the
// calling test runs on.
ReportLayout shipped(const QString& name) {
    QString error;
    const std::optional<ReportLayout> layout =
        ReportLayout::load(ReportLayout::filePath(kLayouts, name), &error);
    // EXPECT rather than ASSERT, because gtest allows ASSERT_* only in functions returning void.
    EXPECT_TRUE(layout.has_value()) << error.toStdString();
    return layout.value_or(ReportLayout{});
}

// Values far longer than the width of 4 that the header's first column once had.
const QMap<QString, QString> kHeader{
    {QStringLiteral("Ueberschrift"),
     QStringLiteral("Projektzeiten im Zeitraum vom 01.03.2024 bis 31.03.2024")},
    {QStringLiteral("firma_name1"), QStringLiteral("Muster Software und Beratung GmbH")},
    {QStringLiteral("firma_name2"), QStringLiteral("Niederlassung Süd, Abteilung Zeit")},
    {QStringLiteral("username"), QStringLiteral("anna   Projekt: Alpha")},
    {QStringLiteral("summe"), QStringLiteral("3,51 Stunden")},
};

// The columns of the evaluation's levels, rows worked out by hand: 150 + 20 + 20.5 minutes.
ReportTable levelTable(int rows = 3) {
    // Seven columns in a fixed order; every row added below must give its cells in this same
    // order.
    ReportTable t;
    for (const char* title : {"Projekt", "Datum", "Zeit von", "Zeit bis"})
        t.addColumn(QString::fromUtf8(title));
    t.addColumn(QStringLiteral("Minuten"), 2, true);
    t.addColumn(QStringLiteral("Stunden"), 2, true);
    t.addColumn(QStringLiteral("Notiz"));
    struct Row {
        int day;
        QTime from, to;
        // Stored in hundredths and passed as Decimal(value, 2), so 15000 prints as 150,00 and 2050
        // as 20,50.
        qint64 minutes, hours; // hundredths
        const char* note;
    };
    // The first note holds a semicolon and quotes, and the third note is empty. One pass over the
    // three rows gives 150,00 + 20,00 + 20,50 = 190,50 minutes.
    const Row kRows[] = {{4, QTime(8, 0), QTime(10, 30), 15000, 250, "Konzept; \"Entwurf\" fertig"},
                         {5, QTime(9, 0), QTime(9, 20), 2000, 33, "früh"},
                         {5, QTime(14, 0), QTime(14, 20, 30), 2050, 34, ""}};
    for (int r = 0; r < rows; ++r) {
        // Rows cycle through the three samples with r % 3, so 150 rows are 50 of each: 50 × 190,50
        // = 9525,00 minutes.
        const Row& row = kRows[r % 3];
        t.addRow({ReportCell::text(QStringLiteral("Alpha")), ReportCell::date(QDate(2024, 3, row.day)),
                  ReportCell::time(row.from), ReportCell::time(row.to),
                  ReportCell::number(db::Decimal(row.minutes, 2)),
                  ReportCell::number(db::Decimal(row.hours, 2)),
                  ReportCell::text(QString::fromUtf8(row.note))});
    }
    return t;
}

// Prints the table to a PDF in a temporary directory and returns the text read back from it. When
// pages is given, it also stores the page count there.
QString printed(const ReportLayout& layout, const ReportTable& table, const QMap<QString, QString>& header,
                int* pages = nullptr) {
    // The directory is deleted with all its files when it goes out of scope, so the PDF text is
    // read before returning.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bericht.pdf"));
    ui::ReportPrinter printer(layout, table, header, QStringLiteral("Bericht"));
    // A fixed print time keeps the printed output the same from run to run.
    printer.setPrintedAt(QDateTime(QDate(2024, 4, 2), QTime(9, 15)));
    EXPECT_TRUE(printer.savePdf(pdf));
    // savePdf reports only success, so the page count comes from printing the same report a second
    // time to a separate probe printer.
    if (pages) {
        QPrinter probe(QPrinter::HighResolution);
        probe.setOutputFormat(QPrinter::PdfFormat);
        probe.setOutputFileName(dir.filePath(QStringLiteral("probe.pdf")));
        // Applies the layout's page settings to the probe before printing, so its page count
        // matches the saved PDF; print's result is the page count.
        printer.setUpPage(probe);
        *pages = printer.print(probe);
    }
    return pdfText(pdf);
}

// Each shipped layout must show the header values in full, the columns and sums listed under
// present, and none of the columns or values listed under absent.
TEST(ReportLayoutTest, TheShippedLayoutsPrintHeadingCompanySumAndTheirColumns) {
    struct Case {
        const char* layout;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    const Case cases[] = {
        {"p_time_1",
         {"Datum", "Projekt", "Stunden", "04.03.2024", "2,50", "0,34", "Gesamtarbeitszeit: 3,51 Stunden"},
         {"Minuten", "Notiz", "14:20:30", "Konzept"}},
        {"p_time_2",
         {"Zeit von", "Zeit bis", "Minuten", "14:00:00", "14:20:30", "150,00", "20,50", "Summe Minuten",
          "190,50", "Gesamtarbeitszeit Projekt: 3,51 Stunden"},
         {"Notiz", "Konzept", "0,34"}},
        {"p_time_2a",
         {"Minuten", "Notiz", "Konzept; \"Entwurf\" fertig", "früh", "190,50",
          "Gesamtarbeitszeit Projekt: 3,51 Stunden"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        const QString text = printed(shipped(QString::fromUtf8(c.layout)), levelTable(), kHeader);
        // The header values are printed whole, however long.
        for (const QString& value : kHeader) // pdftotext puts one space for a run of them
            EXPECT_TRUE(text.simplified().contains(value.simplified())) << value.toStdString() << "\n"
                                                                        << text.toStdString();
        for (const char* expected : c.present)
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
        for (const char* unexpected : c.absent)
            EXPECT_FALSE(text.contains(QString::fromUtf8(unexpected))) << unexpected << "\n"
                                                                       << text.toStdString();
        // Three rows fit on one page, so the footer reads page 1 of 1.
        EXPECT_TRUE(text.contains(QStringLiteral("Seite 1 von 1")));
    }
}

// Checks that the heading, the company name and the column captions repeat on every page, and that
// the sum is printed once.
TEST(ReportLayoutTest, ManyRowsRunOverPagesWithTheHeaderOnEachAndTheSumsAtTheEnd) {
    const ReportTable table = levelTable(150); // 150 rows, 50 of each: 9525 minutes
    int pages = 0;
    const QString text = printed(shipped(QStringLiteral("p_time_2")), table, kHeader, &pages);
    // ASSERT, since the checks below count occurrences against the page count and need at least
    // three pages.
    ASSERT_GE(pages, 3);
    EXPECT_EQ(text.count(kHeader[QStringLiteral("Ueberschrift")]), pages);
    EXPECT_EQ(text.count(kHeader[QStringLiteral("firma_name1")]), pages);
    // "Zeit von" is only ever a caption, never a cell value, so it occurs exactly once per page.
    EXPECT_EQ(text.count(QStringLiteral("Zeit von")), pages) << "the captions repeat";
    // Both placeholders take the same number, e.g. "Seite 3 von 3", which is the footer of the
    // last page.
    EXPECT_TRUE(text.contains(QStringLiteral("Seite %1 von %1").arg(pages)));
    EXPECT_EQ(text.count(QStringLiteral("9525,00")), 1);
    const qsizetype lastPage = text.lastIndexOf(QStringLiteral("Seite %1 von %1").arg(pages - 1));
    EXPECT_GT(text.indexOf(QStringLiteral("9525,00")), lastPage) << "the sums come after the last row";
    EXPECT_GT(text.indexOf(QStringLiteral("Gesamtarbeitszeit Projekt")), lastPage);
}

// The timer below fires only while savePdf runs the event loop. Each tick looks among the
// top-level widgets for a visible QProgressDialog and cancels it.
TEST(ReportLayoutTest, ALongReportShowsItsProgressAndACancelledOneLeavesNoFile) {
    // 100000 rows, so printing runs long enough for the progress dialog to appear.
    const ReportTable table = levelTable(100000); // thousands of pages: well over a second
    const ReportLayout layout = shipped(QStringLiteral("p_time_2"));
    ui::ReportPrinter printer(layout, table, kHeader, QStringLiteral("Bericht"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("lang.pdf"));
    bool progressShown = false;
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<QProgressDialog*>(w); progress && progress->isVisible()) {
                progressShown = true;
                progress->cancel();
            }
    });
    watch.start();
    // The cancel must make savePdf return false and remove the partly written PDF.
    EXPECT_FALSE(printer.savePdf(pdf));
    EXPECT_TRUE(progressShown);
    EXPECT_FALSE(QFile::exists(pdf)) << "a cancelled report leaves no file";
}

// A note of eight repeated phrases plus a final word must wrap onto further lines of its row;
// counting "Abstimmung" shows that no word is dropped.
TEST(ReportLayoutTest, ALongNoteGoesOnInFurtherLinesOfItsRow) {
    ReportTable table = levelTable(1);
    const QString words = QStringLiteral("Abstimmung mit dem Kunden über den Entwurf ").repeated(8) +
                          QStringLiteral("Schlusswort");
    // The empty cells leave the date, time and number columns blank, so only the project and the
    // note are printed.
    table.addRow({ReportCell::text(QStringLiteral("Alpha")), {}, {}, {}, {}, {}, ReportCell::text(words)});
    const QString text = printed(shipped(QStringLiteral("p_time_2a")), table, kHeader);
    EXPECT_TRUE(text.contains(QStringLiteral("Schlusswort")));
    EXPECT_EQ(text.count(QStringLiteral("Abstimmung")), 8) << "no word of the note is lost";
}

// Each case must fail to load with a message that begins with the layout's native path and
// contains the case's text. Printing by name must then show exactly that message once.
TEST(ReportLayoutTest, MissingAndFaultyLayoutsGiveTheirMessage) {
    struct Case {
        const char* name;
        const char* json; // nullptr: no file
        const char* message;
    };
    // The column and sum indexes in the messages count from 1.
    const Case cases[] = {
        {"fehlt", nullptr, "wurde nicht gefunden oder kann nicht gelesen werden"},
        {"kaputt", "{\n  \"title\": \"X\",\n  \"columns\": [ {\"field\": \"A\"\n}",
         "kein gültiges JSON (Zeile 4"},
        {"liste", "[1, 2]", "die Datei muss ein JSON-Objekt enthalten"},
        {"ohnespalten", "{\"title\": \"X\", \"columns\": []}",
         "\"columns\" muss eine Liste sein und mindestens"},
        {"ohnefeld", "{\"columns\": [{\"caption\": \"A\"}]}", "columns[1]: \"field\" fehlt"},
        {"breite", "{\"columns\": [{\"field\": \"A\", \"width_mm\": \"20\"}]}",
         "columns[1]: \"width_mm\" muss eine Zahl"},
        {"ausrichtung", "{\"columns\": [{\"field\": \"A\", \"align\": \"mitte\"}]}",
         "columns[1]: \"align\" muss \"left\" oder \"center\" oder \"right\" sein"},
        {"seite", "{\"page\": {\"orientation\": \"quer\"}, \"columns\": [{\"field\": \"A\"}]}",
         "page: \"orientation\" muss \"portrait\" oder \"landscape\" sein"},
        {"summe", "{\"columns\": [{\"field\": \"A\"}], \"sums\": [{\"label\": \"S\"}]}",
         "sums[1]: genau eines von \"column\" und \"field\" angeben"},
        {"nachkommastellen", "{\"columns\": [{\"field\": \"A\", \"format\": \"#0.000000000000000000\"}]}",
         "columns[1]: \"format\" darf höchstens 6 Nachkommastellen verlangen"},
    };
    // One directory holds every case's file, each under its own name.
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        // For the "fehlt" case nothing is written, so this path does not exist.
        const QString file = ReportLayout::filePath(dir.path(), name);
        if (c.json) {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.json);
        }
        QString error;
        EXPECT_FALSE(ReportLayout::load(file, &error).has_value());
        EXPECT_TRUE(error.startsWith(
            QStringLiteral("Die Berichtsvorlage \"%1\"").arg(QDir::toNativeSeparators(file))))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << error.toStdString();

        // Printing by name shows the message and prints nothing.
        ScriptedMessages messages;
        // PrintReport must return false, and messages must hold only the text that load produced
        // for the same file.
        EXPECT_FALSE(ui::PrintReport(dir.path(), name, levelTable(), kHeader, nullptr));
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_EQ(messages.texts().front(), error);
    }
}

// A layout that is a device, a pipe or too large is refused at once, without reading it.
TEST(ReportLayoutTest, DevicesPipesAndHugeFilesAreNoLayouts) {
    // A symlink to /dev/zero, a FIFO and a 2 MiB file. Reading the first would never reach an end,
    // and opening the FIFO for reading blocks until a writer appears, so load has to refuse them
    // before reading.
    QTemporaryDir dir;
    const QString zero = ReportLayout::filePath(dir.path(), QStringLiteral("zero"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString fifo = ReportLayout::filePath(dir.path(), QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = ReportLayout::filePath(dir.path(), QStringLiteral("gross"));
    {
        QFile out(huge);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // resize sets the size to 2 × 1024 × 1024 bytes without writing data, which is over the 1
        // MB limit named in the message.
        ASSERT_TRUE(out.resize(2 * 1024 * 1024));
    }
    const struct {
        QString file;
        const char* message;
    } cases[] = {{zero, "ist keine gewöhnliche Datei"},
                 {fifo, "ist keine gewöhnliche Datei"},
                 {huge, "ist größer als 1 MB"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QString error;
        EXPECT_FALSE(ReportLayout::load(c.file, &error).has_value());
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << error.toStdString();
    }
}

// decimalsOf counts the digits after a '.' or ',' separator and returns -1 for an empty format.
// cellText formats a cell according to its column's format.
TEST(ReportLayoutTest, FormatsOfTheColumns) {
    EXPECT_EQ(ReportLayout::decimalsOf(QStringLiteral("#0.00")), 2);
    EXPECT_EQ(ReportLayout::decimalsOf(QStringLiteral("0,0")), 1);
    EXPECT_EQ(ReportLayout::decimalsOf(QStringLiteral("#0")), 0);
    EXPECT_EQ(ReportLayout::decimalsOf(QString()), -1);
    ReportLayout::Column column;
    column.format = QStringLiteral("#0.00");
    // 10,758 rounded to the format's two decimals gives 10,76, printed with a decimal comma.
    EXPECT_EQ(ui::ReportPrinter::cellText(ReportCell::number(db::Decimal(10758, 3)), column),
              QStringLiteral("10,76"));
    column.format = QStringLiteral("hh:mm");
    // "hh:mm" drops the seconds, so 14:20:30 prints as 14:20.
    EXPECT_EQ(ui::ReportPrinter::cellText(ReportCell::time(QTime(14, 20, 30)), column),
              QStringLiteral("14:20"));
    column.format = QStringLiteral("dd.MM.yyyy");
    EXPECT_EQ(ui::ReportPrinter::cellText(ReportCell::date(QDate(2024, 3, 4)), column),
              QStringLiteral("04.03.2024"));
    // A text cell is printed unchanged even though the column has a date format.
    EXPECT_EQ(ui::ReportPrinter::cellText(ReportCell::text(QStringLiteral("Alpha")), column),
              QStringLiteral("Alpha"));
}

} // namespace

// The QApplication is created before the tests run, since they open printers and a progress
// dialog.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The exit code comes from RUN_ALL_TESTS and is nonzero when any test failed.
    return RUN_ALL_TESTS();
}
