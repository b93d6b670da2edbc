#pragma once

#include <QRect>
#include <QSettings>
#include <optional>

namespace hx::client {

class TDM1;
class Booking;
struct UserSession;

// "Beenden": advances the open booking to now and publishes the status with USER_ACTIVE = 'N'.
// With the connection gone it says that the client ends.
void QuitClient(TDM1& dm, Booking& booking, const UserSession& session);

// The desktop session ends: the same as "Beenden" with its own message number.
void OnWindowsQueryEndSession(TDM1& dm, Booking& booking, const UserSession& session);

// Suspend or session end: the same writes, every failure silent.
void OnPowerEnd(TDM1& dm, Booking& booking, const UserSession& session);

// The main window's placement and the last project position, kept per user between runs.
struct Placement {
    int left = 20, top = 20, width = 0, height = 0; // 0: the design size
    int lastProject = -1;
};
// Reads the five values; without them (first start) left and top are 20. A position beyond the
// screen's width or height minus 10 becomes 10.
Placement RestorePlacement(QSettings& settings, const QRect& screen);
void SavePlacement(QSettings& settings, const Placement& placement);
// The window rectangle pushed back inside the desktop's bounding rectangle.
QRect KeepOnDesktop(const QRect& window, const QRect& desktop);

// "*.tif" files in the fax folder; nullopt when the folder cannot be read.
std::optional<int> CountFaxFiles(const QString& folder);

} // namespace hx::client
