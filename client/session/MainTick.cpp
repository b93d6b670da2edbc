#include "MainTick.h"

#include "ClientDataModule.h"
#include "Funktionen.h"
#include "Numbers.h"
#include "Operation.h"
#include "UserSession.h"

#include <cmath>

namespace hx::client {

namespace {

// The shortest decimal form: 6,5 or 8.
QString shortest(const db::Decimal& value) {
    QString text = value.toString(u',');
    if (value.scale() > 0) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (!text.isEmpty() && !text.back().isDigit()) text.chop(1);
    }
    return text;
}

// Two decimals with thousands separator, German: 1.234,50.
QString twoDecimals(double value) {
    value = std::round(value * 100) / 100;
    return GermanLocale().toString(value == 0 ? 0.0 : value, 'f', 2); // never "-0,00"
}

// Today's hours of the user as one value "Stunden" (parameters :usr and :datum).
QString todayHoursSql(const UserSession& session) {
    const QString hours = QStringLiteral("sum(((DATA_DATE_BIS - DATA_DATE_VON) * 86400 + (DATA_ZEIT_BIS - "
                                         "DATA_ZEIT_VON)) / 3600)");
    const QString value = session.autoPause
                              ? hours + QStringLiteral(" - coalesce((select OUT_PAUSENABZUG from "
                                                       "PROZ_BREAKTIME(:usr,:datum,:datum)),0)")
                              : hours;
    return QStringLiteral("select cast(%1 as decimal(4,2)) as Stunden from DATA\n"
                          "where DATA_USER = :usr and DATA_DATE_VON = :datum")
        .arg(value);
}

const QString kDueTodosSql =
    QStringLiteral("select count(*) as anz from todo a where a.todo_user = :selber and a.todo_bis_dat <= "
                   "current_date and todo_erledigt = 'N'");

} // namespace

TickReadings ReadTickValues(TDM1& dm, const UserSession& session, const QDate& today, bool withHours,
                            std::optional<int> colleaguesOfGroup, bool messagePopupShown) {
    TickReadings readings;
    runOperation(
        dm.IBTransMain,
        Failure::raise(QStringLiteral("Fehler(014), User-Status kann nicht gelesen werden!\r\n\r\n")), [&] {
            // The user's marks, today's hours and the due to-dos come in one request; in the
            // snapshot of IBTransMain that reads the same as the three statements one by one.
            // The row of RDB$DATABASE is there even when the user's row is not: USER_NR null
            // tells that the user was deleted.
            // The session's stamp tells whether a newer login took over; without a stamp row (a
            // session from before stamps) the sign-off mark alone tells it.
            db::Statement q(
                dm.IBTransMain,
                QStringLiteral("select u.USER_NR, u.USER_KILLED, u.USER_ACTIVE, CURRENT_DATE as HEUTE,\n"
                               "(select iif(SESSION_STAMP is distinct from :SESSION_STAMP, 'Y', 'N') from "
                               "USERSESSIONS where SESSION_USER_NR = :USER_NR) as ABGELOEST,\n") +
                    (withHours ? u'(' + todayHoursSql(session) + QStringLiteral(") as Stunden,\n")
                               : QString()) +
                    u'(' + kDueTodosSql + QStringLiteral(") as anz,\n") + MessageCountColumnsSql() +
                    QStringLiteral("\n") +
                    QStringLiteral("from RDB$DATABASE left join USERS u on u.USER_NR = :USER_NR"));
            q.set(QStringLiteral("USER_NR"), session.userNr).set(QStringLiteral("selber"), session.userNr);
            q.set(QStringLiteral("SESSION_STAMP"), session.sessionStamp);
            if (withHours) q.set(QStringLiteral("usr"), session.userNr).set(QStringLiteral("datum"), today);
            q.open();
            readings.marks.deleted = q.field(QStringLiteral("USER_NR")).isNull();
            const db::Value superseded = q.field(QStringLiteral("ABGELOEST"));
            readings.marks.killed =
                superseded.isNull() ? YNToBool(q.field(QStringLiteral("USER_KILLED"))) : YNToBool(superseded);
            readings.serverDate = q.field(QStringLiteral("HEUTE")).toDate();
            // Only an explicit 'N' signs the session off.
            readings.marks.active = q.field(QStringLiteral("USER_ACTIVE")).toString() != QStringLiteral("N");
            if (!readings.marks.signedOff()) {
                if (withHours) {
                    const db::Value hours = q.field(QStringLiteral("Stunden"));
                    readings.hoursToday = hours.isNull() ? db::Decimal(0, 2) : hours.toDecimal();
                }
                readings.dueTodos = q.field(QStringLiteral("anz")).toInt();
                readings.messages = ReadMessageCounts(q);
            }
            q.close();
            // The arrival check: the unread messages in the snapshot of their count.
            if (readings.messages.unread > 0 && !messagePopupShown)
                runStep(QStringLiteral("(Fehler 016) Neue Nachricht kann nicht gelesen werden!"), [&] {
                    readings.unreadMessages = LoadUnreadMessages(dm.IBTransMain, session.userNr);
                });
            // The colleague list shares the snapshot: its transaction would have the same
            // parameters, and one transaction less is two round trips less on every tick.
            if (colleaguesOfGroup && !readings.marks.signedOff())
                readings.colleagues = ReadColleagues(dm.IBTransMain, session, *colleaguesOfGroup);
        });
    return readings;
}

QString HoursLineText(const db::Decimal& hoursToday, const UserSession& session, const QDate& today) {
    QString text =
        (session.showMonthValues ? QStringLiteral("heute: ") : QStringLiteral("Arbeitszeit heute: ")) +
        shortest(hoursToday) + QStringLiteral(" h");
    const double h = hoursToday.toDouble();
    const double target = session.targetMinutesOn(today);
    if (session.showDayDifference)
        text += QStringLiteral(" / Diff: ") + twoDecimals(target / 60 - h) + QStringLiteral(" h");
    if (session.showMonthValues) {
        const double month = h + session.monthWorkedMinutes / 60.0;
        text += QStringLiteral(" / Monat: ") + twoDecimals(month) + QStringLiteral(" h");
        text += QStringLiteral(" / Diff: ") +
                twoDecimals((session.monthTargetMinutes + target) / 60.0 - month) + QStringLiteral(" h");
    }
    return text;
}

TickResult RunTick(TDM1& dm, UserSession& session, Booking& booking, const QDate& today, bool withHours,
                   int groupCode, bool messagePopupShown) {
    TickResult result;
    if (!dm.IBDatabase1.connected()) {
        result.connectionLost = true;
        return result;
    }
    result.readings = ReadTickValues(dm, session, today, withHours, groupCode, messagePopupShown);
    if (result.readings.marks.signedOff()) return result;
    // A client left running over midnight shows the new month; the first tick takes the date.
    const QDate serverDate = result.readings.serverDate;
    if (session.monthValuesDate.isValid() && serverDate.isValid() && serverDate != session.monthValuesDate &&
        session.showMonthValues)
        LoadMonthValues(dm, session);
    if (serverDate.isValid()) session.monthValuesDate = serverDate;
    result.heartbeat = booking.Heartbeat();
    if (result.heartbeat == Booking::HeartbeatResult::Superseded) {
        result.readings.marks.killed = true;
        return result;
    }
    if (result.heartbeat == Booking::HeartbeatResult::SignedOff) return result;
    // A question of the heartbeat may have stood for minutes: then the list is read anew.
    if (result.readings.colleagues && !booking.askedQuestion())
        result.colleagues = std::move(*result.readings.colleagues);
    else
        result.colleagues = RefreshColleagues(dm, session, groupCode);
    return result;
}

QString SignOffMessage(const SignOffMarks& marks) {
    if (marks.deleted)
        return QStringLiteral("USER wurde aus der Datenbank gelöscht!\r\nHoravia wird nun beendet!");
    return marks.killed
               ? QStringLiteral("USER wurde an einer anderen Stelle erneut angemeldet!\r\nHoravia wird nun "
                                "beendet!")
               : QStringLiteral("USER wurde von der Datenbank abgemeldet!\r\nHoravia wird nun beendet!");
}

} // namespace hx::client
