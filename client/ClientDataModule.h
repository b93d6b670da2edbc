#pragma once

#include "db/Connection.h"

namespace hx::client {

using db::TransactionParams;

// The client's data module: both connections and every named transaction object, each with
// the parameters it must run with. Operations borrow a transaction and create their statements
// on it.
class TDM1 {
public:
    db::Attachment IBDatabase1;
    db::Attachment IBDatabase2; // calendar only; connected when the calendar needs it

    // start-up, login, booking, month values, periodic checks, generator values
    db::Transaction IBTransMain{IBDatabase1, TransactionParams::concurrencyWait(), "IBTransMain"};
    // booking heartbeat only
    db::Transaction IBTransactionTimer{IBDatabase1, TransactionParams::readCommittedWait(),
                                       "IBTransactionTimer"};
    // the session's sign of life (USERSESSIONS), also while Timer1 waits for a window
    db::Transaction IBTransactionPresence{IBDatabase1, TransactionParams::readCommittedWait(),
                                          "IBTransactionPresence"};
    // colleague list only
    db::Transaction IBTransactionUserStatus{IBDatabase1, TransactionParams::serverDefault(),
                                            "IBTransactionUserStatus"};
    db::Transaction IBTransaction1{IBDatabase1, TransactionParams::concurrencyWait(), "IBTransaction1"};
    db::Transaction IBTransaction2{IBDatabase1, TransactionParams::serverDefault(), "IBTransaction2"};
    db::Transaction IBTransaction3{IBDatabase1, TransactionParams::serverDefault(), "IBTransaction3"};
    db::Transaction IBTransaction4{IBDatabase1, TransactionParams::serverDefault(), "IBTransaction4"};
    // project and group lists, manual insert and change of bookings
    db::Transaction IBTrans1{IBDatabase1, TransactionParams::concurrencyWait(), "IBTrans1"};
    // helper routines, project master data, shortcut check
    db::Transaction IBTrans_Funktionen{IBDatabase1, TransactionParams::concurrencyWait(),
                                       "IBTrans_Funktionen"};
    db::Transaction IBTransactionLocalize{IBDatabase1, TransactionParams::serverDefault(),
                                          "IBTransactionLocalize"};
};

} // namespace hx::client
