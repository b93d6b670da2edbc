/*
 * Loads one user's figures for a single day into members that the view reads through the getters.
 * The overview part fills the total, the pause, the per-project hours and the chart; the detail
 * part fills the booking list. Each part runs in its own runOperation, so a failing part reports
 * its numbered message and stays cleared while the others still load. A delete first passes the
 * client BookingEditor's change window and a confirmation, then runs the shared delete on
 * IBTransaction1.
 */
#include "DayEvaluation.h"

#include "ClientBookingEditor.h"
#include "ClientDataModule.h"
#include "Funktionen.h"
#include "Messages.h"
#include "Operation.h"
#include "db/Connection.h"

namespace hx::evaluation {

namespace {

const QString kTotalFailed = QStringLiteral("(Fehler 101) Userprojekte können nicht gelesen werden!");
const QString kProjectsFailed = QStringLiteral("(Fehler 102) Userprojekte können nicht gelesen werden!");
const QString kListFailed = QStringLiteral("(Fehler 103) Userprojekte können nicht gelesen werden!");
const QString kEndsBeforeStart =
    QStringLiteral("\"Zeit von\" ist größer als \"Zeit bis\", Änderung nicht zulässig!");

// A day's bookings: those that start or end on it, counted with their full length.
const QString kDayHours = QStringLiteral(
    "sum((d.DATA_DATE_BIS - d.DATA_DATE_VON) * 86400 + (d.DATA_ZEIT_BIS - d.DATA_ZEIT_VON)) / 3600");

} // namespace

DayEvaluation::DayEvaluation(client::TDM1& dm, int userNr, int changeDays, bool autoPause)
    : dm_(dm), userNr_(userNr), changeDays_(changeDays), autoPause_(autoPause) {}

QDate DayEvaluation::today() const {
    return ServerDate(dm_.IBTrans_Funktionen);
}

void DayEvaluation::laden_tag_uebersicht(const QDate& day) {
    db::Transaction& tr = dm_.IBTransaction2;
    // Everything is reset first, so a failed part shows empty figures rather than the previous
    // day's.
    hours_ = {};
    pause_.reset();
    projects_.clear();
    chart_.clear();

    runOperation(tr, Failure::report(kTotalFailed), [&] {
        const QString filter = QStringLiteral(
            " from Data d where DATA_USER =:usr and (DATA_DATE_VON =:datum or DATA_DATE_BIS =:datum)");
        // kDayHours counts a booking from 22:00 to 02:00 the next day as (1*86400 + (7200 -
        // 79200)) / 3600 = 4 hours. With automatic pause, the deduction from PROZ_BREAKTIME for
        // the day is subtracted, and coalesce turns a missing deduction into 0.
        db::Statement q(
            tr, autoPause_ ? QStringLiteral("select cast(") + kDayHours +
                                 QStringLiteral(" - coalesce((select OUT_PAUSENABZUG from "
                                                "PROZ_BREAKTIME(:usr,:datum,:datum)), 0) as decimal(4,2)) "
                                                "as Stunden, (select OUT_PAUSENABZUG from "
                                                "PROZ_BREAKTIME(:usr,:datum,:datum)) as Pause") +
                                 filter
                           : QStringLiteral("select cast(") + kDayHours +
                                 QStringLiteral(" as decimal(4,2)) as Stunden") + filter);
        // The named parameters are bound by name, so :usr and :datum can appear several times in
        // the text.
        q.set(QStringLiteral("usr"), userNr_).set(QStringLiteral("datum"), day);
        if (q.open()) {
            hours_ = q.field(QStringLiteral("Stunden")).toDecimal();
            // pause_ is filled only with automatic pause on; otherwise it stays empty from the
            // reset.
            if (autoPause_) pause_ = q.field(QStringLiteral("Pause")).toDecimal();
        }
        q.close();
    });

    runOperation(tr, Failure::report(kProjectsFailed), [&] {
        db::Statement q(
            tr, QStringLiteral("select p.PROJ_NAME, cast(") + kDayHours +
                    QStringLiteral(" as decimal(3,2)) as Stunden from Data d "
                                   "left outer join PROJ p on PROJ_NR = DATA_PROJ "
                                   "where d.DATA_USER =:var0 and (DATA_DATE_VON =:var1 or DATA_DATE_BIS "
                                   "=:var1) group by p.PROJ_NAME"));
        q.set(0, userNr_).set(1, day);
        // The totals are grouped by project name, so bookings without a project fall under one
        // NULL name.
        projects_ = ReadProjectTotals(q);
    });

    // The chart is replaced only when ChartHoursByProject returns a value; otherwise it stays
    // cleared.
    if (auto chart = ChartHoursByProject(tr, userNr_, day, day, kListFailed)) chart_ = std::move(*chart);
}

void DayEvaluation::laden_tag_details(const QDate& day) {
    db::Transaction& tr = dm_.IBTransaction2;
    details_.clear();
    runOperation(tr, Failure::report(kListFailed), [&] {
        db::Statement q(
            tr, QStringLiteral("select p.PROJ_NAME, d.DATA_NR, d.DATA_USER, d.DATA_PROJ, d.DATA_TEXT, "
                               "d.DATA_DATE_VON, d.DATA_ZEIT_VON, d.DATA_DATE_BIS, d.DATA_ZEIT_BIS, "
                               "cast((((d.DATA_ZEIT_BIS - d.DATA_ZEIT_VON) / 60)) as integer) as Minuten "
                               "from Data d left outer join PROJ p on PROJ_NR = DATA_PROJ "
                               "where d.DATA_USER =:var0 and (DATA_DATE_VON =:var1 or DATA_DATE_BIS =:var1) "
                               "order by d.DATA_DATE_VON, d.DATA_ZEIT_BIS, DATA_NR"));
        q.set(0, userNr_).set(1, day);
        // Rows come sorted by start date, end time and booking number; each is turned into a
        // DayBooking by fromRow.
        for (bool row = q.open(); row; row = q.next()) {
            details_.push_back(DayBooking::fromRow(q));
        }
        q.close();
    });
}

bool DayEvaluation::buchung_loeschen(const DayBooking& booking) {
    // Outside the change window the method returns before asking, and nothing is deleted.
    if (!ClientBookingEditor(dm_, userNr_, changeDays_).changeAllowed(booking.dateFrom)) return false;
    if (!Messages::ask(QStringLiteral("Datensatz löschen?"))) return false;
    return evaluation::buchung_loeschen(dm_.IBTransaction1, booking.dataNr);
}

bool DayEvaluation::checkTimes(const DayBooking& booking) {
    // Equal times pass. Only the times of day are compared, not the dates.
    if (booking.timeTo >= booking.timeFrom) return true;
    Messages::show(kEndsBeforeStart);
    return false;
}

} // namespace hx::evaluation
