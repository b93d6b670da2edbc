#pragma once

#include "EvaluationGrid.h"
#include "PeriodUserDetails.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QPushButton;

namespace hx::admin {
class AdminSession;
}

namespace hx::admin::evaluation {

// "Auswertung User ... / Detailansicht Projekt ...": the user's bookings of one project within the
// period, read only. Modal.
class TFormAuswertung_UserProjDetail : public QDialog {
    Q_OBJECT
public:
    TFormAuswertung_UserProjDetail(AdminSession& session, const Period& period, int userNr,
                                   const QString& userName, const ProjectChoice& project,
                                   QWidget* parent = nullptr);

    void laden();
    const std::vector<PeriodBooking>& bookings() const { return detail_.bookings(); }
    const UserProjectDetail& detail() const { return detail_; }
    // The printout as "&Drucken" shows it, by the notes box.
    DetailReport report() const;
    void DruckenClick();
    // "E&xport": "Projektdaten Exportieren" for the list as loaded.
    void ExportClick();

    std::unique_ptr<EvaluationGrid> grid;
    QCheckBox* CheckBoxNotizen; // "Notizen drucken/exportieren"
    QPushButton* bDrucken;
    QPushButton* bExport;

protected:
    void showEvent(QShowEvent* event) override;

private:
    UserProjectDetail detail_;
    bool shown_ = false;
};

} // namespace hx::admin::evaluation
