#pragma once

#include <QString>

namespace hx::db {

// The private Firebird configuration folder of the programs (SuperClassic mode, own lock folder).
// Every Horavia process loads the engine's configuration and character-set module from it, so
// nobody but its user may have written it.
namespace PrivateRoot {

// $XDG_RUNTIME_DIR/horavia-firebird-1 when that folder is the user's own, else
// horavia-firebird-1 in the user's cache folder ($XDG_CACHE_HOME or ~/.cache).
QString location();

// Checks the folder at location: a real folder (no symbolic link) of the current user with mode
// 0700 whose parent no other user can change. A folder that fails the check is removed and built
// anew from the system's Firebird installation. Returns location, or an empty string when no
// trustworthy folder can be had there.
QString prepare(const QString& location);

// The engine's lock folder inside the private folder.
QString lockFolder(const QString& root);

// True when path is a folder (not a link) owned by the current user with mode 0700.
bool isPrivateFolder(const QString& path);

} // namespace PrivateRoot

} // namespace hx::db
