#include "Help.h"

#include "Messages.h"
#include "Startup.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace hx::ui {

void ShowHelpTopic(const QString& book, int topic) {
    const QString path = HelpPagePath(book, topic);
    if (!QFileInfo::exists(path)) {
        Messages::show(MissingHelpText(path));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace hx::ui
