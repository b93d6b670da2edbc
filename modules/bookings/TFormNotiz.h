#pragma once

#include "BookingEdits.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace hx::evaluation {

// "Notiz": reads and writes the note of one booking on the transaction its opener gives (the
// client's IBTransaction1, the admin main window's IBTransaction1). The opener stops and restarts
// the client's main timer. The admin variant has no character counter.
class TFormNotiz : public QDialog {
    Q_OBJECT
public:
    TFormNotiz(db::Transaction& transaction, QString NotizProjekt, int NotizDataNr, QWidget* parent = nullptr,
               EditVariant variant = EditVariant::Client);

    // A first text for the memo; a stored note replaces it when the dialog is shown.
    void setFirstText(const QString& text);

    QLabel* lNotizProjekt;
    QLineEdit* MemoNotiz;
    QLabel* Label1; // characters left, hidden in the admin variant
    QPushButton* bSpeichern;
    QPushButton* bAbbrechen;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateCounter();

    db::Transaction& transaction_;
    int dataNr_;
    bool loaded_ = false;
};

} // namespace hx::evaluation
