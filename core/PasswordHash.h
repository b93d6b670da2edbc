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
// A login's comparison: a hash is verified; any other stored value is a password from before
// hashing, compared exact (the caller trims it). An empty typed or stored value never matches.
bool PasswordMatches(const QString& typed, const QString& stored);

// About eight times what HashPassword writes: some 2 seconds on a slow workstation.
constexpr int kMaxPasswordHashIterations = 1'000'000;

} // namespace hx
