#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace hx::client {

// "Horavia Login": asks for user name and password. As "Horavia Nutzer anlegen" it asks for the
// password of a user created with the operating system's account name.
class TFormLogin : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Login, Create };
    // arguments: the command line without the program name.
    TFormLogin(const QStringList& arguments, Mode mode = Mode::Login, QWidget* parent = nullptr);

    QString userName() const;
    QString password() const;
    void setUserName(const QString& name);

    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label2;
    QLineEdit* Edit2;
    QPushButton* Button1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QStringList arguments_;
};

} // namespace hx::client
