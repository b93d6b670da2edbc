#pragma once

#include "DayStatistics.h"
#include "PeriodBookings.h"
#include "PeriodEvaluation.h"
#include "ReportTable.h"

#include <QMap>

namespace hx::admin {
class AdminSession;
}

namespace hx::admin::evaluation {

// The two detail windows of a user in "Auswertung Zeitraum": the user's bookings of the window's
// period (all of them, or those of one project), known by the numbers of the user and the project.
// Both read on IBTransaction2, each load in a fresh snapshot; their printouts are headed like the
// window's pages.

// Layouts; the "a" layouts print the notes.
inline const QString kLayoutUserProjectDetail = QStringLiteral("ad_time5");
inline const QString kLayoutUserProjectDetailNotes = QStringLiteral("ad_time5a");
inline const QString kLayoutUserDayDetail = QStringLiteral("ad_time6");
inline const QString kLayoutUserDayDetailNotes = QStringLiteral("ad_time6a");

// A printout: layout, table and header values.
struct DetailReport {
    QString layout;
    reports::ReportTable table;
    QMap<QString, QString> header;
};

// The report tables, with the columns of the windows; "Notiz" only when the notes are printed.
reports::ReportTable UserDayDetailReport(const std::vector<PeriodBooking>& bookings, bool notes);
reports::ReportTable UserProjectDetailReport(const std::vector<PeriodBooking>& bookings, bool notes);

// "Auswertung User/Tage Detailansicht": every booking of one user within the period, with the
// admin booking edits. A statistics-only administrator reads the list, every edit is refused.
class UserDayDetail {
public:
    UserDayDetail(AdminSession& session, const Period& period, int userNr, QString userName);

    QString caption() const;
    int userNr() const { return userNr_; }
    const QString& userName() const { return userName_; }
    AdminSession& session() const { return session_; }
    const Period& period() const { return period_; }
    // Reads the bookings and the company's names; a failure shows message 957 and leaves the list
    // empty (false).
    bool load();
    const std::vector<PeriodBooking>& bookings() const { return bookings_; }
    const AdminBookingAccess& access() const { return access_; }
    // "&Löschen" after the question was answered: deletes the booking, committed at once, and
    // reloads. False when refused (rights message) or failed (message 960).
    bool deleteBooking(int dataNr);
    DetailReport report(bool notes) const;

private:
    AdminSession& session_;
    Period period_;
    int userNr_;
    QString userName_;
    AdminBookingAccess access_;
    PeriodSettings settings_;
    std::vector<PeriodBooking> bookings_;
};

// "Auswertung User ... / Detailansicht Projekt ...": the user's bookings of one project within the
// period (none of a hidden project or of a user who is not evaluated).
class UserProjectDetail {
public:
    UserProjectDetail(AdminSession& session, const Period& period, int userNr, QString userName,
                      ProjectChoice project);

    QString caption() const;
    const QString& userName() const { return userName_; }
    AdminSession& session() const { return session_; }
    const ProjectChoice& project() const { return project_; }
    const Period& period() const { return period_; }
    // Reads the bookings and the company's names; a failure shows message 956 and leaves the list
    // empty (false).
    bool load();
    const std::vector<PeriodBooking>& bookings() const { return bookings_; }
    DetailReport report(bool notes) const;

private:
    AdminSession& session_;
    Period period_;
    int userNr_;
    QString userName_;
    ProjectChoice project_;
    PeriodSettings settings_;
    std::vector<PeriodBooking> bookings_;
};

} // namespace hx::admin::evaluation
