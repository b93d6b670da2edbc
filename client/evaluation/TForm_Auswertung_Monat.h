#pragma once

#include "MonthEvaluation.h"
#include "ProjectHoursChart.h"
#include "TForm_Auswertung_Monat_Detail.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;

namespace hx::client {
class TDM1;
}
namespace hx::ui {
class ReadOnlyTableModel;
}

namespace hx::evaluation {

// "Monatsauswertung": one month of the logged-in user, by day on the page "Übersicht" and by
// project on the page "Projekte", each with its chart; the day detail opens from the day list.
// Modal; Esc closes it.
class TForm_Auswertung_Monat : public QDialog {
    Q_OBJECT
public:
    TForm_Auswertung_Monat(client::TDM1& dm, MonthEvaluation::User user, MonthDetailDialogs dialogs,
                           QWidget* parent = nullptr);
    ~TForm_Auswertung_Monat() override;

    MonthEvaluation& evaluation() { return evaluation_; }

    // The month of ComboBox1/ComboBox2; a month that cannot be evaluated empties the page.
    void laden_monat_uebersicht();
    // The month of ComboBox3/ComboBox4.
    void laden_monat_projekte();
    // Opens the day detail for the selected day and afterwards shows that day again.
    void bDetailsClick();

    QTabWidget* PageControl1;
    // page "Übersicht"
    QComboBox* ComboBox1; // month
    QComboBox* ComboBox2; // year
    QLabel* lStunden;
    QLabel* lPause;
    QTableView* cxGrid2;
    QChartView* DBChart2;
    QPushButton* bDetails;
    // page "Projekte"
    QComboBox* ComboBox3;
    QComboBox* ComboBox4;
    QLabel* Label7;
    QTableView* cxGrid1;
    ProjectHoursChart* DBChart1;
    QToolButton* sbKreis;
    QToolButton* sbBalken;

    static constexpr int kPageOverview = 0;
    static constexpr int kPageProjects = 1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    void overviewMonthChanged();
    void projectMonthChanged();
    void showOverview();
    void showProjects();
    // Month and year of a page's boxes; a change of the boxes that leaves them reads nothing again.
    QString overviewKey() const;
    QString projectKey() const;

    client::TDM1& dm_;
    MonthEvaluation evaluation_;
    MonthDetailDialogs dialogs_;
    ui::ReadOnlyTableModel* dayModel_;
    ui::ReadOnlyTableModel* projectModel_;
    QString loadedOverview_;
    QString loadedProjects_;
    bool shown_ = false;
};

} // namespace hx::evaluation
