#pragma once

#include <QIcon>

namespace hx::ui {

// The three status pictures (0 "Abwesend", 1 "In Arbeit", 2 "Bitte nicht stören"), used by the
// status buttons, the tray and the colleague list.
QIcon StatusIcon(int status);

} // namespace hx::ui
