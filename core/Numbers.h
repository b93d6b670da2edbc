#pragma once

#include "db/Value.h"

#include <QLocale>
#include <QString>
#include <optional>

namespace hx {

// Both programs write numbers and dates the German way ("1.234,50", "Dezember"), whatever the
// system's locale (LANG, LC_ALL).
const QLocale& GermanLocale();
// Makes the German locale the default of the program: every window's numbers, dates, calendars
// and charts and every QLocale() follow it. Both programs call it at start, before any window.
void UseGermanLocale();

// A number as a user types it: "58,50", "58.50", "1.234,5", "-3". A comma is the decimal
// separator and points before it separate thousands; without a comma one point is the decimal
// separator when at most `decimals` digits follow it, else points separate groups of three
// digits. The value has the scale `decimals`; nullopt for anything else (more decimals, letters).
std::optional<db::Decimal> ReadDecimal(const QString& text, int decimals);
// The value with `decimals` digits in German formatting: "1.234,50" (grouped) or "1234,50".
QString GermanNumber(const db::Decimal& value, int decimals, bool grouped = true);

} // namespace hx
