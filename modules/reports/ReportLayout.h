#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace hx::reports {

// The declared form of a printed report, read from a JSON file in the folder "Reports" beside the
// programs so that a company can adapt it: the page, a title, lines of header values, the columns
// taken from a report table and the sums printed at the end.
//
//   {
//     "page":    {"orientation": "portrait", "margins_mm": {"left": 15, "top": 15, "right": 15, "bottom":
//     15}}, "title":   "Projektzeiten je Tag", "header":  [{"field": "Ueberschrift", "style": "title"},
//     {"field": "username", "label": "Mitarbeiter: "}], "columns": [{"field": "Stunden", "caption":
//     "Stunden", "width_mm": 25, "align": "right", "format": "#0.00"}], "sums":    [{"column": "Stunden",
//     "label": "Summe"}, {"field": "summe", "label": "Gesamtarbeitszeit:"}]
//   }
//
// "field" of a header line or a sum names a header value; "field" of a column names a column of the
// report table (its title). A column the table does not have is left out of the print, so one
// layout serves tables with fewer columns. A text wider than its column goes on in further lines
// of its row. "format" is a date or time pattern ("dd.MM.yyyy",
// "hh:mm") for date and time cells and "#0.00" (the number of decimals) for numbers.
struct ReportLayout {
    enum class Align { Left, Center, Right };
    enum class Style { Normal, Bold, Title };
    enum class Orientation { Portrait, Landscape };

    struct HeaderLine {
        QString field;
        QString label; // printed before the value
        Style style = Style::Normal;
        Align align = Align::Left;
    };
    struct Column {
        QString field;
        QString caption;
        double widthMm = 30;
        Align align = Align::Left;
        QString format;
    };
    struct Sum {
        QString column; // a sum of this column, printed beneath it
        QString field;  // or a header value on a line of its own
        QString label;
    };

    Orientation orientation = Orientation::Portrait;
    double marginLeftMm = 15, marginTopMm = 15, marginRightMm = 15, marginBottomMm = 15;
    QString title;
    std::vector<HeaderLine> header;
    std::vector<Column> columns;
    std::vector<Sum> sums;

    // The file of a report by its name: Reports/<name>.json beside the running program, else in
    // an installation's places (FindProgramFile).
    static QString defaultFile(const QString& name);
    // The file of a report: folder + name + ".json".
    static QString filePath(const QString& folder, const QString& name);

    // The layout of a file, or none with a German message in error: a missing file, one that is no
    // regular file or larger than 1 MB, a file that is no JSON, and a layout that lacks columns or
    // has values of a wrong kind or range (a number format of more than kMaxDecimals) are refused.
    static std::optional<ReportLayout> load(const QString& fileName, QString* error);
    static std::optional<ReportLayout> fromJson(const QByteArray& json, const QString& fileName,
                                                QString* error);

    // The most decimals a number format may ask for (more would not fit the exact numbers printed).
    static constexpr int kMaxDecimals = 6;
    // The decimals a "#0.00" format asks for; -1 when it names none.
    static int decimalsOf(const QString& format);
};

} // namespace hx::reports
