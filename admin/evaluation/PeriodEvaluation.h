#pragma once

#include "DayStatistics.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace hx::admin::evaluation {

// "Auswertung Zeitraum": the bookings of a range of days over the whole company, on six pages.
// Every page, its printout and its export read the one period of the window: the range and the
// project bounds. Projects are told apart and grouped by number; their names only order them.
// Bookings of projects hidden from evaluations (PROJ_AUSBLEND = 'Y') count on no page but the
// year overview. A range holds the bookings with DATA_DATE_VON >= von and DATA_DATE_BIS <= bis.

// A project as the bound boxes offer it.
struct ProjectChoice {
    int nr = 0;
    QString name;
};

// The shared period: range and optional project bounds (inclusive, in the order of name and
// number). A bound after the other is never kept: see setLowerBound and setUpperBound.
struct Period {
    QDate von;
    QDate bis;
    std::optional<ProjectChoice> lowerBound;
    std::optional<ProjectChoice> upperBound;

    // Choosing an upper bound before the lower one moves the lower bound to it; choosing a lower
    // bound after the upper one moves the upper bound to it.
    void setLowerBound(std::optional<ProjectChoice> bound);
    void setUpperBound(std::optional<ProjectChoice> bound);
    // "Zeitraum vom 01.03.2024 bis 31.03.2024".
    QString heading() const;
};

// The period's project bounds as conditions on the project alias p (parameters LO_NAME, LO_NR,
// HI_NAME, HI_NR; empty without bounds), and their values for a statement with that condition.
QString boundsCondition(const Period& period, const QString& p);
void setBounds(db::Statement& q, const Period& period);

// The configuration the window reads when it is shown.
struct PeriodSettings {
    bool autoPause = false;      // KONF_USER_AUTOPAUSE
    bool personnelCosts = false; // KONF_USER_PERSKOSTEN
    bool pricesShown = false;    // KONF_PROJ_PREIS
    bool mainProjects = false;   // KONF_PROJ_SUB_PROJ: the box "Hauptprojekte" is offered
    QString firmaName1;
    QString firmaName2;
};
PeriodSettings LoadPeriodSettings(db::Transaction& transaction);

// Every project by name (mainOnly: those that are the main project of another).
std::vector<ProjectChoice> LoadProjectChoices(db::Transaction& transaction, bool mainOnly);
// The years with bookings, ascending.
std::vector<int> LoadBookingYears(db::Transaction& transaction);
struct GroupChoice {
    int nr = 0;
    QString name;
};
std::vector<GroupChoice> LoadGroups(db::Transaction& transaction);

// Page "Gesamt" (PROZ_PERIOD_STAT): one row per evaluated user with bookings.
struct PeriodUserRow {
    int userNr = 0;
    QString userName;
    QString nameFull;
    Decimal hours;
    Decimal costs;
    Decimal pauseHours;
};
struct PeriodOverview {
    std::vector<PeriodUserRow> users;
    Decimal totalHours;
    Decimal totalCosts;
    Decimal totalPauseHours;
};
PeriodOverview LoadPeriodOverview(db::Transaction& transaction, const Period& period, bool autoPause);

// A project row of "User / Projekte" and "Projekte": hours, the booking users' costs and the price
// by the price type: per hour, per day of KONF_PROJ_TIME_TAG hours, per week of
// KONF_PROJ_TIME_WOCHE hours; a divisor that is 0 or empty counts as 9999999; another type has no
// price. A main project's row adds the prices of its own and its sub-projects' hours, each by its
// project's price; its hours and costs come from their exact sums, rounded once.
struct ProjectRow {
    int projNr = 0;
    QString projectName;
    Decimal hours;
    Decimal costs;
    std::optional<Decimal> price;
    std::optional<int> priceType;     // none for a main project's sum
    std::optional<Decimal> unitPrice; // PROJ_PREIS; none for a main project's sum
};
struct ProjectList {
    std::vector<ProjectRow> projects;
    Decimal totalHours; // of the unrounded bookings
    Decimal totalCosts; // likewise: the same figure as the user's or the company's on "Gesamt"
    Decimal totalPrice;

    std::vector<hx::evaluation::ProjectTotal> chartHours() const;
};
// Page "User / Projekte": one user's projects within the bounds.
ProjectList LoadUserProjects(db::Transaction& transaction, const Period& period, int userNr);
// Page "Projekte": every evaluated user's bookings per project, or per main project (a project
// without main project is its own), the bounds then applying to the main project.
ProjectList LoadProjects(db::Transaction& transaction, const Period& period, bool byMainProject);

// Page "User / Tage" (PROZ_DAY_USER).
struct UserDayRowOfPeriod {
    QDate day;
    Decimal hours;
    Decimal bookedPause; // hours
    Decimal pauseMinutes;
    QString projects;
    Decimal target;
    Decimal difference;
    Decimal costs;
};
struct UserDays {
    int userNr = 0;
    std::vector<UserDayRowOfPeriod> days;
    Decimal totalHours;
    Decimal totalPauseHours;
    Decimal totalTarget;
    Decimal totalDifference;
};
UserDays LoadUserDays(db::Transaction& transaction, const Period& period, int userNr, bool autoPause);

// Page "Jahresübersicht": every booking of the year (all users, hidden projects too) as projects x
// months, exact to the second and rounded to hundredths of an hour per cell; the total row "Alle
// Projekte" adds the cells of each month.
struct YearRow {
    int projNr = 0;
    QString projectName;
    std::array<Decimal, 12> months{};
    Decimal total;
};
struct YearOverview {
    int year = 0;
    std::vector<YearRow> projects;
    YearRow allProjects; // projNr 0, "Alle Projekte"
};
YearOverview LoadYearOverview(db::Transaction& transaction, int year);

// Page "Gruppen" (PROZ_GROUP_STAT): per user and day, for one group or all (none).
struct GroupRow {
    int userNr = 0;
    QString userName;
    QDate day;
    Decimal hours;
    Decimal bookedPause;
    Decimal pauseHours;
    Decimal costs;
};
std::vector<GroupRow> LoadGroupDays(db::Transaction& transaction, const Period& period, bool autoPause,
                                    std::optional<int> groupNr);

// Hours with two decimals and a decimal comma, as the labels show them: "7,50".
QString Hours(const Decimal& value);

} // namespace hx::admin::evaluation
