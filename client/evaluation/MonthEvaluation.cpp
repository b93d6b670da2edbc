/*
 * Loads one user's month figures into members that the view reads. The overview holds the month
 * total, the pause and the per-day totals. The project page holds the month total, per-project
 * hours with planned times, and the chart. A separate list holds one day's bookings. Each part
 * clears its members first, and each query runs in its own runOperation, so a failing query shows
 * its numbered message and its part stays empty. CalendarMonth turns typed month and year texts
 * into a month whose first and last days bound the queries. yearChoices offers the years from the
 * first booking to next year.
 */
#include "MonthEvaluation.h"

#include "BookingEdits.h"
#include "ClientBookingEditor.h"
#include "ClientDataModule.h"
#include "Clock.h"
#include "Messages.h"
#include "Operation.h"

#include <QRegularExpression>
#include <algorithm>

namespace hx::evaluation {

namespace {

const QString kMonthPage = QStringLiteral("(Fehler 301) Userprojekte können nicht gelesen werden!");
const QString kDayList = QStringLiteral("(Fehler 302) Userprojekte können nicht gelesen werden!");
const QString kProjectPage = QStringLiteral("(Fehler 304) Userprojekte können nicht gelesen werden!");
const QString kProjectList = QStringLiteral("(Fehler 305) Userprojekte können nicht gelesen werden!");
const QString kChart = QStringLiteral("(Fehler 306) Userprojekte können nicht gelesen werden!");
const QString kDetail = QStringLiteral("(Fehler 403) Userprojekte können nicht gelesen werden!");

// A NULL planned time gives none. The project query turns a planned time of 0 into NULL, so 0 also
// shows as none.
std::optional<int> plannedHours(const db::Value& value) {
    return value.isNull() ? std::nullopt : std::optional<int>(value.toInt());
}

} // namespace

std::optional<CalendarMonth> CalendarMonth::fromTexts(const QString& month, const QString& year) {
    // The patterns are static, so each is built once for all calls.
    static const QRegularExpression monthDigits(QStringLiteral("^\\d{1,2}$"));
    static const QRegularExpression yearDigits(QStringLiteral("^\\d{4}$"));
    const QString m = month.trimmed(), y = year.trimmed();
    // After trimming, the month must be one or two digits from 1 to 12: "7" and "07" pass, "13"
    // and "7a" are refused. The warning quotes the untrimmed text.
    if (!monthDigits.match(m).hasMatch() || m.toInt() < 1 || m.toInt() > 12) {
        Messages::warn(
            QStringLiteral("Der Monat \"%1\" ist ungültig. Bitte einen Monat von 01 bis 12 angeben.")
                .arg(month));
        return std::nullopt;
    }
    // The year must be exactly four digits and at least 1, so "0000" is refused.
    if (!yearDigits.match(y).hasMatch() || y.toInt() < 1) {
        Messages::warn(
            QStringLiteral("Das Jahr \"%1\" ist ungültig. Bitte ein Jahr mit vier Ziffern angeben.")
                .arg(year));
        return std::nullopt;
    }
    return CalendarMonth{m.toInt(), y.toInt()};
}

QString CalendarMonth::correctedMonthText(const QString& month) {
    const QString m = month.trimmed();
    // An empty month becomes "01", and a number above 12 becomes "12": " 15 " gives "12". Anything
    // else, including "0" or non-digits, comes back untrimmed for fromTexts to judge.
    if (m.isEmpty()) return QStringLiteral("01");
    bool number = false;
    const int value = m.toInt(&number);
    return number && value > 12 ? QStringLiteral("12") : month;
}

MonthEvaluation::MonthEvaluation(client::TDM1& dm, User user) : dm_(dm), user_(user) {}

QStringList MonthEvaluation::yearChoices() const {
    const int thisYear = Clock::today().year();
    int firstYear = thisYear;
    // Without a booking (or when it cannot be read) the list starts this year; any year can be typed.
    runOperation(dm_.IBTransaction2, Failure::quiet(), [&] {
        db::Statement q(
            dm_.IBTransaction2,
            QStringLiteral("select min(DATA_DATE_VON) as ERSTER from DATA where DATA_USER =:var0"));
        q.set(0, user_.userNr);
        if (q.open() && !q.field(QStringLiteral("ERSTER")).isNull())
            firstYear = std::min(firstYear, q.field(QStringLiteral("ERSTER")).toDate().year());
        q.close();
    });
    QStringList years;
    // The list runs through next year. Example: a first booking three years back gives five
    // entries.
    for (int year = firstYear; year <= thisYear + 1; ++year)
        years << QString::number(year);
    return years;
}

void MonthEvaluation::laden_monat_uebersicht(const CalendarMonth& month) {
    clearOverview();
    const QDate von = month.first(), bis = month.last();
    // A booking counts only when it starts on or after the first day and ends on or before the
    // last. A booking running from the last day into the next month is left out.
    const QString filter = QStringLiteral(
        " from Data where DATA_USER =:usr and (DATA_DATE_VON >=:von and DATA_DATE_BIS <=:bis)");

    runOperation(dm_.IBTransaction2, Failure::report(kMonthPage), [&] {
        const QString hours = QStringLiteral(
            "sum(((DATA_DATE_BIS - DATA_DATE_VON) * 86400 + (DATA_ZEIT_BIS - DATA_ZEIT_VON)) / 3600)");
        // %1 is replaced by the hours formula, so both variants share it. The pause deduction is
        // taken over the whole month range.
        const QString select =
            user_.autoPause
                ? QStringLiteral("select cast(%1 - coalesce((select OUT_PAUSENABZUG from "
                                 "PROZ_BREAKTIME(:usr,:von,:bis)),0) as decimal(4,2)) as Stunden, "
                                 "(select OUT_PAUSENABZUG from PROZ_BREAKTIME(:usr,:von,:bis)) as Pause")
                      .arg(hours)
                : QStringLiteral("select cast(%1 as decimal(4,2)) as Stunden").arg(hours);
        db::Statement q(dm_.IBTransaction2, select + filter);
        q.set(QStringLiteral("usr"), user_.userNr);
        q.set(QStringLiteral("von"), von);
        q.set(QStringLiteral("bis"), bis);
        if (q.open()) {
            monthHours_ = q.field(QStringLiteral("Stunden")).toDecimal();
            if (user_.autoPause) monthPause_ = q.field(QStringLiteral("Pause")).toDecimal();
        }
        q.close();
    });

    // This list runs on IBTransaction1 and groups by start date. It sums only the time-of-day
    // differences. The pause per day calls PROZ_BREAKTIME with that day as both bounds, and its
    // column is read as lower-case "pause".
    runOperation(dm_.IBTransaction1, Failure::report(kDayList), [&] {
        db::Statement q(
            dm_.IBTransaction1,
            (user_.autoPause
                 ? QStringLiteral(
                       "select DATA_DATE_VON, cast(sum(((DATA_ZEIT_BIS - DATA_ZEIT_VON) / 3600)) - "
                       "coalesce((select OUT_PAUSENABZUG from "
                       "PROZ_BREAKTIME(:usr,DATA_DATE_VON,DATA_DATE_VON)),0) "
                       "as decimal(3,2)) as Stunden,"
                       "(select OUT_PAUSENABZUG from PROZ_BREAKTIME(:usr,DATA_DATE_VON,DATA_DATE_VON)) as "
                       "pause")
                 : QStringLiteral(
                       "select DATA_DATE_VON, cast(sum(((DATA_ZEIT_BIS - DATA_ZEIT_VON) / 3600)) as "
                       "decimal(3,2)) as Stunden")) +
                filter + QStringLiteral(" group by DATA_DATE_VON order by DATA_DATE_VON"));
        q.set(QStringLiteral("usr"), user_.userNr);
        q.set(QStringLiteral("von"), von);
        q.set(QStringLiteral("bis"), bis);
        // days_ follows the query's date order, which dayRow's indexes depend on.
        for (bool row = q.open(); row; row = q.next()) {
            MonthDay day{q.field(QStringLiteral("DATA_DATE_VON")).toDate(),
                         q.field(QStringLiteral("Stunden")).toDecimal(),
                         {}};
            if (user_.autoPause) day.pause = q.field(QStringLiteral("pause")).toDecimal();
            days_.push_back(day);
        }
        q.close();
    });
}

// Linear search; -1 when the day has no bookings in the loaded month.
int MonthEvaluation::dayRow(const QDate& day) const {
    const auto it = std::find_if(days_.begin(), days_.end(), [&](const MonthDay& d) { return d.day == day; });
    return it == days_.end() ? -1 : int(it - days_.begin());
}

void MonthEvaluation::laden_monat_projekte(const CalendarMonth& month) {
    clearProjects();
    const QDate von = month.first(), bis = month.last();
    db::Transaction& tr = dm_.IBTransaction2;

    // Same formula as the overview total, but with no pause deduction.
    runOperation(tr, Failure::report(kProjectPage), [&] {
        db::Statement q(tr,
                        QStringLiteral("select cast(sum(((DATA_DATE_BIS - DATA_DATE_VON) * 86400 + "
                                       "(DATA_ZEIT_BIS - DATA_ZEIT_VON)) / 3600) as decimal(4,2)) as Stunden "
                                       "from Data where DATA_USER =:var0 and (DATA_DATE_VON >=:var1 and "
                                       "DATA_DATE_BIS <=:var2)"));
        q.set(0, user_.userNr);
        q.set(1, von);
        q.set(2, bis);
        if (q.open()) projectPageHours_ = q.field(QStringLiteral("Stunden")).toDecimal();
        q.close();
    });

    // The inner query groups this user's hours per project. StundenMonat and StundenGesamt sum
    // every user's bookings on the project, within the month and over all time. The outer join
    // adds the project name and planned times, and a project number with no PROJ row still gives a
    // row.
    runOperation(tr, Failure::report(kProjectList), [&] {
        db::Statement q(
            tr,
            QStringLiteral(
                "select p.PROJ_NAME, d.*, iif(p.PROJ_TIME_MONTH = 0, NULL, p.PROJ_TIME_MONTH) AS "
                "PROJ_TIME_MONTH , "
                "iif(p.PROJ_TIME_ALL = 0,NULL,p.PROJ_TIME_ALL) as PROJ_TIME_ALL "
                "from ( "
                "select d.DATA_PROJ, cast(sum(((d.DATA_ZEIT_BIS - d.DATA_ZEIT_VON) / 3600)) as decimal(3,2)) "
                "as "
                "Stunden "
                ",cast(((select sum(d2.DATA_ZEIT_BIS - d2.DATA_ZEIT_VON) from DATA d2 where d2.DATA_PROJ = "
                "d.DATA_PROJ and d2.DATA_DATE_VON >= :var1  and d2.DATA_DATE_BIS <= :var2 ) / 3600)  as "
                "decimal(3,2)) as StundenMonat "
                ",cast(((select sum(d2.DATA_ZEIT_BIS - d2.DATA_ZEIT_VON) from DATA d2 where d2.DATA_PROJ = "
                "d.DATA_PROJ) / 3600)  as decimal(3,2)) as StundenGesamt "
                "from Data d "
                "where  d.DATA_USER=:var0 and (d.DATA_DATE_VON >=:var1 and d.DATA_DATE_BIS <= :var2) "
                "group by d.DATA_PROJ "
                ") d "
                "left outer join PROJ p on p.PROJ_NR = d.DATA_PROJ "
                "order by p.PROJ_NAME"));
        // :var1 and :var2 come first in the text, so the parameters go by name.
        q.set(QStringLiteral("var0"), user_.userNr);
        q.set(QStringLiteral("var1"), von);
        q.set(QStringLiteral("var2"), bis);
        for (bool row = q.open(); row; row = q.next())
            projects_.push_back({q.field(QStringLiteral("PROJ_NAME")).toString(),
                                 q.field(QStringLiteral("STUNDEN")).toDecimal(),
                                 q.field(QStringLiteral("STUNDENMONAT")).toDecimal(),
                                 q.field(QStringLiteral("STUNDENGESAMT")).toDecimal(),
                                 plannedHours(q.field(QStringLiteral("PROJ_TIME_MONTH"))),
                                 plannedHours(q.field(QStringLiteral("PROJ_TIME_ALL")))});
        q.close();
    });

    // The chart is replaced only when ChartHoursByProject returns a value; otherwise clearProjects
    // left it empty.
    if (auto chart = ChartHoursByProject(tr, user_.userNr, month.first(), month.last(), kChart))
        chart_ = std::move(*chart);
}

void MonthEvaluation::clearOverview() {
    // Empties only the overview members, so the project page keeps its figures.
    monthHours_ = {};
    monthPause_.reset();
    days_.clear();
}

void MonthEvaluation::clearProjects() {
    // Empties only the project page members; the overview and the day list keep theirs.
    projectPageHours_ = {};
    projects_.clear();
    chart_.clear();
}

void MonthEvaluation::laden_detail_monat(const QDate& day) {
    details_.clear();
    // The day list is read on IBTransaction4, apart from the overview and project queries.
    db::Transaction& tr = dm_.IBTransaction4;
    runOperation(tr, Failure::report(kDetail), [&] {
        // DATA_PROJ goes to the change dialog, which picks the project by its number.
        db::Statement q(
            tr, QStringLiteral("select p.PROJ_NAME, d.DATA_NR, d.DATA_USER, d.DATA_PROJ, d.DATA_DATE_VON, "
                               "d.DATA_ZEIT_VON, d.DATA_DATE_BIS, d.DATA_ZEIT_BIS,d.DATA_TEXT, "
                               "cast((((d.DATA_ZEIT_BIS - d.DATA_ZEIT_VON) / 60)) as integer) as "
                               "Minuten from Data d "
                               "left outer join PROJ p on PROJ_NR = DATA_PROJ "
                               "where d.DATA_USER =:var0 and (DATA_DATE_VON =:var1 or DATA_DATE_BIS "
                               "=:var1) "
                               "order by d.DATA_DATE_VON, d.DATA_ZEIT_BIS"));
        q.set(0, user_.userNr);
        q.set(1, day);
        // Bookings that start or end on the day come sorted by start date and end time, with no
        // booking-number tie-break.
        for (bool row = q.open(); row; row = q.next()) {
            details_.push_back(DayBooking::fromRow(q));
        }
        q.close();
    });
}

bool MonthEvaluation::buchung_loeschen(const DayBooking& booking) {
    // The confirmation comes before the change-window check, so the user may confirm and then be
    // stopped by the window.
    if (!Messages::ask(QStringLiteral("Datensatz löschen?"))) return false;
    if (!ClientBookingEditor(dm_, user_.userNr, user_.changeDays).changeAllowed(booking.dateFrom))
        return false;
    return evaluation::buchung_loeschen(dm_.IBTransaction1, booking.dataNr);
}

} // namespace hx::evaluation
