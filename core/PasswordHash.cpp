/*
 * Creates and checks PBKDF2-SHA256 password hashes, stored as four '$'-separated fields.
 * IsPasswordHash checks only the form of a stored value. VerifyPasswordHash then derives a key
 * with the stored salt and iteration count and compares it with the stored key. PasswordMatches
 * uses the hash check for hashed values and a plain comparison for all other stored values.
 */
#include "PasswordHash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>

namespace hx {

namespace {
constexpr int kIterations = 120000;
constexpr int kKeyLength = 32;
const QString kScheme = QStringLiteral("pbkdf2-sha256");

QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kKeyLength);
}
} // namespace

QString HashPassword(const QString& password) {
    QByteArray salt(16, Qt::Uninitialized);
    // The 16 salt bytes are filled as four 32-bit random words.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    // The format is scheme, iteration count, base64 salt and base64 key, in the order that
    // VerifyPasswordHash reads the fields back.
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(derive(password, salt, kIterations).toBase64()));
}

bool IsPasswordHash(const QString& stored) {
    const QStringList parts = stored.split(u'$');
    // Exactly four fields with the expected scheme and a non-empty count are needed.
    if (parts.size() != 4 || parts[0] != kScheme || parts[1].isEmpty()) return false;
    // Any run of digits: a count too large for a number is still a hash, never a password in clear.
    return std::all_of(parts[1].cbegin(), parts[1].cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool VerifyPasswordHash(const QString& password, const QString& stored) {
    if (!IsPasswordHash(stored)) return false;
    const QStringList parts = stored.split(u'$');
    bool number = false;
    const qlonglong iterations = parts[1].toLongLong(&number);
    // A count that overflows toLongLong, is below 1 or is above the limit is refused before any
    // key is derived.
    if (!number || iterations < 1 || iterations > kMaxPasswordHashIterations) return false;
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    const QByteArray actual = derive(password, QByteArray::fromBase64(parts[2].toLatin1()), int(iterations));
    // An empty or wrongly sized stored key never matches, so the loop below only compares arrays
    // of equal length.
    if (expected.size() != actual.size() || expected.isEmpty()) return false;
    // Every byte is compared; the differences are collected with OR, so the loop never stops at
    // the first mismatch.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < actual.size(); ++i)
        diff |= static_cast<unsigned char>(expected[i] ^ actual[i]);
    return diff == 0;
}

bool PasswordMatches(const QString& typed, const QString& stored) {
    if (typed.isEmpty() || stored.isEmpty()) return false;
    if (IsPasswordHash(stored)) return VerifyPasswordHash(typed, stored);
    // A stored value that is not in hash form is compared as plain text.
    return stored == typed;
}

} // namespace hx
