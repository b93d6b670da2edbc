#pragma once

#include "InternalMessages.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace hx::ui {
class ReadOnlyTableModel;
}

namespace hx::client {

class TDM1;

// "Posteingang": every message to the user, newest first. The current message is the highlighted
// row (the newest after loading), shown in the pane; "Löschen" deletes it after asking, a
// double-click answers a row.
class TFormMessageInbox : public QDialog {
    Q_OBJECT
public:
    TFormMessageInbox(TDM1& dm, int userNr, QWidget* parent = nullptr);

    QTableView* cxGrid1;
    QPlainTextEdit* Memo1;
    QPushButton* ButtonLoeschen;
    QPushButton* ButtonSchliessen;
    QPushButton* ButtonAntworten; // not shown

    void laden(int row = 0); // reloads, the given row (or the nearest) becoming current
    void Loeschen();
    const std::vector<ReceivedMessage>& messages() const { return messages_; }
    // The current message's time stamp; invalid when there is none.
    const QDateTime& currentStamp() const { return currentStamp_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void makeCurrent(int row);
    void answer(int row);

    TDM1& dm_;
    int userNr_;
    std::vector<ReceivedMessage> messages_;
    ui::ReadOnlyTableModel* model_;
    QDateTime currentStamp_;
    bool loaded_ = false;
};

} // namespace hx::client
