#include "DesktopOpener.h"

#include "TTabellenKalkulation.h"

#include <QDesktopServices>
#include <QUrl>

namespace hx::ui {

void installDesktopOpener() {
    reports::setDocumentOpener([](const QString& fileName) {
        // Without an application for the type the desktop would open nothing, or a dialog of its own.
        const QString flags = reports::office_verfuegbar();
        if (fileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) && flags[1] != u'1') return false;
        if (fileName.endsWith(QLatin1String(".ods"), Qt::CaseInsensitive) && flags[2] != u'1') return false;
        return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
    });
}

} // namespace hx::ui
