#pragma once

#include <QString>

namespace hx {

// The database account every connection of a program uses.
struct DbCredentials {
    QString user;
    QString password;
};

// The account used when no credentials file exists: HORAVIA_DB_USER / HORAVIA_DB_PASSWORD from
// the environment, else the installation's default account.
DbCredentials defaultCredentials();

// Reads hrx.pss from folder (INI section "FB", keys "a" and "b", scrambled as three-digit groups).
// Without the file: defaultCredentials(). A file that cannot be read or is damaged (empty, a key
// missing, cut short or not a run of digit groups) throws std::runtime_error with a German message
// that names the file and the fault.
DbCredentials ReadCredentialsFile(const QString& folder);

// Writes hrx.pss into folder in the same layout; false when it exists already or cannot be written.
bool WriteCredentialsFile(const QString& folder, const DbCredentials& credentials);

inline constexpr const char* kCredentialsFileName = "hrx.pss";

} // namespace hx
