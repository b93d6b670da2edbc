/*
 * Builds the user list dialog: a read-only table with single-row selection that
 * UserAdministration::laden fills, a row with name and password fields for adding, and buttons for
 * edit, delete and close. Every change goes through users_, and then laden rebuilds the whole
 * table and selects a row again. remembered_ carries a user number across one rebuild. Otherwise
 * the current row's number is kept, read back from the Qt::UserRole data stored on the name cell.
 * A double-click on a cell takes the same path as the edit button.
 */
#include "TFormUsers.h"

#include "EnterMovesFocus.h"
#include "Help.h"
#include "TFormUserEdit.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace hx::admin::users {

TFormUsers::TFormUsers(AdminSession& session, QWidget* parent) : QDialog(parent), users_(session) {
    setObjectName(QStringLiteral("TFormUsers"));
    setWindowTitle(QStringLiteral("Stammdaten User"));
    ui::BindHelpKey(this, ui::HelpTopic::Users);
    resize(911, 545);
    auto* main = new QVBoxLayout(this);
    cxGrid1 = new QTableWidget(0, ColumnCount, this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setHorizontalHeaderLabels({QStringLiteral("Benutzername"), QStringLiteral("Name"),
                                        QStringLiteral("User Nr."), QStringLiteral("Admin"),
                                        QStringLiteral("Aktiv"), QStringLiteral("Farbe (Planer)"),
                                        QStringLiteral("Textfarbe (Planer)")});
    // Cells are never edited in place; every change goes through the buttons and the edit dialog.
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    main->addWidget(cxGrid1);
    // The clicked coordinates are ignored; EditUser acts on the current row.
    connect(cxGrid1, &QTableWidget::cellDoubleClicked, this, [this] { EditUser(); });

    auto* add = new QGridLayout;
    main->addLayout(add);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // These lengths are the same limits that AddUser checks, so the fields stop input before a
    // warning would be needed.
    Edit1->setMaxLength(UserAdministration::kNameLength);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setMaxLength(UserAdministration::kPasswordLength);
    Edit2->setEchoMode(QLineEdit::Password);
    Button1 = new QPushButton(QStringLiteral("&Hinzufügen"), this);
    add->addWidget(new QLabel(QStringLiteral("User Name"), this), 0, 0);
    add->addWidget(Edit1, 0, 1);
    add->addWidget(new QLabel(QStringLiteral("Passwort"), this), 0, 2);
    add->addWidget(Edit2, 0, 3);
    add->addWidget(Button1, 0, 4);
    // Enter moves from field to field and on to "Hinzufügen", which takes the next Enter.
    (new ui::EnterMovesFocus(this))->watch({Edit1, Edit2, Button1});

    auto* buttons = new QHBoxLayout;
    main->addLayout(buttons);
    Button3 = new QPushButton(QStringLiteral("&Bearbeiten"), this);
    Button2 = new QPushButton(QStringLiteral("&Löschen"), this);
    BExit = new QPushButton(QStringLiteral("&Schließen"), this);
    buttons->addWidget(Button3);
    buttons->addWidget(Button2);
    buttons->addStretch();
    buttons->addWidget(BExit);
    // With autoDefault off, Enter does not press whichever button has focus or is the first one;
    // EnterMovesFocus handles Enter instead.
    for (QPushButton* b : {Button1, Button2, Button3, BExit})
        b->setAutoDefault(false);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3->setObjectName(QStringLiteral("Button3"));
    BExit->setObjectName(QStringLiteral("BExit"));
    connect(Button1, &QPushButton::clicked, this, &TFormUsers::AddUser);
    connect(Button2, &QPushButton::clicked, this, &TFormUsers::DeleteUser);
    connect(Button3, &QPushButton::clicked, this, &TFormUsers::EditUser);
    connect(BExit, &QPushButton::clicked, this, &QDialog::reject);

    laden();
}

void TFormUsers::laden() {
    // remembered_ wins over the current row because AddUser and EditUser set it just before
    // rebuilding. It is cleared so that a later plain reload falls back to the current row. It
    // must be read before setRowCount and setItem replace the rows.
    const int keep = remembered_ ? remembered_ : currentUserNr();
    remembered_ = 0;
    users_.laden();
    const auto& list = users_.users();
    cxGrid1->setRowCount(int(list.size()));
    const QPalette palette = QApplication::palette();
    auto cell = [](const QString& text, bool centred = false) {
        auto* item = new QTableWidgetItem(text);
        if (centred) item->setTextAlignment(Qt::AlignCenter);
        return item;
    };
    auto colorCell = [](const db::Value& value, const QColor& empty) {
        auto* item = new QTableWidgetItem;
        item->setBackground(value.isNull() ? empty : ColorButton::toQColor(value.toInt()));
        return item;
    };
    // The first row is the default selection. If keep is 0 or no longer listed, for example user 5
    // who was just deleted, the first row stays selected.
    int select = list.empty() ? -1 : 0;
    for (int row = 0; row < int(list.size()); ++row) {
        const UserListEntry& u = list[std::size_t(row)];
        cxGrid1->setItem(row, ColName, cell(u.name));
        // currentUserNr reads this number back, so the selection maps to a user without parsing
        // the number column.
        cxGrid1->item(row, ColName)->setData(Qt::UserRole, u.nr);
        cxGrid1->setItem(row, ColFullName, cell(u.fullName));
        cxGrid1->setItem(row, ColNr, cell(QString::number(u.nr), true));
        cxGrid1->setItem(row, ColAdmin, cell(u.admin ? QStringLiteral("Y") : QStringLiteral("N"), true));
        cxGrid1->setItem(row, ColActive, cell(u.active ? QStringLiteral("Y") : QStringLiteral("N"), true));
        // A NULL colour shows the palette's own base or text colour instead of a stored one.
        cxGrid1->setItem(row, ColColor, colorCell(u.color, palette.color(QPalette::Base)));
        cxGrid1->setItem(row, ColColorText, colorCell(u.colorText, palette.color(QPalette::Text)));
        if (u.nr == keep) select = row;
    }
    if (select >= 0) cxGrid1->selectRow(select);
}

int TFormUsers::currentUserNr() const {
    const int row = cxGrid1->currentRow();
    const QTableWidgetItem* item = row >= 0 ? cxGrid1->item(row, ColName) : nullptr;
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void TFormUsers::AddUser() {
    const int nr = users_.AddUser(Edit1->text(), Edit2->text());
    // 0 means refused or failed, and the message has already been shown; the fields keep the input
    // so it can be corrected.
    if (nr == 0) return;
    Edit1->clear();
    Edit2->clear();
    Edit1->setFocus();
    // The new user is selected after the rebuild.
    remembered_ = nr;
    laden();
}

void TFormUsers::DeleteUser() {
    const int nr = currentUserNr();
    if (nr == 0) return;
    // The result is ignored; the table is rebuilt whatever the outcome.
    users_.DeleteUser(nr);
    laden();
}

void TFormUsers::EditUser() {
    const int nr = currentUserNr();
    if (nr == 0) return;
    // The edit dialog is scoped in a block so that it is destroyed before the rebuild. It loads in
    // its constructor; if that failed, it is never shown.
    remembered_ = nr;
    {
        TFormUserEdit edit(users_, nr, this);
        if (edit.loaded()) {
            // Emitted before exec, because exec does not return until the window closes.
            emit editWindowOpened(&edit);
            edit.exec();
        }
    }
    // Set again because any call to laden while the dialog is open clears remembered_.
    remembered_ = nr;
    laden();
}

} // namespace hx::admin::users
