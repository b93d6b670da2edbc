/*
 * The inbox dialog, which lists the user's received messages and shows the highlighted one in a
 * read-only pane. The table model reads messages_ through lambdas; laden replaces the vector,
 * resets the model and picks a current row. makeCurrent keeps the pane and currentStamp_ in step
 * with that row. Loeschen deletes by the current stamp, then reloads at the same position, and a
 * double-click opens a modal reply.
 */
#include "TFormMessageInbox.h"

#include "Help.h"
#include "Messages.h"
#include "MessageWindows.h"
#include "TFormMessage.h"
#include "TableModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace hx::client {

TFormMessageInbox::TFormMessageInbox(TDM1& dm, int userNr, QWidget* parent)
    : QDialog(parent), dm_(dm), userNr_(userNr) {
    setObjectName(QStringLiteral("TFormMessageInbox"));
    setWindowTitle(QStringLiteral("Posteingang"));
    setFixedSize(505, 520);

    // The lambdas read messages_ at call time, so model_->reload() must follow each replacement of
    // the vector.
    model_ = new ui::ReadOnlyTableModel(
        {QStringLiteral("Absender"), QStringLiteral("Zeit")}, [this] { return int(messages_.size()); },
        [this](int row, int column, int role) -> QVariant {
            if (role != Qt::DisplayRole) return {};
            const ReceivedMessage& m = messages_[row];
            return column == 0 ? m.senderName : StampText(m.stamp);
        },
        this);
    cxGrid1 = ui::NewGrid(model_, "cxGrid1", this);
    cxGrid1->verticalHeader()->show(); // the row indicator
    cxGrid1->setColumnWidth(0, 360);
    cxGrid1->setColumnWidth(1, 110);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    ButtonAntworten = new QPushButton(QStringLiteral("Antworten"), this);
    ButtonAntworten->setObjectName(QStringLiteral("ButtonAntworten"));
    ButtonAntworten->hide();
    ButtonLoeschen = new QPushButton(QStringLiteral("Löschen"), this);
    ButtonLoeschen->setObjectName(QStringLiteral("ButtonLoeschen"));
    ButtonSchliessen = new QPushButton(QStringLiteral("Schließen"), this);
    ButtonSchliessen->setObjectName(QStringLiteral("ButtonSchliessen"));
    for (QPushButton* button : {ButtonAntworten, ButtonLoeschen, ButtonSchliessen})
        button->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ButtonAntworten);
    bottom->addWidget(ButtonLoeschen);
    bottom->addWidget(ButtonSchliessen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cxGrid1, 3);
    layout->addWidget(Memo1, 2);
    layout->addLayout(bottom);

    // The highlighted row is the current message, by mouse or keyboard: the pane shows it and
    // "Löschen" deletes it.
    connect(cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& index) { makeCurrent(index.row()); });
    connect(cxGrid1, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { answer(index.row()); });
    connect(ButtonLoeschen, &QPushButton::clicked, this, &TFormMessageInbox::Loeschen);
    connect(ButtonSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    ui::BindHelpKey(this, ui::HelpTopic::Inbox);
}

void TFormMessageInbox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (loaded_) return;
    loaded_ = true;
    laden();
    ButtonLoeschen->setFocus();
}

void TFormMessageInbox::laden(int row) {
    // If the load fails, the list is empty.
    messages_ = LoadInbox(dm_, userNr_).value_or(std::vector<ReceivedMessage>());
    model_->reload();
    // Keeps the position within the list: asking for row 5 of 3 messages gives row 2.
    row = std::clamp(row, 0, int(messages_.size()) - 1);
    // Called directly so the pane and stamp are set even when setting the index emits no row
    // change.
    makeCurrent(row);
    if (row >= 0) cxGrid1->setCurrentIndex(model_->index(row, 0));
}

void TFormMessageInbox::makeCurrent(int row) {
    if (row < 0 || row >= int(messages_.size())) {
        currentStamp_ = QDateTime();
        Memo1->clear();
        return;
    }
    currentStamp_ = messages_[row].stamp;
    Memo1->setPlainText(PaneText(messages_[row].text));
}

void TFormMessageInbox::answer(int row) {
    if (row < 0 || row >= int(messages_.size())) return;
    const ReceivedMessage& message = messages_[row];
    // Modal reply; unlike the pop-up, the answered message is neither deleted nor marked read
    // here.
    TFormMessage reply(dm_, userNr_, message.senderNr, message.text, this);
    reply.exec();
}

void TFormMessageInbox::Loeschen() {
    const int row = cxGrid1->currentIndex().row();
    // A valid stamp and a grid row are both needed; with no message, neither is set.
    if (!currentStamp_.isValid() || row < 0) return;
    const ReceivedMessage& message = messages_[row];
    if (!Messages::ask(QStringLiteral("Die Nachricht von %1 vom %2 löschen?")
                           .arg(message.senderName, StampText(message.stamp))))
        return;
    // The message is found by user and stamp; if it is gone, "Nachricht wurde bereits gelöscht!"
    // is reported.
    DeleteReceivedMessage(dm_, userNr_, currentStamp_,
                          Failure::report(QStringLiteral("Nachricht wurde bereits gelöscht!")));
    Memo1->clear();
    // Reloading at the same row selects the next message: after deleting row 1 of 3, the old row 2
    // becomes row 1. Deleting the last row moves to the new last row.
    laden(row);
}

} // namespace hx::client
