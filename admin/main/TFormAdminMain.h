#pragma once

#include "AdminSession.h"

#include <QMainWindow>

class QLabel;
class QMenu;

namespace hx::admin {

// The admin program's menu window; its first showing runs the admin start-up: the login, and
// then either the project import (which ends the program) or the administrator's session.
class TFormAdminMain : public QMainWindow {
    Q_OBJECT
public:
    TFormAdminMain(AdminSession& session, QStringList arguments, QWidget* parent = nullptr);
    bool startupComplete() const { return startupComplete_; }

    QMenu* Stammdaten1;
    QMenu* ools1;
    QAction* Projekte1;
    QAction* User1;
    QAction* NachUpdatessuchen1;
    QLabel* LabelSync;
    // Groups, their visibility and the configuration.
    QAction* Gruppen1;
    QAction* Gruppensichtbarkeiten1;
    QAction* Einstellungen1;
    // User contacts.
    QAction* Userkontakte1;
    QMenu* Auswertung1;
    QAction* Tagesauswertung1;
    QAction* AuswertungZeitraum1;

signals:
    void startupCompleted();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    // Asks for name and password when the command line did not give them.
    void askLogin();
    void runImport();
    void applyRights();

    AdminSession& session_;
    QStringList arguments_;
    bool firstShow_ = true;
    bool startupComplete_ = false;
};

} // namespace hx::admin
