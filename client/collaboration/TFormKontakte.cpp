/*
 * The "Kontakte" dialog that moves colleagues between the available list and the user's own
 * contacts. A Contacts object holds both lists; the two read-only models are built over them and
 * shown in a DualListWidget. Moving a row changes the data through Contacts, then reload()
 * refreshes both models and keeps the selection near where it was. The data is loaded again on
 * every show, and done() closes out any active transaction before the dialog ends.
 */
#include "TFormKontakte.h"

#include "ClientDataModule.h"
#include "ContactModel.h"
#include "DualListWidget.h"
#include "Help.h"
#include "Operation.h"
#include "TableModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace hx::client {

TFormKontakte::TFormKontakte(TDM1& dm, int userNr, std::optional<int> groupNr, QWidget* parent)
    : QDialog(parent), dm_(dm), contacts_(dm, userNr, groupNr) {
    setObjectName(QStringLiteral("TFormKontakte"));
    setWindowTitle(QStringLiteral("Kontakte"));
    setFixedSize(770, 471);
    const QStringList headers{QStringLiteral("Benutzername"), QStringLiteral("Name")};
    // Both models read the lists through contacts_, so they have to be reloaded after each change
    // to it.
    availableModel_ = contacts::NewContactModel(contacts_.available(), headers, this);
    ownModel_ = contacts::NewContactModel(contacts_.own(), headers, this);
    lists = new ui::DualListWidget(QStringLiteral("Verfügbare Kontakte"), availableModel_,
                                   QStringLiteral("Eigene Kontakte"), ownModel_, this);
    for (QTableView* grid : {lists->availableGrid, lists->ownGrid}) {
        grid->horizontalHeader()->resizeSection(0, 147);
        grid->horizontalHeader()->resizeSection(1, 195);
    }
    ButtonSchliessen = new QPushButton(QStringLiteral("&Schließen"), this);
    ButtonSchliessen->setObjectName(QStringLiteral("ButtonSchliessen"));
    ButtonSchliessen->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ButtonSchliessen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lists, 1);
    layout->addLayout(bottom);

    connect(lists, &ui::DualListWidget::addRequested, this, [this](int row) {
        // The row refers to the available list as it is now; after the change both lists are read
        // again.
        contacts_.AddContact(contacts_.available()[row].userNr);
        reload();
    });
    connect(lists, &ui::DualListWidget::removeRequested, this, [this](int row) {
        contacts_.RemoveContact(contacts_.own()[row].userNr);
        reload();
    });
    connect(ButtonSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    ui::BindHelpKey(this, ui::HelpTopic::Contacts);
}

TFormKontakte::~TFormKontakte() = default;

void TFormKontakte::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Loading on each show rather than once means a reopened dialog reflects changes made
    // elsewhere.
    contacts_.Load();
    reload();
}

void TFormKontakte::reload() {
    // The current rows are read before the models reset; a row of -1 (no selection) becomes 0, so
    // the first row is selected again.
    const int availableRow = lists->availableRow();
    const int ownRow = lists->ownRow();
    availableModel_->reload();
    ownModel_->reload();
    lists->keepRows(std::max(availableRow, 0), std::max(ownRow, 0));
}

void TFormKontakte::done(int result) {
    // Only transactions still active are touched; the empty operation runs with quiet failure, so
    // closing shows no error message.
    for (db::Transaction* tr : {&dm_.IBTransaction1, &dm_.IBTransaction2})
        if (tr->active()) runOperation(*tr, Failure::quiet(), [] {});
    QDialog::done(result);
}

} // namespace hx::client
