/*
 * Builds the fixed-size about dialog for either the client or the admin program. The constructor
 * works out the version line and the client-library line once, shows them in labels and keeps them
 * for the two getters. The admin variant changes the product caption and adds a second link label.
 */
#include "TFormInfo.h"

#include "Funktionen.h"
#include "ProgramInfo.h"
#include "Startup.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace hx::ui {

TFormInfo::TFormInfo(Program program, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFormInfo"));
    setWindowTitle(QStringLiteral("über Horavia"));
    setFixedSize(319, 328);
    // The admin flag picks the product caption, the wording of the missing-client line and whether
    // the extra link label is added.
    const bool admin = program == Program::Admin;

    auto* banner = new QLabel(QStringLiteral("Horavia"), this);
    banner->setAlignment(Qt::AlignCenter);
    banner->setMinimumHeight(80);
    banner->setStyleSheet(QStringLiteral("background:#1f4e79;color:white;font-size:26px;font-weight:bold;"));

    // The program file's own version is written first and then replaced by the schema version.
    versionLine_ = QStringLiteral("Version ") + ProgramVersionText();
    versionLine_ = QStringLiteral("Version ") + AboutVersionText();
    // Any exception from querying the client library, of whatever type, is shown as a missing
    // client instead of stopping the dialog.
    try {
        clientLibraryLine_ =
            QStringLiteral("Firebird-Client Version ") + QString::number(GetIBClientVersion());
    } catch (...) {
        clientLibraryLine_ = admin ? QStringLiteral("Der Firebird-Client ist nicht installiert! ")
                                   : QStringLiteral("Der Firebird-Client ist nicht installiert!");
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner);
    layout->addWidget(
        new QLabel(admin ? QStringLiteral("Horavia Administrator") : QStringLiteral("Horavia"), this));
    layout->addWidget(new QLabel(versionLine_, this));
    layout->addWidget(new QLabel(clientLibraryLine_, this));
    auto* maker = new QLabel(
        QStringLiteral("Norvale Software<br><a href=\"https://www.norvale.example\">"
                       "www.norvale.example</a><br>E-Mail: <a href=\"mailto:info@norvale.example\">"
                       "info@norvale.example</a>"),
        this);
    // Lets the link and mail addresses open in the system's browser or mail program.
    maker->setOpenExternalLinks(true);
    layout->addWidget(maker);
    if (admin) {
        auto* second = new QLabel(QStringLiteral("<a href=\"https://www.norvale.example/horavia\">"
                                                 "www.norvale.example/horavia</a>"),
                                  this);
        second->setOpenExternalLinks(true);
        layout->addWidget(second);
    }
    layout->addStretch();
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    // The only button accepts the dialog; there is no reject path besides closing the window.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

// Return the texts exactly as the labels show them.
QString TFormInfo::versionLine() const {
    return versionLine_;
}
QString TFormInfo::clientLibraryLine() const {
    return clientLibraryLine_;
}

} // namespace hx::ui
