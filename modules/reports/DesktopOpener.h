#pragma once

namespace hx::ui {

// Finished exports open in the desktop's application for their type; a spreadsheet for whose type
// no application is registered is not opened (the export then says where it is).
void installDesktopOpener();

} // namespace hx::ui
