#pragma once

namespace hx::ui {

// Finished exports open in the desktop's application for their type.
void installDesktopOpener();

} // namespace hx::ui
