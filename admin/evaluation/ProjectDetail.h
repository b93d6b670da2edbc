#pragma once

#include "PeriodBookings.h"
#include "ReportTable.h"

#include <QMap>
#include <QStringList>

namespace hx::admin::evaluation {

// The project windows of "Auswertung Zeitraum": the hours of one project per user ("Projekte /
// User") and the bookings behind a project, a main project or all projects of the period
// ("Auswertung Projekt-Detailansicht"). Projects and users are told apart by number; names only
// order them. Only bookings of evaluated, not deleted users on projects not hidden from
// evaluations count, as on the page "Projekte".

inline const QString kProjectUsersFailed =
    QStringLiteral("(Fehler 946) Userprojekte können nicht gelesen werden!");
inline const QString kProjectDetailFailed =
    QStringLiteral("Fehler(), Vorgang konnte nicht abgeschlossen werden!\r\n\r\n");

// "Projekte / User": a project's hours per user, to the second and rounded to hundredths of an
// hour; the total of the unrounded bookings.
struct ProjectUserRow {
    int userNr = 0;
    QString userName;
    Decimal hours;
};
struct ProjectUsers {
    std::vector<ProjectUserRow> users;
    Decimal totalHours;

    // The pie's hours, by user.
    std::vector<hx::evaluation::ProjectTotal> chartHours() const;
};
ProjectUsers LoadProjectUsers(db::Transaction& transaction, const Period& period, int projNr);

// What a project detail lists.
struct ProjectDetailScope {
    enum class Kind {
        Project,     // one project
        MainProject, // a main project's own bookings and those of all its sub-projects
        AllProjects  // every project within the period's bounds
    };
    Kind kind = Kind::AllProjects;
    int projNr = 0;      // the (main) project
    QString projectName; // its name; empty for all projects

    static ProjectDetailScope project(int nr, QString name) { return {Kind::Project, nr, std::move(name)}; }
    static ProjectDetailScope mainProject(int nr, QString name) {
        return {Kind::MainProject, nr, std::move(name)};
    }
    static ProjectDetailScope allProjects() { return {}; }

    // "Projekt", "Hauptprojekt" or "Alle Projekte".
    QString heading() const;
    // The project's name, or "Alle Projekte".
    QString name() const;
    // The sort orders by project are offered for a main project and for all projects.
    bool byProjectOffered() const { return kind != Kind::Project; }
    // The period's project bounds limit only the list of all projects.
    bool boundsApply() const { return kind == Kind::AllProjects; }
};

// The sort orders of the project detail, in the order of its box "Sortierung". Every order ends
// with date and time of day; project and user ties are broken by number, so two projects of one
// name stay apart.
enum class ProjectDetailSort { ByDate, ByUser, ByProjectDate, ByProjectUser };
// "nach Datum", "nach User" and, where offered, "Projekt + Datum", "Projekt + User".
QStringList ProjectDetailSortNames(const ProjectDetailScope& scope);
// The order a detail opens with: "Projekt + Datum" for a main project, else "nach Datum".
ProjectDetailSort InitialProjectDetailSort(const ProjectDetailScope& scope);

// The bookings of the scope within the period's range, with the booking user's full name and the
// project's price and price type.
std::vector<PeriodBooking> LoadProjectDetail(db::Transaction& transaction, const Period& period,
                                             const ProjectDetailScope& scope, ProjectDetailSort sort);

// The printout: layout "ad_time6b" with the notes, "ad_time7" without; the heading of the period
// followed by " Projekt " + the project's name (nothing for all projects).
inline const QString kLayoutProjectDetailNotes = QStringLiteral("ad_time6b");
inline const QString kLayoutProjectDetail = QStringLiteral("ad_time7");
QString ProjectDetailSuffix(const ProjectDetailScope& scope);
reports::ReportTable ProjectDetailReport(const std::vector<PeriodBooking>& bookings);

} // namespace hx::admin::evaluation
