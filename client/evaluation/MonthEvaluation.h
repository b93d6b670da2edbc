#pragma once

#include "EvaluationFigures.h"
#include "db/Value.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace hx::client {
class TDM1;
}

namespace hx::evaluation {

// A calendar month as the month and year boxes give it.
struct CalendarMonth {
    int month = 1;
    int year = 2000;

    QDate first() const { return QDate(year, month, 1); }
    QDate last() const { return first().addMonths(1).addDays(-1); }

    // The month of the two texts; nullopt after a message when the month is no number from 1 to 12
    // or the year no four-digit number.
    static std::optional<CalendarMonth> fromTexts(const QString& month, const QString& year);
    // The month box of the overview page: empty becomes "01", a number above 12 becomes "12".
    static QString correctedMonthText(const QString& month);
};

// One day of the month: its hours less its pause, and the pause when the automatic pause is on.
struct MonthDay {
    QDate day;
    db::Decimal hours;
    std::optional<db::Decimal> pause;
};

// One project the user booked in the month. Planned hours of 0 come as none.
struct MonthProject {
    QString name; // empty for a booking whose project no longer exists
    db::Decimal hours;
    db::Decimal hoursAllUsersMonth;
    db::Decimal hoursAllUsersEver;
    std::optional<int> plannedMonth;
    std::optional<int> plannedAll;
};

// The month evaluation of the logged-in user: the overview by day, the projects of the month
// with their planned hours, and the bookings of one day with their deletion.
class MonthEvaluation {
public:
    // What the evaluation takes from the session.
    struct User {
        int userNr = 0;
        int changeDays = 0;     // USER_CHANGE_DAYS
        bool autoPause = false; // KONF_USER_AUTOPAUSE
    };

    MonthEvaluation(client::TDM1& dm, User user);

    const User& user() const { return user_; }

    // Years for the year boxes: from the user's first booked year to next year.
    QStringList yearChoices() const;

    // laden_monat_uebersicht: the month's total and pause, then the day list. The total shows
    // (Fehler 301) when it cannot be read, a failing day list (Fehler 302).
    void laden_monat_uebersicht(const CalendarMonth& month);
    db::Decimal monthHours() const { return monthHours_; }
    std::optional<db::Decimal> monthPause() const { return monthPause_; }
    const std::vector<MonthDay>& days() const { return days_; }
    // Row of the day in the day list, -1 when it has no bookings.
    int dayRow(const QDate& day) const;

    // laden_monat_projekte: the month's total without pause, the project list and the chart.
    void laden_monat_projekte(const CalendarMonth& month);
    db::Decimal projectPageHours() const { return projectPageHours_; }
    const std::vector<MonthProject>& projects() const { return projects_; }
    const std::vector<ProjectTotal>& chart() const { return chart_; }

    // Empty the page's figures, for a month that cannot be evaluated.
    void clearOverview();
    void clearProjects();

    // laden_detail_monat: the user's bookings that begin or end on the day.
    void laden_detail_monat(const QDate& day);
    const std::vector<DayBooking>& details() const { return details_; }

    // buchung_loeschen: asks, checks the change window against the server date and deletes the
    // booking; a failing delete shows "(Fehler 211) ...". True when it was deleted.
    bool buchung_loeschen(const DayBooking& booking);

private:
    client::TDM1& dm_;
    User user_;
    db::Decimal monthHours_;
    std::optional<db::Decimal> monthPause_;
    std::vector<MonthDay> days_;
    db::Decimal projectPageHours_;
    std::vector<MonthProject> projects_;
    std::vector<ProjectTotal> chart_;
    std::vector<DayBooking> details_;
};

} // namespace hx::evaluation
