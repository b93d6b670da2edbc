#pragma once

#include <QString>
#include <sys/types.h>
#include <vector>

namespace hx::db {

// Another process's advisory lock on a file (a Firebird engine locks every database file it has
// open: shared in SuperClassic, exclusive in Super mode).
struct FileHolder {
    pid_t pid = 0;
    uid_t uid = 0;
    bool exclusive = false;
};

// The other processes that hold a lock on the file (from /proc/locks); empty when none or unknown.
std::vector<FileHolder> otherFileHolders(const QString& path);

// Refuses (DbError, client side, kClientDatabaseInUse) an embedded open of a database file that
// another process holds with an engine that does not share lockFolder: two engines that do not
// see each other's locks would both write the file. Engines of this user with the same lock
// folder share the file.
void refuseForeignEngines(const QString& path, const QString& lockFolder);

} // namespace hx::db
