#pragma once

#include "Booking.h"

#include <vector>

namespace hx::client {

class TDM1;
struct UserSession;

// A project the user may book on, with the shortcut of the numbered menu.
struct AssignedProject {
    ProjectEntry entry;
    QString shortcut;
};

struct ProjectListContent {
    std::vector<AssignedProject> projects; // by name, case-insensitive
    int startPosition = -1;                // the start project's position, else the current project's
};

// The user's assigned projects that are neither deleted nor inactive. A failure shows "Fehler(),
// Vorgang konnte nicht abgeschlossen werden!" and gives an empty list.
ProjectListContent FillProjectList(TDM1& dm, const UserSession& session);

} // namespace hx::client
