/*
 * Lets a QDoubleSpinBox read and write German decimal text. validate, valueFromText and fixup
 * first strip the prefix and suffix with bare, then read the text with ReadDecimal; textFromValue
 * writes through GermanNumber. decimal and setDecimal move the double value to and from a
 * db::Decimal scaled to decimals().
 */
#include "DecimalEdit.h"

#include "Numbers.h"

#include <QRegularExpression>
#include <cmath>

namespace hx::ui {

DecimalEdit::DecimalEdit(QWidget* parent) : QDoubleSpinBox(parent) {
    setLocale(GermanLocale());
    setDecimals(2);
}

db::Decimal DecimalEdit::decimal() const {
    // 58.5 with 2 decimals gives llround(5850.0), which is (5850, 2); rounding absorbs float error
    // such as 5849.9999.
    return db::Decimal(std::llround(value() * std::pow(10.0, decimals())), decimals());
}

void DecimalEdit::setDecimal(const db::Decimal& value) {
    setValue(value.toDouble());
}

QString DecimalEdit::bare(const QString& text) const {
    QString t = text;
    if (!prefix().isEmpty() && t.startsWith(prefix())) t.remove(0, prefix().size());
    // The suffix is compared without its spaces, because the text is trimmed before the compare.
    const QString end = suffix().trimmed();
    t = t.trimmed();
    if (!end.isEmpty() && t.endsWith(end)) t.chop(end.size());
    return t.trimmed();
}

QValidator::State DecimalEdit::validate(QString& input, int& /*pos*/) const {
    if (!specialValueText().isEmpty() && input == specialValueText()) return QValidator::Acceptable;
    const QString text = bare(input);
    if (const auto read = ReadDecimal(text, decimals())) {
        const double v = read->toDouble();
        // Readable text above a positive maximum is refused outright. Text below the minimum is
        // only Intermediate, so typing can go on.
        if (v > maximum() && v > 0) return QValidator::Invalid;
        return v < minimum() ? QValidator::Intermediate : QValidator::Acceptable;
    }
    // What typing can still make readable: digits with points and at most one comma.
    static const QRegularExpression unfinished(QStringLiteral("^[-+]?[0-9.]*(,[0-9]*)?$"));
    const auto match = unfinished.match(text);
    if (!match.hasMatch()) return QValidator::Invalid;
    // A leading minus can never become valid when the minimum is 0 or more.
    if (text.startsWith(u'-') && minimum() >= 0) return QValidator::Invalid;
    const qsizetype comma = text.indexOf(u',');
    // With 2 decimals, "1,234" has 3 digits after the comma and is refused.
    if (comma >= 0 && text.size() - comma - 1 > decimals()) return QValidator::Invalid;
    return QValidator::Intermediate;
}

double DecimalEdit::valueFromText(const QString& text) const {
    if (!specialValueText().isEmpty() && text == specialValueText()) return minimum();
    const auto read = ReadDecimal(bare(text), decimals());
    // Unreadable text keeps the current value.
    return read ? read->toDouble() : value();
}

QString DecimalEdit::textFromValue(double value) const {
    const db::Decimal d(std::llround(value * std::pow(10.0, decimals())), decimals());
    return GermanNumber(d, decimals(), isGroupSeparatorShown());
}

void DecimalEdit::fixup(QString& input) const {
    // Readable text is rewritten in the shown form, with the prefix and suffix put back;
    // unreadable text is left as it is.
    if (const auto read = ReadDecimal(bare(input), decimals()))
        input = prefix() + textFromValue(read->toDouble()) + suffix();
}

} // namespace hx::ui
