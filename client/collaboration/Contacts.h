#pragma once

#include "ContactRows.h"

#include <optional>
#include <vector>

namespace hx::client {

class TDM1;

// A colleague in one of the two lists of "Kontakte".
using contacts::ContactEntry;

// The logged-in user's contacts (SHOWUSERS): colleagues whose status the colleague list shows
// besides the own group. Both lists are local copies on IBTransaction1, read again after every
// change; a list that cannot be read is empty after its message.
class Contacts {
public:
    Contacts(TDM1& dm, int userNr, std::optional<int> groupNr);

    void Load();
    // Colleagues of the own group, not deleted and not yet contacts; never the user himself nor
    // user number 1.
    const std::vector<ContactEntry>& available() const { return available_; }
    const std::vector<ContactEntry>& own() const { return own_; }

    // Both reload the lists afterwards, also after a failure.
    bool AddContact(int colleagueNr);
    bool RemoveContact(int colleagueNr);

private:
    void LoadAvailableContacts();
    void LoadOwnContacts();

    TDM1& dm_;
    int userNr_;
    std::optional<int> groupNr_;
    std::vector<ContactEntry> available_;
    std::vector<ContactEntry> own_;
};

} // namespace hx::client
