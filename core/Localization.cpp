/*
 * Reads translated texts from the LANG table. TranslateText fetches one LANG_EN text by id and
 * reports a missing row with a message. ReadMenuCaptions reads only for the language code "en". It
 * pairs each LANG row marked as a menu row (LANG_MASKE '1') with a fixed table of menu object
 * names and German captions, keyed by LANG_ID, so the caller can set the English caption on each
 * menu object.
 */
#include "Localization.h"

#include "Operation.h"
#include "db/DbError.h"

#include <array>

namespace hx {

namespace {
// One menu object of the client, given as its object name, its German caption and whether it is a
// menu bar menu; kMenuRows holds these in LANG_ID order, so LANG_ID n is at index n-1.
struct MenuRow {
    const char16_t* entry;
    const char16_t* german;
    bool menu;
};
// LANG_ID 1 to 14 in order.
constexpr std::array<MenuRow, 14> kMenuRows{{
    {u"m_Optionen", u"Optionen", true},
    {u"m_Projekt", u"Projekte", false},
    {u"m_Kontakte", u"Kontakte", false},
    {u"m_Tagesauswertung", u"Tagesauswertung", false},
    {u"m_Monatsauswertung", u"Monatsauswertung", false},
    {u"m_Projektzeiten", u"Projektzeiten", false},
    {u"m_NeueNachricht", u"Neue Nachricht", false},
    {u"m_Posteingang", u"Posteingang", false},
    {u"m_Postausgang", u"Postausgang", false},
    {u"m_Ausblenden", u"Ausblenden", false},
    {u"m_Beenden", u"Beenden", false},
    {u"m_Hilfe", u"Hilfe", true},
    {u"m_Hilfe2", u"Hilfe", false},
    {u"m_ueberHRX", u"über Horavia", false},
}};
} // namespace

QString TranslateText(db::Transaction& transaction, int langId) {
    QString text;
    runOperation(transaction, Failure::report(QStringLiteral("Translation not found.")), [&] {
        db::Statement q(transaction, QStringLiteral("select LANG_EN from LANG where LANG_ID = :var0"));
        q.set(0, langId);
        // An empty result is raised as a client error, so the report policy shows "Translation not
        // found." and text stays empty.
        if (!q.open()) db::throwClientError(db::kClientNoRow, QStringLiteral("LANG_ID %1").arg(langId));
        text = q.field(0).toString();
        q.close();
    });
    return text;
}

std::vector<MenuCaption> ReadMenuCaptions(db::Transaction& transaction, const QString& languageCode) {
    std::vector<MenuCaption> captions;
    // For any other code, such as "de", no query runs and the list is empty.
    if (languageCode != QStringLiteral("en")) return captions;
    runOperation(transaction, Failure::quiet(), [&] {
        db::Statement q(transaction,
                        QStringLiteral("select LANG_ID, LANG_EN from LANG where LANG_MASKE = '1' "
                                       "order by LANG_ID"));
        for (q.open(); !q.eof(); q.next()) {
            const int id = q.field(0).toInt();
            // Ids outside 1 to 14 have no table entry and are skipped; for example, a row with
            // LANG_ID 15 is dropped.
            if (id < 1 || id > int(kMenuRows.size())) continue;
            // LANG_ID 1 selects kMenuRows[0], "m_Optionen".
            const MenuRow& row = kMenuRows[id - 1];
            captions.push_back({id, QString::fromUtf16(row.entry), QString::fromUtf16(row.german), row.menu,
                                q.field(1).toString()});
        }
        q.close();
    });
    return captions;
}

} // namespace hx
