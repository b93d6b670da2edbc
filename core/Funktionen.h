#pragma once

#include "db/Connection.h"
#include "db/Value.h"

#include <QDate>
#include <QString>

namespace hx {

// The program's version as "major.minor.release"; empty when it has none.
QString ProgramVersionText();
QString BoolToYN(bool value);
// True exactly for the text "Y" (case-sensitive); "y", empty text and NULL are false.
bool YNToBool(const QString& text);
bool YNToBool(const db::Value& value);

// The day Delphi-style code uses for "no date": 30.12.1899.
inline QDate zeroDate() {
    return QDate(1899, 12, 30);
}

// The server's current date, read on the program's helper transaction (IBTrans_Funktionen);
// zeroDate() on any failure, without a message.
QDate ServerDate(db::Transaction& transaction);
// The number of the project with that name (case-insensitive, not deleted), read on the program's
// helper transaction; 0 if none or on failure.
int ProjectNrByName(db::Transaction& transaction, const QString& name);
// The temporary folder, with a trailing separator.
QString TempFolder();

// Dates as the programs show and read them, whatever the locale: 31.12.2013.
QString DateText(const QDate& date);
QDate ParseDateText(const QString& text);

} // namespace hx
