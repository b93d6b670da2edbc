/*
 * Converts typed working times to database values and back, and checks one day's times and pause
 * before they are stored.
 */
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
    // QTime rejects an hour above 23 or minutes above 59, so "25:00" and "8:60" give an invalid
    // time and false, and value is left untouched.
    const QTime time =
        match.hasMatch() ? QTime(match.captured(1).toInt(), match.captured(2).toInt()) : QTime();
    if (!time.isValid()) return false;
    value = time;
    return true;
}

QString WorkDayRefusal(const QString& day, const QString& from, const QString& to, int pauseMinutes) {
    db::Value start, end;
    if (!ParseWorkTime(from, start) || !ParseWorkTime(to, end) || start.isNull() || end.isNull()) return {};
    // Counts whole minutes. 17:00 to 08:00 gives -540 and the end-before-start text. 08:00 to
    // 08:30 with a 45-minute pause gives 30 and the pause text. A pause equal to the time is
    // accepted.
    const int minutes = start.toTime().secsTo(end.toTime()) / 60;
    if (minutes < 0)
        return QStringLiteral("Das Arbeitsende %1 liegt am %2 vor dem Arbeitsbeginn %3! Bitte die "
                              "Arbeitszeit korrigieren.")
            .arg(WorkTimeText(end), day, WorkTimeText(start));
    if (pauseMinutes > minutes)
        return QStringLiteral("Die Pause am %1 (%2 Minuten) ist länger als die Arbeitszeit von %3 bis %4! "
                              "Bitte die Arbeitszeit oder die Pause korrigieren.")
            .arg(day)
            .arg(pauseMinutes)
            .arg(WorkTimeText(start), WorkTimeText(end));
    return {};
}

} // namespace hx::admin
