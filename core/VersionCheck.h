#pragma once

#include "db/Connection.h"

#include <QString>

namespace hx {

// The schema version both programs are built for; also shown as the program version.
inline constexpr int kSchemaVersion = 3202;
// The version "horavia-setup upgrade" converts from (ISO8859_1 text) to kSchemaVersion (UTF8).
inline constexpr int kUpgradableSchemaVersion = 3201;

// For a database of kUpgradableSchemaVersion the lines that name the command converting it,
// beginning with an empty line; else empty.
QString UpgradeHint(int storedVersion, const QString& databasePath);

// "3.2.01" for 3201: first digit, second digit, third and fourth digits.
QString VersionText(int version);

// Client: true when the stored version is the expected one. Otherwise shows the conversion
// notice, warns when others are logged in (counted on the given transaction, the client's
// IBTransaction1), names the mismatch (with the upgrade command for a database the set-up
// tool converts) and returns false (the client ends).
bool CheckSchemaVersion(db::Transaction& transaction, int storedVersion);

// Admin program: true when the stored version is the expected one, else shows the message
// naming the stored version (and the upgrade command) and returns false.
bool CheckSchemaVersionAdmin(int storedVersion, const QString& databasePath);

} // namespace hx
