#pragma once

#include "db/Connection.h"

#include <QString>
#include <vector>

namespace hx {

// The interface language of the programs; the translation table LANG is read only for another one.
inline const QString kInterfaceLanguage = QStringLiteral("de");

// LANG_EN of a LANG row ("select LANG_EN from LANG where LANG_ID = :var0"); empty after the message
// "Translation not found.".
QString TranslateText(db::Transaction& transaction, int langId);

// A main-menu entry of the client and its LANG row.
struct MenuCaption {
    int langId;
    QString entry;   // object name, e.g. "m_Optionen"
    QString german;  // its German caption
    bool menu;       // a menu of the menu bar rather than an entry
    QString caption; // the caption to set
};

// The menu rows 1 to 14 of LANG with their entries for the language code; nothing is read (and
// nothing returned) unless the code is "en". Errors are ignored.
std::vector<MenuCaption> ReadMenuCaptions(db::Transaction& transaction, const QString& languageCode);

} // namespace hx
