#pragma once

#include <QString>
#include <stdexcept>
#include <vector>

namespace hx::db {

// The gds codes the programs and their tests look for, with Firebird's names (isc_...).
inline constexpr long kDeadlock = 335544336;           // deadlock: first code of an update conflict
inline constexpr long kIoError = 335544344;            // io_error: the file cannot be used
inline constexpr long kLockConflict = 335544345;       // lock_conflict: on a nowait transaction
inline constexpr long kUpdateConflict = 335544451;     // update_conflict: with a concurrent update
inline constexpr long kShutdown = 335544528;           // shutdown: the database is shut down
inline constexpr long kUniqueKeyViolation = 335544665; // unique_key_violation
inline constexpr long kNetworkError = 335544721;       // network_error: connection to the server lost
inline constexpr long kNetConnectError = 335544722;    // net_connect_err
inline constexpr long kNetReadError = 335544726;       // net_read_err
inline constexpr long kNetWriteError = 335544727;      // net_write_err
inline constexpr long kIoOpenError = 335544734;        // io_open_err
inline constexpr long kLostDbConnection = 335544741;   // lost_db_connection
inline constexpr long kAttachmentShutdown = 335544856; // att_shutdown
inline constexpr long kIndexKeyValue = 335545072;      // idx_key_value: the key of a violated index
inline constexpr long kNoWriteAccess = 335544352;      // no_priv at attach: the file may not be written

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
    kClientNoAnswer = 11, // a server took the connection and did not answer in time
};

[[noreturn]] void throwClientError(ClientErrorCode code, const QString& text);

} // namespace hx::db
