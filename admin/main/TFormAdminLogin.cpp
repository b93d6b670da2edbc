#include "TFormAdminLogin.h"

#include <QFontMetrics>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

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
    Button1->setAutoDefault(false);
    layout->addRow(QStringLiteral("Benutzername"), Edit1);
    layout->addRow(QStringLiteral("Passwort"), Edit2);
    layout->addRow(Button1);
    connect(Edit1, &QLineEdit::returnPressed, Edit2, [this] { Edit2->setFocus(); });
    connect(Edit2, &QLineEdit::returnPressed, this, &QDialog::accept);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    (userName.isEmpty() ? Edit1 : Edit2)->setFocus();
    // Room for the title beside the window manager's buttons.
    setMinimumWidth(std::max(320, QFontMetrics(font()).horizontalAdvance(windowTitle()) + 160));
}

void TFormAdminLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shown before the main window has a place: the middle of the screen rather than its corner.
    if (QScreen* s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}

QString TFormAdminLogin::userName() const {
    return Edit1->text();
}

QString TFormAdminLogin::password() const {
    return Edit2->text();
}

} // namespace hx::admin
