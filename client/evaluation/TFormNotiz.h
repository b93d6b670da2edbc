#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace hx::db {
class Transaction;
}

namespace hx::evaluation {

// "Notiz": reads and writes the note of one booking.
class TFormNotiz : public QDialog {
    Q_OBJECT
public:
    TFormNotiz(db::Transaction& transaction, QString NotizProjekt, int NotizDataNr,
               QWidget* parent = nullptr);

    // A first text for the memo; a stored note replaces it when the dialog is shown.
    void setFirstText(const QString& text);

    QLabel* lNotizProjekt;
    QLineEdit* MemoNotiz;
    QLabel* Label1; // characters left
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
