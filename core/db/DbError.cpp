#include "DbError.h"

#include <algorithm>

namespace hx::db {

DbError::DbError(std::vector<long> codes, QString text, bool clientSide)
    : std::runtime_error(text.toStdString()), codes_(std::move(codes)), text_(std::move(text)),
      clientSide_(clientSide) {}

bool DbError::hasCode(long code) const {
    return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
}

bool DbError::connectionLost() const {
    for (long code :
         {kNetworkError, 335544726L /*net_read_err*/, 335544727L /*net_write_err*/,
          335544741L /*lost_db_connection*/, 335544856L /*att_shutdown*/, 335544528L /*shutdown*/})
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
