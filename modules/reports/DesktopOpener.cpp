#include "DesktopOpener.h"

#include "TTabellenKalkulation.h"

#include <QDesktopServices>
#include <QUrl>

namespace hx::ui {

void installDesktopOpener() {
    reports::setDocumentOpener(
        [](const QString& fileName) { return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName)); });
}

} // namespace hx::ui
