#pragma once

#include "BookingEdits.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace hx::evaluation {

// "Datensatz einfügen": books periods of time by hand ("Zeiten nachbuchen") for the editor's user.
// The day field starts at today (workstation clock), the times at the current time. The dialog
// stays open after each insert and emits inserted(), on which the opener reloads its list; the
// opener reloads once more after exec() returns. Modal; Enter moves to the next field, Esc closes.
//
//   client: TFormAuswertung_Insert dialog(ClientBookingEditor(dm, userNr, changeDays), this);
//   admin:  TFormAuswertung_Insert dialog(BookingEditor::forAdmin(IBTransaction1, userNr, AdminUserNr),
//   this);
//
// The admin variant has no 3000-day check of the day, no character counter and no "Ende -> Start".
class TFormAuswertung_Insert : public QDialog {
    Q_OBJECT
public:
    explicit TFormAuswertung_Insert(const BookingEditor& editor, QWidget* parent = nullptr);

    // The proposed day (the month detail's selected day).
    void setDay(const QDate& day);

    // combobox_projekte: the user's projects, each carrying its number.
    void combobox_projekte();
    // "&Speichern": checks and inserts the booking (BookingEditor::auswert_einfuegen).
    void bSaveClick();
    // "Ende -> Start": the end time becomes the start time, for back-to-back periods.
    void EndeStartClick();

    QComboBox* cobProjekt;
    QLineEdit* DateEdit1;       // dd.MM.yyyy
    QLineEdit* DateTimePicker1; // "Zeit von", HH:mm
    QLineEdit* DateTimePicker2; // "Zeit bis", HH:mm
    QLineEdit* Memo1;           // note
    QLabel* lCount;             // characters left
    QPushButton* bSave;
    QPushButton* bAbbruch;
    QPushButton* bEndeStart;

signals:
    void inserted(int dataNr);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DateEdit1Exit();

    BookingEditor editor_;
    bool shown_ = false;
};

} // namespace hx::evaluation
