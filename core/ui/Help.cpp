/*
 * Opens help pages in one TFormHilfe per owning window and binds F1 or a menu action to topics.
 * Each binding also stores the bound topic numbers in the window's "helpTopics" property, which
 * BoundHelpTopics reads back.
 */
#include "Help.h"

#include "Messages.h"
#include "Startup.h"
#include "TFormHilfe.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QShortcut>
#include <QVariant>
#include <QWidget>

namespace hx::ui {

void ShowHelpTopic(HelpTopic topic, QWidget* from) {
    const QString path = HelpPagePath(HelpBook(topic), int(topic));
    // The page is checked before any window is touched, so a missing page only gives the message.
    if (QFile page(path); !page.open(QIODevice::ReadOnly)) {
        Messages::show(MissingHelpText(path));
        return;
    }
    QWidget* owner = from ? from->window() : QApplication::activeWindow();
    // When called from inside a help window, that window's parent becomes the owner, so the help
    // window is reused instead of a new one opening inside it.
    if (auto* shown = qobject_cast<TFormHilfe*>(owner)) owner = shown->parentWidget();
    // Only direct children are searched, so each owner has at most one help window. With no owner,
    // a new parentless window is made on every call.
    TFormHilfe* window = owner ? owner->findChild<TFormHilfe*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!window) window = new TFormHilfe(owner);
    window->showPage(path);
    window->show();
    window->raise();
    window->activateWindow();
}

void BindHelpKey(QWidget* window, HelpTopic topic, std::vector<std::pair<const QWidget*, HelpTopic>> byFocus) {
    QList<int> topics{int(topic)};
    for (const auto& [widget, widgetTopic] : byFocus)
        topics << int(widgetTopic);
    window->setProperty("helpTopics", QVariant::fromValue(topics));
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_F1), window), &QShortcut::activated, window,
                     [window, topic, byFocus] {
                         // The listed widgets are checked in order, and the first one with focus
                         // wins; otherwise the window's own topic is shown.
                         for (const auto& [widget, widgetTopic] : byFocus)
                             if (widget->hasFocus()) return ShowHelpTopic(widgetTopic, window);
                         ShowHelpTopic(topic, window);
                     });
}

void BindHelpAction(QWidget* window, QAction* action, HelpTopic topic) {
    window->setProperty("helpTopics", QVariant::fromValue(QList<int>{int(topic)}));
    action->setShortcut(QKeySequence(Qt::Key_F1));
    QObject::connect(action, &QAction::triggered, window, [window, topic] { ShowHelpTopic(topic, window); });
}

QList<int> BoundHelpTopics(const QWidget* window) {
    return window->property("helpTopics").value<QList<int>>();
}

} // namespace hx::ui
