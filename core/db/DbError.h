#pragma once

#include <QString>
#include <stdexcept>
#include <vector>

namespace hx::db {

// Well-known gds codes.
inline constexpr long kNetworkError = 335544721; // connection to the server lost
inline constexpr long kUpdateConflict = 335544336;
inline constexpr long kUniqueKeyViolation = 335544665;
// At attach: the engine may not write the database file.
inline constexpr long kNoWriteAccess = 335544352;

// A database error: the gds codes of the status vector and the text the server gave.
// Errors raised by this layer itself (bad parameter names, characters that the connection
// character set cannot carry, ...) are "client side" and carry a code of their own.
class DbError : public std::runtime_error {
public:
    DbError(std::vector<long> codes, QString text, bool clientSide = false);

    const std::vector<long>& codes() const { return codes_; }
    // The first gds code of the status vector (0 if none).
    long code() const { return codes_.empty() ? 0 : codes_.front(); }
    bool hasCode(long code) const;
    bool clientSide() const { return clientSide_; }
    const QString& text() const { return text_; }
    // The connection is gone: network error, failed read or write, server or attachment shut down.
    bool connectionLost() const;

    // The same error with prefix put in front of its text.
    DbError withPrefix(const QString& prefix) const;

private:
    std::vector<long> codes_;
    QString text_;
    bool clientSide_;
};

// Codes of client-side errors raised by this layer.
enum ClientErrorCode : long {
    kClientUnknownParameter = 1,
    kClientUnknownField = 2,
    kClientUnencodableText = 3,
    kClientNoCursor = 4,
    kClientConversion = 5,
    kClientNotConnected = 6,
    kClientLibraryMissing = 7,
    kClientNoRow = 8,
    kClientDatabaseInUse = 9,
    kClientReadOnlyDatabase = 10,
};

[[noreturn]] void throwClientError(ClientErrorCode code, const QString& text);

} // namespace hx::db
