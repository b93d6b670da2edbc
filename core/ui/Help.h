#pragma once

#include "HelpTopics.h"

#include <QList>
#include <utility>
#include <vector>

class QAction;
class QWidget;

namespace hx::ui {

// Shows the topic's page in the help window of the window from (created on first use, kept
// beside it until that window closes); a page that is missing or cannot be read is reported
// ("Hilfe-Datei nicht gefunden").
void ShowHelpTopic(HelpTopic topic, QWidget* from);

// F1 anywhere in window opens the topic, or the topic of a listed widget while it has the focus.
void BindHelpKey(QWidget* window, HelpTopic topic,
                 std::vector<std::pair<const QWidget*, HelpTopic>> byFocus = {});

// The menu entry ("Hilfe") of a main window opens the topic, with F1 as its shortcut.
void BindHelpAction(QWidget* window, QAction* action, HelpTopic topic);

// The topics a window bound with BindHelpKey (its own first); empty when none.
QList<int> BoundHelpTopics(const QWidget* window);

} // namespace hx::ui
