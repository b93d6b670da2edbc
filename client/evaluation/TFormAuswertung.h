#pragma once

#include "BookingEdits.h"
#include "DayEvaluation.h"

#include <QDialog>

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

class ProjectHoursChart;

// "Tagesauswertung": today's hours of the logged-in user (the server's date) with the pause
// deduction, per project as a grid and a chart, and today's bookings with insert, change, delete
// and note. Modal; the opener stops its main timer while the window is open and re-checks the open
// booking and the month values afterwards. Esc closes.
//
//   TFormAuswertung window(dm, session.userNr, session.changeDays, session.autoPause, this);
class TFormAuswertung : public QDialog {
    Q_OBJECT
public:
    TFormAuswertung(client::TDM1& dm, int userNr, int changeDays, bool autoPause, QWidget* parent = nullptr);
    ~TFormAuswertung() override;

    DayEvaluation& evaluation() { return evaluation_; }

    void laden_tag_uebersicht();
    void laden_tag_details();
    // Actions on the focused row of the booking list; each reloads the list afterwards.
    void bEinfuegenClick();
    void bAendernClick();
    void bLoeschenClick();
    void NotizClick();

    QTabWidget* PageControl1;
    QWidget* TabUebersicht;
    QWidget* TabDetails;
    QTableView* cxGrid1; // hours per project
    QLabel* lStunden;
    QLabel* lPause;
    QToolButton* SpeedButtonKreis;
    QToolButton* SpeedButtonBalken;
    ProjectHoursChart* DBChart1;
    QTableView* cxGrid2; // today's bookings
    QPushButton* bEinfuegen;
    QPushButton* bAendern;
    QPushButton* bLoeschen;
    QToolButton* SpeedButtonNotiz;
    QPushButton* bSchliessen;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const DayBooking* focusedBooking() const;

    client::TDM1& dm_;
    DayEvaluation evaluation_;
    BookingEditor editor_;
    ui::ReadOnlyTableModel* projectsModel_;
    ui::ReadOnlyTableModel* bookingsModel_;
};

} // namespace hx::evaluation
