#pragma once

#include "PeriodBookings.h"
#include "PeriodEvaluation.h"
#include "TextExport.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace hx::admin::exporting {

using evaluation::Decimal;

// The tables of "Auswertung Zeitraum" and its detail windows that can be exported, by their mode
// number.
enum ExportMode {
    ModeOverview = 1,          // page "Gesamt"
    ModeUserProjects = 2,      // page "User / Projekte"
    ModeUserDays = 3,          // page "User / Tage"
    ModeProjects = 4,          // page "Projekte"
    ModeUserProjectDetail = 5, // a user's bookings of one project
    ModeUserDayDetail = 6,     // a user's bookings of the period's days
    ModeProjectDetail = 7,     // the bookings of one project, with its price
    ModeYear = 8,              // page "Jahresübersicht"
    ModeGroups = 9,            // page "Gruppen"
    ModeProjectsDetail = 10,   // the bookings of all projects or of a main project, in project groups
    ModeMainProjects = 12,     // page "Projekte" with "Hauptprojekte"
    ModeUserDayBookings = 13,  // page "User / Tage", "Export Det.": bookings with their day's figures
};

// Sort orders of the project detail (mode 10); the two by project first get a sum per project.
enum ExportSort { SortByDate = 0, SortByUser = 1, SortByProjectDate = 2, SortByProjectUser = 3 };

// The configuration the export reads when its window is shown.
struct ExportSettings {
    bool projectPrices = false;                       // KONF_PROJ_PREIS
    bool projectTotal = false;                        // KONF_PROJ_SUMGES: mode 7's price row
    bool sumTimes = false;                            // KONF_PROJ_ZEITSUM: mode 7's time row
    std::optional<Decimal> hoursPerDay, hoursPerWeek; // KONF_PROJ_TIME_TAG, KONF_PROJ_TIME_WOCHE
};
ExportSettings LoadExportSettings(db::Transaction& transaction);

// What the opening window asks for, and the loaded rows the export reads (the one the mode needs).
struct ExportRequest {
    int mode = ModeOverview;
    QString exportFrom, exportTo; // dd.mm.yyyy
    bool autoPause = false;       // pause column
    bool personnelCosts = false;  // cost column
    bool withPrices = false;      // price columns (modes 2, 4, 12)
    bool withNotes = false;       // note column (modes 5, 6, 7, 10)
    QString rangeFrom, rangeTo;   // project bounds (modes 2, 4, 12); the project (mode 5);
                                  // the group (mode 9)
    QString employeeName;         // modes 2, 3, 5, 6, 13
    QString projectName;          // the project or "Alle Projekte" (modes 7, 10)
    int sortIndex = SortByDate;   // ExportSort of the bookings (mode 10)
    std::optional<Decimal> hoursPerDay, hoursPerWeek; // KONF_PROJ_TIME_TAG, KONF_PROJ_TIME_WOCHE
    bool projectPrices = false, projectTotal = false, sumTimes = false; // as ExportSettings (mode 7)

    const evaluation::PeriodOverview* overview = nullptr;      // mode 1
    const evaluation::ProjectList* projects = nullptr;         // modes 2, 4, 12
    const evaluation::UserDays* days = nullptr;                // mode 3
    const evaluation::YearOverview* year = nullptr;            // mode 8
    const std::vector<evaluation::GroupRow>* groups = nullptr; // mode 9
    // Modes 5, 6, 7, 10 and 13, in the order of their list (13: by date, with the user's days in
    // `days`). Mode 7 prices by the first booking's project price and type.
    const std::vector<evaluation::PeriodBooking>* bookings = nullptr;

    void apply(const ExportSettings& settings);
};

enum class ExportOutput { Textdatei = 0, MSExcel = 1, OpenOffice = 2 };

// One cell of the spreadsheet. Every cell has thin borders unless noBorders.
struct ExportCell {
    enum class Kind : std::uint8_t { Text, Number, Formula };
    int row = 0;    // 1-based
    int column = 0; // 1-based
    QString text;   // Text: as it is; Number: German notation; Formula: "=SUM(B6:B8)"
    Kind kind = Kind::Text;
    bool bold = false;
    bool silver = false;
    bool noBorders = false;
    std::uint8_t fontSize = 10;
};

// A mode's table as one output takes it: the text file, encoded line by line as it is laid out,
// or the cells of a spreadsheet.
struct ExportDocument {
    reports::TextExport text;
    std::vector<ExportCell> cells;
    int dataRows = 0;
};

// Builds the table of the request's mode for the output; an unknown mode or missing rows give an
// empty document.
ExportDocument BuildExport(const ExportRequest& request, ExportOutput output);

enum class ExportOutcome { Written, NoData, Cancelled, Failed };

inline const QString kKeineDaten = QStringLiteral("Keine Daten gefunden!");

// Called with the rows done and the rows in all; false cancels.
using ExportProgress = std::function<bool(int done, int total)>;

// Writes the document, built for the same output, whole or not at all: a table without rows
// tells "Keine Daten gefunden!" and writes nothing; a cancel or a failure (shown through the
// messages) leaves no file. A spreadsheet is opened with the desktop's application once complete;
// without one its place is told.
ExportOutcome WriteExport(const ExportDocument& document, ExportOutput output, const QString& fileName,
                          const ExportProgress& progress = {});

} // namespace hx::admin::exporting
