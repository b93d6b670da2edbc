/*
 * Builds the user-contacts dialog around one UserContacts: an owner combo box above a
 * DualListWidget whose two tables show read-only models built from contacts_.available() and
 * contacts_.own(). Choosing an owner calls SelectOwner and then reload. Each add or remove goes
 * through UserContacts, which rereads its lists, and then through reload, which refreshes both
 * models and hands the earlier selection back. The combo box starts with nothing chosen, so both
 * lists stay empty until an owner is picked.
 */
#include "TFormUserKontakte.h"

#include "ContactModel.h"
#include "DualListWidget.h"
#include "Help.h"
#include "TableModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace hx::admin::contacts {

TFormUserKontakte::TFormUserKontakte(AdminSession& session, QWidget* parent)
    : QDialog(parent), contacts_(session) {
    setObjectName(QStringLiteral("TFormUserKontakte"));
    setWindowTitle(QStringLiteral("User-Kontakte"));
    setFixedSize(917, 671);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(250);
    auto* owner = new QHBoxLayout;
    owner->addWidget(new QLabel(QStringLiteral("User"), this));
    owner->addWidget(ComboBox1);
    owner->addStretch();

    availableModel_ = hx::contacts::NewContactModel(
        contacts_.available(),
        {QStringLiteral("User Name"), QStringLiteral("Name, Vorname"), QStringLiteral("User Nr.")}, this);
    ownModel_ = hx::contacts::NewContactModel(
        contacts_.own(), {QStringLiteral("User Name"), QStringLiteral("Name, Vorname")}, this);
    lists = new ui::DualListWidget(QStringLiteral("Verfügbare User"), availableModel_,
                                   QStringLiteral("Kontakte"), ownModel_, this);
    cxGrid2 = lists->availableGrid;
    cxGrid1 = lists->ownGrid;
    cxGrid2->horizontalHeader()->resizeSection(0, 183);
    cxGrid2->horizontalHeader()->resizeSection(1, 146);
    cxGrid1->horizontalHeader()->resizeSection(0, 186);
    Button1 = lists->addButton;
    Button1->setText(QStringLiteral("&Hinzufügen"));
    Button2 = lists->removeButton;
    Button2->setText(QStringLiteral("&Entfernen"));

    BExit = new QPushButton(QStringLiteral("&Schließen"), this);
    BExit->setObjectName(QStringLiteral("BExit"));
    BExit->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(BExit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(owner);
    layout->addWidget(lists, 1);
    layout->addLayout(bottom);

    // Without an owner both lists are empty and the buttons only ask for one.
    for (QPushButton* button : {Button1, Button2})
        connect(button, &QPushButton::clicked, this, [this] {
            if (contacts_.ContactOwnerNr() == 0) contacts_.requireOwner();
        });
    // The row is used directly as an index into available(), which relies on the model showing
    // that vector in its own order; the same holds for own() in the remove handler.
    connect(lists, &ui::DualListWidget::addRequested, this, [this](int row) {
        contacts_.AddContact(contacts_.available()[std::size_t(row)].userNr);
        reload();
    });
    connect(lists, &ui::DualListWidget::removeRequested, this, [this](int row) {
        contacts_.RemoveContact(contacts_.own()[std::size_t(row)].userNr);
        reload();
    });
    connect(BExit, &QPushButton::clicked, this, &QDialog::accept);
    ui::BindHelpKey(this, ui::HelpTopic::UserContacts);

    // Owners are loaded and the selection is cleared before currentIndexChanged is connected, so
    // filling the box does not reach ComboBox1Change.
    contacts_.LoadOwners();
    for (const OwnerEntry& o : contacts_.owners())
        ComboBox1->addItem(o.userName, o.userNr);
    // Index -1 leaves no user chosen, which matches a new UserContacts whose owner number is 0 and
    // whose lists are empty.
    ComboBox1->setCurrentIndex(-1);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TFormUserKontakte::ComboBox1Change);
}

TFormUserKontakte::~TFormUserKontakte() = default;

void TFormUserKontakte::ComboBox1Change() {
    // No entry (index -1) selects owner 0, which empties both lists; otherwise the item data holds
    // the USER_NR stored when the box was filled.
    contacts_.SelectOwner(ComboBox1->currentIndex() < 0 ? 0 : ComboBox1->currentData().toInt());
    reload();
}

void TFormUserKontakte::reload() {
    // The selected rows are read before the models reload and are then passed to keepRows; a
    // missing selection (-1) is passed as row 0.
    const int availableRow = lists->availableRow();
    const int ownRow = lists->ownRow();
    availableModel_->reload();
    ownModel_->reload();
    lists->keepRows(std::max(availableRow, 0), std::max(ownRow, 0));
}

} // namespace hx::admin::contacts
