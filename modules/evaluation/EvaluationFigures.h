#pragma once

#include "BookingEdits.h"
#include "db/Value.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

namespace hx::db {
class Statement;
class Transaction;
} // namespace hx::db

namespace hx::evaluation {

// What the day and the month evaluation both show: hours as text, hours per project for the
// chart, and the bookings of a day.

// Hours with two decimals and a decimal comma: "7,50".
QString HoursText(const db::Decimal& hours);

// Hours of one project; a booking whose project row is gone has an empty name.
struct ProjectTotal {
    QString projectName;
    db::Decimal hours;
};

// The rows of a statement of hours per project (PROJ_NAME, STUNDEN); opens and closes it.
std::vector<ProjectTotal> ReadProjectTotals(db::Statement& q);

// The chart's hours per project of the user's bookings that lie within von..bis, counting only
// the times of day (IBDataSetAuswertung). A failure shows failureMessage and gives nullopt.
std::optional<std::vector<ProjectTotal>> ChartHoursByProject(db::Transaction& transaction, int userNr,
                                                             const QDate& von, const QDate& bis,
                                                             const QString& failureMessage);

// One row of a day's booking list.
struct DayBooking {
    QString projectName;
    int dataNr = 0;
    int userNr = 0;
    int projNr = 0;
    QString text;
    QDate dateFrom;
    QTime timeFrom;
    QDate dateTo;
    QTime timeTo;
    int minutes = 0;

    BookingRef ref() const { return {dataNr, dateFrom, timeFrom, timeTo, projNr, projectName}; }
    // The current row of a booking list statement (PROJ_NAME, DATA_*, Minuten).
    static DayBooking fromRow(const db::Statement& q);
};

} // namespace hx::evaluation
