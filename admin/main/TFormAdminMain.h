#pragma once

#include "AdminSession.h"

#include <QMainWindow>

namespace hx::admin {

// The admin program's menu window; its first showing runs the admin start-up.
class TFormAdminMain : public QMainWindow {
    Q_OBJECT
public:
    TFormAdminMain(AdminSession& session, QStringList arguments, QWidget* parent = nullptr);
    bool startupComplete() const { return startupComplete_; }

signals:
    void startupCompleted();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    AdminSession& session_;
    QStringList arguments_;
    bool firstShow_ = true;
    bool startupComplete_ = false;
};

} // namespace hx::admin
