/*
 * Loads the bookings that the detail windows of the period evaluation list. Both loaders select
 * the same booking columns, with MINUTEN from kBookingMinutes. ReadPeriodBooking turns the current
 * row into a PeriodBooking. Each loader binds the user, the dates and, for a project, the project
 * number, then reads every row in order of date, start time and number, and closes the statement.
 */
#include "PeriodBookings.h"

#include "db/Connection.h"

namespace hx::admin::evaluation {

// Fields are read by name, so every statement passed here must select all of these columns;
// nameFull, changedBy, projPrice and projPriceType stay at their defaults.
PeriodBooking ReadPeriodBooking(const db::Statement& q) {
    PeriodBooking b;
    b.dataNr = q.field(QStringLiteral("DATA_NR")).toInt();
    b.day = q.field(QStringLiteral("DATA_DATE_VON")).toDate();
    b.userNr = q.field(QStringLiteral("DATA_USER")).toInt();
    b.userName = q.field(QStringLiteral("USER_NAME")).toString();
    b.projNr = q.field(QStringLiteral("DATA_PROJ")).toInt();
    b.projectName = q.field(QStringLiteral("PROJ_NAME")).toString();
    b.zeitVon = q.field(QStringLiteral("DATA_ZEIT_VON")).toTime();
    b.zeitBis = q.field(QStringLiteral("DATA_ZEIT_BIS")).toTime();
    b.minutes = q.field(QStringLiteral("MINUTEN")).toDecimal();
    b.text = q.field(QStringLiteral("DATA_TEXT")).toString();
    b.manuell = q.field(QStringLiteral("DATA_MANUELL")).toString();
    return b;
}

std::vector<PeriodBooking> LoadUserDayDetail(db::Transaction& transaction, int userNr, const QDate& von,
                                             const QDate& bis) {
    // The left join keeps bookings whose project is gone (PROJ_NAME null), and the outer join on
    // DATA_CHANGEUSER leaves changedBy empty when no administrator changed the booking. Only
    // bookings that start on or after von and end on or before bis count: with von on the 3rd, a
    // booking from the 2nd 23:00 to the 3rd 01:00 is left out.
    db::Statement q(transaction,
                    QStringLiteral("select d.DATA_NR, d.DATA_USER, d.DATA_PROJ, p.PROJ_NAME, u.USER_NAME, "
                                   "d.DATA_DATE_VON, d.DATA_ZEIT_VON, d.DATA_ZEIT_BIS, d.DATA_MANUELL, "
                                   "d.DATA_TEXT, %1, u2.USER_NAME_FULL from DATA d "
                                   "left join PROJ p on p.PROJ_NR = d.DATA_PROJ "
                                   "join USERS u on u.USER_NR = d.DATA_USER "
                                   "left outer join USERS u2 on u2.USER_NR = d.DATA_CHANGEUSER "
                                   "where d.DATA_USER = :USR and d.DATA_DATE_VON >= :VON and "
                                   "d.DATA_DATE_BIS <= :BIS order by d.DATA_DATE_VON, d.DATA_ZEIT_VON, "
                                   "d.DATA_NR")
                        .arg(kBookingMinutes));
    q.set(QStringLiteral("USR"), userNr).set(QStringLiteral("VON"), von).set(QStringLiteral("BIS"), bis);
    std::vector<PeriodBooking> rows;
    for (bool row = q.open(); row; row = q.next()) {
        rows.push_back(ReadPeriodBooking(q));
        // Only this query selects USER_NAME_FULL, the changing administrator's name.
        rows.back().changedBy = q.field(QStringLiteral("USER_NAME_FULL")).toString();
    }
    q.close();
    return rows;
}

std::vector<PeriodBooking> LoadUserProjectDetail(db::Transaction& transaction, int userNr, int projNr,
                                                 const QDate& von, const QDate& bis) {
    // The inner join drops bookings of deleted projects, and coalesce treats a null PROJ_AUSBLEND
    // as not hidden. A user who is deleted or not evaluated yields no rows at all.
    db::Statement q(transaction,
                    QStringLiteral("select d.DATA_NR, d.DATA_USER, d.DATA_PROJ, p.PROJ_NAME, u.USER_NAME, "
                                   "d.DATA_DATE_VON, d.DATA_ZEIT_VON, d.DATA_ZEIT_BIS, d.DATA_MANUELL, "
                                   "d.DATA_TEXT, %1 from DATA d "
                                   "join PROJ p on p.PROJ_NR = d.DATA_PROJ "
                                   "join USERS u on u.USER_NR = d.DATA_USER "
                                   "where d.DATA_USER = :USR and d.DATA_DATE_VON >= :VON and "
                                   "d.DATA_DATE_BIS <= :BIS and coalesce(p.PROJ_AUSBLEND, 'N') <> 'Y' and "
                                   "d.DATA_PROJ = :PRJ and u.USER_DELETED = 'N' and "
                                   "u.USER_EVALUATION = 'Y' order by d.DATA_DATE_VON, d.DATA_ZEIT_VON, "
                                   "d.DATA_NR")
                        .arg(kBookingMinutes));
    q.set(QStringLiteral("USR"), userNr)
        .set(QStringLiteral("PRJ"), projNr)
        .set(QStringLiteral("VON"), von)
        .set(QStringLiteral("BIS"), bis);
    std::vector<PeriodBooking> rows;
    for (bool row = q.open(); row; row = q.next())
        rows.push_back(ReadPeriodBooking(q));
    q.close();
    return rows;
}

} // namespace hx::admin::evaluation
