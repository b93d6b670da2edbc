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

// "Postausgang": the user's sent messages that are still unread, newest first. The current message
// is the highlighted row (the newest after loading), shown in the pane; "&Löschen" withdraws it
// after asking.
class TFormMessageOutbox : public QDialog {
    Q_OBJECT
public:
    TFormMessageOutbox(TDM1& dm, int userNr, QWidget* parent = nullptr);

    QTableView* cxGrid1;
    QPlainTextEdit* Memo1;
    QPushButton* ButtonLoeschen;
    QPushButton* ButtonSchliessen;

    void laden(int row = 0); // reloads, the given row (or the nearest) becoming current
    void Loeschen();
    const std::vector<SentMessage>& messages() const { return messages_; }
    // The current message; nullopt when there is none.
    const std::optional<SentMessage>& current() const { return current_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void makeCurrent(int row);

    TDM1& dm_;
    int userNr_;
    std::vector<SentMessage> messages_;
    ui::ReadOnlyTableModel* model_;
    std::optional<SentMessage> current_;
    bool loaded_ = false;
};

} // namespace hx::client
