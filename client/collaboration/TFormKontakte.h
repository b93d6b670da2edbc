#pragma once

#include "Contacts.h"

#include <QDialog>

class QPushButton;

namespace hx::ui {
class DualListWidget;
class ReadOnlyTableModel;
} // namespace hx::ui

namespace hx::client {

// "Kontakte": the colleagues of the own group who are not yet contacts on the left, the own
// contacts on the right. Modal; Esc and "&Schließen" close it.
class TFormKontakte : public QDialog {
    Q_OBJECT
public:
    TFormKontakte(TDM1& dm, int userNr, std::optional<int> groupNr, QWidget* parent = nullptr);
    ~TFormKontakte() override;

    Contacts& contacts() { return contacts_; }

    ui::DualListWidget* lists;
    QPushButton* ButtonSchliessen;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void reload();

    TDM1& dm_;
    Contacts contacts_;
    ui::ReadOnlyTableModel* availableModel_;
    ui::ReadOnlyTableModel* ownModel_;
};

} // namespace hx::client
