#pragma once

#include "UserContacts.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QTableView;

namespace hx::ui {
class DualListWidget;
class ReadOnlyTableModel;
} // namespace hx::ui

namespace hx::admin::contacts {

// "User-Kontakte": the owner chosen in the box, on the left the users he may still get as
// contacts, on the right his contacts. Modal; Esc and "&Schließen" close it.
class TFormUserKontakte : public QDialog {
    Q_OBJECT
public:
    explicit TFormUserKontakte(AdminSession& session, QWidget* parent = nullptr);
    ~TFormUserKontakte() override;

    UserContacts& contacts() { return contacts_; }

    QComboBox* ComboBox1;
    ui::DualListWidget* lists;
    QTableView* cxGrid2; // may still be added
    QTableView* cxGrid1; // the owner's contacts
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* BExit;

private:
    void ComboBox1Change();
    void reload();

    UserContacts contacts_;
    ui::ReadOnlyTableModel* availableModel_;
    ui::ReadOnlyTableModel* ownModel_;
};

} // namespace hx::admin::contacts
