#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <compare>
#include <cstdint>
#include <optional>
#include <variant>

namespace hx::db {

// An exact decimal number: units * 10^-scale. NUMERIC columns travel as this, never as double.
class Decimal {
public:
    constexpr Decimal() = default;
    constexpr Decimal(std::int64_t units, int scale) : units_(units), scale_(scale) {}
    static Decimal fromInt(std::int64_t value) { return {value, 0}; }
    // Parses "-123.45" or "123,45"; nullopt for anything else.
    static std::optional<Decimal> parse(const QString& text);

    std::int64_t units() const { return units_; }
    int scale() const { return scale_; }
    // The same value with another scale (rounded half away from zero when digits are dropped).
    Decimal rescaled(int scale) const;
    double toDouble() const;
    // "1234.50" with the given decimal separator.
    QString toString(QChar separator = u'.') const;

    friend bool operator==(const Decimal& a, const Decimal& b) { return a.compare(b) == 0; }
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) { return a.compare(b) <=> 0; }

private:
    int compare(const Decimal& other) const;
    std::int64_t units_ = 0;
    int scale_ = 0;
};

struct Null {};

// One parameter or field value.
class Value {
public:
    using Data =
        std::variant<std::monostate, std::int64_t, double, Decimal, QString, QDate, QTime, QDateTime>;

    Value() = default;
    Value(Null) {}
    Value(int v) : data_(std::int64_t(v)) {}
    Value(std::int64_t v) : data_(v) {}
    Value(double v) : data_(v) {}
    Value(Decimal v) : data_(v) {}
    Value(const QString& v) : data_(v) {}
    Value(const char* v) : data_(QString::fromUtf8(v)) {}
    Value(QDate v) : data_(v.isValid() ? Data(v) : Data()) {}
    Value(QTime v) : data_(v.isValid() ? Data(v) : Data()) {}
    Value(QDateTime v) : data_(v.isValid() ? Data(v) : Data()) {}
    template <class T> Value(const std::optional<T>& v) {
        if (v) *this = Value(*v);
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(data_); }
    const Data& data() const { return data_; }

    // Conversions; NULL gives 0, empty text or an invalid date/time.
    int toInt() const { return int(toInt64()); }
    std::int64_t toInt64() const;
    double toDouble() const;
    Decimal toDecimal() const;
    QString toString() const;
    QDate toDate() const;
    QTime toTime() const;
    QDateTime toDateTime() const;

private:
    Data data_;
};

} // namespace hx::db
