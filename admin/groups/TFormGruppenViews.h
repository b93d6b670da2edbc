#pragma once

#include "GroupAdministration.h"

#include <QDialog>

class QPushButton;
class QTableView;

namespace hx::admin::groups {

class VisibilityMatrixModel;

// "Gruppen Sichtbarkeiten/Hierarchien": which group sees which, as a matrix of check cells with
// the group names turned over the columns. "Speichern" stores the reduced pairs and closes; a
// failed load leaves only "Abbrechen".
class TFormGruppenViews : public QDialog {
    Q_OBJECT
public:
    explicit TFormGruppenViews(AdminSession& session, QWidget* parent = nullptr);
    ~TFormGruppenViews() override;
    GroupAdministration& data() { return groups_; }
    VisibilityMatrixModel* model() const { return model_; }

    void SaveVisibility();

    QTableView* Matrix;
    QPushButton* Button1;
    QPushButton* BExit;

private:
    GroupAdministration groups_;
    VisibilityMatrixModel* model_ = nullptr;
};

} // namespace hx::admin::groups
