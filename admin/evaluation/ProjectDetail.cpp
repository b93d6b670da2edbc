/*
 * Serves the project detail views of the period window: which users booked a project and for how
 * many hours, which bookings fall into a chosen scope (one project, a main project with its
 * sub-projects, or all projects within the period's bounds), in which order, and how they print.
 * The scope decides both the SQL condition and the parameters that get bound, while the sort picks
 * the order clause. Each booking row is read by ReadPeriodBooking and then completed with the
 * user's full name and the project's price fields. The sort names offered and the starting sort
 * depend on the scope too.
 */
#include "ProjectDetail.h"

#include "db/Connection.h"

namespace hx::admin::evaluation {

using reports::ReportCell;
using reports::ReportTable;

// One chart entry per user, in the order of the list (by user name), with the hours already
// rounded to hundredths.
std::vector<hx::evaluation::ProjectTotal> ProjectUsers::chartHours() const {
    std::vector<hx::evaluation::ProjectTotal> totals;
    for (const ProjectUserRow& u : users)
        totals.push_back({u.userName, u.hours});
    return totals;
}

ProjectUsers LoadProjectUsers(db::Transaction& transaction, const Period& period, int projNr) {
    // Each booking to the second; a user's sum and the total rounded once, as on the page "Projekte".
    db::Statement q(
        transaction,
        QStringLiteral("select x.USER_NR, x.USER_NAME, cast(x.SEK / 3600 as numeric(18,2)) as STUNDEN, "
                       "cast(sum(x.SEK) over () / 3600 as numeric(18,2)) as GESAMT "
                       "from (select u.USER_NR, u.USER_NAME, sum(%1) as SEK from DATA d "
                       "join PROJ p on p.PROJ_NR = d.DATA_PROJ join USERS u on u.USER_NR = d.DATA_USER "
                       "where d.DATA_PROJ = :PRJ and d.DATA_DATE_VON >= :VON and d.DATA_DATE_BIS <= :BIS "
                       "and p.PROJ_AUSBLEND = 'N' and u.USER_DELETED = 'N' and u.USER_EVALUATION = 'Y' "
                       "group by u.USER_NR, u.USER_NAME) x order by x.USER_NAME, x.USER_NR")
            .arg(kBookingSeconds));
    q.set(QStringLiteral("PRJ"), projNr)
        .set(QStringLiteral("VON"), period.von)
        .set(QStringLiteral("BIS"), period.bis);
    ProjectUsers result;
    // GESAMT is the same on every row because of the window sum, so assigning it on each row
    // leaves the total; with no rows, users stays empty and totalHours keeps its default. The
    // total comes from the summed seconds, not from adding the rounded user rows, so the two may
    // differ slightly. Bookings of a hidden project, or of deleted or non-evaluated users, give no
    // rows.
    for (bool row = q.open(); row; row = q.next()) {
        result.users.push_back({q.field(QStringLiteral("USER_NR")).toInt(),
                                q.field(QStringLiteral("USER_NAME")).toString(),
                                q.field(QStringLiteral("STUNDEN")).toDecimal()});
        result.totalHours = q.field(QStringLiteral("GESAMT")).toDecimal();
    }
    q.close();
    return result;
}

// AllProjects leaves the switch and takes the shared return after it, which also covers any value
// outside the three kinds.
QString ProjectDetailScope::heading() const {
    switch (kind) {
    case Kind::Project:
        return QStringLiteral("Projekt");
    case Kind::MainProject:
        return QStringLiteral("Hauptprojekt");
    case Kind::AllProjects:
        break;
    }
    return QStringLiteral("Alle Projekte");
}

QString ProjectDetailScope::name() const {
    return kind == Kind::AllProjects ? QStringLiteral("Alle Projekte") : projectName;
}

// The two project-based sorts are offered only when the scope's byProjectOffered holds; the date
// and user sorts are always there, first.
QStringList ProjectDetailSortNames(const ProjectDetailScope& scope) {
    QStringList names{QStringLiteral("nach Datum"), QStringLiteral("nach User")};
    if (scope.byProjectOffered())
        names << QStringLiteral("Projekt + Datum") << QStringLiteral("Projekt + User");
    return names;
}

// A main project starts sorted by project and date, so the bookings of each sub-project stay
// together; the other scopes start by date.
ProjectDetailSort InitialProjectDetailSort(const ProjectDetailScope& scope) {
    return scope.kind == ProjectDetailScope::Kind::MainProject ? ProjectDetailSort::ByProjectDate
                                                               : ProjectDetailSort::ByDate;
}

// Project matches one project number; MainProject matches that project and every project whose
// PROJ_MAINPROJ names it; AllProjects uses the bound condition, which is empty without bounds and
// then lets every project that is not hidden through.
std::vector<PeriodBooking> LoadProjectDetail(db::Transaction& transaction, const Period& period,
                                             const ProjectDetailScope& scope, ProjectDetailSort sort) {
    QString which;
    switch (scope.kind) {
    case ProjectDetailScope::Kind::Project:
        which = QStringLiteral(" and d.DATA_PROJ = :PRJ");
        break;
    case ProjectDetailScope::Kind::MainProject:
        which = QStringLiteral(" and (d.DATA_PROJ = :PRJ or p.PROJ_MAINPROJ = :PRJ)");
        break;
    case ProjectDetailScope::Kind::AllProjects:
        which = boundsCondition(period, QStringLiteral("p"));
        break;
    }
    QString order;
    switch (sort) {
    case ProjectDetailSort::ByDate:
        order = QStringLiteral("d.DATA_DATE_VON, d.DATA_ZEIT_VON");
        break;
    case ProjectDetailSort::ByUser:
        order = QStringLiteral("u.USER_NAME, u.USER_NR, d.DATA_DATE_VON, d.DATA_ZEIT_VON");
        break;
    case ProjectDetailSort::ByProjectDate:
        order = QStringLiteral("p.PROJ_NAME, p.PROJ_NR, d.DATA_DATE_VON, d.DATA_ZEIT_VON");
        break;
    case ProjectDetailSort::ByProjectUser:
        order = QStringLiteral(
            "p.PROJ_NAME, p.PROJ_NR, u.USER_NAME, u.USER_NR, d.DATA_DATE_VON, d.DATA_ZEIT_VON");
        break;
    }
    // DATA_NR as the last sort key makes the order complete, so bookings that agree on every
    // chosen key still come back in a fixed order.
    db::Statement q(transaction,
                    QStringLiteral("select d.DATA_NR, d.DATA_USER, d.DATA_PROJ, p.PROJ_NAME, p.PROJ_PREIS, "
                                   "p.PROJ_PREISTYP, u.USER_NAME, u.USER_NAME_FULL, d.DATA_DATE_VON, "
                                   "d.DATA_ZEIT_VON, d.DATA_ZEIT_BIS, d.DATA_MANUELL, d.DATA_TEXT, %1 "
                                   "from DATA d join PROJ p on p.PROJ_NR = d.DATA_PROJ "
                                   "join USERS u on u.USER_NR = d.DATA_USER "
                                   "where d.DATA_DATE_VON >= :VON and d.DATA_DATE_BIS <= :BIS and "
                                   "p.PROJ_AUSBLEND = 'N' and u.USER_DELETED = 'N' and "
                                   "u.USER_EVALUATION = 'Y'%2 order by %3, d.DATA_NR")
                        .arg(kBookingMinutes, which, order));
    q.set(QStringLiteral("VON"), period.von).set(QStringLiteral("BIS"), period.bis);
    // Either the bound values or :PRJ is bound, never both, to suit the condition built above.
    if (scope.boundsApply())
        setBounds(q, period);
    else
        q.set(QStringLiteral("PRJ"), scope.projNr);
    std::vector<PeriodBooking> rows;
    // A null price or price type leaves the booking's optional empty, so a project without a price
    // is kept apart from one priced at 0.
    for (bool row = q.open(); row; row = q.next()) {
        PeriodBooking b = ReadPeriodBooking(q);
        b.nameFull = q.field(QStringLiteral("USER_NAME_FULL")).toString();
        const db::Value price = q.field(QStringLiteral("PROJ_PREIS"));
        if (!price.isNull()) b.projPrice = price.toDecimal();
        const db::Value type = q.field(QStringLiteral("PROJ_PREISTYP"));
        if (!type.isNull()) b.projPriceType = type.toInt();
        rows.push_back(std::move(b));
    }
    q.close();
    return rows;
}

// Only a single project or main project adds its name, with a leading space and no slash; all
// projects add nothing.
QString ProjectDetailSuffix(const ProjectDetailScope& scope) {
    return scope.kind == ProjectDetailScope::Kind::AllProjects
               ? QString()
               : QStringLiteral(" Projekt ") + scope.projectName;
}

// The columns are fixed, "Notiz" included, with no switches; rows are reserved up front for the
// number of bookings, and times and minutes are passed to their cells as they are.
ReportTable ProjectDetailReport(const std::vector<PeriodBooking>& bookings) {
    ReportTable t;
    t.addColumn(QStringLiteral("Datum"));
    t.addColumn(QStringLiteral("Projekt"));
    t.addColumn(QStringLiteral("User Name"));
    t.addColumn(QStringLiteral("Name / Vorname"));
    t.addColumn(QStringLiteral("Zeit von"));
    t.addColumn(QStringLiteral("Zeit bis"));
    t.addColumn(QStringLiteral("Art"));
    t.addColumn(QStringLiteral("Minuten"), 2, true);
    t.addColumn(QStringLiteral("Notiz"));
    t.reserveRows(int(bookings.size()));
    for (const PeriodBooking& b : bookings)
        t.addRow({ReportCell::date(b.day), ReportCell::text(b.projectName), ReportCell::text(b.userName),
                  ReportCell::text(b.nameFull), ReportCell::time(b.zeitVon), ReportCell::time(b.zeitBis),
                  ReportCell::text(b.manuell), ReportCell::number(b.minutes), ReportCell::text(b.text)});
    return t;
}

} // namespace hx::admin::evaluation
