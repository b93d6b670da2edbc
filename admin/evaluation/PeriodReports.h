#pragma once

#include "PeriodEvaluation.h"
#include "ReportTable.h"

#include <QMap>

namespace hx::admin::evaluation {

// The printed reports of "Auswertung Zeitraum": the page's rows as a report table and its header
// values. Each report is headed by the window's one period ("Zeitraum vom ... bis ..."), the
// company's names and, where it belongs to one, the user or the group. Columns that the window
// hides (costs, pause, prices) are left out of the table and so of the print.

// What decides the columns.
struct ReportSwitches {
    bool costs = false;  // PersonnelCostsOn
    bool pause = false;  // AutoPauseOn
    bool prices = false; // KONF_PROJ_PREIS
};

// The layouts of the pages.
inline const QString kLayoutOverview = QStringLiteral("ad_time1");
inline const QString kLayoutUserProjects = QStringLiteral("ad_time2");
inline const QString kLayoutUserDays = QStringLiteral("ad_time3");
inline const QString kLayoutProjects = QStringLiteral("ad_time4");
inline const QString kLayoutGroups = QStringLiteral("ad_time8");

// ueberschrift_liste, firma_name1, firma_name2, username and summe.
QMap<QString, QString> ReportHeader(const Period& period, const PeriodSettings& settings,
                                    const QString& suffix, const QString& username,
                                    const QString& summe = {});
// The heading suffix of "User / Projekte": " / User anna" and, with bounds, " / Projekte von A bis B".
QString UserProjectsSuffix(const Period& period, const QString& userName);

reports::ReportTable OverviewReport(const PeriodOverview& overview, const ReportSwitches& switches);
reports::ReportTable ProjectsReport(const ProjectList& list, const ReportSwitches& switches);
reports::ReportTable UserDaysReport(const UserDays& days, const ReportSwitches& switches);
reports::ReportTable GroupsReport(const std::vector<GroupRow>& rows, const ReportSwitches& switches);

} // namespace hx::admin::evaluation
