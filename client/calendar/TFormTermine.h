#pragma once

#include "UpcomingAppointments.h"

#include <QDockWidget>
#include <vector>

class QAction;
class QMenu;
class QTableWidget;

namespace hx::calendar {

class TSchedulerMainForm;

// "Termine": the appointments of the coming seven days from the calendar's memory, docked at the
// bottom of the main window or floating. A double-click shows the appointment in the calendar;
// the state (shown, all, docked, placement) is kept in the settings group "Termine". Floating, it
// is hidden and shown again with the main window (hidden to the tray or minimised).
class TFormTermine : public QDockWidget {
    Q_OBJECT
public:
    // The settings are read at once and written when the list is destroyed.
    TFormTermine(TSchedulerMainForm& calendar, int userNr, QWidget* parent);
    ~TFormTermine() override;

    QTableWidget* cxGrid1;
    QMenu* PopupMenu1;
    QAction* NurmeineTermine1;
    QAction* Bearbeiten1;
    QAction* Loeschen1;
    QAction* Loesen1;

    const UpcomingListState& startState() const { return startState_; }
    // The listed rows, as shown.
    const std::vector<UpcomingRow>& rows() const { return rows_; }
    void Refresh();
    // Shows the appointment of a row in the calendar; edit: then opens it in the editor.
    void ShowInCalendar(int row, bool edit);
    void DeleteRow(int row);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TSchedulerMainForm& calendar_;
    int userNr_;
    UpcomingListState startState_;
    std::vector<UpcomingRow> rows_;
    bool hiddenWithMainWindow_ = false;
};

} // namespace hx::calendar
