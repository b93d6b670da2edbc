/*
 * A non-modal help window, deleted when closed, that shows local HTML pages in a text browser. Its
 * back and forward buttons drive the browser's history, and the browser's availability signals
 * switch them on and off, so their state always follows the history. The window title follows the
 * title of the page shown. showPage loads a file and page reports it back as a local path.
 */
#include "TFormHilfe.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace hx::ui {

TFormHilfe::TFormHilfe(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFormHilfe"));
    setWindowTitle(QStringLiteral("Horavia Hilfe"));
    // Closing destroys the dialog, so a caller must not keep its pointer after the window is
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    resize(640, 560);

    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    Browser->setOpenExternalLinks(true);
    ButtonZurueck = new QPushButton(QStringLiteral("&Zurück"), this);
    ButtonVor = new QPushButton(QStringLiteral("&Vor"), this);
    ButtonSchliessen = new QPushButton(QStringLiteral("&Schließen"), this);
    // Without auto-default, Enter pressed in the browser does not click one of the buttons.
    for (QPushButton* button : {ButtonZurueck, ButtonVor, ButtonSchliessen})
        button->setAutoDefault(false);
    // Both stay disabled until the browser reports history in that direction.
    ButtonZurueck->setEnabled(false);
    ButtonVor->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonZurueck);
    buttons->addWidget(ButtonVor);
    buttons->addStretch(1);
    buttons->addWidget(ButtonSchliessen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Browser, 1);
    layout->addLayout(buttons);

    connect(ButtonZurueck, &QPushButton::clicked, Browser, &QTextBrowser::backward);
    connect(ButtonVor, &QPushButton::clicked, Browser, &QTextBrowser::forward);
    connect(ButtonSchliessen, &QPushButton::clicked, this, &QDialog::close);
    connect(Browser, &QTextBrowser::backwardAvailable, ButtonZurueck, &QPushButton::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, ButtonVor, &QPushButton::setEnabled);
    // A page without a title restores the default caption instead of leaving the previous page's
    // title.
    connect(Browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = Browser->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Horavia Hilfe") : title);
    });
}

void TFormHilfe::showPage(const QString& path) {
    Browser->setSource(QUrl::fromLocalFile(path));
}

QString TFormHilfe::page() const {
    // Gives the same path showPage was handed, since the source was built from a local file.
    return Browser->source().toLocalFile();
}

} // namespace hx::ui
