/*
 * Writes report rows into an xlsx workbook through libxlsxwriter in constant-memory mode. starten
 * opens the workbook, blatt_neu begins each sheet, zeile_schreiben writes the cells of one row to
 * the current sheet, and anzeigen checks every sheet's temporary row file before closing the
 * workbook. beenden, which starten and the destructor also run, discards a workbook that is still
 * open. Cell formats are built from the caller's style list on first use and cached by style index
 * for the life of the workbook.
 */
#include "TTabellen.h"

#include "AtomicFile.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <xlsxwriter.h>

namespace hx::reports {

namespace {

// The longest text a cell may hold in the file format; longer texts are cut to this length.
constexpr int kMaxString = 32767;

lxw_format* makeFormat(lxw_workbook* book, const CellStyle& s) {
    static const std::uint8_t lines[11] = {
        LXW_BORDER_THIN,           LXW_BORDER_DOTTED,   LXW_BORDER_DASHED,
        LXW_BORDER_DOUBLE,         LXW_BORDER_DASH_DOT, LXW_BORDER_DASH_DOT_DOT,
        LXW_BORDER_SLANT_DASH_DOT, LXW_BORDER_NONE,     LXW_BORDER_HAIR,
        LXW_BORDER_DASH_DOT,       LXW_BORDER_THIN};
    lxw_format* f = workbook_add_format(book);
    if (s.bold) format_set_bold(f);
    if (s.italic) format_set_italic(f);
    if (s.underline) format_set_underline(f, LXW_UNDERLINE_SINGLE);
    if (!s.fontName.isEmpty()) format_set_font_name(f, s.fontName.toUtf8().constData());
    format_set_font_size(f, s.fontSize);
    // 0 would mean "automatic" to the writer; black is asked for explicitly.
    const std::uint32_t font = rgbColour(s.fontColour);
    if (font != 0) format_set_font_color(f, font);
    // A black background (0) is passed as the writer's explicit black constant, for the same
    // reason as the font colour.
    if (s.background >= 0) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        const std::uint32_t bg = rgbColour(s.background);
        format_set_bg_color(f, bg == 0 ? std::uint32_t(LXW_COLOR_BLACK) : bg);
    }
    using Setter = void (*)(lxw_format*, std::uint8_t);
    static const Setter setters[4] = {format_set_left, format_set_right, format_set_top, format_set_bottom};
    // A border code indexes the 11-entry line table, so it must lie between 0 and 10.
    for (int e = 0; e < 4; ++e)
        if (s.borders[e] >= 0) setters[e](f, lines[s.borders[e]]);
    if (!s.numberFormat.isEmpty())
        format_set_num_format(f, NumberFormats::toXlsx(s.numberFormat).toUtf8().constData());
    return f;
}

QString describe(lxw_error e) {
    return QStringLiteral("Die Excel-Datei kann nicht geschrieben werden: %1")
        .arg(QString::fromUtf8(lxw_strerror(e)));
}

// The writer keeps the rows of a sheet in a temporary file and takes no notice of a write to it
// that fails (a full disk): the file is checked here, at the latest before the workbook is closed.
bool rowsKept(lxw_worksheet* sheet, bool flush, QString* error) {
    FILE* rows = sheet ? sheet->optimize_tmpfile : nullptr;
    if (!rows) return true;
    errno = 0;
    if ((flush && std::fflush(rows) != 0) || std::ferror(rows)) {
        *error = QStringLiteral("Die Excel-Datei kann nicht geschrieben werden: %1")
                     .arg(errno ? AtomicFile::describe(errno)
                                : QStringLiteral("Der Datenträger ist voll oder nicht beschreibbar."));
        return false;
    }
    return true;
}

} // namespace

struct TMSExcel::Impl {
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    std::vector<lxw_worksheet*> sheets;
    QString fileName;
    const std::vector<CellStyle>* styles = nullptr;
    std::vector<lxw_format*> formats;

    // Formats belong to the workbook, so this cache is cleared whenever the workbook is closed.
    // The style index must be valid in the list given to starten.
    lxw_format* format(int style) {
        if (int(formats.size()) <= style) formats.resize(style + 1, nullptr);
        if (!formats[style]) formats[style] = makeFormat(book, (*styles)[style]);
        return formats[style];
    }
};

TMSExcel::TMSExcel() : d_(new Impl) {}

TMSExcel::~TMSExcel() {
    beenden();
    delete d_;
}

bool TMSExcel::starten(const QString& fileName, const std::vector<CellStyle>& styles, QString* error) {
    // A workbook still open from an earlier start is discarded first.
    beenden();
    d_->fileName = fileName;
    // Only the address of the style list is kept, so the list has to outlive the workbook up to
    // anzeigen or beenden.
    d_->styles = &styles;
    d_->sheets.clear();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // each row goes to a temporary file as it comes
    d_->book = workbook_new_opt(QFile::encodeName(fileName).constData(), &options);
    if (!d_->book) {
        *error = QStringLiteral("Die Excel-Datei \"%1\" kann nicht angelegt werden.").arg(fileName);
        return false;
    }
    return true;
}

bool TMSExcel::blatt_neu(const QString& name, QString* error) {
    // The previous sheet's row file is flushed and checked before the next sheet is begun.
    if (!rowsKept(d_->sheet, true, error)) return false;
    d_->sheet = workbook_add_worksheet(d_->book, name.toUtf8().constData());
    // Every sheet is remembered so that anzeigen can check all of its row files before closing.
    if (d_->sheet) d_->sheets.push_back(d_->sheet);
    if (!d_->sheet) {
        *error = QStringLiteral("Das Tabellenblatt \"%1\" kann nicht angelegt werden.").arg(name);
        return false;
    }
    return true;
}

bool TMSExcel::zeile_schreiben(int row, const std::vector<SheetCell>& cells, QString* error) {
    // Cells go to the sheet begun last, and the first cell that fails stops the row.
    for (const SheetCell& c : cells) {
        lxw_format* f = d_->format(c.style);
        lxw_error e = LXW_NO_ERROR;
        switch (c.kind) {
        case SheetCell::Kind::Blank:
            e = worksheet_write_blank(d_->sheet, row, c.column, f);
            break;
        case SheetCell::Kind::Text:
            e = worksheet_write_string(d_->sheet, row, c.column, c.text.left(kMaxString).toUtf8().constData(),
                                       f);
            break;
        case SheetCell::Kind::Number:
            e = worksheet_write_number(d_->sheet, row, c.column, c.number, f);
            break;
        case SheetCell::Kind::Formula:
            // The result goes along, so that viewers which do not calculate show it.
            e = worksheet_write_formula_num(d_->sheet, row, c.column, c.text.toUtf8().constData(), f,
                                            c.valueKnown ? c.number : 0);
            break;
        }
        if (e != LXW_NO_ERROR) {
            *error = describe(e);
            return false;
        }
    }
    // Only the error flag is checked here, with no flush, which keeps the cost of each row low.
    return rowsKept(d_->sheet, false, error);
}

bool TMSExcel::anzeigen(QString* error) {
    // A workbook without any sheet gets one named "Tabelle1".
    if (!d_->sheet && !blatt_neu(QStringLiteral("Tabelle1"), error)) return false;
    for (lxw_worksheet* sheet : d_->sheets)
        if (!rowsKept(sheet, true, error)) return false;
    d_->sheets.clear();
    const lxw_error e = workbook_close(d_->book);
    // The state is reset whatever workbook_close returns, so a later beenden leaves the closed
    // file alone.
    d_->book = nullptr;
    d_->sheet = nullptr;
    d_->formats.clear();
    if (e != LXW_NO_ERROR) {
        *error = describe(e);
        return false;
    }
    return true;
}

void TMSExcel::beenden() {
    if (!d_->book) return;
    // The writer has no way to drop a workbook: it is completed and removed.
    workbook_close(d_->book);
    d_->book = nullptr;
    d_->sheet = nullptr;
    d_->sheets.clear();
    d_->formats.clear();
    QFile::remove(d_->fileName);
}

} // namespace hx::reports
