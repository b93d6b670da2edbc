#include "MainTick.h"

#include "DataModule.h"
#include "Funktionen.h"
#include "Operation.h"

namespace hx::client {

SignOffMarks ReadSignOffMarks(TDM1& dm, int userNr) {
    SignOffMarks marks;
    runOperation(
        dm.IBTransMain,
        Failure::raise(QStringLiteral("Fehler(014), User-Status kann nicht gelesen werden!\r\n\r\n")), [&] {
            db::Statement q(dm.IBTransMain, QStringLiteral("select USER_KILLED, USER_ACTIVE from USERS "
                                                           "where USER_NR = :USER_NR"));
            q.set(QStringLiteral("USER_NR"), userNr);
            if (q.open()) {
                marks.killed = YNToBool(q.field(QStringLiteral("USER_KILLED")));
                marks.active = YNToBool(q.field(QStringLiteral("USER_ACTIVE")));
            }
            q.close();
        });
    return marks;
}

const char* SignOffMessage(const SignOffMarks& marks) {
    return marks.killed ? "USER wurde an einer anderen Stelle erneut angemeldet!\r\nHoravia wird nun beendet!"
                        : "USER wurde von der Datenbank abgemeldet!\r\nHoravia wird nun beendet!";
}

} // namespace hx::client
