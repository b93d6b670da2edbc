#pragma once

#include "db/Value.h"

#include <QString>

namespace hx::admin {

// The working times of users and of the default user, as typed in the admin windows.

// "08:30:00" -> "08:30"; NULL -> "".
QString WorkTimeText(const db::Value& value);
// "" (or the empty mask ":") -> NULL; "8:30"/"08:30" -> the time; false for anything else.
bool ParseWorkTime(const QString& text, db::Value& value);

} // namespace hx::admin
