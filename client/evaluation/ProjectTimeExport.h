#pragma once

#include "ProjectTimeEvaluation.h"

#include <QString>
#include <functional>

namespace hx::evaluation {

// "Ausgabe" of "Projektdaten Exportieren".
enum class ProjectExportOutput {
    Textdatei,  // semicolon text file, Windows-1252
    MSExcel,    // .xlsx, opened with the desktop's spreadsheet application (else its place is told)
    OpenOffice, // .ods, likewise
};

// A value of an export column as it is written: dates dd.mm.yyyy, times hh:mm:ss, hours and
// minutes with two decimals and a decimal comma.
QString ExportCellText(const db::Value& value, ExportTable::Kind kind);

enum class ExportOutcome { Written, Cancelled, Failed };

// Called before each row with the rows done and the rows in all; false cancels the export.
using ExportProgress = std::function<bool(int done, int total)>;

// Writes the table to fileName: the titles in the first line or row, then every row. A text file is
// written whole or not at all; a spreadsheet (without a file name: a new file of the exports folder)
// is opened with the desktop's application once it is complete. A cancelled export leaves no file; a failure
// is shown through the messages and leaves no file either.
ExportOutcome WriteProjectExport(const ExportTable& table, ProjectExportOutput output,
                                 const QString& fileName, const ExportProgress& progress = {});

} // namespace hx::evaluation
