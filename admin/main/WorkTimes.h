#pragma once

#include "db/Value.h"

#include <QString>

namespace hx::admin {

// The working times of users and of the default user, as typed in the admin windows.

// "08:30:00" -> "08:30"; NULL -> "".
QString WorkTimeText(const db::Value& value);
// "" (or the empty mask ":") -> NULL; "8:30"/"08:30" -> the time; false for anything else.
bool ParseWorkTime(const QString& text, db::Value& value);
// Why a working day cannot be stored, empty when it can: its end before its start, or its pause
// longer than the time between them (either would give a negative target). Times as typed, day
// the caption ("Mo"); a day without both times is never refused here.
QString WorkDayRefusal(const QString& day, const QString& from, const QString& to, int pauseMinutes);

} // namespace hx::admin
