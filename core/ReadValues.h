#pragma once

#include "db/Connection.h"

#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace hx {

// The stored values of the columns an edit window writes, as it read them. The window's save adds
// condition() to its where and bind()s the values: the write then changes the row only if nobody
// changed those columns since the window read it, so that another administrator's change is
// never silently undone. A save that changes no row was refused that way (or the row is gone).
class ReadValues {
public:
    // Keeps the given columns of the statement's current row.
    void keep(const db::Statement& row, const QStringList& columns);
    void clear() { values_.clear(); }
    bool empty() const { return values_.empty(); }

    // " and (COLUMN is not distinct from :READ_0 or COLUMN is not distinct from :COLUMN) ..." for
    // every kept column: the column holds what was read, or already what the write puts there (so
    // nothing is undone). newValue names a column's parameter of the write when it is not
    // ":COLUMN". A second set of values in the same statement takes another parameter prefix.
    QString condition(const QString& prefix = QStringLiteral("READ_"),
                      const std::function<QString(const QString&)>& newValue = {}) const;
    void bind(db::Statement& statement, const QString& prefix = QStringLiteral("READ_")) const;

private:
    std::vector<std::pair<QString, db::Value>> values_;
};

// The message of a save refused because the row changed since it was read: what (e.g. "Der User
// wurde") then the rest of the sentence, and that the window now shows the current values.
QString ChangedElsewhereText(const QString& what);

} // namespace hx
