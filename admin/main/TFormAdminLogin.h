#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace hx::admin {

// "Horavia Login" of the admin program: user name and password. Enter in the name moves to the
// password; Enter there or "Login" accepts; Esc closes without a login. It opens in the middle of
// the screen, wide enough for its title.
class TFormAdminLogin : public QDialog {
    Q_OBJECT
public:
    explicit TFormAdminLogin(const QString& userName, QWidget* parent = nullptr);

    QString userName() const;
    QString password() const;

    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPushButton* Button1;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace hx::admin
