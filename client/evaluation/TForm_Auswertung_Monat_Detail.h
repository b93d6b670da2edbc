#pragma once

#include "BookingGrid.h"
#include "MonthEvaluation.h"

#include <QDate>
#include <QDialog>
#include <functional>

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

// The booking-edit dialogs the month detail opens. Each runs its dialog modally and returns when
// it is closed; the detail then reads its list again. A dialog not given leaves its button disabled.
struct MonthDetailDialogs {
    // Insert for the day, opened by the month detail: reloadDetail after each insert while it is open.
    std::function<void(QWidget* parent, const QDate& day, const std::function<void()>& reloadDetail)> insert;
    // Change of the booking.
    std::function<void(QWidget* parent, const BookingRef& booking)> change;

    // The client's insert and change dialogs for the user.
    static MonthDetailDialogs forClient(client::TDM1& dm, int userNr, int changeDays);
};

// "Auswertung Monat Detail": the bookings of one day of the month evaluation, with insert, change,
// delete and note. Modal; Esc closes it.
class TForm_Auswertung_Monat_Detail : public QDialog {
    Q_OBJECT
public:
    TForm_Auswertung_Monat_Detail(client::TDM1& dm, MonthEvaluation& evaluation, const QDate& day,
                                  MonthDetailDialogs dialogs, QWidget* parent = nullptr);

    const QDate& day() const { return day_; }

    // laden_detail_monat: reads the day's bookings and keeps the focused one where it was.
    void laden_detail_monat();
    // The focused booking, nullptr when the list is empty.
    const DayBooking* focusedBooking() const;

    void bEinfuegenClick();
    void bAendernClick();
    void bLoeschenClick();
    void sbNotizClick();

    QTableView* cxGrid1;
    QPushButton* bEinfuegen;
    QPushButton* bAendern;
    QPushButton* bLoeschen;
    QToolButton* sbNotiz;
    QPushButton* bSchliessen;

    static constexpr int kNoteColumn = kBookingNote;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();

    client::TDM1& dm_;
    MonthEvaluation& evaluation_;
    QDate day_;
    MonthDetailDialogs dialogs_;
    ui::ReadOnlyTableModel* model_;
};

} // namespace hx::evaluation
