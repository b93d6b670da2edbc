#pragma once

namespace hx::client {

class TDM1;
class Booking;
struct UserSession;

// Ends the session in the database: advances the open booking to now and publishes the status
// with USER_ACTIVE = 'N'. With the connection gone it shows that the client ends.
void QuitClient(TDM1& dm, Booking& booking, const UserSession& session);

} // namespace hx::client
