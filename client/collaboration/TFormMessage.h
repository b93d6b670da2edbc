#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace hx::client {

class TDM1;

// "Nachricht senden": a message to a given colleague, optionally quoting a text (a reply). The
// dialog is accepted once the message is stored; a failed send keeps it open with its text.
class TFormMessage : public QDialog {
    Q_OBJECT
public:
    TFormMessage(TDM1& dm, int senderNr, int recipientNr, const QString& quotedText = {},
                 QWidget* parent = nullptr);

    QPlainTextEdit* Memo1;
    QLabel* Label1;
    QPushButton* ButtonSenden;
    QPushButton* ButtonAbbrechen;

    void Senden();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TDM1& dm_;
    int senderNr_;
    int recipientNr_;
    QString quotedText_;
    bool filled_ = false;
};

} // namespace hx::client
