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

// "Auswertung User/Tage Detailansicht User ...": one user's bookings of the period, with the admin
// variant of the booking dialogs (insert, change, note, delete); the list is read again after each.
// A statistics-only administrator sees the list with these buttons disabled. Modal.
class TFormAuswertung_UserTageDetail : public QDialog {
    Q_OBJECT
public:
    TFormAuswertung_UserTageDetail(AdminSession& session, const Period& period, int userNr,
                                   const QString& userName, QWidget* parent = nullptr);

    enum Column { kDatum, kUserName, kProjekt, kVon, kBis, kArt, kMinuten, kNotiz, kUserAenderung };

    void laden();
    const std::vector<PeriodBooking>& bookings() const { return detail_.bookings(); }
    const UserDayDetail& detail() const { return detail_; }
    // The printout as "&Drucken" shows it, by the notes box.
    DetailReport report() const;
    void DruckenClick();
    // "E&xport": "Projektdaten Exportieren" for the list as loaded.
    void ExportClick();
    void EinfuegenClick();
    void AendernClick();
    void NotizClick();
    void LoeschenClick();

    std::unique_ptr<EvaluationGrid> grid;
    QCheckBox* CheckBoxNotizen; // "Notizen drucken/exportieren"
    QPushButton* bDrucken;
    QPushButton* bExport;
    QPushButton* bEinfuegen;
    QPushButton* bAendern;
    QPushButton* bLoeschen;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const PeriodBooking* focused() const;
    void showRows();

    UserDayDetail detail_;
    bool shown_ = false;
};

} // namespace hx::admin::evaluation
