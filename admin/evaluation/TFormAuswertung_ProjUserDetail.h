#pragma once

#include "EvaluationGrid.h"
#include "ProjectDetail.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace hx::admin {
class AdminSession;
}

namespace hx::admin::evaluation {

// "Auswertung Projekt-Detailansicht": the bookings of one project, of a main project with its
// sub-projects, or of all projects within the period's bounds, in the order chosen under
// "Sortierung" (reloaded on every change); printed with or without the notes.
class TFormAuswertung_ProjUserDetail : public QDialog {
    Q_OBJECT
public:
    TFormAuswertung_ProjUserDetail(AdminSession& session, const Period& period, ProjectDetailScope scope,
                                   QWidget* parent = nullptr);

    void laden();
    // What the export takes over.
    const std::vector<PeriodBooking>& bookings() const { return bookings_; }
    const Period& period() const { return period_; }
    const ProjectDetailScope& scope() const { return scope_; }
    bool mainProjectMode() const { return scope_.kind == ProjectDetailScope::Kind::MainProject; }
    QString projectName() const { return scope_.name(); } // or "Alle Projekte"
    int sortIndex() const;
    bool notesTicked() const;

    // The printout: layout, table and header values.
    struct Report {
        QString layout;
        reports::ReportTable table;
        QMap<QString, QString> header;
    };
    Report report() const;
    // "&Drucken": the print preview.
    void DruckenClick();
    // "E&xport": "Projektdaten Exportieren" for the list as loaded.
    void ExportClick();

    QLabel* LabelVon;
    QLabel* LabelBis;
    QLabel* LabelUeberschrift; // "Projekt", "Hauptprojekt" or "Alle Projekte"
    QLabel* LabelName;
    QComboBox* ComboBoxSortierung;
    std::unique_ptr<EvaluationGrid> grid;
    QLabel* LabelProjektVon;
    QLabel* LabelProjektBis;
    QPushButton* bDrucken;
    QPushButton* bExport;
    QCheckBox* CheckBoxNotizen;

protected:
    void showEvent(QShowEvent* event) override;

private:
    AdminSession& session_;
    Period period_;
    ProjectDetailScope scope_;
    PeriodSettings settings_;
    std::vector<PeriodBooking> bookings_;
    bool shown_ = false;
};

} // namespace hx::admin::evaluation
