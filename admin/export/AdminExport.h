#pragma once

#include "PeriodEvaluation.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace hx::admin::exporting {

using evaluation::Decimal;

// The tables of "Auswertung Zeitraum" that can be exported, by their mode number.
enum ExportMode {
    ModeOverview = 1,      // page "Gesamt"
    ModeUserProjects = 2,  // page "User / Projekte"
    ModeUserDays = 3,      // page "User / Tage"
    ModeProjects = 4,      // page "Projekte"
    ModeYear = 8,          // page "Jahresübersicht"
    ModeGroups = 9,        // page "Gruppen"
    ModeMainProjects = 12, // page "Projekte" with "Hauptprojekte"
};

// What the opening window asks for, and the loaded rows the export reads (the one the mode needs).
struct ExportRequest {
    int mode = ModeOverview;
    QString exportFrom, exportTo;                     // dd.mm.yyyy
    bool autoPause = false;                           // pause column
    bool personnelCosts = false;                      // cost column
    bool withPrices = false;                          // price columns (modes 2, 4, 12)
    QString rangeFrom, rangeTo;                       // project bounds (modes 2, 4, 12); the group (mode 9)
    QString employeeName;                             // modes 2, 3
    std::optional<Decimal> hoursPerDay, hoursPerWeek; // KONF_PROJ_TIME_TAG, KONF_PROJ_TIME_WOCHE

    const evaluation::PeriodOverview* overview = nullptr;      // mode 1
    const evaluation::ProjectList* projects = nullptr;         // modes 2, 4, 12
    const evaluation::UserDays* days = nullptr;                // mode 3
    const evaluation::YearOverview* year = nullptr;            // mode 8
    const std::vector<evaluation::GroupRow>* groups = nullptr; // mode 9
};

// One cell of the spreadsheet. Every cell has thin borders unless noBorders.
struct ExportCell {
    enum class Kind { Text, Number, Formula };
    int row = 0;    // 1-based
    int column = 0; // 1-based
    Kind kind = Kind::Text;
    QString text; // Text: as it is; Number: German notation; Formula: "=SUM(B6:B8)"
    bool bold = false;
    int fontSize = 10;
    bool silver = false;
    bool noBorders = false;
};

// One line of the text file: quoted values, or one raw text.
struct ExportLine {
    QStringList values;
};

// A mode's table, ready for either writer.
struct ExportDocument {
    std::vector<ExportLine> lines;
    std::vector<ExportCell> cells;
    int dataRows = 0;
};

// Builds the table of the request's mode; an unknown mode or missing rows give an empty document.
ExportDocument BuildExport(const ExportRequest& request);

enum class ExportOutput { Textdatei = 0, MSExcel = 1, OpenOffice = 2 };
enum class ExportOutcome { Written, NoData, Cancelled, Failed };

inline const QString kKeineDaten = QStringLiteral("Keine Daten gefunden!");

// Called with the rows done and the rows in all; false cancels.
using ExportProgress = std::function<bool(int done, int total)>;

// Writes the document whole or not at all: a table without rows tells "Keine Daten gefunden!" and
// writes nothing; a cancel or a failure (shown through the messages) leaves no file. A
// spreadsheet is opened with the desktop's application once complete.
ExportOutcome WriteExport(const ExportDocument& document, ExportOutput output, const QString& fileName,
                          const ExportProgress& progress = {});

} // namespace hx::admin::exporting
