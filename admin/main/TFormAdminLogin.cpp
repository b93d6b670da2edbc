/*
 * Builds the login form with the name from the command line prefilled; the caller runs it with
 * exec and then reads userName and password. Focus starts on the name when it is empty, else on
 * the password.
 */
#include "TFormAdminLogin.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace hx::admin {

TFormAdminLogin::TFormAdminLogin(const QString& userName, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFormLogin"));
    setWindowTitle(QStringLiteral("Horavia Login"));
    auto* layout = new QFormLayout(this);
    Edit1 = new QLineEdit(userName, this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    Button1 = new QPushButton(QStringLiteral("Login"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Not auto-default, so Enter is handled only by the returnPressed connections below and moves
    // from name to password first.
    Button1->setAutoDefault(false);
    layout->addRow(QStringLiteral("Benutzername"), Edit1);
    layout->addRow(QStringLiteral("Passwort"), Edit2);
    layout->addRow(Button1);
    connect(Edit1, &QLineEdit::returnPressed, Edit2, [this] { Edit2->setFocus(); });
    connect(Edit2, &QLineEdit::returnPressed, this, &QDialog::accept);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    (userName.isEmpty() ? Edit1 : Edit2)->setFocus();
}

// The field text as typed, not trimmed.
QString TFormAdminLogin::userName() const {
    return Edit1->text();
}

QString TFormAdminLogin::password() const {
    return Edit2->text();
}

} // namespace hx::admin
