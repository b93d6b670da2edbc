/*
 * Writes an ExportTable either as lines of a text file or cell by cell into a spreadsheet,
 * formatting every value through ExportCellText. Both writers call the progress callback before
 * each row and once more after the last, and stop with Cancelled as soon as it returns false.
 * WriteProjectExport only picks the writer from the output kind.
 */
#include "ProjectTimeExport.h"

#include "Messages.h"
#include "ReportTable.h"
#include "TTabellenKalkulation.h"
#include "TextExport.h"

namespace hx::evaluation {

namespace {

using reports::Rand;
using reports::TTabellenKalkulation;

const std::vector<Rand> kAllEdges{
    {reports::KanteLinks | reports::KanteRechts | reports::KanteOben | reports::KanteUnten, 0}};
constexpr int kSilver = 0xC0C0C0;

// An empty callback never cancels. For three rows the calls are (0,3), (1,3), (2,3) and a final
// (3,3).
bool proceed(const ExportProgress& progress, int done, int total) {
    return !progress || progress(done, total);
}

// All lines are collected in memory and saved only at the end, so a cancel at any check writes
// nothing.
ExportOutcome writeText(const ExportTable& table, const QString& fileName, const ExportProgress& progress) {
    reports::TextExport text;
    QStringList line;
    for (const ExportTable::Column& c : table.columns)
        line << c.title;
    text.addLine(line);
    const int total = int(table.rows.size());
    for (int r = 0; r < total; ++r) {
        if (!proceed(progress, r, total)) return ExportOutcome::Cancelled;
        line.clear();
        for (std::size_t c = 0; c < table.columns.size(); ++c)
            line << ExportCellText(table.rows[r][c], table.columns[c].kind);
        text.addLine(line);
    }
    if (!proceed(progress, total, total)) return ExportOutcome::Cancelled;
    if (!text.save(fileName)) return ExportOutcome::Failed;
    // The warning about replaced characters comes after the file is saved and does not change the
    // outcome.
    if (text.replacedCharacters()) Messages::warn(reports::TextExport::replacedMessage(text.replacedCount()));
    return ExportOutcome::Written;
}

ExportOutcome writeSheet(const ExportTable& table, int backend, const QString& fileName,
                         const ExportProgress& progress) {
    // starten must succeed before any cell is written; if it fails, nothing is written.
    TTabellenKalkulation sheet(backend, fileName);
    if (!sheet.starten()) return ExportOutcome::Failed;
    const QString plain = QStringLiteral("000");
    // Titles go to row 1. Data row r goes to sheet row r + 2 and column c to c + 1, so the first
    // data row lands in row 2, column 1.
    for (std::size_t c = 0; c < table.columns.size(); ++c)
        sheet.zelle_schreiben(1, int(c) + 1, kAllEdges, kSilver, QStringLiteral("100"), QString(), 10, 0,
                              reports::ZelleText, table.columns[c].title);
    const int total = int(table.rows.size());
    for (int r = 0; r < total; ++r) {
        if (!proceed(progress, r, total)) {
            sheet.beenden();
            return ExportOutcome::Cancelled;
        }
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            const ExportTable::Kind kind = table.columns[c].kind;
            // Decimal columns are written as ZelleZahl2 cells and all other kinds as text, each
            // from the same German text.
            sheet.zelle_schreiben(r + 2, int(c) + 1, kAllEdges, -1, plain, QString(), 10, 0,
                                  kind == ExportTable::Kind::Decimal ? reports::ZelleZahl2
                                                                     : reports::ZelleText,
                                  ExportCellText(table.rows[r][c], kind));
        }
        if (sheet.fehlgeschlagen()) return ExportOutcome::Failed;
    }
    if (!proceed(progress, total, total)) {
        sheet.beenden();
        return ExportOutcome::Cancelled;
    }
    // Once every row is written, only abschliessen decides between Written and Failed.
    return sheet.abschliessen() ? ExportOutcome::Written : ExportOutcome::Failed;
}

} // namespace

QString ExportCellText(const db::Value& value, ExportTable::Kind kind) {
    // Decimals are formatted with 2 places; every other kind passes -1 to germanText.
    return reports::ReportCell::fromValue(value).germanText(kind == ExportTable::Kind::Decimal ? 2 : -1);
}

ExportOutcome WriteProjectExport(const ExportTable& table, ProjectExportOutput output,
                                 const QString& fileName, const ExportProgress& progress) {
    switch (output) {
    case ProjectExportOutput::Textdatei:
        return writeText(table, fileName, progress);
    case ProjectExportOutput::MSExcel:
        return writeSheet(table, TTabellenKalkulation::MSExcel, fileName, progress);
    case ProjectExportOutput::OpenOffice:
        return writeSheet(table, TTabellenKalkulation::OOCalc, fileName, progress);
    }
    // Reached only for an output value outside the enum.
    return ExportOutcome::Failed;
}

} // namespace hx::evaluation
