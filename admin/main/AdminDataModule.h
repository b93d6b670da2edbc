#pragma once

#include "db/Connection.h"

namespace hx::admin {

using db::TransactionParams;

// The admin program's data module. It has no connection of its own: its transactions run on
// the connection of the admin main window.
class TDM1 {
public:
    explicit TDM1(db::Attachment& database)
        : IBTrans_Funktionen(database, TransactionParams::serverDefault(), "IBTrans_Funktionen"),
          IBTransaction1(database, TransactionParams::readCommittedNowait(), "IBTransaction1") {}

    db::Transaction IBTrans_Funktionen; // ProjectNrByName
    db::Transaction IBTransaction1;     // project master data in the admin program
};

} // namespace hx::admin
