#pragma once

#include "EvaluationGrid.h"
#include "ProjectDetail.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;

namespace hx::evaluation {
class ProjectHoursChart;
}

namespace hx::admin {
class AdminSession;
}

namespace hx::admin::evaluation {

// "Projekte / User": the hours of one project per user within the period's range, as a list and
// as a pie. "De&tails alle User" or a double-click opens the project's bookings.
class TFormAuswert_ProjUser : public QDialog {
    Q_OBJECT
public:
    TFormAuswert_ProjUser(AdminSession& session, const Period& period, int projNr, const QString& projectName,
                          QWidget* parent = nullptr);

    // Reads the list; false when that failed (the list stays empty).
    bool laden();
    const ProjectUsers& users() const { return users_; }
    // "De&tails alle User": the project detail of this project.
    void DetailsClick();

    QLabel* LabelVon;
    QLabel* LabelBis;
    QLabel* LabelProjekt;
    QLabel* LabelStunden; // "Gesamtarbeitszeit"
    std::unique_ptr<EvaluationGrid> grid;
    hx::evaluation::ProjectHoursChart* chart;
    QPushButton* bDetails;

protected:
    void showEvent(QShowEvent* event) override;

private:
    AdminSession& session_;
    Period period_;
    int projNr_;
    QString projectName_;
    ProjectUsers users_;
    bool shown_ = false;
};

} // namespace hx::admin::evaluation
