#pragma once

#include <QString>

class QWidget;

namespace hx::ui {

// Opens the help page of a topic with the desktop's browser; a missing page is reported.
// book: "hrx_hilfe" (client) or "hrx_admin_hilfe" (admin program).
void ShowHelpTopic(const QString& book, int topic);

// F1 anywhere in window opens the topic.
void BindHelpKey(QWidget* window, const QString& book, int topic);

} // namespace hx::ui
