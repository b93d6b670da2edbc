/*
 * Backs the two detail windows of a user: each object keeps the period and user it was opened for,
 * reads that user's bookings together with the company settings in one operation on
 * IBTransaction2, and turns the stored bookings into a printout. The header's company names come
 * from settings_, which only a successful load replaces, so load has to succeed before report
 * shows them. The day detail also sends deletes through its booking access object and reloads the
 * list afterwards.
 */
#include "PeriodUserDetails.h"

#include "AdminSession.h"
#include "PeriodReports.h"

namespace hx::admin::evaluation {

using reports::ReportCell;
using reports::ReportTable;

namespace {

// A time that is not valid prints as an empty cell instead of a time value.
ReportCell timeCell(const QTime& value) {
    return value.isValid() ? ReportCell::time(value) : ReportCell();
}

// The value for the header key "username"; the two spaces after the colon are part of the printed
// text.
QString userLine(const QString& userName) {
    return QStringLiteral("User:  ") + userName;
}

} // namespace

// The optional "Notiz" column sits between "Minuten" and "User Änderung", so the note cell is
// pushed only when notes are printed and always before changedBy, keeping cells aligned with the
// columns.
ReportTable UserDayDetailReport(const std::vector<PeriodBooking>& bookings, bool notes) {
    ReportTable t;
    t.addColumn(QStringLiteral("Datum"));
    t.addColumn(QStringLiteral("User Name"));
    t.addColumn(QStringLiteral("Projekt"));
    t.addColumn(QStringLiteral("Zeit von"));
    t.addColumn(QStringLiteral("Zeit bis"));
    t.addColumn(QStringLiteral("Art"));
    t.addColumn(QStringLiteral("Minuten"), 2, true);
    if (notes) t.addColumn(QStringLiteral("Notiz"));
    t.addColumn(QStringLiteral("User Änderung"));
    for (const PeriodBooking& b : bookings) {
        std::vector<ReportCell> row{ReportCell::date(b.day),
                                    ReportCell::text(b.userName),
                                    ReportCell::text(b.projectName),
                                    timeCell(b.zeitVon),
                                    timeCell(b.zeitBis),
                                    ReportCell::text(b.manuell),
                                    ReportCell::number(b.minutes.rescaled(2))};
        if (notes) row.push_back(ReportCell::text(b.text));
        row.push_back(ReportCell::text(b.changedBy));
        t.addRow(std::move(row));
    }
    return t;
}

ReportTable UserProjectDetailReport(const std::vector<PeriodBooking>& bookings, bool notes) {
    ReportTable t;
    t.addColumn(QStringLiteral("Datum"));
    t.addColumn(QStringLiteral("Projekt"));
    t.addColumn(QStringLiteral("Zeit von"));
    t.addColumn(QStringLiteral("Zeit bis"));
    t.addColumn(QStringLiteral("Minuten"), 2, true);
    if (notes) t.addColumn(QStringLiteral("Notiz"));
    for (const PeriodBooking& b : bookings) {
        std::vector<ReportCell> row{ReportCell::date(b.day), ReportCell::text(b.projectName),
                                    timeCell(b.zeitVon), timeCell(b.zeitBis),
                                    ReportCell::number(b.minutes.rescaled(2))};
        if (notes) row.push_back(ReportCell::text(b.text));
        t.addRow(std::move(row));
    }
    return t;
}

// ---------------------------------------------------------------- user-day detail

UserDayDetail::UserDayDetail(AdminSession& session, const Period& period, int userNr, QString userName)
    : session_(session), period_(period), userNr_(userNr), userName_(std::move(userName)),
      access_(session, userNr) {}

QString UserDayDetail::caption() const {
    return QStringLiteral("Auswertung User/Tage Detailansicht User ") + userName_;
}

// Settings and bookings are read inside the same runOperation call, each into a local first.
// bookings_ takes rows in every case, so a failed read does not keep the previous list, while
// settings_ keeps its old values unless the whole operation succeeded.
bool UserDayDetail::load() {
    std::vector<PeriodBooking> rows;
    PeriodSettings settings;
    const bool loaded = runOperation(
        session_.IBTransaction2,
        Failure::report(QStringLiteral("(Fehler 957) Userprojekte können nicht gelesen werden!")), [&] {
            settings = LoadPeriodSettings(session_.IBTransaction2);
            rows = LoadUserDayDetail(session_.IBTransaction2, userNr_, period_.von, period_.bis);
        });
    bookings_ = std::move(rows);
    if (loaded) settings_ = settings;
    return loaded;
}

// The result is that of the delete itself; a reload that then fails shows its own message but does
// not change what is returned.
bool UserDayDetail::deleteBooking(int dataNr) {
    const bool deleted = access_.deleteBooking(dataNr);
    // A refused delete changed nothing; after a delete, done or failed, the list shows what is stored.
    if (access_.mayEdit()) load();
    return deleted;
}

// The same notes flag picks the layout and the table's columns, so the "a" layout always receives
// the "Notiz" column; the heading gets no suffix here.
DetailReport UserDayDetail::report(bool notes) const {
    return {notes ? kLayoutUserDayDetailNotes : kLayoutUserDayDetail, UserDayDetailReport(bookings_, notes),
            ReportHeader(period_, settings_, {}, userLine(userName_))};
}

// ---------------------------------------------------------------- user-project detail

UserProjectDetail::UserProjectDetail(AdminSession& session, const Period& period, int userNr,
                                     QString userName, ProjectChoice project)
    : session_(session), period_(period), userNr_(userNr), userName_(std::move(userName)),
      project_(std::move(project)) {}

QString UserProjectDetail::caption() const {
    return QStringLiteral("Auswertung User %1 / Detailansicht Projekt %2").arg(userName_, project_.name);
}

// Same pattern as UserDayDetail::load: one operation, locals first, settings_ replaced only on
// success. The bookings are selected by the project's number, not its name.
bool UserProjectDetail::load() {
    std::vector<PeriodBooking> rows;
    PeriodSettings settings;
    const bool loaded = runOperation(
        session_.IBTransaction2,
        Failure::report(QStringLiteral("(Fehler 956) Userprojekte können nicht gelesen werden!")), [&] {
            settings = LoadPeriodSettings(session_.IBTransaction2);
            rows = LoadUserProjectDetail(session_.IBTransaction2, userNr_, project_.nr, period_.von,
                                         period_.bis);
        });
    bookings_ = std::move(rows);
    if (loaded) settings_ = settings;
    return loaded;
}

// The project name goes into the heading suffix, e.g. "Zeitraum vom 01.03.2024 bis 31.03.2024 /
// Projekt Website", while the user goes into the username line.
DetailReport UserProjectDetail::report(bool notes) const {
    return {
        notes ? kLayoutUserProjectDetailNotes : kLayoutUserProjectDetail,
        UserProjectDetailReport(bookings_, notes),
        ReportHeader(period_, settings_, QStringLiteral(" / Projekt ") + project_.name, userLine(userName_))};
}

} // namespace hx::admin::evaluation
