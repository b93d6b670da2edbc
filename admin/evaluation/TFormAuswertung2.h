#pragma once

#include "EvaluationGrid.h"
#include "PeriodEvaluation.h"
#include "PeriodReports.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace hx::evaluation {
class ProjectHoursChart;
}

namespace hx::admin {
class AdminSession;
}

namespace hx::admin::evaluation {

// "Auswertung Zeitraum": the company's bookings of a range of days on six pages. The range and the
// project bounds above the pages are the one period of every page, its printout and its export;
// leaving a date field or choosing a bound reloads the page shown. Each load runs in the
// background, with progress and "Abbrechen" when it takes longer than a second. Modal; Esc closes.
class TFormAuswertung2 : public QDialog {
    Q_OBJECT
public:
    enum Page { Gesamt, UserProjekte, UserTage, Jahresuebersicht, Projekte, Gruppen };

    TFormAuswertung2(AdminSession& session, QWidget* parent = nullptr);
    ~TFormAuswertung2() override;

    const Period& period() const { return period_; }
    // Loads the page shown; false when the load failed or was cancelled, which leaves the page empty.
    bool loadCurrentPage();

    // The printout of a page (not the year overview): its layout, table and header values.
    struct Report {
        QString layout;
        reports::ReportTable table;
        QMap<QString, QString> header;
    };
    Report report(Page page) const;
    // "&Drucken" of the page shown: the print preview.
    void DruckenClick();
    // "E&xport" of the page shown, and "Export Det." of "User / Tage" (the user's bookings beside
    // the loaded days): "Projektdaten Exportieren" with the loaded rows.
    void ExportClick();
    void ExportDetClick();

    QLineEdit* DateEdit1; // "Datum von"
    QLineEdit* DateEdit2; // "Datum bis"
    QLabel* LabelZeitraum; // says why nothing is shown for a reversed range
    QComboBox* ComboBox3; // "Projekt von"
    QComboBox* ComboBox4; // "Projekt bis"
    QTabWidget* PageControl1;
    QLabel* L_stunden;
    QLabel* L_kosten;
    QLabel* L_pausen;
    QComboBox* ComboBox1; // user of "User / Projekte"
    QLabel* Label2;
    QLabel* LabelPausenNicht;
    QComboBox* ComboBox2; // user of "User / Tage"
    QLabel* Label15;
    QLabel* L_pausenu;
    QComboBox* ComboBox7; // year
    QCheckBox* CheckBoxHaupt;
    QLabel* Label9;
    QComboBox* ComboBox8; // group
    QPushButton* bDrucken;
    QPushButton* bExport;
    QPushButton* bExportDet; // "User / Tage"
    std::unique_ptr<EvaluationGrid> grids[6];
    hx::evaluation::ProjectHoursChart* chartUserProjects;
    hx::evaluation::ProjectHoursChart* chartUserDays;
    hx::evaluation::ProjectHoursChart* chartProjects;

    // Page "Projekte": "De&tails zum Projekt" (and a double-click) opens "Projekte / User" for the
    // focused project, or with "Hauptprojekte" ticked the bookings of the focused main project with
    // its sub-projects; "Details &alle Projekte" the bookings of every project within the bounds.
    QPushButton* bDetailsProjekt;
    QPushButton* bDetailsAlleProjekte;
    void DetailsProjektClick();
    void DetailsAlleProjekteClick();
    // The detail windows of a user: "De&tails" and a double-click on "User / Tage" (the page's
    // user) or on a row of "Gruppen" (that row's user) show the user's bookings of the period;
    // "De&tails" and a double-click on "User / Projekte" those of the focused project.
    QPushButton* bDetailsUserTage;
    QPushButton* bDetailsUserProjekte;
    void DetailsUserTageClick();
    void DetailsUserProjekteClick();
    void openUserDayDetail(int userNr, const QString& userName);

    // Esc and "&Schließen": a load still running is cancelled, then the window closes.
    void reject() override;
    bool loading() const { return loader_.running(); }
    // The window has read its lists and its first page.
    bool ready() const { return ready_ && !loader_.running(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void dateFieldLeft();
    void boundChosen(QComboBox* box, bool lower);
    void userChosen(QComboBox* box);
    std::optional<ProjectChoice> boundOf(QComboBox* box) const;
    void showPage(int page);
    bool loadPage(Page page);
    void clearPage(Page page);
    ReportSwitches switches() const;
    QString userNameOf(int nr) const;

    AdminSession& session_;
    EvaluationLoader loader_;
    QWidget* body_;
    Period period_;
    PeriodSettings settings_;
    std::vector<ProjectChoice> projects_;
    std::vector<EvaluatedUser> users_;
    int userNr_ = 0;
    bool shown_ = false;
    bool ready_ = false;
    bool filling_ = false;
    bool pageLoaded_ = false; // the last load of the page shown completed

    PeriodOverview overview_;
    ProjectList userProjects_;
    UserDays userDays_;
    YearOverview year_;
    ProjectList projectList_;
    std::vector<GroupRow> groupDays_;
};

} // namespace hx::admin::evaluation
