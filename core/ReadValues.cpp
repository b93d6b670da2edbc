/*
 * Implements the check that a row was not changed since it was read. keep stores the read column
 * values in order. condition builds one clause per value, numbered by its index. bind sets the
 * parameters with the same prefix and index.
 */
#include "ReadValues.h"

namespace hx {

void ReadValues::keep(const db::Statement& row, const QStringList& columns) {
    values_.clear();
    for (const QString& column : columns)
        values_.emplace_back(column, row.field(column));
}

QString ReadValues::condition(const QString& prefix,
                              const std::function<QString(const QString&)>& newValue) const {
    QString sql;
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const QString& column = values_[i].first;
        // For the column USER_NAME at index 0, this gives " and (USER_NAME is not distinct from
        // :READ_0 or USER_NAME is not distinct from :USER_NAME)".
        sql += QStringLiteral(" and (%1 is not distinct from :%2%3 or %1 is not distinct from :%4)")
                   .arg(column, prefix, QString::number(i), newValue ? newValue(column) : column);
    }
    return sql;
}

void ReadValues::bind(db::Statement& statement, const QString& prefix) const {
    for (std::size_t i = 0; i < values_.size(); ++i)
        statement.set(prefix + QString::number(i), values_[i].second);
}

QString ChangedElsewhereText(const QString& what) {
    return what + QStringLiteral(" inzwischen an einem anderen Arbeitsplatz geändert.\r\nIhre Änderung wurde "
                                 "nicht gespeichert; das Fenster zeigt jetzt die aktuellen Werte.");
}

} // namespace hx
