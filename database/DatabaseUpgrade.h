#pragma once

#include "Credentials.h"

#include <QString>

namespace hx::database {

// What an upgrade did, for the user.
struct UpgradeReport {
    QString backupPath; // the original file, kept under this name
    int tables = 0;
    qint64 rows = 0;
    // Remarks besides success (an owner that could not be kept); may be empty.
    QString remarks;
};

// Converts the database file at `path` from schema version kUpgradableSchemaVersion (ISO8859_1
// text) to kSchemaVersion (UTF8 text) by a verified copy: a new database is built from the current
// schema beside it, every table's rows and every generator's value are copied over and compared
// row by row with the original, and only then the original is renamed to "<path>.bak-<old
// version>" and the new file takes its name (with the original's mode and, where allowed, its
// owner). Nothing else may be connected meanwhile. On any refusal or failure the original stays
// as it was and the error (German) is thrown; a half-built copy is removed.
// A server path ("host:/path") is refused: the files lie on the server, where the command must
// run with the file's path.
UpgradeReport UpgradeDatabase(const QString& path, const DbCredentials& credentials);

} // namespace hx::database
