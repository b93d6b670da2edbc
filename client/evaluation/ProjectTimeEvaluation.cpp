/*
 * Loads one user's project times over a date range at three levels and shapes the results for
 * printing and export. Every load clears its members first. It then reads a total and a list
 * through readTotalAndList, inside one runOperation on the level's own transaction of the data
 * module. It copies the locals into the members only when both reads succeeded. The two lower
 * levels share ProjectTimeLevel::load and differ only in the transaction and the row reader passed
 * in. ProjectExportContent reuses the overview's loaded list for the totals choice and rereads the
 * other choices with the same readers the levels use.
 */
#include "ProjectTimeEvaluation.h"

#include "BookingEdits.h"
#include "ClientDataModule.h"
#include "EvaluationFigures.h"
#include "Funktionen.h"
#include "Operation.h"

namespace hx::evaluation {

namespace {

// Messages 504 and 505 mark the two steps of readTotalAndList. Messages 605 and 515 belong to the
// rereads that ProjectExportContent does for the export.
const QString kTotalFailed = QStringLiteral("(Fehler 504) Userprojekte können nicht gelesen werden!");
const QString kListFailed = QStringLiteral("(Fehler 505) Userprojekte können nicht gelesen werden!");
const QString kExportDaysFailed = QStringLiteral("(Fehler 605) Userprojekte können nicht gelesen werden!");
const QString kExportBookingsFailed =
    QStringLiteral("(Fehler 515) Userprojekte können nicht gelesen werden!");

// The user's bookings of the range; :var0 user, :var1 von, :var2 bis.
const QString kRangeFilter =
    QStringLiteral("where DATA_USER =:var0 and (DATA_DATE_VON >=:var1 and DATA_DATE_BIS <=:var2)");
// Same filter with the alias d, for the queries that join PROJ. Both filters take the user and the
// range as parameters 0, 1 and 2, so every query binds those three first and in that order.
const QString kRangeFilterD =
    QStringLiteral("where d.DATA_USER =:var0 and (d.DATA_DATE_VON >=:var1 and d.DATA_DATE_BIS <=:var2)");

// A sum over no rows comes back as null and becomes nullopt here, so a range without bookings
// stays distinct from a total of zero.
std::optional<db::Decimal> optionalHours(const db::Value& value) {
    return value.isNull() ? std::nullopt : std::optional(value.toDecimal());
}

// Reads a total and then a list in one transaction. A failure shows the message of the step that
// failed (total or list) and gives false.
template <class Total, class List>
bool readTotalAndList(db::Transaction& transaction, Total&& total, List&& list) {
    // Starts with message 504, so a failure during total() reports that one. Once total() has
    // returned, the text becomes 505, so a failure in list() reports 505. Example: the total
    // reads, the list fails, and 505 is shown.
    Failure failure = Failure::report(kTotalFailed);
    return runOperation(transaction, failure, [&] {
        total();
        failure.text = kListFailed; // runOperation reports through this reference
        list();
    });
}

// The project's total in the range (times of day only); :var3 the project's number.
std::optional<db::Decimal> readProjectHours(db::Transaction& transaction, int userNr, const DateRange& range,
                                            int projNr) {
    // Hours come from the time-of-day columns only, as the difference in seconds divided by 3600.
    // A booking from 09:00 to 10:30 adds 5400 / 3600 = 1.50. The date columns act only through the
    // range filter.
    db::Statement q(
        transaction,
        QStringLiteral("select cast(sum(((DATA_ZEIT_BIS - DATA_ZEIT_VON) / 3600)) as decimal(4,2)) "
                       "as Stunden from Data ") +
            kRangeFilter + QStringLiteral(" and DATA_PROJ = :var3"));
    // Parameter 3 narrows the range filter to the chosen project's number. The name plays no part,
    // so two projects of the same name are never summed together.
    q.set(0, userNr).set(1, range.von).set(2, range.bis).set(3, projNr);
    std::optional<db::Decimal> hours;
    // A statement that opens without a row leaves hours as nullopt, the same as a null sum.
    if (q.open()) hours = optionalHours(q.field(QStringLiteral("Stunden")));
    q.close();
    return hours;
}

// IBDataSet_Ausw_Proj_Zeitraum: the project's hours per day.
std::vector<ProjectDay> readProjectDays(db::Transaction& transaction, int userNr, const DateRange& range,
                                        int projNr) {
    // Grouped by start day and project name, giving one row per day. The left outer join keeps
    // bookings whose PROJ row is gone.
    db::Statement q(transaction,
                    QStringLiteral("select d.DATA_DATE_VON, p.PROJ_NAME, cast(sum(((d.DATA_ZEIT_BIS - "
                                   "d.DATA_ZEIT_VON) / 3600)) as decimal(3,2)) as Stunden from Data d "
                                   "left outer join PROJ p on p.PROJ_NR = d.DATA_PROJ ") +
                        kRangeFilterD +
                        QStringLiteral(" and d.DATA_PROJ = :var3 group by d.DATA_DATE_VON, p.PROJ_NAME "
                                       "order by d.DATA_DATE_VON"));
    q.set(0, userNr).set(1, range.von).set(2, range.bis).set(3, projNr);
    std::vector<ProjectDay> days;
    // open() tells whether a first row exists and next() whether another follows, so an empty
    // result adds nothing to the vector.
    for (bool row = q.open(); row; row = q.next())
        days.push_back({q.field(QStringLiteral("DATA_DATE_VON")).toDate(),
                        q.field(QStringLiteral("PROJ_NAME")).toString(),
                        q.field(QStringLiteral("STUNDEN")).toDecimal()});
    q.close();
    return days;
}

// IBDataSet_Ausw_Proj_Tage: the project's bookings by day and start.
std::vector<ProjectBooking> readProjectBookings(db::Transaction& transaction, int userNr,
                                                const DateRange& range, int projNr) {
    // Minutes are the time-of-day difference divided by 60, so 09:00 to 10:30 gives 90. Ordering
    // by DATA_NR after the start keeps two bookings with the same day and start in a fixed order.
    db::Statement q(transaction,
                    QStringLiteral("select p.PROJ_NAME, d.DATA_TEXT, d.DATA_DATE_VON, d.DATA_ZEIT_VON, "
                                   "d.DATA_ZEIT_BIS, cast(((d.DATA_ZEIT_BIS - d.DATA_ZEIT_VON) / 60) as "
                                   "decimal(3,2)) as Minuten from Data d "
                                   "left outer join PROJ p on p.PROJ_NR = d.DATA_PROJ ") +
                        kRangeFilterD +
                        QStringLiteral(" and d.DATA_PROJ = :var3 order by d.DATA_DATE_VON, d.DATA_ZEIT_VON, "
                                       "d.DATA_NR"));
    q.set(0, userNr).set(1, range.von).set(2, range.bis).set(3, projNr);
    std::vector<ProjectBooking> bookings;
    for (bool row = q.open(); row; row = q.next())
        bookings.push_back({q.field(QStringLiteral("PROJ_NAME")).toString(),
                            q.field(QStringLiteral("DATA_DATE_VON")).toDate(),
                            q.field(QStringLiteral("DATA_ZEIT_VON")).toTime(),
                            q.field(QStringLiteral("DATA_ZEIT_BIS")).toTime(),
                            q.field(QStringLiteral("MINUTEN")).toDecimal(),
                            q.field(QStringLiteral("DATA_TEXT")).toString()});
    q.close();
    return bookings;
}

} // namespace

// CheckDayField decides Invalid first. A text that passes it but does not parse to a valid date
// counts as Empty, and the caller then does nothing.
RangeDateField CheckRangeDateField(const QString& text, const QDate& today) {
    if (!CheckDayField(text, today)) return RangeDateField::Invalid;
    return ParseDateText(text).isValid() ? RangeDateField::Valid : RangeDateField::Empty;
}

// A missing total is formatted as a default-constructed db::Decimal, so the label always carries a
// number followed by " Stunden".
QString TotalText(const std::optional<db::Decimal>& hours) {
    return HoursText(hours.value_or(db::Decimal())) + QStringLiteral(" Stunden");
}

ProjectTimeOverview::ProjectTimeOverview(client::TDM1& dm, int userNr) : dm_(dm), userNr_(userNr) {}

// range_ is kept even when the load fails, so range() and ProjectExportContent work on the range
// last asked for.
bool ProjectTimeOverview::laden_projekte_zeitraum(const DateRange& range) {
    range_ = range;
    // The members are emptied before the read and filled from the locals only after both steps
    // succeed. A failure therefore leaves an empty overview, never one with a total but no list.
    hours_.reset();
    projects_.clear();
    db::Transaction& tr = dm_.IBTransaction2;
    std::optional<db::Decimal> hours;
    std::vector<RangeProject> projects;
    const bool ok = readTotalAndList(
        tr,
        [&] {
            // Unlike the list, the total also counts whole days between start and end date: days
            // times 86400 plus the time difference, divided by 3600. A booking from 22:00 to 02:00
            // the next day gives (86400 - 72000) / 3600 = 4.00 hours.
            db::Statement q(tr, QStringLiteral("select cast(sum(((DATA_DATE_BIS - DATA_DATE_VON) * 86400 + "
                                               "(DATA_ZEIT_BIS - DATA_ZEIT_VON)) / 3600) as decimal(4,2)) "
                                               "as Stunden from Data ") +
                                    kRangeFilter);
            q.set(0, userNr_).set(1, range.von).set(2, range.bis);
            if (q.open()) hours = optionalHours(q.field(QStringLiteral("Stunden")));
            q.close();
        },
        [&] {
            // By number: two projects of the same name are two rows.
            db::Statement q(tr,
                            QStringLiteral("select d.DATA_PROJ, p.PROJ_NAME, cast(sum(((d.DATA_ZEIT_BIS - "
                                           "d.DATA_ZEIT_VON) / 3600)) as decimal(3,2)) as Stunden "
                                           "from Data d left outer join PROJ p on p.PROJ_NR = d.DATA_PROJ ") +
                                kRangeFilterD +
                                QStringLiteral(" group by d.DATA_PROJ, p.PROJ_NAME "
                                               "order by p.PROJ_NAME, d.DATA_PROJ"));
            q.set(0, userNr_).set(1, range.von).set(2, range.bis);
            // Rows come ordered by name, then by number, so projects of the same name sit together
            // in a stable order.
            for (bool row = q.open(); row; row = q.next())
                projects.push_back({q.field(QStringLiteral("DATA_PROJ")).toInt(),
                                    q.field(QStringLiteral("PROJ_NAME")).toString(),
                                    q.field(QStringLiteral("STUNDEN")).toDecimal()});
            q.close();
        });
    if (!ok) return false;
    hours_ = hours;
    projects_ = std::move(projects);
    return true;
}

// Defined in this file rather than in the header, so only the instantiations made here exist:
// those for ProjectDay and ProjectBooking, which laden_proj_detail and laden_proj_tag call for.
template <class Row>
bool ProjectTimeLevel<Row>::load(db::Transaction& tr,
                                 std::vector<Row> (*readRows)(db::Transaction&, int, const DateRange&, int)) {
    // As in the overview, the level is emptied first and only a complete read is stored. The total
    // always comes from readProjectHours, whatever row reader is passed.
    hours_.reset();
    rows_.clear();
    std::optional<db::Decimal> hours;
    std::vector<Row> rows;
    const bool ok = readTotalAndList(
        tr, [&] { hours = readProjectHours(tr, userNr_, range_, project_.projNr); },
        [&] { rows = readRows(tr, userNr_, range_, project_.projNr); });
    if (!ok) return false;
    hours_ = hours;
    rows_ = std::move(rows);
    return true;
}

// Runs on IBTransaction3, the same transaction ProjectExportContent uses for the per-day export.
bool ProjectTimeDays::laden_proj_detail() {
    return load(dm_.IBTransaction3, readProjectDays);
}

// Runs on IBTransaction4, the same transaction ProjectExportContent uses for both bookings
// exports.
bool ProjectTimeBookings::laden_proj_tag() {
    return load(dm_.IBTransaction4, readProjectBookings);
}

// The username line joins the login name and the project name with three spaces and "Projekt: ".
// The total goes through TotalText, so the printed sum reads exactly like the level's label,
// including when there is no total.
ProjectReportHeader ReportHeader(const DateRange& range, const QString& firmaName1, const QString& firmaName2,
                                 const QString& loginName, const SelectedProject& project,
                                 const std::optional<db::Decimal>& projectHours) {
    return {QStringLiteral("Projektzeiten im Zeitraum vom %1 bis %2")
                .arg(DateText(range.von), DateText(range.bis)),
            firmaName1, firmaName2, loginName + QStringLiteral("   Projekt: ") + project.name,
            TotalText(projectHours)};
}

// The keys are the field names the report layouts look up, so they must stay as they are when the
// struct's members change.
QMap<QString, QString> ReportHeaderValues(const ProjectReportHeader& header) {
    return {{QStringLiteral("Ueberschrift"), header.Ueberschrift},
            {QStringLiteral("firma_name1"), header.firma_name1},
            {QStringLiteral("firma_name2"), header.firma_name2},
            {QStringLiteral("username"), header.username},
            {QStringLiteral("summe"), header.summe}};
}

reports::ReportTable DaysReportTable(const std::vector<ProjectDay>& days) {
    reports::ReportTable table;
    table.addColumn(QStringLiteral("Datum"));
    table.addColumn(QStringLiteral("Projekt"));
    table.addColumn(QStringLiteral("Stunden"), 2, true);
    for (const ProjectDay& d : days)
        table.addRow({reports::ReportCell::date(d.day), reports::ReportCell::text(d.projectName),
                      reports::ReportCell::number(d.hours)});
    return table;
}

// Projekt comes before Datum here, while the bookings export starts with Datum. Notiz is always a
// column here, while the export adds it only for the notes choice.
reports::ReportTable BookingsReportTable(const std::vector<ProjectBooking>& bookings) {
    reports::ReportTable table;
    table.addColumn(QStringLiteral("Projekt"));
    table.addColumn(QStringLiteral("Datum"));
    table.addColumn(QStringLiteral("Zeit von"));
    table.addColumn(QStringLiteral("Zeit bis"));
    table.addColumn(QStringLiteral("Minuten"), 2, true);
    table.addColumn(QStringLiteral("Notiz"));
    for (const ProjectBooking& b : bookings)
        table.addRow({reports::ReportCell::text(b.projectName), reports::ReportCell::date(b.day),
                      reports::ReportCell::time(b.from), reports::ReportCell::time(b.to),
                      reports::ReportCell::number(b.minutes), reports::ReportCell::text(b.text)});
    return table;
}

// Gives the text each choice has in the choice box; a value outside the enum gives an empty
// string.
QString ExportChoiceText(ProjectExportChoice choice) {
    switch (choice) {
    case ProjectExportChoice::ProjectTotals:
        return QStringLiteral("Projektzeiten gesamt");
    case ProjectExportChoice::ProjectDays:
        return QStringLiteral("Gewähltes Projekt (Zeiten je Tag)");
    case ProjectExportChoice::ProjectBookings:
        return QStringLiteral("Gewähltes Projekt (Zeiten Details)");
    case ProjectExportChoice::ProjectBookingsWithNotes:
        return QStringLiteral("Gewähltes Projekt (Zeiten Details mit Notizen)");
    }
    return {};
}

// Each reread runs in its own runOperation with its own message. The levels' members are not
// touched, so an export never changes what a loaded level shows.
std::optional<ExportTable> ProjectExportContent(client::TDM1& dm, int userNr, ProjectExportChoice choice,
                                                const ProjectTimeOverview& overview,
                                                const SelectedProject& project) {
    using Kind = ExportTable::Kind;
    ExportTable table;
    const DateRange& range = overview.range();
    switch (choice) {
    // Takes the overview's rows as loaded, without a new read, so the export matches the grid even
    // if bookings changed since the grid was loaded.
    case ProjectExportChoice::ProjectTotals:
        table.columns = {{QStringLiteral("Projekt"), Kind::Text}, {QStringLiteral("Stunden"), Kind::Decimal}};
        for (const RangeProject& p : overview.projects())
            table.rows.push_back({p.name, p.hours});
        return table;
    case ProjectExportChoice::ProjectDays: {
        std::vector<ProjectDay> days;
        // Rereads with the overview's range and the given project through the same reader as
        // ProjectTimeDays, so the export reflects the database now rather than a level loaded
        // earlier.
        if (!runOperation(dm.IBTransaction3, Failure::report(kExportDaysFailed),
                          [&] { days = readProjectDays(dm.IBTransaction3, userNr, range, project.projNr); }))
            return std::nullopt;
        table.columns = {{QStringLiteral("Datum"), Kind::Date},
                         {QStringLiteral("Projekt"), Kind::Text},
                         {QStringLiteral("Stunden"), Kind::Decimal}};
        for (const ProjectDay& d : days)
            table.rows.push_back({d.day, d.projectName, d.hours});
        return table;
    }
    case ProjectExportChoice::ProjectBookings:
    case ProjectExportChoice::ProjectBookingsWithNotes: {
        std::vector<ProjectBooking> bookings;
        if (!runOperation(dm.IBTransaction4, Failure::report(kExportBookingsFailed), [&] {
                bookings = readProjectBookings(dm.IBTransaction4, userNr, range, project.projNr);
            }))
            return std::nullopt;
        const bool notes = choice == ProjectExportChoice::ProjectBookingsWithNotes;
        table.columns = {{QStringLiteral("Datum"), Kind::Date},
                         {QStringLiteral("Projekt"), Kind::Text},
                         {QStringLiteral("Zeit von"), Kind::Time},
                         {QStringLiteral("Zeit bis"), Kind::Time},
                         {QStringLiteral("Minuten"), Kind::Decimal}};
        // The note column and each row's note are added under the same flag. Every row therefore
        // has exactly as many values as there are columns, which the writers rely on when they
        // index rows by column.
        if (notes) table.columns.push_back({QStringLiteral("Notiz"), Kind::Text});
        for (const ProjectBooking& b : bookings) {
            table.rows.push_back({b.day, b.projectName, b.from, b.to, b.minutes});
            if (notes) table.rows.back().push_back(b.text);
        }
        return table;
    }
    }
    // Reached only for a value outside the enum; no table is to be written.
    return std::nullopt;
}

} // namespace hx::evaluation
