/*
 * Builds the login dialog and fills and focuses its fields from the command line when it is shown.
 * Name, password and button sit in a fixed-size grid. In Create mode the name field is disabled
 * and the caller supplies the name through setUserName. The caller reads userName and password
 * after exec returns Accepted.
 */
#include "TFormLogin.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace hx::client {

TFormLogin::TFormLogin(const QStringList& arguments, Mode mode, QWidget* parent)
    : QDialog(parent), arguments_(arguments) {
    setObjectName(QStringLiteral("TFormLogin"));
    setWindowTitle(mode == Mode::Create ? QStringLiteral("Horavia Nutzer anlegen")
                                        : QStringLiteral("Horavia Login"));
    Label1 = new QLabel(QStringLiteral("Benutzername"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Names longer than 30 characters cannot be typed.
    Edit1->setMaxLength(30);
    Label2 = new QLabel(QStringLiteral("Passwort"), this);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    Button1 =
        new QPushButton(mode == Mode::Create ? QStringLiteral("Anlegen") : QStringLiteral("Login"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    auto* Image1 = new QLabel(this);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));

    auto* layout = new QGridLayout(this);
    layout->addWidget(Image1, 0, 0, 2, 1);
    layout->addWidget(Label1, 0, 1);
    layout->addWidget(Edit1, 0, 2);
    layout->addWidget(Label2, 1, 1);
    layout->addWidget(Edit2, 1, 2);
    layout->addWidget(Button1, 2, 2);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    if (mode == Mode::Create) Edit1->setEnabled(false);
    // Enter in the name moves on; Enter in the password or the button takes both.
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { Edit2->setFocus(); });
    connect(Edit2, &QLineEdit::returnPressed, this, &QDialog::accept);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

QString TFormLogin::userName() const {
    return Edit1->text();
}
QString TFormLogin::password() const {
    return Edit2->text();
}
void TFormLogin::setUserName(const QString& name) {
    Edit1->setText(name);
}

void TFormLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Exactly two entries whose second is not -ad (compared lower-case) put that entry in the name
    // field, replacing what setUserName wrote before showing.
    if (arguments_.size() == 2 && arguments_[1].toLower() != QStringLiteral("-ad"))
        Edit1->setText(arguments_[1]);
    // Focus: -ad as second entry goes to the password; otherwise an enabled, empty name field gets
    // it, else the password.
    if (arguments_.size() >= 2 && arguments_[1].toLower() == QStringLiteral("-ad"))
        Edit2->setFocus();
    else if (Edit1->isEnabled() && Edit1->text().isEmpty())
        Edit1->setFocus();
    else
        Edit2->setFocus();
    // Centred after the base showEvent, on the primary screen's available area; without a primary
    // screen the position stays.
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

} // namespace hx::client
