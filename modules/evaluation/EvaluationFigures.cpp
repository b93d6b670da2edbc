/*
 * Provides the helpers that the day and month evaluations share: hours formatted as text, hours
 * per project read through a database statement for the chart, and one booking row mapped into a
 * DayBooking.
 */
#include "EvaluationFigures.h"

#include "Operation.h"
#include "db/Connection.h"

namespace hx::evaluation {

QString HoursText(const db::Decimal& hours) {
    // The value is rescaled to two decimals before formatting, so 7.5 hours becomes "7,50".
    return hours.rescaled(2).toString(u',');
}

std::vector<ProjectTotal> ReadProjectTotals(db::Statement& q) {
    std::vector<ProjectTotal> rows;
    // open() reports whether there is a first row and next() whether there is another, so an empty
    // result adds nothing and still closes the statement.
    for (bool row = q.open(); row; row = q.next())
        rows.push_back({q.field(QStringLiteral("PROJ_NAME")).toString(),
                        q.field(QStringLiteral("STUNDEN")).toDecimal()});
    q.close();
    return rows;
}

std::optional<std::vector<ProjectTotal>> ChartHoursByProject(db::Transaction& transaction, int userNr,
                                                             const QDate& von, const QDate& bis,
                                                             const QString& failureMessage) {
    std::vector<ProjectTotal> rows;
    const bool ok = runOperation(transaction, Failure::report(failureMessage), [&] {
        db::Statement q(
            transaction,
            QStringLiteral("select p.PROJ_NAME,cast(sum((d.DATA_ZEIT_BIS - d.DATA_ZEIT_VON) / 3600) as "
                           "decimal(4,2)) as STUNDEN from Data d "
                           "left outer join PROJ p on PROJ_NR = DATA_PROJ "
                           "where d.DATA_USER = :var0 and DATA_DATE_VON >= :var1 and DATA_DATE_BIS <= :var2 "
                           "group by PROJ_NAME"));
        q.set(0, userNr).set(1, von).set(2, bis);
        rows = ReadProjectTotals(q);
    });
    // A failure gives nullopt rather than an empty list, so callers can tell "no hours" apart from
    // "not read".
    return ok ? std::optional(std::move(rows)) : std::nullopt;
}

// The statement must supply every column named here, including the computed "Minuten".
DayBooking DayBooking::fromRow(const db::Statement& q) {
    DayBooking b;
    b.projectName = q.field(QStringLiteral("PROJ_NAME")).toString();
    b.dataNr = q.field(QStringLiteral("DATA_NR")).toInt();
    b.userNr = q.field(QStringLiteral("DATA_USER")).toInt();
    b.projNr = q.field(QStringLiteral("DATA_PROJ")).toInt();
    b.text = q.field(QStringLiteral("DATA_TEXT")).toString();
    b.dateFrom = q.field(QStringLiteral("DATA_DATE_VON")).toDate();
    b.timeFrom = q.field(QStringLiteral("DATA_ZEIT_VON")).toTime();
    b.dateTo = q.field(QStringLiteral("DATA_DATE_BIS")).toDate();
    b.timeTo = q.field(QStringLiteral("DATA_ZEIT_BIS")).toTime();
    b.minutes = q.field(QStringLiteral("Minuten")).toInt();
    return b;
}

} // namespace hx::evaluation
