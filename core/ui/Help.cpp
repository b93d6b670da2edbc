#include "Help.h"

#include "Messages.h"
#include "Startup.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QShortcut>
#include <QWidget>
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

void BindHelpKey(QWidget* window, const QString& book, int topic) {
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_F1), window), &QShortcut::activated, window,
                     [book, topic] { ShowHelpTopic(book, topic); });
}

} // namespace hx::ui
