#pragma once

#include <QString>

namespace hx {

// Passwords are stored as "pbkdf2-sha256$<iterations>$<salt>$<key>" (base64), never in clear.
QString HashPassword(const QString& password);
bool IsPasswordHash(const QString& stored);
// Checks a typed password against a stored hash (constant-time comparison). A hash with more
// iterations than kMaxPasswordHashIterations never matches: the stored row must not be able to hold
// a login up for minutes.
bool VerifyPasswordHash(const QString& password, const QString& stored);

// About eight times what HashPassword writes: some 2 seconds on a slow workstation.
constexpr int kMaxPasswordHashIterations = 1'000'000;

} // namespace hx
