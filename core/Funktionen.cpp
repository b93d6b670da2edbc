/*
 * Small helpers shared by both programs: the version text, Y/N flags, German date text and two
 * one-row database reads. ServerDate and ProjectNrByName each run one statement through
 * runOperation with a quiet failure, so an error only makes them return their fallback (zeroDate
 * or 0) and never shows a message.
 */
#include "Funktionen.h"

#include "Operation.h"

#include <QCoreApplication>
#include <QDir>

namespace hx {

QString ProgramVersionText() {
    const QStringList parts = QCoreApplication::applicationVersion().split(u'.');
    if (parts.size() < 3) return {};
    return parts.mid(0, 3).join(u'.');
}

QString BoolToYN(bool value) {
    return value ? QStringLiteral("Y") : QStringLiteral("N");
}

bool YNToBool(const QString& text) {
    return text == QStringLiteral("Y");
}

bool YNToBool(const db::Value& value) {
    // A NULL column counts as false, like any text other than "Y".
    return !value.isNull() && YNToBool(value.toString());
}

QDate ServerDate(db::Transaction& transaction) {
    QDate date = zeroDate();
    runOperation(transaction, Failure::quiet(), [&] {
        db::Statement q(transaction, QStringLiteral("select CURRENT_DATE from KONF"));
        if (q.open()) date = q.field(0).toDate();
        q.close();
    });
    // A NULL field or a failed query leaves an invalid or unchanged date, and both end as
    // zeroDate().
    return date.isValid() ? date : zeroDate();
}

int ProjectNrByName(db::Transaction& transaction, const QString& name) {
    int number = 0;
    const bool ok = runOperation(transaction, Failure::quiet(), [&] {
        db::Statement q(transaction,
                        QStringLiteral("select PROJ_NR from PROJ where Upper(PROJ_NAME) = Upper(:PROJ_NAME) "
                                       "and PROJ_DELETED = 'N'"));
        q.set(QStringLiteral("PROJ_NAME"), name);
        if (q.open()) number = q.field(QStringLiteral("PROJ_NR")).toInt();
        q.close();
    });
    // A missing project also gives 0, because number keeps its initial value when no row opens.
    return ok ? number : 0;
}

QString TempFolder() {
    return QDir::tempPath() + QDir::separator();
}

QString DateText(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QDate ParseDateText(const QString& text) {
    const QDate full = QDate::fromString(text.trimmed(), QStringLiteral("d.M.yyyy"));
    if (full.isValid()) return full;
    const QDate shortYear = QDate::fromString(text.trimmed(), QStringLiteral("d.M.yy")); // 1900 + yy
    // Two-digit years below 50 are moved into the 2000s: "1.2.13" parses as 1913 and becomes 2013,
    // while "1.2.85" stays 1985.
    return shortYear.isValid() && shortYear.year() < 1950 ? shortYear.addYears(100) : shortYear;
}

} // namespace hx
