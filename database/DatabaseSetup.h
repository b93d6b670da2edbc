#pragma once

#include "Credentials.h"

#include <QString>
#include <QStringList>

namespace hx::db {
class Attachment;
}

namespace hx::database {

const char* schemaScript();
const char* defaultsScript();

// Splits a script into statements: ';' ends a statement unless "SET TERM" changed the
// terminator; comments are dropped, string literals kept whole.
QStringList SplitSqlScript(const QString& script);

// Runs every statement of the script, committing after each.
void RunSqlScript(db::Attachment& database, const QString& script);

// Creates a new database (a file path or host:/path) with every table, generator and procedure
// and the configuration row. Refuses to touch an existing file. Leaves `database` connected.
void CreateDatabase(db::Attachment& database, const QString& path, const DbCredentials& credentials);

} // namespace hx::database
