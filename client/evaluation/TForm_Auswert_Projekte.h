#pragma once

#include "ProjectTimeEvaluation.h"
#include "ReportTable.h"

#include <QDialog>
#include <QMap>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace hx::client {
class TDM1;
}
namespace hx::ui {
class ReadOnlyTableModel;
}

namespace hx::evaluation {

// "Auswertung Projekte": the logged-in user's hours per project in a free range of days, both days
// today when the window opens. Leaving a date field with a date, or choosing one from its calendar,
// reads the range again. "Tagesansicht" (or a double-click) opens the focused project's days,
// "Export" the export window. Modal; Esc closes it.
class TForm_Auswert_Projekte : public QDialog {
    Q_OBJECT
public:
    TForm_Auswert_Projekte(client::TDM1& dm, int userNr, QWidget* parent = nullptr);
    ~TForm_Auswert_Projekte() override;

    const ProjectTimeOverview& overview() const { return overview_; }
    // The project of the focused row; none without rows.
    std::optional<SelectedProject> selectedProject() const;

    // The range of the two fields (a field without a date gives an empty range).
    void laden_projekte_zeitraum();

    // The company's name lines and the login name for the printed header.
    void setReportIdentity(QString firmaName1, QString firmaName2, QString loginName);
    // "&Drucken": the overview's rows ("Projekt", "Stunden") and its header values, printed with
    // the layout "p_time_1".
    reports::ReportTable reportTable() const;
    QMap<QString, QString> reportHeader() const;
    void bTagesansichtClick();
    void bExportClick();

    QLineEdit* DateEdit1; // "Zeitraum von"
    QLineEdit* DateEdit2; // "Zeitraum bis"
    QToolButton* Calendar1;
    QToolButton* Calendar2;
    QLabel* Label4;
    QTableView* cxGrid1;
    QPushButton* bDrucken;
    QPushButton* bTagesansicht;
    QPushButton* bExport;
    QPushButton* bSchliessen;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dateFieldLeft(QLineEdit* field);
    QToolButton* newCalendarButton(QLineEdit* field);

    client::TDM1& dm_;
    int userNr_;
    ProjectTimeOverview overview_;
    ui::ReadOnlyTableModel* model_;
    bool shown_ = false;
    ReportIdentity identity_;
};

} // namespace hx::evaluation
