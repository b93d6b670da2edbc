/*
 * Converts between decimal values and German number text. ReadDecimal decides whether points are
 * thousands separators or a decimal point, strips the separators and parses the number at a fixed
 * scale. GermanNumber rescales the value, then inserts a point before each group of three digits.
 */
#include "Numbers.h"

#include <QRegularExpression>

namespace hx {

const QLocale& GermanLocale() {
    static const QLocale german(QLocale::German, QLocale::Germany);
    return german;
}

void UseGermanLocale() {
    QLocale::setDefault(GermanLocale());
}

std::optional<db::Decimal> ReadDecimal(const QString& input, int decimals) {
    QString text = input.trimmed();
    const qsizetype comma = text.indexOf(u',');
    QString whole = comma >= 0 ? text.left(comma) : text;
    const QString fraction = comma >= 0 ? text.mid(comma) : QString();
    // "58.50" with 2 decimals keeps its single point as the decimal point. "1.234" with 2 decimals
    // has three digits after the point, so it must match the group pattern and becomes 1234.
    if (whole.contains(u'.')) {
        const qsizetype lastPoint = whole.lastIndexOf(u'.');
        const bool decimalPoint =
            comma < 0 && whole.count(u'.') == 1 && whole.size() - lastPoint - 1 <= decimals;
        if (!decimalPoint) {
            static const QRegularExpression groups(QStringLiteral("^[-+]?\\d{1,3}(\\.\\d{3})+$"));
            if (!groups.match(whole).hasMatch()) return std::nullopt;
            whole.remove(u'.');
        }
    }
    const std::optional<db::Decimal> value = db::Decimal::parse(whole + fraction);
    // More digits than allowed are refused rather than rounded: "1,234" with 2 decimals gives
    // nullopt.
    if (!value || value->scale() > decimals) return std::nullopt;
    return value->rescaled(decimals);
}

QString GermanNumber(const db::Decimal& value, int decimals, bool grouped) {
    const db::Decimal shown = value.rescaled(decimals);
    QString digits = shown.toString(u',');
    const bool negative = digits.startsWith(u'-');
    if (negative) digits.remove(0, 1);
    if (grouped) {
        const qsizetype comma = digits.indexOf(u',');
        // For "1234567,50" the comma is at 7, so points go in at 4 and then 1, giving
        // "1.234.567,50".
        for (qsizetype i = (comma < 0 ? digits.size() : comma) - 3; i > 0; i -= 3)
            digits.insert(i, u'.');
    }
    // A value that is zero after rescaling loses its minus sign, so it never reads "-0,00".
    return negative && shown.units() != 0 ? u'-' + digits : digits;
}

} // namespace hx
