#pragma once

#include <QString>

namespace hx {

// Passwords are stored as "pbkdf2-sha256$<iterations>$<salt>$<key>" (base64), never in clear.
QString HashPassword(const QString& password);
bool IsPasswordHash(const QString& stored);
// Checks a typed password against a stored hash (constant-time comparison).
bool VerifyPasswordHash(const QString& password, const QString& stored);

} // namespace hx
