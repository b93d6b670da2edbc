/*
 * Adjusts language at program start: it loads Qt's own German strings into the application and
 * renames main-menu entries to captions read from the database. Menu entries are matched by object
 * name first and by their German caption with mnemonics removed.
 */
#include "Translations.h"

#include "Localization.h"

#include <QAction>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QMenu>
#include <QTranslator>
#include <QWidget>

namespace hx::ui {

bool InstallGermanTranslations() {
    // Parented to the application so it lives as long as it is installed; deleted at once if
    // loading fails.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

namespace {
// Strips the mnemonic marker, so "&Datei" compares equal to a stored "Datei".
QString withoutMnemonic(QString text) {
    return text.remove(u'&');
}
} // namespace

void LocalizeMainMenu(QWidget* window, db::Transaction& transaction, const QString& languageCode) {
    for (const MenuCaption& row : ReadMenuCaptions(transaction, languageCode)) {
        // Menu rows rename submenus; all other rows rename plain actions.
        if (row.menu) {
            for (QMenu* menu : window->findChildren<QMenu*>())
                if (menu->objectName() == row.entry || withoutMnemonic(menu->title()) == row.german)
                    menu->setTitle(row.caption);
            continue;
        }
        for (QAction* action : window->findChildren<QAction*>()) {
            // Actions that carry a submenu are renamed through their QMenu row, not here.
            if (action->menu()) continue;
            // The German-caption fallback applies only to unnamed actions, so a named action is
            // never matched by its text.
            if (action->objectName() == row.entry ||
                (action->objectName().isEmpty() && withoutMnemonic(action->text()) == row.german))
                action->setText(row.caption);
        }
    }
}

} // namespace hx::ui
