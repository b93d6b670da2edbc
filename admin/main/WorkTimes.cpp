#include "WorkTimes.h"

#include <QRegularExpression>
#include <QTime>

namespace hx::admin {

QString WorkTimeText(const db::Value& value) {
    return value.isNull() ? QString() : value.toTime().toString(QStringLiteral("hh:mm"));
}

bool ParseWorkTime(const QString& text, db::Value& value) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QStringLiteral(":")) {
        value = db::Null();
        return true;
    }
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    const auto match = pattern.match(t);
    const QTime time =
        match.hasMatch() ? QTime(match.captured(1).toInt(), match.captured(2).toInt()) : QTime();
    if (!time.isValid()) return false;
    value = time;
    return true;
}

} // namespace hx::admin
