#pragma once

#include "Booking.h"
#include "Colleagues.h"
#include "InternalMessages.h"
#include "db/Value.h"

#include <QDate>
#include <QString>
#include <optional>

namespace hx::client {

class TDM1;
struct UserSession;

// What the main timer reads of the user's row on every tick.
struct SignOffMarks {
    bool killed = false; // a newer login of the same user elsewhere took over
    bool active = true;  // USER_ACTIVE: 'N' signs the session off
    bool deleted = false; // the user's row is gone
    bool signedOff() const { return killed || !active || deleted; }
};

// The database part of a tick before the heartbeat: sign-off marks, today's hours (when the hours
// line is shown), the count of due to-dos, the message counts with the unread messages (the arrival
// check) and, when a group code is given, the colleague list.
struct TickReadings {
    SignOffMarks marks;
    std::optional<db::Decimal> hoursToday;
    int dueTodos = 0;
    QDate serverDate;
    std::optional<std::vector<Colleague>> colleagues; // when asked for and not signed off
    MessageCounts messages;
    // Oldest first; read only when there are unread messages and the message pop-up is not shown.
    std::vector<ReceivedMessage> unreadMessages;
};

// One operation on IBTransMain; errors are raised with "Fehler(014), User-Status kann nicht
// gelesen werden!" before their text (the session shows them, or ends on a lost connection).
TickReadings ReadTickValues(TDM1& dm, const UserSession& session, const QDate& today, bool withHours,
                            std::optional<int> colleaguesOfGroup = std::nullopt,
                            bool messagePopupShown = false);

// "Arbeitszeit heute: 6,5 h", or with the day difference and month values
// "heute: 6,5 h / Diff: 1,50 h / Monat: 166,50 h / Diff: -6,50 h".
QString HoursLineText(const db::Decimal& hoursToday, const UserSession& session, const QDate& today);

// What one tick of the main timer found and did.
struct TickResult {
    bool connectionLost = false;
    TickReadings readings;
    Booking::HeartbeatResult heartbeat = Booking::HeartbeatResult::Skipped;
    std::vector<Colleague> colleagues; // empty when the tick ended early
    bool ended() const { return connectionLost || readings.marks.signedOff(); }
};

// The database work of one tick in the order the client runs it: connection check, sign-off marks,
// hours, due to-dos and the arrival check of messages, heartbeat, colleague list. The main window
// shows the result; benchmarks run the same work without a window.
TickResult RunTick(TDM1& dm, UserSession& session, Booking& booking, const QDate& today, bool withHours,
                   int groupCode, bool messagePopupShown = false);

// The message the signed-off client shows before it ends.
QString SignOffMessage(const SignOffMarks& marks);

} // namespace hx::client
