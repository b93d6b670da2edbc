/*
 * Reads the settings, choice lists and figures of the period evaluation. Each loader runs its
 * statements or stored procedure in the caller's transaction, walks the rows once and closes the
 * statement. Totals that a procedure repeats on every row are overwritten row by row, so the last
 * row's values remain, or the defaults when there are no rows. Both project lists come from one
 * aggregate query. boundsCondition writes the optional name/number bounds into its SQL and
 * setBounds binds them, while Period keeps the lower bound at or before the upper.
 */
#include "PeriodEvaluation.h"

#include "Funktionen.h"
#include "ReportTable.h"
#include "db/Connection.h"

#include <map>

namespace hx::admin::evaluation {

namespace {

// Booked seconds of a row.
const QString kSeconds =
    QStringLiteral("((d.DATA_DATE_BIS - d.DATA_DATE_VON) * 86400 + (d.DATA_ZEIT_BIS - d.DATA_ZEIT_VON))");

// The 'Y'/'N' form that the procedures' pause parameter takes.
QString yn(bool value) {
    return value ? QStringLiteral("Y") : QStringLiteral("N");
}

Decimal dec(const db::Statement& q, const char* field) {
    return q.field(QString::fromLatin1(field)).toDecimal();
}

using reports::add;

// Name first, then number, the same order as the queries' order by and the bounds condition.
bool before(const ProjectChoice& a, const ProjectChoice& b) {
    return a.name < b.name || (a.name == b.name && a.nr < b.nr);
}

} // namespace

// p is the alias of the project table to bound. Pairs (name, number) are compared inclusively:
// with lower bound ("B", 7), project ("B", 5) is out, while ("B", 7) and ("C", 1) are in. Every
// parameter written here must be bound by setBounds.
QString boundsCondition(const Period& period, const QString& p) {
    QString sql;
    if (period.lowerBound)
        sql += QStringLiteral(
                   " and (%1.PROJ_NAME > :LO_NAME or (%1.PROJ_NAME = :LO_NAME and %1.PROJ_NR >= :LO_NR))")
                   .arg(p);
    if (period.upperBound)
        sql += QStringLiteral(
                   " and (%1.PROJ_NAME < :HI_NAME or (%1.PROJ_NAME = :HI_NAME and %1.PROJ_NR <= :HI_NR))")
                   .arg(p);
    return sql;
}

// Binds exactly the parameters boundsCondition wrote, under the same checks.
void setBounds(db::Statement& q, const Period& period) {
    if (period.lowerBound)
        q.set(QStringLiteral("LO_NAME"), period.lowerBound->name)
            .set(QStringLiteral("LO_NR"), period.lowerBound->nr);
    if (period.upperBound)
        q.set(QStringLiteral("HI_NAME"), period.upperBound->name)
            .set(QStringLiteral("HI_NR"), period.upperBound->nr);
}

namespace {

// Per booked project (and its main project): hours rounded to hundredths, the booking users' costs
// and the price of the rounded hours by the project's price type. The bookings of one user
// (userNr) or of every evaluated user; the bounds on the booked project or on its main project.
ProjectList LoadProjectRows(db::Transaction& transaction, const Period& period, std::optional<int> userNr,
                            bool byMainProject) {
    // The bookings are summed per project and user first; names, prices and rates join the sums.
    const QString who = userNr ? QStringLiteral("d.DATA_USER = :USR and") : QString();
    // Only the all-users view filters on deletion and evaluation; one user's rows are taken
    // whatever their flags.
    const QString evaluated =
        userNr ? QString() : QStringLiteral(" and u.USER_DELETED = 'N' and u.USER_EVALUATION = 'Y'");
    // Subquery a sums seconds per project and user. x joins each project, its main project (m
    // falls back to the project itself without one), the user's hourly rate and KONF, then sums
    // seconds and seconds times rate. A zero or null day or week value becomes 9999999 through
    // nullif and coalesce, so the division never divides by zero. A price type other than 0, 1 or
    // 2, or a null price, gives a null PREIS. The window sums round the exact seconds once, so a
    // total can differ from the sum of the rounded rows.
    const QString sql =
        QStringLiteral(
            "select x.*, cast(x.SEK / 3600 as numeric(18,2)) as STUNDEN, "
            "cast(x.KOSTEN_SEK / 3600 as numeric(18,2)) as KOSTEN, "
            "cast(case x.PROJ_PREISTYP "
            "when 0 then cast(x.SEK / 3600 as numeric(18,2)) * x.PROJ_PREIS "
            "when 1 then cast(x.SEK / 3600 as numeric(18,2)) * x.PROJ_PREIS / x.TAG "
            "when 2 then cast(x.SEK / 3600 as numeric(18,2)) * x.PROJ_PREIS / x.WOCHE "
            "end as TMONEY) as PREIS, "
            "cast(sum(x.SEK) over () / 3600 as numeric(18,2)) as GESAMT, "
            // A main project's hours and costs and the totals from the exact seconds, rounded once.
            "cast(sum(x.KOSTEN_SEK) over () / 3600 as numeric(18,2)) as KOSTEN_GESAMT, "
            "cast(sum(x.SEK) over (partition by x.MAIN_NR) / 3600 as numeric(18,2)) as MAIN_STUNDEN, "
            "cast(sum(x.KOSTEN_SEK) over (partition by x.MAIN_NR) / 3600 as numeric(18,2)) as MAIN_KOSTEN "
            "from (select p.PROJ_NR, p.PROJ_NAME, p.PROJ_PREIS, p.PROJ_PREISTYP, m.PROJ_NR as MAIN_NR, "
            "m.PROJ_NAME as MAIN_NAME, "
            "coalesce(nullif(k.KONF_PROJ_TIME_TAG, 0), 9999999) as TAG, "
            "coalesce(nullif(k.KONF_PROJ_TIME_WOCHE, 0), 9999999) as WOCHE, "
            "sum(a.SEK) as SEK, sum(a.SEK * coalesce(u.USER_N_STUNDENSATZ, 0)) as KOSTEN_SEK "
            "from (select d.DATA_PROJ, d.DATA_USER, sum(%1) as SEK from DATA d "
            "where %2 d.DATA_DATE_VON >= :VON and d.DATA_DATE_BIS <= :BIS "
            "group by d.DATA_PROJ, d.DATA_USER%6) a "
            "join PROJ p on p.PROJ_NR = a.DATA_PROJ and p.PROJ_AUSBLEND = 'N' "
            "left join PROJ m0 on m0.PROJ_NR = p.PROJ_MAINPROJ "
            "join PROJ m on m.PROJ_NR = coalesce(m0.PROJ_NR, p.PROJ_NR) "
            "join USERS u on u.USER_NR = a.DATA_USER%5 "
            "cross join KONF k "
            "where k.KONF_A_INDEX = 1%3 "
            "group by p.PROJ_NR, p.PROJ_NAME, p.PROJ_PREIS, p.PROJ_PREISTYP, m.PROJ_NR, m.PROJ_NAME, "
            "k.KONF_PROJ_TIME_TAG, k.KONF_PROJ_TIME_WOCHE) x "
            "order by %4")
            .arg(kSeconds, who,
                 boundsCondition(period, byMainProject ? QStringLiteral("m") : QStringLiteral("p")),
                 byMainProject ? QStringLiteral("x.MAIN_NAME, x.MAIN_NR, x.PROJ_NAME, x.PROJ_NR")
                               : QStringLiteral("x.PROJ_NAME, x.PROJ_NR"),
                 evaluated,
                 // One user's rows straight from the user/date index, whatever the index statistics say.
                 userNr ? QStringLiteral(" plan sort (d index (IX_DATA_USER_DATUM))") : QString());
    // With main projects, the order keeps each main's subprojects consecutive, which the grouping
    // below relies on.
    db::Statement q(transaction, sql);
    if (userNr) q.set(QStringLiteral("USR"), *userNr);
    q.set(QStringLiteral("VON"), period.von).set(QStringLiteral("BIS"), period.bis);
    // Bound after the SQL was built with the same period, so the bound parameters match the ones
    // written.
    setBounds(q, period);
    ProjectList list;
    for (bool row = q.open(); row; row = q.next()) {
        // PREIS is null for an unknown price type or a missing price.
        const db::Value price = q.field(QStringLiteral("PREIS"));
        ProjectRow r{q.field(QStringLiteral("PROJ_NR")).toInt(),
                     q.field(QStringLiteral("PROJ_NAME")).toString(),
                     dec(q, "STUNDEN"),
                     dec(q, "KOSTEN"),
                     price.isNull() ? std::nullopt : std::optional<Decimal>(price.toDecimal()),
                     q.field(QStringLiteral("PROJ_PREISTYP")).isNull()
                         ? std::nullopt
                         : std::optional<int>(q.field(QStringLiteral("PROJ_PREISTYP")).toInt()),
                     q.field(QStringLiteral("PROJ_PREIS")).isNull()
                         ? std::nullopt
                         : std::optional<Decimal>(q.field(QStringLiteral("PROJ_PREIS")).toDecimal())};
        // Repeated on every row; the last row's values stand.
        list.totalHours = dec(q, "GESAMT");
        list.totalCosts = dec(q, "KOSTEN_GESAMT");
        // Consecutive rows of one MAIN_NR become a single row with the main's number and name; the
        // subproject row r is dropped.
        if (byMainProject) {
            const int mainNr = q.field(QStringLiteral("MAIN_NR")).toInt();
            if (list.projects.empty() || list.projects.back().projNr != mainNr) {
                list.projects.push_back(
                    {mainNr, q.field(QStringLiteral("MAIN_NAME")).toString(), {}, {}, {}, {}, {}});
            }
            ProjectRow& main = list.projects.back();
            // The main's hours and costs come from its window sums over exact seconds, not from
            // adding the rounded subproject values.
            main.hours = dec(q, "MAIN_STUNDEN");
            main.costs = dec(q, "MAIN_KOSTEN");
            // Example: subprojects priced 12.50 and 7.50 plus one without a price give 20.00; with
            // no priced subproject the price stays empty.
            if (r.price) main.price = add(main.price.value_or(Decimal()), *r.price);
        } else {
            list.projects.push_back(std::move(r));
        }
    }
    q.close();
    // A price is the money of its shown hours: the total adds the prices as shown.
    for (const ProjectRow& r : list.projects)
        if (r.price) list.totalPrice = add(list.totalPrice, *r.price);
    return list;
}

} // namespace

void Period::setLowerBound(std::optional<ProjectChoice> bound) {
    lowerBound = std::move(bound);
    // Keeps lower at or before upper: with upper ("D", 3), a new lower ("F", 1) also becomes the
    // upper.
    if (lowerBound && upperBound && before(*upperBound, *lowerBound)) upperBound = lowerBound;
}

void Period::setUpperBound(std::optional<ProjectChoice> bound) {
    upperBound = std::move(bound);
    // The mirror case: an upper set before the lower pulls the lower down to it.
    if (lowerBound && upperBound && before(*upperBound, *lowerBound)) lowerBound = upperBound;
}

QString Period::heading() const {
    return QStringLiteral("Zeitraum vom %1 bis %2")
        .arg(von.toString(QStringLiteral("dd.MM.yyyy")), bis.toString(QStringLiteral("dd.MM.yyyy")));
}

PeriodSettings LoadPeriodSettings(db::Transaction& transaction) {
    PeriodSettings s;
    // Only the configuration row with index 1 is read; without it, the settings keep their
    // defaults.
    db::Statement q(transaction, QStringLiteral("select * from KONF where KONF_A_INDEX = 1"));
    if (q.open()) {
        s.autoPause = YNToBool(q.field(QStringLiteral("KONF_USER_AUTOPAUSE")));
        s.personnelCosts = YNToBool(q.field(QStringLiteral("KONF_USER_PERSKOSTEN")));
        s.pricesShown = YNToBool(q.field(QStringLiteral("KONF_PROJ_PREIS")));
        s.mainProjects = YNToBool(q.field(QStringLiteral("KONF_PROJ_SUB_PROJ")));
        s.firmaName1 = q.field(QStringLiteral("KONF_A_FIRMA_NAME1")).toString();
        s.firmaName2 = q.field(QStringLiteral("KONF_A_FIRMA_NAME2")).toString();
    }
    q.close();
    return s;
}

std::vector<ProjectChoice> LoadProjectChoices(db::Transaction& transaction, bool mainOnly) {
    // With mainOnly, only projects that are the main project of some other project are listed; a
    // project naming itself as its main does not count. The fields are read by position.
    db::Statement q(transaction,
                    mainOnly
                        ? QStringLiteral("select m.PROJ_NR, m.PROJ_NAME FROM PROJ m where exists(select * "
                                         "from PROJ s where s.proj_mainproj = m.proj_nr and s.PROJ_NR <> "
                                         "m.PROJ_NR) order by m.PROJ_NAME, m.PROJ_NR")
                        : QStringLiteral("select PROJ_NR, PROJ_NAME FROM PROJ order by PROJ_NAME, PROJ_NR"));
    std::vector<ProjectChoice> projects;
    for (bool row = q.open(); row; row = q.next())
        projects.push_back({q.field(0).toInt(), q.field(1).toString()});
    q.close();
    return projects;
}

std::vector<int> LoadBookingYears(db::Transaction& transaction) {
    db::Statement q(transaction,
                    QStringLiteral("select EXTRACT(YEAR FROM DATA_DATE_VON) AS JAHR FROM DATA GROUP BY "
                                   "EXTRACT(YEAR FROM DATA_DATE_VON) order by EXTRACT(YEAR FROM "
                                   "DATA_DATE_VON)"));
    std::vector<int> years;
    for (bool row = q.open(); row; row = q.next())
        if (!q.field(0).isNull()) years.push_back(q.field(0).toInt());
    q.close();
    return years;
}

std::vector<GroupChoice> LoadGroups(db::Transaction& transaction) {
    // Upper() sorts names case-insensitively, and the number orders equal names.
    db::Statement q(
        transaction,
        QStringLiteral("select GROUP_NR, GROUP_NAME from GROUPS order by Upper(GROUP_NAME), GROUP_NR"));
    std::vector<GroupChoice> groups;
    for (bool row = q.open(); row; row = q.next())
        groups.push_back({q.field(0).toInt(), q.field(1).toString()});
    q.close();
    return groups;
}

PeriodOverview LoadPeriodOverview(db::Transaction& transaction, const Period& period, bool autoPause) {
    // The procedure returns names only, so the numbers come by name from the evaluated users,
    // disabled ones included. A name not found there gets number 0.
    std::map<QString, int> numbers;
    for (const EvaluatedUser& u : LoadEvaluatedUsers(transaction, true))
        numbers.emplace(u.name, u.nr);
    PeriodOverview result;
    db::Statement q(transaction, QStringLiteral("select * from PROZ_PERIOD_STAT(:var0,:var1,:var2)"));
    // The parameters are bound by position: from, to, pause.
    q.set(0, period.von).set(1, period.bis).set(2, yn(autoPause));
    for (bool row = q.open(); row; row = q.next()) {
        const QString name = q.field(QStringLiteral("USER_NAME")).toString();
        const auto nr = numbers.find(name);
        result.users.push_back({nr == numbers.end() ? 0 : nr->second, name,
                                q.field(QStringLiteral("USER_NAMEFULL")).toString(), dec(q, "STUNDEN"),
                                dec(q, "OUT_KOSTEN"), dec(q, "OUT_PAUSENABZUG")});
        result.totalHours = dec(q, "OUT_TOTAL");
        result.totalCosts = dec(q, "OUT_KOSTENGESAMT");
        result.totalPauseHours = dec(q, "OUT_PAUSEGES");
    }
    q.close();
    return result;
}

std::vector<hx::evaluation::ProjectTotal> ProjectList::chartHours() const {
    std::vector<hx::evaluation::ProjectTotal> totals;
    for (const ProjectRow& p : projects)
        totals.push_back({p.projectName, p.hours});
    return totals;
}

ProjectList LoadUserProjects(db::Transaction& transaction, const Period& period, int userNr) {
    return LoadProjectRows(transaction, period, userNr, false);
}

ProjectList LoadProjects(db::Transaction& transaction, const Period& period, bool byMainProject) {
    return LoadProjectRows(transaction, period, std::nullopt, byMainProject);
}

UserDays LoadUserDays(db::Transaction& transaction, const Period& period, int userNr, bool autoPause) {
    UserDays result;
    result.userNr = userNr;
    db::Statement q(transaction, QStringLiteral("select * from PROZ_DAY_USER(:usr,:von,:bis,:pause)"));
    q.set(QStringLiteral("usr"), userNr)
        .set(QStringLiteral("von"), period.von)
        .set(QStringLiteral("bis"), period.bis)
        .set(QStringLiteral("pause"), yn(autoPause));
    for (bool row = q.open(); row; row = q.next()) {
        UserDayRowOfPeriod r{q.field(QStringLiteral("DATA_DATE_VON")).toDate(),
                             dec(q, "STUNDEN"),
                             dec(q, "PAUSE"),
                             dec(q, "OUT_PAUSETAG"),
                             q.field(QStringLiteral("OUT_PROJEKT")).toString(),
                             dec(q, "OUT_SOLL"),
                             dec(q, "OUT_DIFFERENZ"),
                             dec(q, "OUT_KOSTEN")};
        // Target and difference are summed here, while hours and pause come from the procedure's
        // last row.
        result.totalTarget = add(result.totalTarget, r.target);
        result.totalDifference = add(result.totalDifference, r.difference);
        result.days.push_back(std::move(r));
        result.totalHours = dec(q, "OUT_TOTAL");
        result.totalPauseHours = dec(q, "OUT_PAUSENABZUG");
    }
    q.close();
    return result;
}

YearOverview LoadYearOverview(db::Transaction& transaction, int year) {
    YearOverview result;
    result.year = year;
    result.allProjects.projectName = QStringLiteral("Alle Projekte");
    // Bookings are counted by their start month between January 1 of the year and January 1 of the
    // next. Rows without positive seconds are kept only for inactive projects, and the left join
    // keeps projects that are gone, with an empty name.
    db::Statement q(
        transaction,
        QStringLiteral("SELECT p.DATA_PROJ, p.MONAT, cast(p.SEK / 3600 as numeric(18,2)) as STUNDEN, "
                       "PROJ.PROJ_NAME, PROJ.PROJ_INACTIV FROM ("
                       "SELECT d.DATA_PROJ, EXTRACT(MONTH FROM d.DATA_DATE_VON) AS MONAT, SUM(%1) AS SEK "
                       "FROM DATA d WHERE d.DATA_DATE_VON >= :VON AND d.DATA_DATE_VON < :NEXT "
                       "GROUP BY d.DATA_PROJ, EXTRACT(MONTH FROM d.DATA_DATE_VON)"
                       ") p LEFT JOIN PROJ on PROJ.PROJ_NR = p.DATA_PROJ "
                       "WHERE p.SEK > 0 OR PROJ.PROJ_INACTIV = 'Y' "
                       "ORDER BY PROJ.PROJ_NAME, p.DATA_PROJ, p.MONAT")
            .arg(kSeconds));
    q.set(QStringLiteral("VON"), QDate(year, 1, 1)).set(QStringLiteral("NEXT"), QDate(year + 1, 1, 1));
    for (bool row = q.open(); row; row = q.next()) {
        const int nr = q.field(QStringLiteral("DATA_PROJ")).toInt();
        // The order by name and number keeps one project's months consecutive, so a change of
        // number starts a new row.
        if (result.projects.empty() || result.projects.back().projNr != nr)
            result.projects.push_back({nr, q.field(QStringLiteral("PROJ_NAME")).toString(), {}, {}});
        const int month = q.field(QStringLiteral("MONAT")).toInt();
        // Months 1 to 12 map to indexes 0 to 11; any other value is ignored.
        if (month >= 1 && month <= 12) result.projects.back().months[month - 1] = dec(q, "STUNDEN");
    }
    q.close();
    // Row totals and the "Alle Projekte" row are sums of the rounded monthly hours, so they add up
    // as shown.
    for (YearRow& r : result.projects) {
        for (int m = 0; m < 12; ++m) {
            r.total = add(r.total, r.months[m]);
            result.allProjects.months[m] = add(result.allProjects.months[m], r.months[m]);
        }
        result.allProjects.total = add(result.allProjects.total, r.total);
    }
    return result;
}

std::vector<GroupRow> LoadGroupDays(db::Transaction& transaction, const Period& period, bool autoPause,
                                    std::optional<int> groupNr) {
    // One row per entry of PROZ_GROUP_STAT, kept in the procedure's order.
    db::Statement q(transaction, QStringLiteral("select * from PROZ_GROUP_STAT(:von,:bis,:pause,:gruppe)"));
    q.set(QStringLiteral("von"), period.von)
        .set(QStringLiteral("bis"), period.bis)
        .set(QStringLiteral("pause"), yn(autoPause))
        .set(QStringLiteral("gruppe"), groupNr);
    std::vector<GroupRow> rows;
    for (bool row = q.open(); row; row = q.next())
        rows.push_back({q.field(QStringLiteral("USER_NR")).toInt(),
                        q.field(QStringLiteral("USER_NAME")).toString(),
                        q.field(QStringLiteral("DATA_DATE_VON")).toDate(), dec(q, "STUNDEN"), dec(q, "PAUSE"),
                        dec(q, "OUT_PAUSENABZUG"), dec(q, "OUT_KOSTEN")});
    q.close();
    return rows;
}

QString Hours(const Decimal& value) {
    // The value at scale 2, written with ',' as the decimal separator.
    return value.rescaled(2).toString(u',');
}

} // namespace hx::admin::evaluation
