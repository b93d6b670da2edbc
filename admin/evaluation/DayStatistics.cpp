/*
 * Reads per-day evaluation data from a transaction for the admin program. The loaders return the
 * users in evaluation, a day overview of all users, one user's hours per project, and the single
 * bookings of a day. The two summaries come from the stored procedures PROZ_DAY_STAT and
 * PROZ_PROJ_STAT. Each loader opens one statement, copies every row into plain structs and closes
 * it again. AdminBookingAccess checks the session's master-data right before it hands out an
 * editor or the session's IBTransaction1, or deletes a booking.
 */
#include "DayStatistics.h"

#include "AdminSession.h"
#include "Funktionen.h"
#include "Messages.h"
#include "Operation.h"
#include "db/Connection.h"

namespace hx::admin::evaluation {

namespace {

// Procedure flags are passed as 'Y'/'N' strings, the same form as the USERS flag columns.
QString yn(bool value) {
    return value ? QStringLiteral("Y") : QStringLiteral("N");
}

Decimal dec(const db::Statement& q, const char* field) {
    return q.field(QString::fromLatin1(field)).toDecimal();
}

} // namespace

std::vector<EvaluatedUser> LoadEvaluatedUsers(db::Transaction& transaction, bool withDisabled) {
    // %1 is left empty when withDisabled is set; otherwise the USER_DISABLED = 'N' filter is
    // inserted. USER_NR after USER_NAME fixes the order of users with the same name.
    db::Statement q(transaction,
                    QStringLiteral("select USER_NR, USER_NAME from USERS where USER_DELETED = 'N' and "
                                   "USER_EVALUATION = 'Y'%1 order by USER_NAME, USER_NR")
                        .arg(withDisabled ? QString() : QStringLiteral(" and USER_DISABLED = 'N'")));
    std::vector<EvaluatedUser> users;
    // open() reports whether a first row exists and next() whether another follows, so an empty
    // result gives an empty vector.
    for (bool row = q.open(); row; row = q.next())
        users.push_back({q.field(0).toInt(), q.field(1).toString()});
    q.close();
    return users;
}

DayOverview LoadDayOverview(db::Transaction& transaction, const QDate& day, bool autoPause) {
    DayOverview result;
    result.day = day;
    db::Statement q(transaction, QStringLiteral("select * from PROZ_DAY_STAT(:datum,:pause)"));
    q.set(QStringLiteral("datum"), day).set(QStringLiteral("pause"), yn(autoPause));
    for (bool row = q.open(); row; row = q.next()) {
        result.users.push_back({q.field(QStringLiteral("USER_NAME")).toString(),
                                q.field(QStringLiteral("USER_NAMEFULL")).toString(), dec(q, "STUNDEN"),
                                dec(q, "OUT_KOSTEN"), dec(q, "OUT_PAUSETAG")});
        // Every row carries the totals, and each row overwrites them, so the result keeps the last
        // row's values; with no rows they keep their default values.
        result.totalHours = dec(q, "OUT_TOTAL");
        result.totalCosts = dec(q, "OUT_KOSTENGESAMT");
        result.totalPauseHours = dec(q, "OUT_PAUSENABZUG");
    }
    q.close();
    return result;
}

// Turns each project row into a name/hours pair in the same order; costs are left out.
std::vector<hx::evaluation::ProjectTotal> UserDay::chartHours() const {
    std::vector<hx::evaluation::ProjectTotal> totals;
    for (const UserProjectDayRow& p : projects)
        totals.push_back({p.projectName, p.hours});
    return totals;
}

UserDay LoadUserDay(db::Transaction& transaction, int userNr, const QDate& day, bool autoPause) {
    UserDay result;
    result.userNr = userNr;
    result.day = day;
    db::Statement q(transaction, QStringLiteral("select * from PROZ_PROJ_STAT(:usr,:datum,:pause)"));
    q.set(QStringLiteral("usr"), userNr)
        .set(QStringLiteral("datum"), day)
        .set(QStringLiteral("pause"), yn(autoPause));
    for (bool row = q.open(); row; row = q.next()) {
        result.projects.push_back(
            {q.field(QStringLiteral("PROJ_NAME")).toString(), dec(q, "STUNDEN"), dec(q, "OUT_KOSTEN")});
        // As in the day overview, the total is taken from the last row read.
        result.totalHours = dec(q, "OUT_TOTAL");
    }
    q.close();
    return result;
}

std::vector<DetailBooking> LoadDetailBookings(db::Transaction& transaction, int userNr, const QDate& day) {
    db::Statement q(
        transaction,
        QStringLiteral(
            "select p.PROJ_NAME, d.DATA_NR, d.DATA_USER, d.DATA_PROJ, d.DATA_DATE_VON, d.DATA_ZEIT_VON, "
            "d.DATA_DATE_BIS, d.DATA_ZEIT_BIS, d.DATA_MANUELL,d.DATA_TEXT, "
            "cast(((d.DATA_ZEIT_BIS - d.DATA_ZEIT_VON) / 60) as decimal(5,0)) as Minuten,"
            "USER_NAME_FULL from Data d "
            "left outer join PROJ p on PROJ_NR = DATA_PROJ "
            "left outer join USERS on USER_NR = DATA_CHANGEUSER "
            "where p.PROJ_NR = d.DATA_PROJ and d.DATA_USER =:var0 and (DATA_DATE_VON =:var1 or "
            "DATA_DATE_BIS =:var1) "
            "order by d.DATA_DATE_VON, d.DATA_ZEIT_BIS"));
    // var1 is bound once but used twice, so a booking is listed when it starts or ends on the day.
    q.set(0, userNr).set(1, day);
    std::vector<DetailBooking> rows;
    for (bool row = q.open(); row; row = q.next())
        rows.push_back({hx::evaluation::DayBooking::fromRow(q),
                        q.field(QStringLiteral("DATA_MANUELL")).toString(),
                        q.field(QStringLiteral("USER_NAME_FULL")).toString()});
    q.close();
    return rows;
}

AdminBookingAccess::AdminBookingAccess(AdminSession& session, int bookingUserNr)
    : session_(session), userNr_(bookingUserNr) {}

// Only asks the session; the other members go through requireMasterDataRight before they touch
// IBTransaction1.
bool AdminBookingAccess::mayEdit() const {
    return session_.mayChangeMasterData();
}

std::optional<hx::evaluation::BookingEditor> AdminBookingAccess::editor() const {
    if (!session_.requireMasterDataRight()) return std::nullopt;
    // The editor works on the bookings of userNr_, and the session's AdminUserNr is passed with
    // it.
    return hx::evaluation::BookingEditor::forAdmin(session_.IBTransaction1, userNr_, session_.AdminUserNr);
}

// Null means refused, so callers must check the pointer before writing notes.
db::Transaction* AdminBookingAccess::noteTransaction() const {
    if (!session_.requireMasterDataRight()) return nullptr;
    return &session_.IBTransaction1;
}

bool AdminBookingAccess::deleteBooking(int dataNr) const {
    if (!session_.requireMasterDataRight()) return false;
    // The booking is chosen by its DATA_NR; a failure is reported under error 960.
    return hx::evaluation::buchung_loeschen(
        session_.IBTransaction1, dataNr,
        Failure::report(QStringLiteral("(Fehler 960) Data-Eintrag kann nicht gelesen werden!")));
}

} // namespace hx::admin::evaluation
