#pragma once

#include "InternalMessages.h"

#include <QDialog>
#include <deque>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace hx::client {

class TDM1;

// "Nachricht lesen": the pop-up of arriving messages, one instance for the program's life, shown
// without blocking the main window. It takes the unread messages of an arrival check as a queue
// and shows them oldest first: "&Schließen", "&Löschen" and "&Antwort" finish the shown message
// and go on to the next; Esc hides the pop-up and leaves the rest unread for a later check.
class TFormMessageLesen : public QDialog {
    Q_OBJECT
public:
    explicit TFormMessageLesen(TDM1& dm, QWidget* parent = nullptr);

    QPlainTextEdit* MemoLesen;
    QLabel* Label1;
    QPushButton* ButtonAntwort;
    QPushButton* ButtonLoeschen;
    QPushButton* ButtonSchliessen;

    // Shows the first of the messages to the user (with one sound); does nothing while shown.
    void ShowMessages(int userNr, std::vector<ReceivedMessage> messages);
    // The message shown; nullptr when hidden.
    const ReceivedMessage* current() const { return queue_.empty() ? nullptr : &queue_.front(); }

    void Schliessen();
    void Loeschen();
    void Antwort();

signals:
    void messagesChanged(); // a message was read, deleted or answered

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showCurrent();
    void next();

    TDM1& dm_;
    int userNr_ = 0;
    std::deque<ReceivedMessage> queue_;
};

} // namespace hx::client
