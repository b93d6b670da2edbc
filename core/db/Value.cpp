#include "Value.h"

#include "DbError.h"

#include <cmath>

namespace hx::db {

namespace {
// Multiplies n times, so n of 0 or less gives 1; 10^18 is the largest power of ten an int64 can
// hold.
constexpr std::int64_t pow10(int n) {
    std::int64_t r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}
} // namespace

// Accepts one optional sign and at most one separator, point or comma. Tracing "-12,50": the
// digits give 12, the comma sets scale 0, then 5 and 0 give 1250 with scale 2, and the sign makes
// (-1250, 2).
std::optional<Decimal> Decimal::parse(const QString& input) {
    const QString text = input.trimmed();
    if (text.isEmpty()) return std::nullopt;
    int i = 0;
    bool negative = false;
    if (text[0] == u'-' || text[0] == u'+') {
        negative = text[0] == u'-';
        ++i;
    }
    std::int64_t units = 0;
    // A scale of -1 means no separator has been seen yet, so a second separator can be told apart
    // from the first.
    int scale = -1, digits = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'.' || c == u',') {
            if (scale >= 0) return std::nullopt;
            scale = 0;
            continue;
        }
        // Every digit counts toward the limit, leading zeros included; with at most 18 digits the
        // units stay below 10^18 and fit an int64.
        if (!c.isDigit() || ++digits > 18) return std::nullopt;
        units = units * 10 + c.digitValue();
        if (scale >= 0) ++scale;
    }
    // Text that is only a sign or a separator, such as "-" or ".", holds no digit and is refused.
    if (digits == 0) return std::nullopt;
    // "7." keeps scale 0, and text with no separator turns its -1 into 0.
    return Decimal(negative ? -units : units, std::max(scale, 0));
}

// Integer division truncates toward zero, so the remainder keeps the sign of the units. Rescaling
// 1.235 (1235, 3) to 2 gives q 123 and r 5; since 2·5 ≥ 10, q becomes 124. For -1235 the result is
// -124.
Decimal Decimal::rescaled(int scale) const {
    if (scale == scale_) return *this;
    // Raising the scale appends zeros: 1.5 (15, 1) at scale 3 becomes (1500, 3).
    if (scale > scale_) return {units_ * pow10(scale - scale_), scale};
    const std::int64_t div = pow10(scale_ - scale);
    std::int64_t q = units_ / div, r = units_ % div;
    if (2 * std::llabs(r) >= div) q += units_ < 0 ? -1 : 1;
    return {q, scale};
}

double Decimal::toDouble() const {
    return double(units_) / double(pow10(scale_));
}

// Padding keeps at least one digit before the separator: units 5 at scale 2 gives "005" and then
// "0.05"; units -5 gives "-0.05".
QString Decimal::toString(QChar separator) const {
    QString digits = QString::number(std::llabs(units_));
    if (scale_ > 0) {
        digits = digits.rightJustified(scale_ + 1, u'0');
        digits.insert(digits.size() - scale_, separator);
    }
    return units_ < 0 ? u'-' + digits : digits;
}

// Both sides are brought to the larger scale, so 1.5 (15, 1) and 1.50 (150, 2) both compare as 150
// and are equal.
int Decimal::compare(const Decimal& other) const {
    const int scale = std::max(scale_, other.scale_);
    const auto a = rescaled(scale).units_, b = other.rescaled(scale).units_;
    return a < b ? -1 : (a > b ? 1 : 0);
}

// A Decimal or a double rounds half away from zero, so 2.5 gives 3. Text must be a whole number
// once trimmed, so "12.5" throws. NULL gives 0, and a date or time throws.
std::int64_t Value::toInt64() const {
    if (auto p = std::get_if<std::int64_t>(&data_)) return *p;
    if (auto p = std::get_if<Decimal>(&data_)) return p->rescaled(0).units();
    if (auto p = std::get_if<double>(&data_)) return std::llround(*p);
    if (auto p = std::get_if<QString>(&data_)) {
        bool ok = false;
        const auto v = p->trimmed().toLongLong(&ok);
        if (!ok)
            throwClientError(kClientConversion, QStringLiteral("'%1' ist kein gültiger Integerwert").arg(*p));
        return v;
    }
    if (isNull()) return 0;
    throwClientError(kClientConversion, QStringLiteral("Wert ist keine Zahl"));
}

double Value::toDouble() const {
    if (auto p = std::get_if<double>(&data_)) return *p;
    if (auto p = std::get_if<Decimal>(&data_)) return p->toDouble();
    if (auto p = std::get_if<std::int64_t>(&data_)) return double(*p);
    // Text and every other alternative go through toInt64, so only whole-number text converts,
    // NULL gives 0 and dates throw.
    return double(toInt64());
}

Decimal Value::toDecimal() const {
    if (auto p = std::get_if<Decimal>(&data_)) return *p;
    if (auto p = std::get_if<std::int64_t>(&data_)) return Decimal::fromInt(*p);
    if (auto p = std::get_if<QString>(&data_)) {
        if (auto d = Decimal::parse(*p)) return *d;
        throwClientError(kClientConversion, QStringLiteral("'%1' ist kein gültiger Zahlenwert").arg(*p));
    }
    // A double is kept to four decimal places: 2.345678 gives llround(23456.78) = 23457, which is
    // (23457, 4), or 2.3457.
    if (auto p = std::get_if<double>(&data_)) return Decimal(std::llround(*p * 10000), 4);
    // NULL and the date and time alternatives give a zero Decimal.
    return {};
}

QString Value::toString() const {
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return {};
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return QString::number(v);
            else if constexpr (std::is_same_v<T, double>)
                return QString::number(v);
            else if constexpr (std::is_same_v<T, Decimal>)
                return v.toString();
            else if constexpr (std::is_same_v<T, QString>)
                return v;
            else if constexpr (std::is_same_v<T, QDate>)
                return v.toString(QStringLiteral("dd.MM.yyyy"));
            else if constexpr (std::is_same_v<T, QTime>)
                return v.toString(QStringLiteral("HH:mm:ss"));
            else
                return v.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        },
        data_);
}

QDate Value::toDate() const {
    if (auto p = std::get_if<QDate>(&data_)) return *p;
    if (auto p = std::get_if<QDateTime>(&data_)) return p->date();
    return {};
}

QTime Value::toTime() const {
    if (auto p = std::get_if<QTime>(&data_)) return *p;
    if (auto p = std::get_if<QDateTime>(&data_)) return p->time();
    return {};
}

QDateTime Value::toDateTime() const {
    if (auto p = std::get_if<QDateTime>(&data_)) return *p;
    // A bare date becomes midnight of that day; the date and time accessors give an invalid value
    // for any alternative they do not hold.
    if (auto p = std::get_if<QDate>(&data_)) return QDateTime(*p, QTime(0, 0));
    return {};
}

} // namespace hx::db
