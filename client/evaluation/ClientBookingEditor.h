#pragma once

#include "BookingEdits.h"
#include "ClientDataModule.h"

namespace hx::evaluation {

// The booking edits of the logged-in client user on the client's transactions.
inline BookingEditor ClientBookingEditor(client::TDM1& dm, int userNr, int changeDays) {
    return BookingEditor::forClient({dm.IBTrans1, dm.IBTransMain, dm.IBTransaction1, dm.IBTrans_Funktionen},
                                    userNr, changeDays);
}

} // namespace hx::evaluation
