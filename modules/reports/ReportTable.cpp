/*
 * Holds the values and the table behind a printed report. ReportCell keeps a kind together with
 * one value in a variant: empty, text, date, time, or a Decimal for numbers and money. It renders
 * that value in German form. ReportTable gathers columns, rows padded to the column count, named
 * header values and groups of rows, and it adds up Decimal columns for the sums.
 */
#include "ReportTable.h"

#include <algorithm>

namespace hx::reports {

// An invalid date, like an invalid time below, becomes an empty cell that prints nothing.
ReportCell ReportCell::date(QDate value) {
    return value.isValid() ? ReportCell(Kind::Date, value) : ReportCell();
}

ReportCell ReportCell::time(QTime value) {
    return value.isValid() ? ReportCell(Kind::Time, value) : ReportCell();
}

// Integers become Decimals so they can be summed. A date with time becomes a text cell in German
// form, so column formats do not apply to it. Null gives an empty cell, and everything else gives
// its string.
ReportCell ReportCell::fromValue(const db::Value& value) {
    const auto& data = value.data();
    if (std::holds_alternative<db::Decimal>(data)) return number(std::get<db::Decimal>(data));
    if (std::holds_alternative<std::int64_t>(data))
        return number(db::Decimal::fromInt(std::get<std::int64_t>(data)));
    if (std::holds_alternative<QDate>(data)) return date(std::get<QDate>(data));
    if (std::holds_alternative<QTime>(data)) return time(std::get<QTime>(data));
    if (std::holds_alternative<QDateTime>(data)) return text(germanDateTime(std::get<QDateTime>(data)));
    if (value.isNull()) return {};
    return text(value.toString());
}

QString ReportCell::textValue() const {
    return kind_ == Kind::Text ? std::get<QString>(data_) : QString();
}

QDate ReportCell::dateValue() const {
    return kind_ == Kind::Date ? std::get<QDate>(data_) : QDate();
}

QTime ReportCell::timeValue() const {
    return kind_ == Kind::Time ? std::get<QTime>(data_) : QTime();
}

db::Decimal ReportCell::decimalValue() const {
    return isNumeric() ? std::get<db::Decimal>(data_) : db::Decimal();
}

// A negative decimals count keeps the number's own scale. The decimal separator is a comma.
QString ReportCell::germanText(int decimals) const {
    switch (kind_) {
    case Kind::Empty:
        return {};
    case Kind::Text:
        return std::get<QString>(data_);
    case Kind::Date:
        return std::get<QDate>(data_).toString(QStringLiteral("dd.MM.yyyy"));
    case Kind::Time:
        return std::get<QTime>(data_).toString(QStringLiteral("hh:mm:ss"));
    case Kind::Number:
    case Kind::Money: {
        const db::Decimal& d = std::get<db::Decimal>(data_);
        return (decimals >= 0 ? d.rescaled(decimals) : d).toString(u',');
    }
    }
    return {};
}

QString germanDateTime(const QDateTime& value) {
    return value.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

// Returns the index of the new column, counting from 0.
int ReportTable::addColumn(QString title, int decimals, bool summed) {
    columns_.push_back({std::move(title), decimals, summed});
    return columnCount() - 1;
}

// An existing name has its value replaced in place. A new name is appended, so header values keep
// their first order.
void ReportTable::setHeaderValue(const QString& name, const QString& value) {
    for (auto& [n, v] : header_)
        if (n == name) {
            v = value;
            return;
        }
    header_.emplace_back(name, value);
}

QString ReportTable::headerValue(const QString& name) const {
    for (const auto& [n, v] : header_)
        if (n == name) return v;
    return {};
}

void ReportTable::beginGroup(QString title) {
    groups_.push_back({std::move(title), rowCount(), 0});
}

// Rows are padded with empty cells, or cut, to the column count, so every column index is valid in
// each row. A row counts toward the latest group, if one has begun.
void ReportTable::addRow(std::vector<ReportCell> cells) {
    cells.resize(columns_.size());
    rows_.push_back(std::move(cells));
    if (!groups_.empty()) ++groups_.back().rowCount;
}

db::Decimal ReportTable::groupSum(int group, int column) const {
    // at() throws std::out_of_range for an unknown group.
    const Group& g = groups_.at(group);
    return sumRows(column, g.firstRow, g.rowCount);
}

// Adds rows first to first+count-1. Cells of other kinds contribute decimalValue's default.
db::Decimal ReportTable::sumRows(int column, int first, int count) const {
    db::Decimal total;
    for (int r = first; r < first + count; ++r)
        total = add(total, rows_[r][column].decimalValue());
    return total;
}

db::Decimal add(const db::Decimal& a, const db::Decimal& b) {
    const int scale = std::max(a.scale(), b.scale());
    return {a.rescaled(scale).units() + b.rescaled(scale).units(), scale};
}

} // namespace hx::reports
