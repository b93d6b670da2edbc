#pragma once

#include "ProjectTimeEvaluation.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;

namespace hx::client {
class TDM1;
}
namespace hx::ui {
class ReadOnlyTableModel;
}

namespace hx::evaluation {

// "Auswertung Projekt / Zeitraum": the hours per day of the project chosen in the overview, over
// the overview's range. "Detailansicht" (or a double-click) opens the project's bookings, "Export"
// the export window. Modal; Esc closes it.
class TForm_Auswert_Projekte_Detail : public QDialog {
    Q_OBJECT
public:
    TForm_Auswert_Projekte_Detail(client::TDM1& dm, int userNr, const ProjectTimeOverview& overview,
                                  const SelectedProject& project, QWidget* parent = nullptr);

    const ProjectTimeDays& days() const { return days_; }
    void laden_proj_detail();

    // The company's name lines and the login name for the printed level.
    void setReportIdentity(const ReportIdentity& identity) { identity_ = identity; }
    void bDetailansichtClick();
    void bExportClick();
    // "&Drucken": the days with the layout "p_time_1".
    void bDruckenClick();

    QTableView* cxGrid1;
    QLabel* Label4; // "Gesamtarbeitszeit Projekt:"
    QPushButton* bDetailansicht;
    QPushButton* bExport;
    QPushButton* bDrucken;
    QPushButton* bSchliessen;

protected:
    void showEvent(QShowEvent* event) override;

private:
    client::TDM1& dm_;
    int userNr_;
    const ProjectTimeOverview& overview_;
    ProjectTimeDays days_;
    ReportIdentity identity_;
    ui::ReadOnlyTableModel* model_;
    bool shown_ = false;
};

} // namespace hx::evaluation
