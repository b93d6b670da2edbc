/*
 * Turns single-cell calls into a spreadsheet file through a TTabellen backend. starten prepares a
 * hidden ".part" file beside the target. zelle_schreiben turns each cell into a SheetCell with a
 * deduplicated style index and buffers it in rows_. flushRows hands rows from the first entries of
 * rows_ to the backend, first evaluating formulas against the numbers remembered for the current
 * sheet. abschliessen flushes, completes the file, renames it onto the target and opens it. Any
 * failure goes through fail, which abandons the file once and makes later calls return early.
 * Helpers name export files and detect installed office programs.
 */
#include "TTabellenKalkulation.h"

#include "Clock.h"
#include "Messages.h"
#include "TTabellen.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace hx::reports {

namespace {

const QString kExportFailed = QStringLiteral("Export konnte nicht abgeschlossen werden!\r\n\r\n");
// The xlsx grid limits, applied whichever backend is in use.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

DocumentOpener& opener() {
    static DocumentOpener instance;
    return instance;
}

// Characters no spreadsheet file can hold (controls other than tab and line breaks, lone
// surrogates) become '?'.
QString storable(const QString& text) {
    // A valid surrogate pair is kept by stepping over its low half. Lone surrogates, U+FFFE,
    // U+FFFF, and controls other than tab, LF and CR become '?', as XML 1.0 cannot hold them.
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = out[i].unicode();
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            out[i] = u'?';
        else if (c == 0xFFFE || c == 0xFFFF)
            out[i] = u'?';
        else if (QChar::isHighSurrogate(c)) {
            if (i + 1 < out.size() && out[i + 1].isLowSurrogate())
                ++i;
            else
                out[i] = u'?';
        } else if (QChar::isLowSurrogate(c))
            out[i] = u'?';
    }
    return out;
}

} // namespace

TTabellenKalkulation::TTabellenKalkulation(int backend, QString fileName) {
    // Any backend value other than OOCalc selects the xlsx writer.
    if (backend == OOCalc)
        backend_ = std::make_unique<TOOCalc>();
    else
        backend_ = std::make_unique<TMSExcel>();
    fileName_ = fileName.isEmpty() ? newExportFileName(backend_->endung()) : std::move(fileName);
}

TTabellenKalkulation::~TTabellenKalkulation() {
    // An export that was started but not finished is abandoned, and its part file removed.
    if (started_ && !finished_) beenden();
}

// Only the first failure is reported. After it, every write, naming or finishing call returns
// early.
void TTabellenKalkulation::fail(const QString& detail) {
    if (failed_) return;
    failed_ = true;
    backend_->beenden();
    if (!partName_.isEmpty()) QFile::remove(partName_);
    Messages::error(kExportFailed + detail);
}

bool TTabellenKalkulation::starten() {
    if (started_) beenden();
    started_ = true;
    finished_ = failed_ = false;
    // Style 0 is always the default style.
    styles_.assign(1, CellStyle{});
    usedNames_.clear();
    sheetName_ = uniqueSheetName(QStringLiteral("Tabelle1"));
    sheetInFile_ = false;
    flushedThrough_ = -1;
    rows_.clear();
    numbers_.clear();
    lastStyle_ = -1;

    const QFileInfo target(fileName_);
    QDir().mkpath(target.absolutePath());
    // Written beside the target and renamed at the end: the target is never half written.
    partName_ = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
    // For /x/Bericht.ods the part file is /x/.Bericht.ods.part. Opening it creates or empties it,
    // so an unwritable folder fails here before any cell is taken.
    QFile probe(partName_);
    if (!probe.open(QIODevice::WriteOnly)) {
        const QString why = probe.errorString();
        // The name is cleared before fail, so fail does not try to remove a file that was never
        // created.
        partName_.clear();
        fail(QStringLiteral("Die Datei \"%1\" kann nicht angelegt werden: %2").arg(fileName_, why));
        return false;
    }
    probe.close();
    QString error;
    // The backend keeps a reference to styles_, so this vector must stay the same object for the
    // whole export.
    if (!backend_->starten(partName_, styles_, &error)) {
        fail(error);
        return false;
    }
    return true;
}

int TTabellenKalkulation::styleIndex(const CellStyle& style) {
    // The last style found is checked before the linear search. Styles are only appended, so any
    // index already handed out stays valid.
    if (lastStyle_ >= 0 && styles_[lastStyle_] == style) return lastStyle_;
    for (std::size_t i = 0; i < styles_.size(); ++i)
        if (styles_[i] == style) return lastStyle_ = int(i);
    styles_.push_back(style);
    return lastStyle_ = int(styles_.size() - 1);
}

// numbers_ holds one vector per column, indexed by row. It grows by at least half its size: size
// 10 and row 10 resize to max(11, 15) = 15. Rows never stored read as 0.
void TTabellenKalkulation::remember(int row, int column, double value) {
    if (int(numbers_.size()) <= column) numbers_.resize(column + 1);
    auto& col = numbers_[column];
    if (int(col.size()) <= row) col.resize(std::max<std::size_t>(row + 1, col.size() * 3 / 2), 0.0);
    col[row] = value;
}

double TTabellenKalkulation::numberAt(int row, int column) const {
    if (column < 0 || column >= int(numbers_.size())) return 0;
    const auto& col = numbers_[column];
    return row >= 0 && row < int(col.size()) ? col[row] : 0;
}

void TTabellenKalkulation::zelle_schreiben(int zeile, int spalte, const std::vector<Rand>& raender,
                                           int hintergrund, const QString& stil, const QString& schriftart,
                                           int schriftgroesse, int schriftfarbe, int zellentyp,
                                           const QString& text) {
    if (!started_ || finished_ || failed_) return;
    if (zeile < 1 || zeile > kMaxRows || spalte < 1 || spalte > kMaxColumns) {
        fail(QStringLiteral("Die Zelle (Zeile %1, Spalte %2) liegt außerhalb der Tabelle.")
                 .arg(zeile)
                 .arg(spalte));
        return;
    }
    const int row = zeile - 1, column = spalte - 1;
    // Rows already handed to the backend cannot change, because they are in the part file.
    if (row <= flushedThrough_) {
        fail(QStringLiteral("Die Zeile %1 ist bereits geschrieben.").arg(zeile));
        return;
    }

    CellStyle style;
    // Positions 0, 1 and 2 of stil set bold, italic and underline when they hold '1', so "101" is
    // bold and underlined. Shorter strings leave the rest off.
    style.bold = stil.size() > 0 && stil[0] == u'1';
    style.italic = stil.size() > 1 && stil[1] == u'1';
    style.underline = stil.size() > 2 && stil[2] == u'1';
    style.fontName = schriftart;
    style.fontSize = schriftgroesse > 0 ? schriftgroesse : 10;
    style.fontColour = schriftfarbe;
    style.background = hintergrund < 0 ? -1 : (hintergrund & 0xFFFFFF);
    for (const Rand& r : raender)
        for (int edge = 0; edge < 4; ++edge)
            if (r.kanten & (1 << edge)) style.borders[edge] = r.linie == 7 || r.linie > 10 ? -1 : r.linie;

    SheetCell cell;
    cell.column = column;
    const QString value = storable(text);
    // The number format is kept even for blank cells. Text that is not a German number becomes a
    // text cell; a parsed number is also remembered for formulas.
    auto asNumber = [&](const QString& format) {
        style.numberFormat = format;
        if (value.trimmed().isEmpty()) return;
        if (const auto n = parseGermanNumber(value)) {
            cell.kind = SheetCell::Kind::Number;
            cell.number = *n;
            remember(row, column, *n);
        } else {
            cell.kind = SheetCell::Kind::Text;
            cell.text = value;
        }
    };
    switch (zellentyp) {
    case ZelleWaehrung:
        asNumber(NumberFormats::kCurrency);
        break;
    case ZelleZahl2:
        asNumber(NumberFormats::kTwoDecimals);
        break;
    case ZelleGanzzahl:
        asNumber(NumberFormats::kInteger);
        break;
    case ZelleZahl5:
        asNumber(NumberFormats::kFiveDecimals);
        break;
    case ZelleFormel:
        // A leading '=' after trimming marks a formula. cell.text holds its xlsx form, and the
        // shared Formula object is used for evaluation. Without '=', the value is read as a
        // number.
        if (value.trimmed().startsWith(u'=')) {
            style.numberFormat = NumberFormats::kTwoDecimals;
            if (const auto f = Formula::parse(value)) {
                cell.kind = SheetCell::Kind::Formula;
                cell.text = f->xlsx();
                cell.formula = std::make_shared<Formula>(*f);
            } else {
                cell.kind = SheetCell::Kind::Text; // not a formula a spreadsheet accepts
                cell.text = value;
            }
        } else {
            asNumber(NumberFormats::kTwoDecimals);
        }
        break;
    default:
        if (!value.isEmpty()) {
            cell.kind = SheetCell::Kind::Text;
            cell.text = value;
        }
    }
    // The index is taken after the number format is set, so the format is part of the deduplicated
    // style.
    cell.style = styleIndex(style);

    // Cells stay sorted by column, as the backends expect. Writing the same cell again replaces
    // it.
    auto& cells = rows_[row];
    auto at = std::lower_bound(cells.begin(), cells.end(), column,
                               [](const SheetCell& c, int col) { return c.column < col; });
    if (at != cells.end() && at->column == column)
        *at = std::move(cell);
    else
        cells.insert(at, std::move(cell));
    // Past kRowWindow buffered rows, the oldest are written until half the window remains, which
    // bounds memory.
    if (int(rows_.size()) > kRowWindow) flushRows(kRowWindow / 2);
}

// The sheet reaches the backend only at its first flush, so blatt_benennen can rename it until
// then.
bool TTabellenKalkulation::beginSheetInFile() {
    if (sheetInFile_) return true;
    QString error;
    if (!backend_->blatt_neu(sheetName_, &error)) {
        fail(error);
        return false;
    }
    sheetInFile_ = true;
    return true;
}

bool TTabellenKalkulation::flushRows(int keep) {
    if (!beginSheetInFile()) return false;
    // Formulas are evaluated only when their row is flushed. They see every number remembered for
    // the sheet so far, including numbers in rows still buffered, and each result is remembered
    // for later formulas.
    const auto value = [this](int r, int c) { return numberAt(r, c); };
    QString error;
    while (int(rows_.size()) > keep) {
        auto first = rows_.begin();
        for (SheetCell& cell : first->second) {
            if (cell.kind != SheetCell::Kind::Formula) continue;
            QString errorValue;
            const auto result = cell.formula->evaluate(value, &errorValue);
            cell.valueKnown = result.has_value();
            cell.number = result.value_or(0);
            cell.errorValue = errorValue;
            remember(first->first, cell.column, cell.number);
        }
        if (!backend_->zeile_schreiben(first->first, first->second, &error)) {
            fail(error);
            return false;
        }
        flushedThrough_ = first->first;
        rows_.erase(first);
    }
    return true;
}

QString TTabellenKalkulation::uniqueSheetName(QString name) const {
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    for (QChar& c : name)
        if (forbidden.contains(c) || c.unicode() < 0x20) c = u'_';
    name = name.trimmed();
    if (name.startsWith(u'\'')) name[0] = u'_';
    if (name.endsWith(u'\'')) name[name.size() - 1] = u'_';
    if (name.isEmpty()) name = QStringLiteral("Tabelle");
    name = name.left(31);
    const auto taken = [this](const QString& n) {
        for (const QString& u : usedNames_)
            if (u.compare(n, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    QString candidate = name;
    for (int i = 2; taken(candidate); ++i) {
        const QString suffix = QStringLiteral(" (%1)").arg(i);
        candidate = name.left(31 - suffix.size()) + suffix;
    }
    return candidate;
}

void TTabellenKalkulation::blatt_benennen(const QString& name) {
    // A sheet can be renamed only until it has reached the backend.
    if (!started_ || finished_ || failed_ || sheetInFile_) return;
    sheetName_ = uniqueSheetName(name);
}

void TTabellenKalkulation::blatt_neu(const QString& name) {
    if (!started_ || finished_ || failed_) return;
    // If flushing the current sheet fails, the sheet is not switched.
    if (!flushRows(0)) return;
    usedNames_.push_back(sheetName_);
    sheetName_ = uniqueSheetName(name);
    sheetInFile_ = false;
    flushedThrough_ = -1;
    // Numbers are kept per sheet, so formulas never see values from the previous sheet.
    numbers_.clear();
}

bool TTabellenKalkulation::abschliessen() {
    if (!started_ || finished_ || failed_) return false;
    if (!flushRows(0)) return false;
    QString error;
    if (!backend_->anzeigen(&error)) {
        fail(error);
        return false;
    }
    // finished_ is taken back if the rename fails, so the export still counts as unfinished.
    finished_ = true;
    if (std::rename(QFile::encodeName(partName_).constData(), QFile::encodeName(fileName_).constData()) !=
        0) {
        finished_ = false;
        fail(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                 .arg(fileName_, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    // A file that cannot be opened is kept, with only a warning.
    if (!openDocument(fileName_))
        Messages::warn(
            QStringLiteral("Die Tabelle wurde unter \"%1\" gespeichert, kann aber nicht geöffnet werden.")
                .arg(fileName_));
    return true;
}

void TTabellenKalkulation::beenden() {
    if (!started_ || finished_) return;
    finished_ = true;
    backend_->beenden();
    rows_.clear();
    numbers_.clear();
    if (!partName_.isEmpty()) QFile::remove(partName_);
}

void setDocumentOpener(DocumentOpener o) {
    opener() = std::move(o);
}

bool openDocument(const QString& fileName) {
    return opener() && opener()(fileName);
}

QString newExportFileName(const QString& extension) {
    // Falls back to the home folder when no documents folder is known. A name already on disk gets
    // " (2)", " (3)" and so on before the extension.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    folder += QStringLiteral("/Horavia-Exporte");
    const QString stem = QStringLiteral("%1/Horavia-Export %2")
                             .arg(folder, Clock::now().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss")));
    QString name = stem + u'.' + extension;
    for (int i = 2; QFileInfo::exists(name); ++i)
        name = QStringLiteral("%1 (%2).%3").arg(stem).arg(i).arg(extension);
    return name;
}

namespace {

// Whether a desktop entry of the XDG data folders declares the type and its program is there.
bool desktopHandles(const QStringList& mimeTypes) {
    // XDG_DATA_HOME or ~/.local/share comes first, then XDG_DATA_DIRS or its defaults
    // /usr/local/share and /usr/share.
    QStringList dirs;
    const QString home =
        qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
    dirs << home;
    const QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    dirs << (system.isEmpty() ? QStringList{QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")}
                              : system.split(u':', Qt::SkipEmptyParts));
    for (const QString& dir : dirs) {
        QDirIterator it(dir + QStringLiteral("/applications"), {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
            QTextStream in(&file);
            // Only keys in the [Desktop Entry] group count. Exec keeps its first word with quotes
            // removed, and Hidden=true skips the entry.
            bool inEntry = false, hidden = false, handles = false;
            QString exec;
            while (!in.atEnd()) {
                const QString line = in.readLine().trimmed();
                if (line.startsWith(u'[')) {
                    inEntry = line == QLatin1String("[Desktop Entry]");
                    continue;
                }
                if (!inEntry) continue;
                if (line.startsWith(QLatin1String("MimeType="))) {
                    const QStringList types = line.mid(9).split(u';', Qt::SkipEmptyParts);
                    for (const QString& t : mimeTypes)
                        handles = handles || types.contains(t);
                } else if (line.startsWith(QLatin1String("Exec="))) {
                    exec = line.mid(5).section(u' ', 0, 0).remove(u'"');
                } else if (line == QLatin1String("Hidden=true")) {
                    hidden = true;
                }
            }
            if (!handles || hidden || exec.isEmpty()) continue;
            // An absolute Exec path must be executable; a bare name must be found on PATH.
            if (QFileInfo(exec).isAbsolute() ? QFileInfo(exec).isExecutable()
                                             : !QStandardPaths::findExecutable(exec).isEmpty())
                return true;
        }
    }
    return false;
}

} // namespace

// Returns four characters, '0' where no program is found: position 0 for docx or odt, 1 for xlsx,
// 2 and 3 both for ods.
QString office_verfuegbar() {
    QString flags = QStringLiteral("1111");
    if (!desktopHandles(
            {QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"),
             QStringLiteral("application/vnd.oasis.opendocument.text")}))
        flags[0] = u'0';
    if (!desktopHandles(
            {QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")}))
        flags[1] = u'0';
    if (!desktopHandles({QStringLiteral("application/vnd.oasis.opendocument.spreadsheet")})) {
        flags[2] = u'0';
        flags[3] = u'0';
    }
    return flags;
}

} // namespace hx::reports
