#pragma once

#include "ProjectTimeEvaluation.h"

#include <QDialog>

class QCheckBox;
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

// "Auswertung Projekte / Detail": the bookings of the chosen project over the overview's range,
// with their notes. "Export" opens the export window. Modal; Esc closes it.
class TForm_Auswert_Projekte_Tag : public QDialog {
    Q_OBJECT
public:
    TForm_Auswert_Projekte_Tag(client::TDM1& dm, int userNr, const ProjectTimeOverview& overview,
                               const SelectedProject& project, QWidget* parent = nullptr);

    const ProjectTimeBookings& bookings() const { return bookings_; }
    void laden_proj_tag();

    // The company's name lines and the login name for the printed bookings.
    void setReportIdentity(const ReportIdentity& identity) { identity_ = identity; }
    void bExportClick();
    // "&Drucken": the bookings with the layout "p_time_2", with "Notizen drucken" "p_time_2a".
    void bDruckenClick();

    QTableView* cxGrid1;
    QLabel* Label4;             // "Gesamtarbeitszeit Projekt:"
    QCheckBox* CheckBoxNotizen; // "Notizen drucken"
    QPushButton* bDrucken;
    QPushButton* bExport;
    QPushButton* bSchliessen;

    static constexpr int kNoteColumn = 5;

protected:
    void showEvent(QShowEvent* event) override;

private:
    client::TDM1& dm_;
    int userNr_;
    const ProjectTimeOverview& overview_;
    ProjectTimeBookings bookings_;
    ReportIdentity identity_;
    ui::ReadOnlyTableModel* model_;
    bool shown_ = false;
};

} // namespace hx::evaluation
