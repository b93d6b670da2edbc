#include "Shutdown.h"

#include "Booking.h"
#include "DataModule.h"
#include "Messages.h"
#include "Operation.h"
#include "UserSession.h"

namespace hx::client {

void QuitClient(TDM1& dm, Booking& booking, const UserSession& session) {
    if (!dm.IBDatabase1.connected()) {
        Messages::show(QStringLiteral("Verbindung zur Datenbank wurde unterbrochen, Programm wird beendet!"));
        return;
    }
    booking.WriteUserStatus(CloseCode::ordinary);
    runOperation(
        dm.IBTransMain,
        Failure::report(QStringLiteral("(Fehler 024) User-Status kann nicht gespeichert werden!")), [&] {
            db::Statement q(dm.IBTransMain, QStringLiteral("update USERS set USER_STATUS =:var0, USER_ACTIVE "
                                                           "=:var1 where USER_NR =:var2"));
            q.set(0, booking.status()).set(1, QStringLiteral("N")).set(2, session.userNr);
            q.execute();
        });
}

} // namespace hx::client
