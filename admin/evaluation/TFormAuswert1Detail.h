#pragma once

#include "DayStatistics.h"
#include "EvaluationGrid.h"

#include <QDialog>
#include <memory>

class QPushButton;

namespace hx::admin {
class AdminSession;
}

namespace hx::admin::evaluation {

// "Auswertung Detail": a user's bookings of one day, with the admin variant of the booking
// dialogs: insert (mark 'I'), change (mark 'A'), note and delete, each recorded with the
// administrator's number. A statistics-only administrator sees the list without these buttons.
class TFormAuswert1Detail : public QDialog {
    Q_OBJECT
public:
    TFormAuswert1Detail(AdminSession& session, int userNr, const QDate& day, QWidget* parent = nullptr);

    void laden();
    const std::vector<DetailBooking>& bookings() const { return bookings_; }
    void EinfuegenClick();
    void AendernClick();
    void NotizClick();
    void LoeschenClick();

    std::unique_ptr<EvaluationGrid> grid;
    QPushButton* bEinfuegen;
    QPushButton* bAendern;
    QPushButton* bLoeschen;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const DetailBooking* focused() const;

    AdminSession& session_;
    AdminBookingAccess access_;
    int userNr_;
    QDate day_;
    std::vector<DetailBooking> bookings_;
    bool shown_ = false;
};

} // namespace hx::admin::evaluation
