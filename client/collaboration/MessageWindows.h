#pragma once

#include <QDateTime>
#include <QKeySequence>
#include <QShortcut>
#include <QString>
#include <QWidget>
#include <functional>

namespace hx::client {

// Stored message texts separate lines with CR LF; the text panes with LF.
inline QString PaneText(const QString& stored) {
    return QString(stored).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
inline QString StoredText(const QString& pane) {
    return QString(pane).replace(u'\n', QStringLiteral("\r\n"));
}

// A message's time as the lists and the pop-up show it: 31.12.2013 14:05:09.
inline QString StampText(const QDateTime& stamp) {
    return stamp.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

// Ctrl+Enter anywhere in the window (main keyboard and keypad).
inline void OnCtrlEnter(QWidget* window, const std::function<void()>& action) {
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | key), window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, action);
    }
}

} // namespace hx::client
