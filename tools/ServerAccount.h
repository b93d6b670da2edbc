#pragma once

#include <QString>

namespace hx::db {
class Attachment;
}

namespace hx::tools {

// Creates (or updates) a Firebird user for the programs on a server database and grants it the
// rights on the application's tables, generators, procedures and functions only. `database` is connected as
// the database owner or SYSDBA. Throws DbError; refuses names that are no plain identifiers.
void CreateProgramUser(db::Attachment& database, const QString& user, const QString& password);

} // namespace hx::tools
