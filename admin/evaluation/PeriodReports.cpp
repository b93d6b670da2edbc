/*
 * Turns the loaded rows of the period pages into report tables and builds the header map each
 * printout fills. Each table builder adds its columns first, with the switches deciding whether
 * the costs, pause and price columns exist, then appends one row per record whose cells follow the
 * same switches in the same order. A row therefore has as many cells as the table has columns.
 * ReportHeader joins the period heading with a page suffix, the company names from the settings, a
 * user line and an optional sum.
 */
#include "PeriodReports.h"

namespace hx::admin::evaluation {

using reports::ReportCell;
using reports::ReportTable;

namespace {

// Brings the value to two decimal places before the cell is made, so the printed figure agrees
// with the two places the numeric columns are declared with.
ReportCell number(const Decimal& value) {
    return ReportCell::number(value.rescaled(2));
}

} // namespace

// ueberschrift_liste is the period heading with the suffix appended directly, so each suffix
// carries its own leading separator, e.g. "Zeitraum vom 01.03.2024 bis 31.03.2024 / User anna".
QMap<QString, QString> ReportHeader(const Period& period, const PeriodSettings& settings,
                                    const QString& suffix, const QString& username, const QString& summe) {
    QMap<QString, QString> header;
    header.insert(QStringLiteral("ueberschrift_liste"), period.heading() + suffix);
    header.insert(QStringLiteral("firma_name1"), settings.firmaName1);
    header.insert(QStringLiteral("firma_name2"), settings.firmaName2);
    header.insert(QStringLiteral("username"), username);
    header.insert(QStringLiteral("summe"), summe);
    return header;
}

QString UserProjectsSuffix(const Period& period, const QString& userName) {
    QString suffix = QStringLiteral(" / User ") + userName;
    // The bounds part is added when either bound is set; a missing bound gives an empty name, so a
    // lower bound A alone yields " / Projekte von A bis ".
    if (period.lowerBound || period.upperBound)
        suffix += QStringLiteral(" / Projekte von %1 bis %2")
                      .arg(period.lowerBound ? period.lowerBound->name : QString(),
                           period.upperBound ? period.upperBound->name : QString());
    return suffix;
}

// Costs come before pause both among the columns and among each row's cells; swapping one order
// without the other would put values under the wrong heading. The totals are not rows of the
// table.
ReportTable OverviewReport(const PeriodOverview& overview, const ReportSwitches& switches) {
    ReportTable t;
    t.addColumn(QStringLiteral("User"));
    t.addColumn(QStringLiteral("Name"));
    t.addColumn(QStringLiteral("Gesamt h"), 2, true);
    if (switches.costs) t.addColumn(QStringLiteral("Kosten €"), 2, true);
    if (switches.pause) t.addColumn(QStringLiteral("Pausenabzug h"), 2, true);
    for (const PeriodUserRow& u : overview.users) {
        std::vector<ReportCell> row{ReportCell::text(u.userName), ReportCell::text(u.nameFull),
                                    number(u.hours)};
        if (switches.costs) row.push_back(ReportCell::money(u.costs));
        if (switches.pause) row.push_back(number(u.pauseHours));
        t.addRow(std::move(row));
    }
    return t;
}

ReportTable ProjectsReport(const ProjectList& list, const ReportSwitches& switches) {
    ReportTable t;
    t.addColumn(QStringLiteral("Projekt"));
    t.addColumn(QStringLiteral("Dauer in Stunden"), 2, true);
    if (switches.prices) t.addColumn(QStringLiteral("Preis €"), 2, true);
    if (switches.costs) t.addColumn(QStringLiteral("Kosten €"), 2, true);
    for (const ProjectRow& p : list.projects) {
        std::vector<ReportCell> row{ReportCell::text(p.projectName), number(p.hours)};
        // A project without a price still gets an empty cell, so the costs cell that follows stays
        // under "Kosten €".
        if (switches.prices) row.push_back(p.price ? ReportCell::money(*p.price) : ReportCell());
        if (switches.costs) row.push_back(ReportCell::money(p.costs));
        t.addRow(std::move(row));
    }
    return t;
}

ReportTable UserDaysReport(const UserDays& days, const ReportSwitches& switches) {
    ReportTable t;
    t.addColumn(QStringLiteral("Datum"));
    t.addColumn(QStringLiteral("Dauer in Stunden"), 2, true);
    t.addColumn(QStringLiteral("Pause gebucht"), 2, true);
    // This pause column holds minutes, unlike the hours of the other pages, and comes before
    // "Projekt", so the row pushes it before the project text.
    if (switches.pause) t.addColumn(QStringLiteral("Pausenabzug min"), 2, true);
    t.addColumn(QStringLiteral("Projekt"));
    t.addColumn(QStringLiteral("Soll h"), 2, true);
    t.addColumn(QStringLiteral("Differenz h"), 2, true);
    for (const UserDayRowOfPeriod& d : days.days) {
        std::vector<ReportCell> row{ReportCell::date(d.day), number(d.hours), number(d.bookedPause)};
        if (switches.pause) row.push_back(number(d.pauseMinutes));
        row.push_back(ReportCell::text(d.projects));
        row.push_back(number(d.target));
        row.push_back(number(d.difference));
        t.addRow(std::move(row));
    }
    return t;
}

ReportTable GroupsReport(const std::vector<GroupRow>& rows, const ReportSwitches& switches) {
    ReportTable t;
    t.addColumn(QStringLiteral("User"));
    t.addColumn(QStringLiteral("Datum"));
    t.addColumn(QStringLiteral("Dauer in Stunden"), 2, true);
    t.addColumn(QStringLiteral("Pause gebucht"), 2, true);
    // The pause column here carries the deducted hours (pauseHours), next to the booked pause in
    // hours.
    if (switches.pause) t.addColumn(QStringLiteral("Pausenabzug"), 2, true);
    if (switches.costs) t.addColumn(QStringLiteral("Kosten €"), 2, true);
    for (const GroupRow& g : rows) {
        std::vector<ReportCell> row{ReportCell::text(g.userName), ReportCell::date(g.day), number(g.hours),
                                    number(g.bookedPause)};
        if (switches.pause) row.push_back(number(g.pauseHours));
        if (switches.costs) row.push_back(ReportCell::money(g.costs));
        t.addRow(std::move(row));
    }
    return t;
}

} // namespace hx::admin::evaluation
