#pragma once

#include "GroupAdministration.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace hx::admin::groups {

// "Gruppen": the groups by name, adding one under a new number and deleting one that has no
// users. Modal; Esc closes it.
class TFormGroups : public QDialog {
    Q_OBJECT
public:
    enum Column { ColName, ColNr, ColumnCount };

    explicit TFormGroups(AdminSession& session, QWidget* parent = nullptr);
    GroupAdministration& data() { return groups_; }

    void laden_groups();
    void InsertGroup();
    void DeleteGroup();
    // The group number of the current row, 0 if none.
    int currentGroupNr() const;

    QTableWidget* cxGrid1;
    QLineEdit* Edit1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* BExit;

private:
    GroupAdministration groups_;
};

} // namespace hx::admin::groups
