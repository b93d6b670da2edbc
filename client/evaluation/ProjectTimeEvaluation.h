#pragma once

#include "ReportTable.h"
#include "db/Connection.h"
#include "db/Value.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

namespace hx::client {
class TDM1;
}

namespace hx::evaluation {

// The project-time evaluation of the logged-in user over a free range of days, in three levels:
// hours per project, one project's hours per day, one project's bookings. A project travels from
// level to level by its number, never by its name: names may repeat (a deleted project and a new
// one of the same name) and a booking's project row may be gone.
//
// Every load reads its total and its list in one transaction. A failure shows the message of the
// step that failed and leaves the level empty; nothing half-read is shown.

// The range of the two date fields: the bookings that start on or after von and end on or
// before bis.
struct DateRange {
    QDate von;
    QDate bis;
};

// What leaving a date field of the range means.
enum class RangeDateField {
    Empty,   // no digits in it: nothing happens
    Invalid, // no date, or more than 3000 days before today: message 213 was shown
    Valid,   // a date: the overview loads anew
};
RangeDateField CheckRangeDateField(const QString& text, const QDate& today);

// A project chosen on one level for the next.
struct SelectedProject {
    int projNr = 0;
    QString name; // empty for a booking whose project row is gone
};

// A total as its label shows it: "7,50 Stunden"; "0,00 Stunden" when there is none.
QString TotalText(const std::optional<db::Decimal>& hours);

// One row of the overview: a project and its hours in the range (times of day only).
struct RangeProject {
    int projNr = 0;
    QString name;
    db::Decimal hours;

    SelectedProject selected() const { return {projNr, name}; }
};

// One row of the per-day level: a day and the project's hours on it (times of day only).
struct ProjectDay {
    QDate day;
    QString projectName;
    db::Decimal hours;
};

// One booking of the project, with its minutes (two decimals) and its note.
struct ProjectBooking {
    QString projectName;
    QDate day;
    QTime from;
    QTime to;
    db::Decimal minutes;
    QString text;
};

// "Auswertung Projekte": the range's total and the hours per project (IBTransaction2).
class ProjectTimeOverview {
public:
    ProjectTimeOverview(client::TDM1& dm, int userNr);

    // laden_projekte_zeitraum: the total counts a booking past midnight in full, the list counts
    // the times of day. Messages 504 (total) and 505 (list). True when both were read.
    bool laden_projekte_zeitraum(const DateRange& range);

    const DateRange& range() const { return range_; }
    // None without bookings in the range.
    const std::optional<db::Decimal>& hours() const { return hours_; }
    // By name, projects of the same name apart by number.
    const std::vector<RangeProject>& projects() const { return projects_; }

private:
    client::TDM1& dm_;
    int userNr_;
    DateRange range_;
    std::optional<db::Decimal> hours_;
    std::vector<RangeProject> projects_;
};

// A level below the overview: the chosen project's total and its rows over the overview's range.
template <class Row> class ProjectTimeLevel {
public:
    ProjectTimeLevel(client::TDM1& dm, int userNr, DateRange range, SelectedProject project)
        : dm_(dm), userNr_(userNr), range_(range), project_(std::move(project)) {}

    const DateRange& range() const { return range_; }
    const SelectedProject& project() const { return project_; }
    const std::optional<db::Decimal>& hours() const { return hours_; }

protected:
    // Total and rows in one transaction: messages 504 (total) and 505 (list); on failure both stay
    // empty. True when both were read.
    bool load(db::Transaction& transaction,
              std::vector<Row> (*readRows)(db::Transaction&, int userNr, const DateRange&, int projNr));

    client::TDM1& dm_;
    int userNr_;
    DateRange range_;
    SelectedProject project_;
    std::optional<db::Decimal> hours_;
    std::vector<Row> rows_;
};

// "Auswertung Projekt / Zeitraum": the project's total and its hours per day (IBTransaction3).
class ProjectTimeDays : public ProjectTimeLevel<ProjectDay> {
public:
    using ProjectTimeLevel::ProjectTimeLevel;
    bool laden_proj_detail();
    const std::vector<ProjectDay>& days() const { return rows_; }
};

// "Auswertung Projekte / Detail": the project's total and its bookings (IBTransaction4).
class ProjectTimeBookings : public ProjectTimeLevel<ProjectBooking> {
public:
    using ProjectTimeLevel::ProjectTimeLevel;
    bool laden_proj_tag();
    const std::vector<ProjectBooking>& bookings() const { return rows_; }
};

// The header row of a printed level (per day, bookings): the range, the company's two name lines,
// the login name with the project, and the project's total as its label shows it.
struct ProjectReportHeader {
    QString Ueberschrift; // "Projektzeiten im Zeitraum vom 01.03.2024 bis 31.03.2024"
    QString firma_name1;
    QString firma_name2;
    QString username; // "anna   Projekt: Alpha"
    QString summe;    // "3,51 Stunden"
};
ProjectReportHeader ReportHeader(const DateRange& range, const QString& firmaName1, const QString& firmaName2,
                                 const QString& loginName, const SelectedProject& project,
                                 const std::optional<db::Decimal>& projectHours);
// The header values by the names the report layouts use.
QMap<QString, QString> ReportHeaderValues(const ProjectReportHeader& header);

// Who a printed level is for: the company's two name lines and the login name.
struct ReportIdentity {
    QString firmaName1, firmaName2, loginName;
};
// The printed per-day level ("p_time_1"): Datum, Projekt, Stunden.
reports::ReportTable DaysReportTable(const std::vector<ProjectDay>& days);
// The printed bookings ("p_time_2", with notes "p_time_2a"): Projekt, Datum, Zeit von, Zeit bis,
// Minuten, Notiz.
reports::ReportTable BookingsReportTable(const std::vector<ProjectBooking>& bookings);

// "Projektdaten Exportieren": the four choices of "Exportdaten".
enum class ProjectExportChoice {
    ProjectTotals,            // "Projektzeiten gesamt"
    ProjectDays,              // "Gewähltes Projekt (Zeiten je Tag)"
    ProjectBookings,          // "Gewähltes Projekt (Zeiten Details)"
    ProjectBookingsWithNotes, // "Gewähltes Projekt (Zeiten Details mit Notizen)"
};
QString ExportChoiceText(ProjectExportChoice choice);

// A table to be written as text or into a spreadsheet: column titles with the kind of their
// values, and rows of values of that kind (QString, QDate, QTime or db::Decimal; null only where a booking
// lacks it).
struct ExportTable {
    enum class Kind { Text, Date, Time, Decimal };
    struct Column {
        QString title;
        Kind kind;
    };
    std::vector<Column> columns;
    std::vector<std::vector<db::Value>> rows;
};

// The content of one export choice. "Projektzeiten gesamt" is the overview's list as shown; the
// other choices read the selected project's days (message 605) or bookings (message 515) anew.
// None after a failure: nothing is to be written.
std::optional<ExportTable> ProjectExportContent(client::TDM1& dm, int userNr, ProjectExportChoice choice,
                                                const ProjectTimeOverview& overview,
                                                const SelectedProject& project);

} // namespace hx::evaluation
