/*
 * Translates the German number formats of report cells into the notation of the xlsx file format
 * and renders values with them, converts the engine's 0x00BBGGRR colours, reads numbers typed in
 * German notation, and handles cell formulas. Formula::parse splits an A1 formula into tokens and
 * lets FormulaEvaluator walk them once without cell values to reject bad syntax. The kept tokens
 * are later written back as xlsx or OpenFormula text, or evaluated by the same recursive descent
 * with a callback that supplies cell numbers. An evaluation ends in one of three states: a number,
 * an error text such as "#DIV/0!", or "not known" for anything this evaluator does not compute.
 */
#include "SheetCells.h"

#include "db/Value.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace hx::reports {

namespace NumberFormats {

namespace {

// The characters that make up a number pattern; whatever surrounds a run of them is literal text.
bool isPatternChar(QChar c) {
    return c == u'#' || c == u'0' || c == u'.' || c == u',';
}

// Splits a section into colour, text before, pattern and text after.
void splitSection(QString s, QString& colour, QString& prefix, QString& pattern, QString& suffix) {
    colour.clear();
    // A colour tag counts only at the very start of the section; its brackets are dropped and the
    // name between them is kept as written, e.g. "Rot".
    static const QRegularExpression colourTag(QStringLiteral("^\\[([^\\]]*)\\]"));
    if (const auto m = colourTag.match(s); m.hasMatch()) {
        colour = m.captured(1);
        s.remove(0, m.capturedLength());
    }
    // The prefix is everything before the first pattern character, and the pattern is the first
    // unbroken run of them: "[Rot]-#.##0,00 €" yields prefix "-", pattern "#.##0,00" and suffix "
    // €". A point or comma further on lands in the suffix.
    int first = 0;
    while (first < s.size() && !isPatternChar(s[first]))
        ++first;
    int last = first;
    while (last < s.size() && isPatternChar(s[last]))
        ++last;
    prefix = s.left(first);
    pattern = s.mid(first, last - first);
    suffix = s.mid(last);
}

// Quotes literal text for an xlsx format code: each run of other characters is wrapped in double
// quotes, while spaces, minus signs and parentheses stay bare, so " €" becomes a space followed by
// "€" in quotes.
QString xlsxLiteral(const QString& text) {
    QString out, run;
    auto flush = [&] {
        if (!run.isEmpty()) out += u'"' + run + u'"';
        run.clear();
    };
    for (QChar c : text) {
        if (c == u' ' || c == u'-' || c == u'(' || c == u')') {
            flush();
            out += c;
        } else {
            run += c;
        }
    }
    flush();
    return out;
}

// Maps the German colour names to the English tag names, ignoring case; a name not in the list is
// returned unchanged.
QString colourName(const QString& german) {
    static const std::pair<const char*, const char*> names[] = {
        {"rot", "Red"},       {"blau", "Blue"},  {"grün", "Green"},      {"gelb", "Yellow"},
        {"schwarz", "Black"}, {"weiß", "White"}, {"magenta", "Magenta"}, {"zyan", "Cyan"}};
    for (const auto& [de, en] : names)
        if (german.compare(QString::fromUtf8(de), Qt::CaseInsensitive) == 0) return QString::fromUtf8(en);
    return german;
}

// Looks up the html value of an English colour name, with case significant; an unknown name gives
// an empty string, which leaves Section::colour empty.
QString htmlOfColourName(const QString& english) {
    static const std::pair<const char*, const char*> names[] = {
        {"Red", "#ff0000"},   {"Blue", "#0000ff"},  {"Green", "#00ff00"},   {"Yellow", "#ffff00"},
        {"Black", "#000000"}, {"White", "#ffffff"}, {"Magenta", "#ff00ff"}, {"Cyan", "#00ffff"}};
    for (const auto& [en, html] : names)
        if (english == QLatin1String(en)) return QString::fromLatin1(html);
    return {};
}

} // namespace

// Each ';'-separated section is split and rebuilt: the colour tag is translated, prefix and suffix
// are quoted, and point and comma are swapped in the pattern so that they take the xlsx meaning of
// grouping and decimal separator; "#.##0,00" becomes "#,##0.00".
QString toXlsx(const QString& german) {
    QStringList out;
    for (const QString& s : german.split(u';')) {
        QString colour, prefix, pattern, suffix;
        splitSection(s, colour, prefix, pattern, suffix);
        QString p;
        for (QChar c : pattern)
            p += c == u'.' ? u',' : c == u',' ? u'.' : c;
        out << (colour.isEmpty() ? QString() : u'[' + colourName(colour) + u']') + xlsxLiteral(prefix) + p +
                   xlsxLiteral(suffix);
    }
    return out.join(u';');
}

// The integer part is what precedes the first comma. A point in it turns grouping on, its zeros
// give the minimum number of integer digits, and the zeros after the comma give the decimals.
// "#.##0,00" gives grouping, 1 integer digit and 2 decimals; "0" gives 1 and 0.
std::vector<Section> sections(const QString& german) {
    std::vector<Section> out;
    for (const QString& s : german.split(u';')) {
        Section sec;
        QString colour, pattern;
        splitSection(s, colour, sec.prefix, pattern, sec.suffix);
        if (!colour.isEmpty()) sec.colour = htmlOfColourName(colourName(colour));
        const qsizetype comma = pattern.indexOf(u',');
        const QString integer = comma < 0 ? pattern : pattern.left(comma);
        sec.grouping = integer.contains(u'.');
        sec.integerDigits = int(integer.count(u'0'));
        sec.decimals = comma < 0 ? 0 : int(pattern.mid(comma + 1).count(u'0'));
        out.push_back(sec);
    }
    return out;
}

QString display(double value, const QString& german) {
    const auto secs = sections(german);
    if (secs.empty()) return {};
    // A second section is used for negative values and then shows the magnitude, so its own prefix
    // supplies the sign. Example with kCurrency and -1234.5: section 1 is chosen, shown is 1234.5,
    // digits are "1234.50", the integer part is grouped to "1.234", and the result is "-1.234,50
    // €".
    const bool negativeSection = value < 0 && secs.size() > 1;
    const Section& s = negativeSection ? secs[1] : secs[0];
    const double shown = negativeSection ? -value : value;
    // Rounded to the section's decimals with a point as decimal separator; the sign is dropped
    // here and added back below.
    QString digits = QString::number(std::fabs(shown), 'f', s.decimals);
    QString integer = digits.section(u'.', 0, 0), fraction = digits.section(u'.', 1);
    // Padded with zeros up to the minimum integer digits; when none are required a lone "0" is
    // removed, so 0.5 under "#,00" shows ",50".
    while (integer.size() < s.integerDigits)
        integer.prepend(u'0');
    if (integer == QLatin1String("0") && s.integerDigits == 0) integer.clear();
    // Points go in every three digits counted from the right: "1234567" becomes "1.234.567".
    if (s.grouping)
        for (qsizetype i = integer.size() - 3; i > 0; i -= 3)
            integer.insert(i, u'.');
    QString number = integer + (s.decimals > 0 ? u',' + fraction : QString());
    // Only a one-section format gets here with a negative value. A value that rounds to zero at
    // the shown decimals gets no minus, so -0.004 under "0,00" shows "0,00".
    if (shown < 0 && std::round(std::fabs(shown) * std::pow(10, s.decimals)) != 0) number.prepend(u'-');
    return s.prefix + number + s.suffix;
}

} // namespace NumberFormats

// Lowercase hex, padded to six digits: 0x0000FF, which is red in 0x00BBGGRR, gives "#ff0000".
QString htmlColour(int bbggrr) {
    return QStringLiteral("#%1").arg(rgbColour(bbggrr), 6, 16, QLatin1Char('0'));
}

// The top byte is masked off and the low and high bytes change places; the middle (green) byte
// stays where it is.
std::uint32_t rgbColour(int bbggrr) {
    const std::uint32_t c = std::uint32_t(bbggrr) & 0xFFFFFF;
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

std::optional<double> parseGermanNumber(const QString& input) {
    QString text = input;
    // The euro sign, spaces and no-break spaces are removed wherever they stand, so "12,50 €" is
    // read as "12,50".
    text.remove(u'€').remove(u' ').remove(QChar(0xA0));
    if (text.isEmpty()) return std::nullopt;
    // A comma, or points in groups of exactly three ("1.500", "-12.345.678"), mark German
    // notation. The whole text must then fit that notation, and the grouping points are dropped,
    // so "1.234,50" becomes "1234,50". A text like "1.5" matches neither test and keeps its point.
    static const QRegularExpression grouped(QStringLiteral("^[-+]?\\d{1,3}(\\.\\d{3})+$"));
    if (text.contains(u',') || grouped.match(text).hasMatch()) {
        static const QRegularExpression german(QStringLiteral("^[-+]?(\\d{1,3}(\\.\\d{3})+|\\d*)(,\\d*)?$"));
        if (!german.match(text).hasMatch()) return std::nullopt;
        text.remove(u'.');
    }
    const auto d = db::Decimal::parse(text);
    if (d) return d->toDouble();
    // More digits than an exact decimal holds: the nearest double.
    bool ok = false;
    const double v = QString(text).replace(u',', u'.').toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// Bijective base 26 over the 1-based number. Column 27 gives c = 28 and the letter (27 % 26) =
// 'B', then c = 1 gives 'A', so the name is "AB"; column 0 gives "A".
QString columnName(int column) {
    QString name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

namespace {

// Accepts references in any case, with an optional '$' before the column and before the row, 1–3
// letters and 1–7 digits. The letters count in bijective base 26, so "ab12" gives col 27 and row
// 11, both 0-based. A row of 0 in the text gives -1 and is refused.
bool parseRef(const QString& text, int& row, int& col) {
    static const QRegularExpression ref(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?(\\d{1,7})$"));
    const auto m = ref.match(text);
    if (!m.hasMatch()) return false;
    col = 0;
    for (QChar c : m.captured(1).toUpper())
        col = col * 26 + (c.unicode() - u'A' + 1);
    --col;
    row = m.captured(2).toInt() - 1;
    return row >= 0;
}

} // namespace

// Recursive descent over the tokens; checks the syntax, and computes the value when asked.
class FormulaEvaluator {
public:
    // known false means the value cannot be computed here (a text, a comparison, an unknown name
    // or function); a non-empty error takes precedence over both value and known.
    struct Result {
        bool known = true;
        double value = 0;
        QString error;
    };

    // Without a cell function every reference reads 0, which is how parse checks the syntax.
    FormulaEvaluator(const std::vector<Formula::Token>& tokens, const std::function<double(int, int)>* cell)
        : t_(tokens), cell_(cell) {}

    // Succeeds only when the grammar matched and every token was consumed, so "=1 2" is refused.
    bool run(Result& result) {
        result = expression();
        return ok_ && pos_ == t_.size();
    }

private:
    using Token = Formula::Token;
    const Token* peek() const { return pos_ < t_.size() ? &t_[pos_] : nullptr; }
    bool isOp(const char* op) const {
        const Token* k = peek();
        return k && k->kind == Token::Op && k->text == QLatin1String(op);
    }
    bool accept(Token::Kind kind) {
        const Token* k = peek();
        if (!k || k->kind != kind) return false;
        ++pos_;
        return true;
    }
    double cellValue(int row, int col) const { return cell_ ? (*cell_)(row, col) : 0; }

    // The first operand's error wins, then the second's; the value counts as known only when both
    // sides are known.
    static Result combine(const Result& a, const Result& b, double value) {
        if (!a.error.isEmpty()) return a;
        if (!b.error.isEmpty()) return b;
        return {a.known && b.known, value, {}};
    }

    // Comparisons and '&' bind loosest and produce no computed value: the result becomes unknown
    // but keeps any error of its operands.
    Result expression() {
        Result r = additive();
        while (isOp("=") || isOp("<") || isOp(">") || isOp("<=") || isOp(">=") || isOp("<>") || isOp("&")) {
            ++pos_;
            r = combine(r, additive(), 0);
            r.known = false;
        }
        return r;
    }
    Result additive() {
        Result r = multiplicative();
        while (isOp("+") || isOp("-")) {
            const bool plus = isOp("+");
            ++pos_;
            const Result b = multiplicative();
            r = combine(r, b, plus ? r.value + b.value : r.value - b.value);
        }
        return r;
    }
    Result multiplicative() {
        Result r = power();
        while (isOp("*") || isOp("/")) {
            const bool times = isOp("*");
            ++pos_;
            const Result b = power();
            // Division by a known zero, with no error on the left, gives "#DIV/0!". A divisor that
            // is unknown or carries an error goes through combine instead, which keeps the first
            // error and marks the result unknown.
            if (!times && b.known && b.error.isEmpty() && b.value == 0 && r.error.isEmpty())
                r = {true, 0, QStringLiteral("#DIV/0!")};
            else
                r = combine(r, b, times ? r.value * b.value : r.value / b.value);
        }
        return r;
    }
    // Chains to the left, so "2^3^2" is (2^3)^2 = 64. Unary minus binds tighter, so "-2^2" is 4.
    Result power() {
        Result r = unary();
        while (isOp("^")) {
            ++pos_;
            const Result b = unary();
            r = combine(r, b, std::pow(r.value, b.value));
        }
        return r;
    }
    Result unary() {
        if (isOp("-") || isOp("+")) {
            const bool minus = isOp("-");
            ++pos_;
            Result r = unary();
            if (minus) r.value = -r.value;
            return r;
        }
        return primary();
    }
    Result primary() {
        const Token* k = peek();
        if (!k) return fail();
        ++pos_;
        switch (k->kind) {
        case Token::Number:
            // Read with a point as decimal separator, just as the tokenizer captured it.
            return {true, k->text.toDouble(), {}};
        case Token::Ref:
            // A single cell is read through the callback with 0-based row and column.
            return {true, cellValue(k->row1, k->col1), {}};
        case Token::String:
            return {false, 0, {}};
        case Token::Open: {
            Result r = expression();
            if (!accept(Token::Close)) return fail();
            return r;
        }
        case Token::Name:
            // A name followed by '(' is a call; a bare name that is not an A1 reference stays
            // unknown.
            if (accept(Token::Open)) return function(k->text.toUpper());
            return {false, 0, {}};
        // A range outside a function argument, an operator, a separator or ')' cannot start an
        // operand.
        default:
            return fail();
        }
    }
    // Arguments are parsed for any name, but only SUM, MIN, MAX and AVERAGE give a known value;
    // any other name keeps value 0 and known false.
    Result function(const QString& name) {
        const bool known = name == QLatin1String("SUM") || name == QLatin1String("MIN") ||
                           name == QLatin1String("MAX") || name == QLatin1String("AVERAGE");
        Result r{known, 0, {}};
        double sum = 0, lo = std::numeric_limits<double>::infinity(), hi = -lo;
        int count = 0;
        auto take = [&](double v) {
            sum += v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            ++count;
        };
        if (!accept(Token::Close)) {
            do {
                const Token* k = peek();
                // A range counts only as a whole argument, so "SUM(B1:B3+1)" fails at the closing
                // check. Reversed corners such as B8:B6 are walked from the smaller to the larger
                // index, visiting each cell once.
                if (k && k->kind == Token::Range) {
                    ++pos_;
                    for (int row = std::min(k->row1, k->row2); row <= std::max(k->row1, k->row2); ++row)
                        for (int col = std::min(k->col1, k->col2); col <= std::max(k->col1, k->col2); ++col)
                            take(cellValue(row, col));
                } else {
                    const Result a = expression();
                    // An expression argument passes on the first error and any unknown state, and
                    // its value is still collected.
                    if (!a.error.isEmpty() && r.error.isEmpty()) r.error = a.error;
                    r.known = r.known && a.known;
                    take(a.value);
                }
            } while (accept(Token::Separator));
            if (!accept(Token::Close)) return fail();
        }
        // With no values, SUM gives 0, MIN and MAX give 0, and AVERAGE gives "#DIV/0!".
        if (name == QLatin1String("SUM"))
            r.value = sum;
        else if (name == QLatin1String("MIN"))
            r.value = count ? lo : 0;
        else if (name == QLatin1String("MAX"))
            r.value = count ? hi : 0;
        else if (name == QLatin1String("AVERAGE")) {
            if (count)
                r.value = sum / count;
            else if (r.error.isEmpty())
                r.error = QStringLiteral("#DIV/0!");
        }
        return r;
    }
    // Marks the whole run as failed; the returned value is unknown so that the callers can go on
    // unwinding.
    Result fail() {
        ok_ = false;
        return {false, 0, {}};
    }

    const std::vector<Token>& t_;
    const std::function<double(int, int)>* cell_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// Splits the text after a leading '=' (blanks around it ignored) into tokens. Blanks between
// tokens are skipped, and a character that starts no token means the text is no formula.
std::optional<Formula> Formula::parse(const QString& input) {
    QString text = input.trimmed();
    if (!text.startsWith(u'=')) return std::nullopt;
    text.remove(0, 1);
    Formula f;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Numbers use a point as decimal separator and may start with it (".5") or carry an
        // exponent ("1e-3").
        if (c.isDigit() || (c == u'.' && i + 1 < text.size() && text[i + 1].isDigit())) {
            static const QRegularExpression number(QStringLiteral("\\d*\\.?\\d+([eE][-+]?\\d+)?|\\d+\\.?"));
            const auto m = number.match(text, i, QRegularExpression::NormalMatch,
                                        QRegularExpression::AnchorAtOffsetMatchOption);
            f.tokens_.push_back({Token::Number, m.captured(), 0, 0, 0, 0});
            i += m.capturedLength();
            continue;
        }
        // A word runs over letters, digits, '$', '_' and '.'. Unless '(' follows it, a word that
        // reads as an A1 reference becomes an uppercased Ref, or a Range when ':' and a second
        // reference follow ("b6:b8" -> "B6:B8"). A ':' with no valid reference after it refuses
        // the whole text. Other words become Names.
        if (c.isLetter() || c == u'$' || c == u'_') {
            qsizetype j = i;
            while (j < text.size() &&
                   (text[j].isLetterOrNumber() || text[j] == u'$' || text[j] == u'_' || text[j] == u'.'))
                ++j;
            const QString word = text.mid(i, j - i);
            Token t{Token::Name, word.toUpper(), 0, 0, 0, 0};
            const bool call = j < text.size() && text[j] == u'(';
            if (!call && parseRef(word, t.row1, t.col1)) {
                t.kind = Token::Ref;
                t.text = word.toUpper();
                if (j < text.size() && text[j] == u':') {
                    qsizetype k = j + 1;
                    while (k < text.size() && (text[k].isLetterOrNumber() || text[k] == u'$'))
                        ++k;
                    if (parseRef(text.mid(j + 1, k - j - 1), t.row2, t.col2)) {
                        t.kind = Token::Range;
                        t.text += u':' + text.mid(j + 1, k - j - 1).toUpper();
                        j = k;
                    } else {
                        return std::nullopt;
                    }
                }
            }
            f.tokens_.push_back(t);
            i = j;
            continue;
        }
        // A string ends at the next single quote. A doubled quote stands for one quote in the
        // token text, and a missing closing quote refuses the text.
        if (c == u'"') {
            qsizetype j = i + 1;
            QString s;
            for (;; ++j) {
                if (j >= text.size()) return std::nullopt;
                if (text[j] == u'"') {
                    if (j + 1 < text.size() && text[j + 1] == u'"') {
                        s += u'"';
                        ++j;
                        continue;
                    }
                    break;
                }
                s += text[j];
            }
            f.tokens_.push_back({Token::String, s, 0, 0, 0, 0});
            i = j + 1;
            continue;
        }
        if (c == u'(' || c == u')') {
            f.tokens_.push_back({c == u'(' ? Token::Open : Token::Close, QString(c), 0, 0, 0, 0});
            ++i;
            continue;
        }
        // Both ',' and ';' separate arguments, and both are stored as ','.
        if (c == u',' || c == u';') {
            f.tokens_.push_back({Token::Separator, QStringLiteral(","), 0, 0, 0, 0});
            ++i;
            continue;
        }
        if (QStringLiteral("+-*/^&=<>").contains(c)) {
            QString op(c);
            // '<=', '>=' and '<>' are each read as one operator.
            if ((c == u'<' || c == u'>') && i + 1 < text.size() &&
                (text[i + 1] == u'=' || (c == u'<' && text[i + 1] == u'>')))
                op += text[i + 1];
            f.tokens_.push_back({Token::Op, op, 0, 0, 0, 0});
            i += op.size();
            continue;
        }
        return std::nullopt;
    }
    FormulaEvaluator::Result r;
    // An empty formula ("=") is refused, and the tokens must pass a full evaluator run, which
    // catches unbalanced parentheses and dangling operators.
    if (f.tokens_.empty() || !FormulaEvaluator(f.tokens_, nullptr).run(r)) return std::nullopt;
    return f;
}

// Joins the token texts with no '=' and no blanks, re-quoting strings with their inner quotes
// doubled: "= sum(b6:b8) / 60" gives "SUM(B6:B8)/60".
QString Formula::xlsx() const {
    QString out;
    for (const Token& t : tokens_) {
        if (t.kind == Token::String) {
            out += u'"' + QString(t.text).replace(u'"', QStringLiteral("\"\"")) + u'"';
        } else {
            out += t.text;
        }
    }
    return out;
}

// References go in brackets with a leading point and ranges become "[.B6:.B8]", with any '$' signs
// kept inside the brackets; separators become ';'.
QString Formula::openFormula() const {
    QString out = QStringLiteral("of:=");
    for (const Token& t : tokens_) {
        switch (t.kind) {
        case Token::Ref:
            out += QStringLiteral("[.") + t.text + u']';
            break;
        case Token::Range:
            out += QStringLiteral("[.") + t.text.section(u':', 0, 0) + QStringLiteral(":.") +
                   t.text.section(u':', 1) + u']';
            break;
        case Token::Separator:
            out += u';';
            break;
        case Token::String:
            out += u'"' + QString(t.text).replace(u'"', QStringLiteral("\"\"")) + u'"';
            break;
        default:
            out += t.text;
        }
    }
    return out;
}

std::optional<double> Formula::evaluate(const std::function<double(int, int)>& value, QString* error) const {
    FormulaEvaluator::Result r;
    FormulaEvaluator(tokens_, &value).run(r);
    // An error is reported even when the result is otherwise unknown; without one, an unknown
    // result gives nullopt and leaves *error untouched.
    if (!r.error.isEmpty()) {
        if (error) *error = r.error;
        return std::nullopt;
    }
    if (!r.known) return std::nullopt;
    return r.value;
}

} // namespace hx::reports
