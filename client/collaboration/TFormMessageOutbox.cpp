/*
 * The outbox dialog, which lists the user's sent messages and shows the highlighted one in a
 * read-only pane. The table model reads messages_ through lambdas; laden reloads the list, clamps
 * the requested row and makes it current. makeCurrent copies the selected message into current_,
 * and Loeschen uses that copy to withdraw the message after asking, then reloads at the same
 * position. The list is loaded on the first show only; after that, only Loeschen reloads it.
 */
#include "TFormMessageOutbox.h"

#include "Help.h"
#include "Messages.h"
#include "MessageWindows.h"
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

TFormMessageOutbox::TFormMessageOutbox(TDM1& dm, int userNr, QWidget* parent)
    : QDialog(parent), dm_(dm), userNr_(userNr) {
    setObjectName(QStringLiteral("TFormMessageOutbox"));
    setWindowTitle(QStringLiteral("Postausgang"));
    setFixedSize(507, 519);

    model_ = new ui::ReadOnlyTableModel(
        {QStringLiteral("Empfänger"), QStringLiteral("Zeit")}, [this] { return int(messages_.size()); },
        [this](int row, int column, int role) -> QVariant {
            if (role != Qt::DisplayRole) return {};
            const SentMessage& m = messages_[row];
            // Column 0 is the recipient's name, and column 1 is the stamp in list format.
            return column == 0 ? m.recipientName : StampText(m.stamp);
        },
        this);
    cxGrid1 = ui::NewGrid(model_, "cxGrid1", this);
    cxGrid1->verticalHeader()->show(); // the row indicator
    cxGrid1->setColumnWidth(0, 360);
    cxGrid1->setColumnWidth(1, 111);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    ButtonLoeschen = new QPushButton(QStringLiteral("&Löschen"), this);
    ButtonLoeschen->setObjectName(QStringLiteral("ButtonLoeschen"));
    ButtonSchliessen = new QPushButton(QStringLiteral("&Schließen"), this);
    ButtonSchliessen->setObjectName(QStringLiteral("ButtonSchliessen"));
    for (QPushButton* button : {ButtonLoeschen, ButtonSchliessen})
        button->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ButtonLoeschen);
    bottom->addWidget(ButtonSchliessen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cxGrid1, 3);
    layout->addWidget(Memo1, 2);
    layout->addLayout(bottom);

    connect(cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& index) { makeCurrent(index.row()); });
    connect(ButtonLoeschen, &QPushButton::clicked, this, &TFormMessageOutbox::Loeschen);
    connect(ButtonSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    ui::BindHelpKey(this, ui::HelpTopic::Outbox);
}

void TFormMessageOutbox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (loaded_) return;
    loaded_ = true;
    laden();
    ButtonLoeschen->setFocus();
}

void TFormMessageOutbox::laden(int row) {
    // If the load fails, the list is empty.
    messages_ = LoadOutbox(dm_, userNr_).value_or(std::vector<SentMessage>());
    model_->reload();
    // Keeps the row within the list: asking for row 4 of 2 messages gives row 1.
    row = std::clamp(row, 0, int(messages_.size()) - 1);
    makeCurrent(row);
    if (row >= 0) cxGrid1->setCurrentIndex(model_->index(row, 0));
}

void TFormMessageOutbox::makeCurrent(int row) {
    if (row < 0 || row >= int(messages_.size())) {
        current_.reset();
        Memo1->clear();
        return;
    }
    // A copy rather than an index, so Loeschen works on the shown message even while messages_ is
    // replaced.
    current_ = messages_[row];
    Memo1->setPlainText(PaneText(current_->text));
}

void TFormMessageOutbox::Loeschen() {
    if (!current_) return;
    if (!Messages::ask(QStringLiteral("Die Nachricht an %1 vom %2 löschen?")
                           .arg(current_->recipientName, StampText(current_->stamp))))
        return;
    // The whole message is handed over, not only its stamp.
    WithdrawSentMessage(dm_, userNr_, *current_);
    Memo1->clear();
    // The grid's row is read before reloading, so after the delete the message that followed it
    // becomes current, or the new last one if it was last.
    laden(cxGrid1->currentIndex().row());
}

} // namespace hx::client
