/*
 * Shows the groups in a read-only two-column table, with each group's number stored in its name
 * cell. A line edit adds a group and a button deletes the selected row. Insert and delete go
 * through GroupAdministration, which checks rights and shows messages. After each one,
 * laden_groups rebuilds the whole table from the database and tries to keep the selected group.
 */
#include "TFormGroups.h"

#include "Help.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace hx::admin::groups {

TFormGroups::TFormGroups(AdminSession& session, QWidget* parent) : QDialog(parent), groups_(session) {
    setObjectName(QStringLiteral("TFormGroups"));
    setWindowTitle(QStringLiteral("Gruppen"));
    resize(703, 633);
    auto* main = new QVBoxLayout(this);
    cxGrid1 = new QTableWidget(0, ColumnCount, this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setHorizontalHeaderLabels({QStringLiteral("Gruppe / Abteilung"), QStringLiteral("Nr.")});
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    cxGrid1->verticalHeader()->hide();
    main->addWidget(cxGrid1);

    auto* add = new QHBoxLayout;
    main->addLayout(add);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Uses the same constant as InsertGroup's length check.
    Edit1->setMaxLength(GroupAdministration::kNameLength);
    Button1 = new QPushButton(QStringLiteral("&Hinzufügen"), this);
    add->addWidget(new QLabel(QStringLiteral("Gruppe / Abteilung"), this));
    add->addWidget(Edit1, 1);
    add->addWidget(Button1);
    // Enter moves on to the button.
    connect(Edit1, &QLineEdit::returnPressed, Button1, qOverload<>(&QWidget::setFocus));

    auto* buttons = new QHBoxLayout;
    main->addLayout(buttons);
    Button2 = new QPushButton(QStringLiteral("&Löschen"), this);
    auto* help = new QPushButton(QStringLiteral("&Hilfe"), this);
    BExit = new QPushButton(QStringLiteral("&Schließen"), this);
    buttons->addWidget(Button2);
    buttons->addStretch();
    buttons->addWidget(help);
    buttons->addWidget(BExit);
    // With no auto-default button, Enter in the edit field does not trigger a button; it only
    // moves focus as connected above.
    for (QPushButton* b : {Button1, Button2, help, BExit})
        b->setAutoDefault(false);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2->setObjectName(QStringLiteral("Button2"));
    BExit->setObjectName(QStringLiteral("BExit"));
    connect(Button1, &QPushButton::clicked, this, &TFormGroups::InsertGroup);
    connect(Button2, &QPushButton::clicked, this, &TFormGroups::DeleteGroup);
    connect(help, &QPushButton::clicked, this, [this] { ui::ShowHelpTopic(ui::HelpTopic::Groups, this); });
    ui::BindHelpKey(this, ui::HelpTopic::Groups);
    connect(BExit, &QPushButton::clicked, this, &QDialog::reject);

    // Filled once at construction; later refreshes follow each insert or delete.
    laden_groups();
}

void TFormGroups::laden_groups() {
    // Read before the rebuild so the same group stays selected; with no current row it is 0, and
    // the first row is selected instead.
    const int keep = currentGroupNr();
    groups_.laden_groups();
    const auto& list = groups_.groups();
    // setRowCount drops rows beyond the new list, and setItem replaces each remaining cell's item.
    cxGrid1->setRowCount(int(list.size()));
    int select = list.empty() ? -1 : 0;
    for (int row = 0; row < int(list.size()); ++row) {
        const GroupEntry& g = list[std::size_t(row)];
        auto* name = new QTableWidgetItem(g.name);
        // The number kept under Qt::UserRole is what currentGroupNr and InsertGroup look up,
        // independent of the visible number column.
        name->setData(Qt::UserRole, g.nr);
        cxGrid1->setItem(row, ColName, name);
        auto* nr = new QTableWidgetItem(QString::number(g.nr));
        nr->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cxGrid1->setItem(row, ColNr, nr);
        if (g.nr == keep) select = row;
    }
    // An empty list selects nothing, so currentGroupNr returns 0.
    if (select >= 0) cxGrid1->selectRow(select);
}

int TFormGroups::currentGroupNr() const {
    const int row = cxGrid1->currentRow();
    const QTableWidgetItem* item = row >= 0 ? cxGrid1->item(row, ColName) : nullptr;
    // 0 doubles as "no selection", which both this form's DeleteGroup and
    // GroupAdministration::DeleteGroup refuse.
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void TFormGroups::InsertGroup() {
    const int nr = groups_.InsertGroup(Edit1->text());
    // 0 means refused or failed; the typed text stays in the field for correction.
    if (nr == 0) return;
    Edit1->clear();
    Edit1->setFocus();
    laden_groups();
    // Selects the new group by its number, since its row depends on the name order.
    for (int row = 0; row < cxGrid1->rowCount(); ++row)
        if (cxGrid1->item(row, ColName)->data(Qt::UserRole).toInt() == nr) cxGrid1->selectRow(row);
}

void TFormGroups::DeleteGroup() {
    const int nr = currentGroupNr();
    if (nr == 0) return;
    // The table is reloaded whatever the result, so changes made elsewhere also show.
    groups_.DeleteGroup(nr);
    laden_groups();
}

} // namespace hx::admin::groups
