/*
 * Holds a database error's gds codes and text; hasCode searches every code, not only the first,
 * and client-side errors carry their single layer code.
 */
#include "DbError.h"

#include <algorithm>

namespace hx::db {

DbError::DbError(std::vector<long> codes, QString text, bool clientSide)
    : std::runtime_error(text.toStdString()), codes_(std::move(codes)), text_(std::move(text)),
      clientSide_(clientSide) {}

bool DbError::hasCode(long code) const {
    return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
}

// Any one of these codes anywhere in the status vector counts as a lost connection.
bool DbError::connectionLost() const {
    for (long code :
         {kNetworkError, kNetReadError, kNetWriteError, kLostDbConnection, kAttachmentShutdown, kShutdown})
        if (hasCode(code)) return true;
    return false;
}

DbError DbError::withPrefix(const QString& prefix) const {
    return DbError(codes_, prefix + text_, clientSide_);
}

void throwClientError(ClientErrorCode code, const QString& text) {
    throw DbError({code}, text, true);
}

} // namespace hx::db
