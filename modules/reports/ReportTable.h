#pragma once

#include "db/Value.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <utility>
#include <variant>
#include <vector>

namespace hx::reports {

// One value of a report: empty, text, date, time, exact number or amount of money.
class ReportCell {
public:
    enum class Kind { Empty, Text, Date, Time, Number, Money };

    ReportCell() = default;
    static ReportCell text(QString value) { return ReportCell(Kind::Text, std::move(value)); }
    static ReportCell date(QDate value);
    static ReportCell time(QTime value);
    static ReportCell number(db::Decimal value) { return ReportCell(Kind::Number, value); }
    static ReportCell money(db::Decimal value) { return ReportCell(Kind::Money, value.rescaled(2)); }
    // A database field: NULL is empty, NUMERIC a number, text, date and time as they are.
    static ReportCell fromValue(const db::Value& value);

    Kind kind() const { return kind_; }
    bool isEmpty() const { return kind_ == Kind::Empty; }
    bool isNumeric() const { return kind_ == Kind::Number || kind_ == Kind::Money; }
    QString textValue() const;
    QDate dateValue() const;
    QTime timeValue() const;
    db::Decimal decimalValue() const; // 0 unless numeric

    // German notation: dd.mm.yyyy, hh:mm:ss, decimal comma without grouping ("1234,50"); numbers
    // with the given decimals (rounded), or with their own when decimals < 0; empty for Empty.
    QString germanText(int decimals = -1) const;

private:
    using Data = std::variant<std::monostate, QString, QDate, QTime, db::Decimal>;
    ReportCell(Kind kind, Data data) : kind_(kind), data_(std::move(data)) {}
    Kind kind_ = Kind::Empty;
    Data data_;
};

struct ReportColumn {
    QString title;
    int decimals = -1;   // numbers shown with this many decimals; -1: as they come
    bool summed = false; // the column has a sum
};

// A table of a report or export: header values (title, company, user ...), column titles, rows of
// typed cells, optionally in groups, and sums of the numeric columns.
class ReportTable {
public:
    struct Group {
        QString title;
        int firstRow = 0;
        int rowCount = 0;
    };

    int addColumn(QString title, int decimals = -1, bool summed = false);
    const std::vector<ReportColumn>& columns() const { return columns_; }
    int columnCount() const { return int(columns_.size()); }

    // Named header values in the order first set; setting a name again replaces its value.
    void setHeaderValue(const QString& name, const QString& value);
    QString headerValue(const QString& name) const;
    const std::vector<std::pair<QString, QString>>& headerValues() const { return header_; }

    // The rows added from now on belong to a new group.
    void beginGroup(QString title);
    // Missing trailing cells are empty; cells beyond the columns are dropped.
    void addRow(std::vector<ReportCell> cells);
    void reserveRows(int rows) { rows_.reserve(rows); }

    int rowCount() const { return int(rows_.size()); }
    const std::vector<ReportCell>& row(int index) const { return rows_[index]; }
    const ReportCell& cell(int row, int column) const { return rows_[row][column]; }
    const std::vector<Group>& groups() const { return groups_; }

    // Sum of the numeric cells of a column (empty and text cells count 0), over all rows or one group.
    db::Decimal sum(int column) const { return sumRows(column, 0, rowCount()); }
    db::Decimal groupSum(int group, int column) const;

private:
    db::Decimal sumRows(int column, int first, int count) const;
    std::vector<ReportColumn> columns_;
    std::vector<std::pair<QString, QString>> header_;
    std::vector<std::vector<ReportCell>> rows_;
    std::vector<Group> groups_;
};

// "dd.mm.yyyy hh:mm:ss".
QString germanDateTime(const QDateTime& value);

// Exact sum of two decimals at the larger scale.
db::Decimal add(const db::Decimal& a, const db::Decimal& b);

} // namespace hx::reports
