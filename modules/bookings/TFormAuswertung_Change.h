#pragma once

#include "BookingEdits.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace hx::evaluation {

// "Datensatz ändern": changes the times and the project of one booking; its day stays. The
// booking comes from the focused row of the opener's list (with its DATA_PROJ); the opener
// reloads its list after exec() returns. Modal; Enter moves to the next field, Esc closes.
//
//   client: TFormAuswertung_Change dialog(ClientBookingEditor(dm, userNr, changeDays), booking, this);
//   admin:  TFormAuswertung_Change dialog(BookingEditor::forAdmin(IBTransaction1, userNr, AdminUserNr),
//   booking, this);
//
// The admin variant ("Zeitbuchung bearbeiten") shows the project as a label and keeps it.
class TFormAuswertung_Change : public QDialog {
    Q_OBJECT
public:
    TFormAuswertung_Change(const BookingEditor& editor, const BookingRef& booking, QWidget* parent = nullptr);

    // "&Speichern": closes the dialog unless a check refused the change.
    void buchung_aendern();

    QLabel* Label_Date;
    QComboBox* cobProjekt;      // client
    QLabel* Label_Proj;         // admin
    QLineEdit* DateTimePicker1; // "Zeit von", HH:mm:ss
    QLineEdit* DateTimePicker2; // "Zeit bis", HH:mm:ss
    QPushButton* bSpeichern;
    QPushButton* bAbbruch;

protected:
    void showEvent(QShowEvent* event) override;

private:
    BookingEditor editor_;
    BookingRef booking_;
    bool shown_ = false;
};

} // namespace hx::evaluation
