// Export of a year's bookings (100,000 rows) to .xlsx, .ods and text, each against the file
// library writing the same cells alone in the same run (libxlsxwriter; libzip over XML written
// straight out; plain formatted lines), timed in turns; and the memory held during each export
// against the size of the file. Then the admin program's "Projektdaten Exportieren" over the
// benchmark company's year (500 users, weekdays, as bench-evaluations books it): mode 10 (all
// projects by project and date, with a sum per project) and mode 13 (every user's bookings with
// the day figures, one file per user), laying out and writing the table against the libraries
// writing the laid-out cells alone.
#include "AdminExport.h"
#include "Messages.h"
#include "ReportTable.h"
#include "SheetCells.h"
#include "TTabellenKalkulation.h"
#include "TextExport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <xlsxwriter.h>
#include <zip.h>

using namespace hx;
using namespace hx::reports;

namespace {

// Each export writes 100,000 rows. With a new date every 275 rows (see yearOfBookings), the dates
// run from 2 January 2023 over 364 days, because 99,999 / 275 is 363.
constexpr int kRows = 100000;
// Each measure is taken three times. Measure::median then picks the middle one of the sorted
// times, which is index 1.
constexpr int kRounds = 3;
// The same single edge entry is passed for every cell the engine writes, header and body alike.
const std::vector<Rand> kEdges{{15, 0}};

// Reads /proc/self/status line by line and returns the number that follows the first line starting
// with key. std::stol skips the leading blanks and stops at " kB", so "VmRSS:   5120 kB" gives
// 5120. It returns 0 if no line matches or the file can't be read.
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
    // The peak since the reset in the constructor, minus the resident size read right after it,
    // converted from kB to bytes.
    long held() const { return (statusKb("VmHWM:") - before) * 1024; }
};

// Seven columns, of which only "Minuten" has two decimals. Row 0 is 2 January 2023, 07:00 to
// 07:15, 15 minutes, with a note. Row 1 is 07:15 to 07:37, 22 minutes, with no note. Every third
// row's note carries quotes and a semicolon, so escaping and separators are exercised.
ReportTable yearOfBookings() {
    ReportTable t;
    for (const char* title : {"Datum", "Mitarbeiter", "Projekt", "Zeit von", "Zeit bis", "Minuten", "Notiz"})
        t.addColumn(QString::fromUtf8(title), title == std::string("Minuten") ? 2 : -1, true);
    t.reserveRows(kRows);
    const QDate first(2023, 1, 2);
    for (int i = 0; i < kRows; ++i) {
        // (i % 40) steps of 900 seconds give start times from 07:00 to 16:45 in quarter hours.
        const QTime from = QTime(7, 0).addSecs((i % 40) * 900);
        // Durations run from 15 to 194 minutes. For i = 30: 15 + 210 % 180 = 45.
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
    // The cells are written between starten and abschliessen. The header goes in row 1 with a
    // silver fill, the bookings from row 2, and column 6 (index 5, "Minuten") gets 2 in the
    // argument where the other cells get 0.
    TTabellenKalkulation sheet(backend, path);
    sheet.starten();
    for (int c = 0; c < t.columnCount(); ++c)
        sheet.zelle_schreiben(1, c + 1, kEdges, 0xC0C0C0, QStringLiteral("100"), QString(), 10, 0, 0,
                              t.columns()[c].title);
    for (int r = 0; r < t.rowCount(); ++r)
        for (int c = 0; c < t.columnCount(); ++c)
            sheet.zelle_schreiben(r + 2, c + 1, kEdges, -1, QStringLiteral("000"), QString(), 10, 0,
                                  c == 5 ? 2 : 0, t.cell(r, c).germanText(t.columns()[c].decimals));
    // The sum is placed one empty row below the data, in column 6 (F). For 100,000 rows it is
    // F100003 holding =SUM(F2:F100001), the same cell bareXlsx writes with zero-based row 100002
    // and column 5.
    sheet.zelle_schreiben(t.rowCount() + 3, 6, kEdges, -1, QStringLiteral("000"), QString(), 10, 0, 4,
                          QStringLiteral("=SUM(F2:F%1)").arg(t.rowCount() + 1));
    sheet.abschliessen();
}

// Writes the same table straight through libxlsxwriter. The three formats mirror the engine's
// header, text and number cells.
void bareXlsx(const ReportTable& t, const QString& path) {
    lxw_workbook_options o{};
    // In constant-memory mode libxlsxwriter flushes each row once a later row is begun, so rows
    // must come in increasing order. The loops below keep that order.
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
            // Only the minutes column is written as a number. Its values are also summed so the
            // formula cell can carry a computed result.
            if (c == 5) {
                const double v = t.cell(r, c).decimalValue().toDouble();
                sum += v;
                worksheet_write_number(ws, r + 1, c, v, num);
            } else {
                const QString s = t.cell(r, c).germanText();
                // An empty text still gets a blank cell with the bordered format, so the border
                // stays drawn around it.
                if (s.isEmpty())
                    worksheet_write_blank(ws, r + 1, c, text);
                else
                    worksheet_write_string(ws, r + 1, c, s.toUtf8().constData(), text);
            }
        }
    const std::string f = "SUM(F2:F" + std::to_string(t.rowCount() + 1) + ")";
    // The formula is stored with its cached value sum, so a reader that doesn't recalculate still
    // shows the total.
    worksheet_write_formula_num(ws, t.rowCount() + 2, 5, f.c_str(), num, sum);
    workbook_close(wb);
}

// Works on the UTF-8 bytes. Bytes of multi-byte characters such as "ü" never equal the ASCII
// characters tested, so they pass through unchanged. For example, Besprechung "Angebot" becomes
// Besprechung &quot;Angebot&quot;.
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

// Streams content.xml to a scratch file, one table-row per row with the header first, then packs
// it into the .ods archive. The minutes column carries both a float value printed with %g and its
// German display text.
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
    // sizeof mime - 1 leaves out the terminating NUL, so the archive entry holds only the media
    // type.
    static const char mime[] = "application/vnd.oasis.opendocument.spreadsheet";
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    // The mimetype entry goes in first and uncompressed (ZIP_CM_STORE), as OpenDocument requires
    // of its archives.
    zip_int64_t i = zip_file_add(z, "mimetype", zip_source_buffer(z, mime, sizeof mime - 1, 0), 0);
    zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_STORE, 0);
    // libzip reads the source files when zip_close runs, so the scratch file must still exist
    // until then.
    zip_file_add(z, "content.xml", zip_source_file(z, QFile::encodeName(scratch).constData(), 0, -1), 0);
    zip_close(z);
}

// The program's own text export over the same table, timed against bareText.
void textExport(const ReportTable& t, const QString& path) {
    TextExport text;
    text.addTable(t);
    text.save(path);
}

// Row -1 writes the header line. Every field is quoted, fields are separated by ';', and lines end
// in CRLF. The line buffer is reused so each row costs no new allocation once it is large enough.
void bareText(const ReportTable& t, const QString& path) {
    std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    std::string line;
    for (int r = -1; r < t.rowCount(); ++r) {
        line.clear();
        for (int c = 0; c < t.columnCount(); ++c) {
            if (c) line += ';';
            line += '"';
            // Latin-1 turns the "ü" in "Müller" into one byte, matching a single-byte text file.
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

// ms collects one time per round. memory keeps the largest peak over the rounds, and size is the
// file size after the last round.
struct Measure {
    std::vector<double> ms;
    long memory = 0;
    qint64 size = 0;
    // Sorts in place and takes the element at size / 2, the upper middle for an even count. It
    // needs at least one entry.
    double median() {
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    }
};

// Deletes the old output first, so the size read afterwards belongs to this call. PeakMemory is
// set up before the timer starts, so its /proc reads fall outside the timed span.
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

// ---------------------------------------------------------------- the admin export's modes 10 and 13

namespace ax = hx::admin::exporting;
namespace ae = hx::admin::evaluation;

constexpr int kUsers = 500;
constexpr int kProjects = 150;

// The benchmark company's year: weekdays of 2023, about one day in twelve absent, bookings of 15 to
// 95 minutes on each user's 6 to 12 projects from the morning on, with a lunch break.
struct Company {
    std::vector<ae::PeriodBooking> byProject; // by project and date (mode 10, "Projekt + Datum")
    std::vector<std::vector<ae::PeriodBooking>> byUser;
    std::vector<ae::UserDays> days;
};

Company companyYear() {
    Company c;
    // A fixed seed makes every run build the same company, so the timings compare like with like.
    std::mt19937 random(20240613);
    static const QString notes[] = {QStringLiteral("Besprechung"), QStringLiteral("Angebot überarbeitet"),
                                    QStringLiteral("Fehlersuche beim Kunden"), QStringLiteral("Telefonat")};
    struct Employee {
        int start, minutes;
        std::vector<int> projects;
    };
    std::vector<Employee> staff;
    for (int nr = 1; nr <= kUsers; ++nr) {
        // Start times fall between 07:00 and 08:59. Every tenth user (numbers 10, 20, …) has a
        // 5-hour target, the others 8 hours.
        Employee e{7 * 60 + int(random() % 120), nr % 10 == 0 ? 5 * 60 : 8 * 60, {}};
        // Draws until the user has 6 to 12 distinct projects out of 1 to 150. Repeated draws are
        // dropped by the find.
        const int count = 6 + int(random() % 7);
        while (int(e.projects.size()) < count) {
            const int p = int(random() % kProjects) + 1;
            if (std::find(e.projects.begin(), e.projects.end(), p) == e.projects.end())
                e.projects.push_back(p);
        }
        staff.push_back(std::move(e));
    }
    c.byUser.resize(kUsers);
    c.days.resize(kUsers);
    std::uniform_int_distribution<int> jitter(-20, 20), length(15, 95), percent(0, 99);
    int nextNr = 1;
    for (QDate day(2023, 1, 1); day.year() == 2023; day = day.addDays(1)) {
        // dayOfWeek is 6 or 7 on weekends, which are skipped, leaving the 260 weekdays of 2023.
        if (day.dayOfWeek() > 5) continue;
        for (int u = 0; u < kUsers; ++u) {
            // About one user-day in twelve is left out entirely, with no bookings and no day row.
            if (random() % 12 == 0) continue;
            const Employee& e = staff[u];
            int minute = e.start + jitter(random);
            // The start moves by up to ±20 minutes and the end by up to ±40 around the target.
            // Start 480 with a jitter of +10 and a target of 480, followed by a jitter of −5,
            // gives 490 to 960.
            const int end = minute + e.minutes + 2 * jitter(random);
            // Users with the 5-hour target start with lunch already set, so they never get the
            // long break.
            bool lunch = e.minutes < 6 * 60;
            int booked = 0;
            while (minute < end) {
                const int to = std::min(end, minute + length(random));
                // About 60% of pieces go to one of the user's first three projects, the rest to
                // any of them. Every user has at least six projects, so the clamp below never
                // changes a pick.
                const int pick = percent(random) < 60 ? int(random() % 3) : int(random() % e.projects.size());
                const int project = e.projects[std::min<std::size_t>(pick, e.projects.size() - 1)];
                ae::PeriodBooking b;
                // The number keeps rising across all users and days, so each booking's number is
                // unique.
                b.dataNr = nextNr++;
                b.day = day;
                b.userNr = u + 1;
                b.userName = QStringLiteral("user%1").arg(u + 1, 3, 10, QLatin1Char('0'));
                b.nameFull = QStringLiteral("Mitarbeiter %1").arg(u + 1);
                b.projNr = project;
                b.projectName = QStringLiteral("Projekt %1").arg(project, 3, 10, QLatin1Char('0'));
                b.zeitVon = QTime(0, 0).addSecs(minute * 60);
                b.zeitBis = QTime(0, 0).addSecs(to * 60);
                b.minutes = db::Decimal(qint64(to - minute) * 100, 2);
                b.text = percent(random) < 15 ? notes[random() % 4] : QString();
                booked += to - minute;
                c.byUser[u].push_back(b);
                minute = to;
                // Once more than four hours have passed since the user's usual start, a 30 to 45
                // minute break follows. Otherwise there is a 30% chance of a gap of 1 to 10
                // minutes. Gaps are not counted in booked.
                if (!lunch && minute - e.start > 4 * 60) {
                    minute += 30 + int(random() % 16);
                    lunch = true;
                } else if (percent(random) < 30) {
                    minute += 1 + int(random() % 10);
                }
            }
            ae::UserDayRowOfPeriod d;
            d.day = day;
            // Integer division truncates. 473 minutes give 47300 / 60 = 788, that is 7.88 hours.
            d.hours = db::Decimal(qint64(booked) * 100 / 60, 2);
            // A 30-minute pause is entered only when at least six hours were booked.
            d.pauseMinutes = db::Decimal(booked >= 6 * 60 ? 3000 : 0, 2);
            d.target = db::Decimal(e.minutes * 100 / 60, 2);
            // This can be negative. 473 − 480 = −7 gives −700 / 60 = −11 (C++ truncates toward
            // zero), that is −0.11.
            d.difference = db::Decimal(qint64(booked - e.minutes) * 100 / 60, 2);
            c.days[u].days.push_back(d);
        }
    }
    // The users are concatenated in order. The stable sort then keeps the user order and booking
    // order within the same project and day.
    for (const auto& list : c.byUser)
        c.byProject.insert(c.byProject.end(), list.begin(), list.end());
    std::stable_sort(c.byProject.begin(), c.byProject.end(),
                     [](const ae::PeriodBooking& a, const ae::PeriodBooking& b) {
                         return a.projNr != b.projNr ? a.projNr < b.projNr : a.day < b.day;
                     });
    return c;
}

// The laid-out cells in the order of their rows, as the bare writers take them.
std::vector<ax::ExportCell> inRowOrder(ax::ExportDocument doc) {
    std::vector<ax::ExportCell> cells = std::move(doc.cells);
    std::stable_sort(cells.begin(), cells.end(), [](const ax::ExportCell& a, const ax::ExportCell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    return cells;
}

// Writes laid-out cells with libxlsxwriter, creating one format per distinct look and caching it
// in a map.
void bareCellsXlsx(const std::vector<ax::ExportCell>& cells, const QString& path) {
    lxw_workbook_options o{};
    o.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(path).constData(), &o);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Tabelle1");
    std::map<int, lxw_format*> formats;
    const auto format = [&](const ax::ExportCell& c) {
        // The key packs the flags into bits: bold 1, silver 2, no borders 4, non-text 8, and the
        // font size from bit 4 up. A bold silver text cell of size 10 gives 1 | 2 | 160 = 163.
        const int key = (c.bold ? 1 : 0) | (c.silver ? 2 : 0) | (c.noBorders ? 4 : 0) |
                        (c.kind == ax::ExportCell::Kind::Text ? 0 : 8) | (c.fontSize << 4);
        // operator[] inserts a null pointer the first time, so each key's format is created only
        // once.
        lxw_format*& f = formats[key];
        if (!f) {
            f = workbook_add_format(wb);
            if (c.bold) format_set_bold(f);
            if (!c.noBorders) format_set_border(f, LXW_BORDER_THIN);
            if (c.silver) {
                format_set_pattern(f, LXW_PATTERN_SOLID);
                format_set_bg_color(f, 0xC0C0C0);
            }
            format_set_font_size(f, c.fontSize);
            if (c.kind != ax::ExportCell::Kind::Text) format_set_num_format(f, "#,##0.00");
        }
        return f;
    };
    for (const ax::ExportCell& c : cells) {
        lxw_format* f = format(c);
        // ExportCell positions start at 1, and libxlsxwriter counts from 0.
        const lxw_row_t r = lxw_row_t(c.row - 1);
        const lxw_col_t col = lxw_col_t(c.column - 1);
        if (c.text.isEmpty())
            worksheet_write_blank(ws, r, col, f);
        else if (c.kind == ax::ExportCell::Kind::Number)
            worksheet_write_number(ws, r, col, parseGermanNumber(c.text).value_or(0), f);
        else if (c.kind == ax::ExportCell::Kind::Formula)
            worksheet_write_formula(ws, r, col, c.text.toUtf8().constData(), f);
        else
            worksheet_write_string(ws, r, col, c.text.toUtf8().constData(), f);
    }
    workbook_close(wb);
}

void bareCellsOds(const std::vector<ax::ExportCell>& cells, const QString& path, const QString& scratch) {
    // range turns F2:F10 into [.F2:.F10]. single then wraps the remaining references: the
    // lookbehind skips those already after '.' or ':' and stops "B12" being found inside "AB12",
    // while the lookahead stops a match on a shorter prefix of the digits. So "=SUM(F2:F10)"
    // becomes "of:=SUM([.F2:.F10])".
    static const QRegularExpression range(QStringLiteral("([A-Z]+[0-9]+):([A-Z]+[0-9]+)")),
        single(QStringLiteral("(?<![.:A-Z])([A-Z]+[0-9]+)(?![0-9\\]])"));
    std::FILE* x = std::fopen(QFile::encodeName(scratch).constData(), "wb");
    std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
               "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
               "<office:body><office:spreadsheet><table:table table:name=\"Tabelle1\">",
               x);
    // The last written row and column. Zero means nothing has been written yet, since cells start
    // at 1.
    int row = 0, column = 0;
    for (const ax::ExportCell& c : cells) {
        if (c.row != row) {
            if (row) std::fputs("</table:table-row>", x);
            // Skipped rows become one repeated empty row. After row 3, a cell in row 6 emits a row
            // repeated 2 times for rows 4 and 5.
            if (c.row > row + 1)
                std::fprintf(x,
                             "<table:table-row "
                             "table:number-rows-repeated=\"%d\"><table:table-cell/></table:table-row>",
                             c.row - row - 1);
            std::fputs("<table:table-row>", x);
            row = c.row;
            column = 0;
        }
        // Skipped columns become one repeated empty cell. Column 4 after column 1 repeats it 2
        // times.
        if (c.column > column + 1)
            std::fprintf(x, "<table:table-cell table:number-columns-repeated=\"%d\"/>",
                         c.column - column - 1);
        column = c.column;
        // Silver takes precedence over no-borders when picking the style name.
        const char* style = c.silver ? "ce1" : c.noBorders ? "ce3" : "ce2";
        if (c.text.isEmpty()) {
            std::fprintf(x, "<table:table-cell table:style-name=\"%s\"/>", style);
        } else if (c.kind == ax::ExportCell::Kind::Number) {
            std::fprintf(
                x,
                "<table:table-cell table:style-name=\"%s\" office:value-type=\"float\" office:value=\"%g\">"
                "<text:p>%s</text:p></table:table-cell>",
                style, parseGermanNumber(c.text).value_or(0), c.text.toUtf8().constData());
        } else if (c.kind == ax::ExportCell::Kind::Formula) {
            QString f = c.text.mid(1);
            f.replace(range, QStringLiteral("[.\\1:.\\2]")).replace(single, QStringLiteral("[.\\1]"));
            // The formula is written with a cached value of 0, left for the reading program to
            // recalculate.
            std::fprintf(x,
                         "<table:table-cell table:style-name=\"%s\" table:formula=\"of:=%s\" "
                         "office:value-type=\"float\" office:value=\"0\"/>",
                         style, f.toUtf8().constData());
        } else {
            std::fprintf(
                x,
                "<table:table-cell table:style-name=\"%s\" office:value-type=\"string\"><text:p>%s</text:p>"
                "</table:table-cell>",
                style, xmlEscaped(c.text).c_str());
        }
    }
    // Closes the last row only if a cell was written. An empty list leaves a table with no rows.
    if (row) std::fputs("</table:table-row>", x);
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

// The values of the text file of mode 10 (all projects, with notes) or mode 13: the title line and
// a line a booking.
std::vector<QStringList> textLines(const std::vector<ae::PeriodBooking>& list, bool byProject) {
    std::vector<QStringList> lines;
    lines.push_back(
        byProject
            ? QStringList{"Projekt", "Datum", "Mitarbeiter", "Zeit von", "Zeit bis", "Minuten", "Notiz"}
            : QStringList{"Datum", "Mitarbeiter", "Projekt", "Zeit von", "Zeit bis", "Minuten", "Notiz"});
    for (const ae::PeriodBooking& b : list) {
        const QString day = ReportCell::date(b.day).germanText();
        lines.push_back({byProject ? b.projectName : day, byProject ? day : b.userName,
                         byProject ? b.nameFull : b.projectName, ReportCell::time(b.zeitVon).germanText(),
                         ReportCell::time(b.zeitBis).germanText(),
                         ReportCell::number(b.minutes).germanText(2), b.text});
    }
    return lines;
}

// Same line format as bareText, but encoded with toWindows1252.
void bareLines(const std::vector<QStringList>& lines, const QString& path) {
    std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    std::string line;
    for (const QStringList& l : lines) {
        line.clear();
        for (qsizetype c = 0; c < l.size(); ++c) {
            if (c) line += ';';
            line += '"';
            line += toWindows1252(l[c]).toStdString();
            line += '"';
        }
        line += "\r\n";
        std::fwrite(line.data(), 1, line.size(), f);
    }
    std::fclose(f);
}

// Returns an empty array if the file can't be opened, so two missing files compare as equal.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One export of the admin program: laying out the table and writing it.
void adminExport(const ax::ExportRequest& request, ax::ExportOutput output, const QString& path) {
    ax::WriteExport(ax::BuildExport(request, output), output, path);
}

// Mode 10 over the whole company, and mode 13 for every user (one file each, summed), each output
// against the bare library writing the laid-out cells, in turns; medians of kRounds.
double companyExports() {
    QTemporaryDir dir;
    const Company company = companyYear();
    ax::ExportRequest all;
    all.mode = ax::ModeProjectsDetail;
    all.exportFrom = QStringLiteral("01.01.2023");
    all.exportTo = QStringLiteral("31.12.2023");
    all.projectName = QStringLiteral("Alle Projekte");
    all.sortIndex = ax::SortByProjectDate;
    all.withNotes = true;
    // The requests keep pointers into company, which lives until this function returns.
    all.bookings = &company.byProject;
    std::vector<ax::ExportRequest> perUser(kUsers);
    for (int u = 0; u < kUsers; ++u) {
        ax::ExportRequest& r = perUser[u];
        r.mode = ax::ModeUserDayBookings;
        r.exportFrom = all.exportFrom;
        r.exportTo = all.exportTo;
        // front() needs at least one booking per user. Each user has about 238 working days here.
        r.employeeName = company.byUser[u].front().userName;
        r.bookings = &company.byUser[u];
        r.days = &company.days[u];
    }
    // What the bare libraries write: the same cells and lines, laid out beforehand.
    const std::vector<QStringList> allLines = textLines(company.byProject, true);
    // The cells laid out for xlsx serve both bare spreadsheet writers.
    const std::vector<ax::ExportCell> allCells = inRowOrder(ax::BuildExport(all, ax::ExportOutput::MSExcel));
    std::vector<std::vector<QStringList>> userLines;
    std::vector<std::vector<ax::ExportCell>> userCells;
    std::size_t userRows = 0;
    for (const ax::ExportRequest& r : perUser) {
        userLines.push_back(textLines(*r.bookings, false));
        userCells.push_back(inRowOrder(ax::BuildExport(r, ax::ExportOutput::MSExcel)));
        // The layout is built once more for text, only to count its data rows for the summary
        // line.
        userRows += std::size_t(ax::BuildExport(r, ax::ExportOutput::Textdatei).dataRows);
    }
    std::printf("company year: %zu bookings, %d users; mode 10 %zu cells, mode 13 %zu rows in %d files\n",
                company.byProject.size(), kUsers, allCells.size(), userRows, kUsers);
    const char* names[3] = {"xlsx", "ods", "text"};
    const ax::ExportOutput outputs[3] = {ax::ExportOutput::MSExcel, ax::ExportOutput::OpenOffice,
                                         ax::ExportOutput::Textdatei};
    Measure mode10[3][2], mode13[3][2];
    const QString scratch = dir.filePath(QStringLiteral("content.xml"));
    // Each round alternates export and bare writer for every output, so no writer runs all its
    // rounds in a row.
    for (int round = 0; round < kRounds; ++round)
        for (int o = 0; o < 3; ++o) {
            const QString e = dir.filePath(QStringLiteral("m10.") + names[o]);
            const QString b = dir.filePath(QStringLiteral("b10.") + names[o]);
            run(mode10[o][0], e, [&] { adminExport(all, outputs[o], e); });
            run(mode10[o][1], b, [&] {
                if (o == 0) bareCellsXlsx(allCells, b);
                if (o == 1) bareCellsOds(allCells, b, scratch);
                if (o == 2) bareLines(allLines, b);
            });
            const QString e13 = dir.filePath(QStringLiteral("m13.") + names[o]);
            const QString b13 = dir.filePath(QStringLiteral("b13.") + names[o]);
            // Every user's file goes to the same path and overwrites the previous one. The timing
            // covers all 500 writes, but the size kept is the last user's file.
            run(mode13[o][0], e13, [&] {
                for (const ax::ExportRequest& r : perUser)
                    adminExport(r, outputs[o], e13);
            });
            run(mode13[o][1], b13, [&] {
                for (int u = 0; u < kUsers; ++u) {
                    if (o == 0) bareCellsXlsx(userCells[u], b13);
                    if (o == 1) bareCellsOds(userCells[u], b13, scratch);
                    if (o == 2) bareLines(userLines[u], b13);
                }
            });
            // For text only, the export's bytes are compared with the bare writer's. For mode 13
            // that means the last user's files.
            if (o == 2 && (fileBytes(e) != fileBytes(b) || fileBytes(e13) != fileBytes(b13)))
                std::printf("the bare text lines differ from the export's\n");
        }
    double worst = 0;
    for (int o = 0; o < 3; ++o)
        for (auto* m : {&mode10[o], &mode13[o]}) {
            // The memory printed is the export's, not the bare writer's.
            const double ratio = (*m)[0].median() / (*m)[1].median();
            worst = std::max(worst, ratio);
            std::printf(
                "mode %-2s %-5s export %8.0f ms  cells alone %8.0f ms  ratio %.2f  memory held %7.1f MB\n",
                m == &mode10[o] ? "10" : "13", names[o], (*m)[0].median(), (*m)[1].median(), ratio,
                (*m)[0].memory / 1e6);
        }
    return worst;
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
    // Separate paths for the engine and bare writers, so each run deletes only its own output.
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
        // The memory held by the engine export, divided by the size of the file it wrote.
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
    // The admin exports run after the table measures, in their own temporary directory.
    std::printf("admin export, worst ratio to the cells alone %.2f (goal <= 2)\n", companyExports());
    // Only the first collected message is printed, and only if there is one.
    if (!messages.entries().empty()) std::printf("messages: %s\n", qPrintable(messages.texts()[0]));
    return 0;
}
