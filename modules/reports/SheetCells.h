#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace hx::reports {

// Number formats of the spreadsheet cells, in the German notation the users know from their
// spreadsheet ("#.##0,00 €;[Rot]-#.##0,00 €"), translated for each file format.
namespace NumberFormats {
inline const QString kCurrency = QStringLiteral("#.##0,00 €;[Rot]-#.##0,00 €");
inline const QString kTwoDecimals = QStringLiteral("#.##0,00");
inline const QString kInteger = QStringLiteral("0");
inline const QString kFiveDecimals = QStringLiteral("#.##0,00000");

// "#.##0,00 €;[Rot]-#.##0,00 €" -> "#,##0.00 \"€\";[Red]-#,##0.00 \"€\"".
QString toXlsx(const QString& german);

// One section of a format: colour, text before, the number, text after.
struct Section {
    QString colour; // "#ff0000" or empty
    QString prefix;
    bool grouping = false;
    int integerDigits = 1;
    int decimals = 0;
    QString suffix;
};
std::vector<Section> sections(const QString& german);
// The value as the format shows it in German notation ("-1.234,50 €").
QString display(double value, const QString& german);
} // namespace NumberFormats

// Look of a cell. Colours are 0x00BBGGRR; background -1 means no fill. A border holds the line
// code (0 continuous ... 10) of an edge, or -1 for none.
struct CellStyle {
    enum Edge { Left, Right, Top, Bottom };
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QString fontName; // empty: the application's default font
    int fontSize = 10;
    int fontColour = 0;
    int background = -1;
    std::array<int, 4> borders{-1, -1, -1, -1};
    QString numberFormat; // German notation, empty for none

    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// "#RRGGBB" of a 0x00BBGGRR colour.
QString htmlColour(int bbggrr);
// 0xRRGGBB of a 0x00BBGGRR colour.
std::uint32_t rgbColour(int bbggrr);

// A number in the notation of the German users: "1.234,50", "1234,5", "-3", "12,50 €"; a text
// with points only reads "1.500" as 1500 and "1.5" as 1.5. nullopt when it is no number.
std::optional<double> parseGermanNumber(const QString& text);

// One cell on its way to a file.
struct SheetCell {
    enum class Kind { Blank, Text, Number, Formula };
    int column = 0; // 0-based
    int style = 0;  // index into the engine's styles
    Kind kind = Kind::Blank;
    QString text;            // Text: the string; Formula: the formula in A1 notation without "="
    double number = 0;       // Number, and the computed result of a formula
    bool valueKnown = false; // Formula: number holds its result
    QString errorValue;      // Formula: "#DIV/0!" etc. when its result is an error
    std::shared_ptr<const class Formula> formula;
};

// A formula in A1 notation as the callers write it ("=SUM(B6:B8)/60", "=B14*E15"): checked,
// translated to OpenFormula for OpenDocument, and computed from the numbers of the sheet.
class Formula {
public:
    // nullopt when the text is no formula this engine can write (unbalanced, a dangling operator).
    static std::optional<Formula> parse(const QString& text);

    QString xlsx() const;        // "SUM(B6:B8)/60"
    QString openFormula() const; // "of:=SUM([.B6:.B8])/60"
    // The result, nullopt when it cannot be computed here (an unknown function); *error gets
    // "#DIV/0!" on a division by zero. value(row, column) gives a cell's number (0-based), 0 for
    // empty and text cells.
    std::optional<double> evaluate(const std::function<double(int, int)>& value, QString* error) const;

private:
    struct Token {
        enum Kind { Number, Ref, Range, Name, Op, Open, Close, Separator, String } kind;
        QString text;
        int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
    };
    std::vector<Token> tokens_;
    friend class FormulaEvaluator;
};

// "A" -> 0, "AB" -> 27; and back.
QString columnName(int column);

} // namespace hx::reports
