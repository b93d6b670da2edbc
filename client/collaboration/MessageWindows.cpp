/*
 * Binds F1 in the given window to open help topic `topic` under the name "hrx_hilfe"; the window
 * owns the shortcut.
 */
#include "MessageWindows.h"

#include "Help.h"

namespace hx::client {

void ConnectHelpTopic(QWidget* window, int topic) {
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_F1), window), &QShortcut::activated, window,
                     [topic] { ui::ShowHelpTopic(QStringLiteral("hrx_hilfe"), topic); });
}

} // namespace hx::client
