#pragma once

#include "db/Connection.h"

#include <QString>

class QWidget;

namespace hx::ui {

// Loads Qt's own German texts (qtbase_de.qm of the installation) into the application, so that the
// standard dialogs, buttons and context menus, the print dialog and the print preview speak German
// whatever the system's locale. False when the file is missing: Qt's English texts stay.
bool InstallGermanTranslations();

// Sets the captions of the main-menu entries of the window to their LANG texts for the language
// code (only "en" reads anything). An entry is found by its object name or its German caption.
void LocalizeMainMenu(QWidget* window, db::Transaction& transaction, const QString& languageCode);

} // namespace hx::ui
