// Export of a year's bookings (100,000 rows) to .xlsx, .ods and text, each against the file
// library writing the same cells alone in the same run (libxlsxwriter; libzip over XML written
// straight out; plain formatted lines), timed in turns; and the memory held during each export
// against the size of the file.
#include "Messages.h"
#include "ReportTable.h"
#include "TTabellenKalkulation.h"
#include "TextExport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <xlsxwriter.h>
#include <zip.h>

using namespace hx;
using namespace hx::reports;

namespace {

constexpr int kRows = 100000;
constexpr int kRounds = 3;
const std::vector<Rand> kEdges{{15, 0}};

long statusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key)));
    return 0;
}

// Peak resident memory above the level at the start, in bytes.
struct PeakMemory {
    long before;
    PeakMemory() {
        std::ofstream("/proc/self/clear_refs") << "5"; // resets the peak
        before = statusKb("VmRSS:");
    }
    long held() const { return (statusKb("VmHWM:") - before) * 1024; }
};

ReportTable yearOfBookings() {
    ReportTable t;
    for (const char* title : {"Datum", "Mitarbeiter", "Projekt", "Zeit von", "Zeit bis", "Minuten", "Notiz"})
        t.addColumn(QString::fromUtf8(title), title == std::string("Minuten") ? 2 : -1, true);
    t.reserveRows(kRows);
    const QDate first(2023, 1, 2);
    for (int i = 0; i < kRows; ++i) {
        const QTime from = QTime(7, 0).addSecs((i % 40) * 900);
        const int minutes = 15 + (i * 7) % 180;
        t.addRow(
            {ReportCell::date(first.addDays(i / 275)),
             ReportCell::text(QStringLiteral("Mitarbeiter %1").arg(i % 500)),
             ReportCell::text(QStringLiteral("Projekt %1 Müller").arg(i % 120)), ReportCell::time(from),
             ReportCell::time(from.addSecs(minutes * 60)), ReportCell::number(db::Decimal(minutes * 100, 2)),
             ReportCell::text(i % 3 ? QString() : QStringLiteral("Besprechung \"Angebot\"; Nr. %1").arg(i))});
    }
    return t;
}

// Through the engine, as the exporting windows do: header, rows, a sum.
void engineExport(const ReportTable& t, int backend, const QString& path) {
    TTabellenKalkulation sheet(backend, path);
    sheet.starten();
    for (int c = 0; c < t.columnCount(); ++c)
        sheet.zelle_schreiben(1, c + 1, kEdges, 0xC0C0C0, QStringLiteral("100"), QString(), 10, 0, 0,
                              t.columns()[c].title);
    for (int r = 0; r < t.rowCount(); ++r)
        for (int c = 0; c < t.columnCount(); ++c)
            sheet.zelle_schreiben(r + 2, c + 1, kEdges, -1, QStringLiteral("000"), QString(), 10, 0,
                                  c == 5 ? 2 : 0, t.cell(r, c).germanText(t.columns()[c].decimals));
    sheet.zelle_schreiben(t.rowCount() + 3, 6, kEdges, -1, QStringLiteral("000"), QString(), 10, 0, 4,
                          QStringLiteral("=SUM(F2:F%1)").arg(t.rowCount() + 1));
    sheet.abschliessen();
}

void bareXlsx(const ReportTable& t, const QString& path) {
    lxw_workbook_options o{};
    o.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(path).constData(), &o);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Tabelle1");
    lxw_format* head = workbook_add_format(wb);
    format_set_bold(head);
    format_set_border(head, LXW_BORDER_THIN);
    format_set_pattern(head, LXW_PATTERN_SOLID);
    format_set_bg_color(head, 0xC0C0C0);
    lxw_format* text = workbook_add_format(wb);
    format_set_border(text, LXW_BORDER_THIN);
    lxw_format* num = workbook_add_format(wb);
    format_set_border(num, LXW_BORDER_THIN);
    format_set_num_format(num, "#,##0.00");
    for (int c = 0; c < t.columnCount(); ++c)
        worksheet_write_string(ws, 0, c, t.columns()[c].title.toUtf8().constData(), head);
    double sum = 0;
    for (int r = 0; r < t.rowCount(); ++r)
        for (int c = 0; c < t.columnCount(); ++c) {
            if (c == 5) {
                const double v = t.cell(r, c).decimalValue().toDouble();
                sum += v;
                worksheet_write_number(ws, r + 1, c, v, num);
            } else {
                const QString s = t.cell(r, c).germanText();
                if (s.isEmpty())
                    worksheet_write_blank(ws, r + 1, c, text);
                else
                    worksheet_write_string(ws, r + 1, c, s.toUtf8().constData(), text);
            }
        }
    const std::string f = "SUM(F2:F" + std::to_string(t.rowCount() + 1) + ")";
    worksheet_write_formula_num(ws, t.rowCount() + 2, 5, f.c_str(), num, sum);
    workbook_close(wb);
}

std::string xmlEscaped(const QString& s) {
    std::string out;
    for (char c : s.toStdString()) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

void bareOds(const ReportTable& t, const QString& path, const QString& scratch) {
    std::FILE* x = std::fopen(QFile::encodeName(scratch).constData(), "wb");
    std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
               "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
               "<office:body><office:spreadsheet><table:table table:name=\"Tabelle1\">",
               x);
    std::fputs("<table:table-row>", x);
    for (const ReportColumn& c : t.columns())
        std::fprintf(x,
                     "<table:table-cell table:style-name=\"ce1\" "
                     "office:value-type=\"string\"><text:p>%s</text:p></table:table-cell>",
                     xmlEscaped(c.title).c_str());
    std::fputs("</table:table-row>", x);
    for (int r = 0; r < t.rowCount(); ++r) {
        std::fputs("<table:table-row>", x);
        for (int c = 0; c < t.columnCount(); ++c) {
            const ReportCell& cell = t.cell(r, c);
            if (c == 5)
                std::fprintf(x,
                             "<table:table-cell table:style-name=\"ce3\" office:value-type=\"float\" "
                             "office:value=\"%g\">"
                             "<text:p>%s</text:p></table:table-cell>",
                             cell.decimalValue().toDouble(), cell.germanText(2).toUtf8().constData());
            else if (cell.isEmpty())
                std::fputs("<table:table-cell table:style-name=\"ce2\"/>", x);
            else
                std::fprintf(x,
                             "<table:table-cell table:style-name=\"ce2\" "
                             "office:value-type=\"string\"><text:p>%s</text:p></table:table-cell>",
                             xmlEscaped(cell.germanText()).c_str());
        }
        std::fputs("</table:table-row>", x);
    }
    std::fputs("</table:table></office:spreadsheet></office:body></office:document-content>", x);
    std::fclose(x);
    static const char mime[] = "application/vnd.oasis.opendocument.spreadsheet";
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    zip_int64_t i = zip_file_add(z, "mimetype", zip_source_buffer(z, mime, sizeof mime - 1, 0), 0);
    zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_STORE, 0);
    zip_file_add(z, "content.xml", zip_source_file(z, QFile::encodeName(scratch).constData(), 0, -1), 0);
    zip_close(z);
}

void textExport(const ReportTable& t, const QString& path) {
    TextExport text;
    text.addTable(t);
    text.save(path);
}

void bareText(const ReportTable& t, const QString& path) {
    std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    std::string line;
    for (int r = -1; r < t.rowCount(); ++r) {
        line.clear();
        for (int c = 0; c < t.columnCount(); ++c) {
            if (c) line += ';';
            line += '"';
            line += (r < 0 ? t.columns()[c].title : t.cell(r, c).germanText(t.columns()[c].decimals))
                        .toLatin1()
                        .toStdString();
            line += '"';
        }
        line += "\r\n";
        std::fwrite(line.data(), 1, line.size(), f);
    }
    std::fclose(f);
}

struct Measure {
    std::vector<double> ms;
    long memory = 0;
    qint64 size = 0;
    double median() {
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    }
};

template <class F> void run(Measure& m, const QString& path, F&& body) {
    QFile::remove(path);
    PeakMemory peak;
    QElapsedTimer timer;
    timer.start();
    body();
    m.ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    m.memory = std::max(m.memory, peak.held());
    m.size = QFileInfo(path).size();
}

} // namespace

int main() {
    ScriptedMessages messages;                              // nothing is shown
    setDocumentOpener([](const QString&) { return true; }); // nothing opens
    QTemporaryDir dir;
    const ReportTable table = yearOfBookings();
    std::printf("%d booking rows x %d columns\n", table.rowCount(), table.columnCount());
    struct Pair {
        const char* name;
        Measure engine, bare;
    } pairs[3] = {{"xlsx", {}, {}}, {"ods", {}, {}}, {"text", {}, {}}};
    const QString p[3] = {dir.filePath("e.xlsx"), dir.filePath("e.ods"), dir.filePath("e.txt")};
    const QString b[3] = {dir.filePath("b.xlsx"), dir.filePath("b.ods"), dir.filePath("b.txt")};
    for (int round = 0; round < kRounds; ++round) {
        run(pairs[0].engine, p[0], [&] { engineExport(table, TTabellenKalkulation::MSExcel, p[0]); });
        run(pairs[0].bare, b[0], [&] { bareXlsx(table, b[0]); });
        run(pairs[1].engine, p[1], [&] { engineExport(table, TTabellenKalkulation::OOCalc, p[1]); });
        run(pairs[1].bare, b[1], [&] { bareOds(table, b[1], dir.filePath("content.xml")); });
        run(pairs[2].engine, p[2], [&] { textExport(table, p[2]); });
        run(pairs[2].bare, b[2], [&] { bareText(table, b[2]); });
    }
    double worst = 0, worstMemory = 0;
    for (Pair& x : pairs) {
        const double ratio = x.engine.median() / x.bare.median();
        const double memory = double(x.engine.memory) / double(x.engine.size);
        worst = std::max(worst, ratio);
        worstMemory = std::max(worstMemory, memory);
        std::printf(
            "%-5s export %8.0f ms  bare library %8.0f ms  ratio %.2f  file %6.2f MB  memory held %6.2f MB "
            "(%.2f x file; bare %.2f MB)\n",
            x.name, x.engine.median(), x.bare.median(), ratio, x.engine.size / 1e6, x.engine.memory / 1e6,
            memory, x.bare.memory / 1e6);
    }
    std::printf("worst time ratio %.2f, worst memory / file size %.2f\n", worst, worstMemory);
    if (!messages.entries().empty()) std::printf("messages: %s\n", qPrintable(messages.texts()[0]));
    return 0;
}
