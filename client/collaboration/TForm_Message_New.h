#pragma once

#include <QDialog>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace hx::client {

class TDM1;

// "Neue Nachricht": a message to a colleague chosen from the list of recipients.
class TForm_Message_New : public QDialog {
    Q_OBJECT
public:
    TForm_Message_New(TDM1& dm, int senderNr, QWidget* parent = nullptr);

    QComboBox* ComboBox1;
    QPlainTextEdit* Memo1;
    QPushButton* ButtonSenden;
    QPushButton* ButtonAbbrechen;

    // "&Senden": closes the dialog once the message is stored; a failed send keeps the text.
    void Senden();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDM1& dm_;
    int senderNr_;
    bool filled_ = false;
};

} // namespace hx::client
