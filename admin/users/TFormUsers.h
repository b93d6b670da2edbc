#pragma once

#include "UserAdministration.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace hx::admin::users {

// "Stammdaten User": the users that are not deleted, adding one from a name and a password,
// deleting (marking) one and opening "User bearbeiten". Modal; Esc closes it.
class TFormUsers : public QDialog {
    Q_OBJECT
public:
    enum Column { ColName, ColFullName, ColNr, ColAdmin, ColActive, ColColor, ColColorText, ColumnCount };

    explicit TFormUsers(AdminSession& session, QWidget* parent = nullptr);
    UserAdministration& data() { return users_; }

    void laden();
    void AddUser();
    void DeleteUser();
    void EditUser();
    // The user number of the current row, 0 if none.
    int currentUserNr() const;

    QTableWidget* cxGrid1;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* BExit;

signals:
    // The edit window is open (tests fill and save it from here).
    void editWindowOpened(QDialog* window);

private:
    UserAdministration users_;
    int remembered_ = 0;
};

} // namespace hx::admin::users
