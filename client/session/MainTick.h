#pragma once

namespace hx::client {

class TDM1;

// What the main timer reads of the user's row on every tick.
struct SignOffMarks {
    bool killed = false; // USER_KILLED: a new login of the same user elsewhere
    bool active = true;  // USER_ACTIVE: 'N' signs the session off
    bool signedOff() const { return killed || !active; }
};

// Reads the sign-off marks. Errors are raised with "Fehler(014), User-Status kann nicht gelesen
// werden!" before their text (the client ends).
SignOffMarks ReadSignOffMarks(TDM1& dm, int userNr);

// The message the signed-off client shows before it ends.
const char* SignOffMessage(const SignOffMarks& marks);

} // namespace hx::client
