#pragma once

#include "db/Connection.h"

#include <QString>

namespace hx {

// The schema version both programs are built for; also shown as the program version.
inline constexpr int kSchemaVersion = 3201;

// "3.2.01" for 3201: first digit, second digit, third and fourth digits.
QString VersionText(int version);

// Client: true when the stored version is the expected one. Otherwise shows the conversion
// notice, warns when others are logged in (counted on the given transaction, the client's
// IBTransaction1), names the mismatch and returns false (the client ends).
bool CheckSchemaVersion(db::Transaction& transaction, int storedVersion);

// Admin program: true when the stored version is the expected one, else shows the message
// naming the stored version and returns false.
bool CheckSchemaVersionAdmin(int storedVersion);

} // namespace hx
