#pragma once

#include "AdminSession.h"
#include "ContactRows.h"

#include <QString>
#include <vector>

namespace hx::admin::contacts {

using hx::contacts::ContactEntry;

// A user whose contact list may be maintained.
struct OwnerEntry {
    int userNr = 0;
    QString userName;
};

// The contact list of any user, maintained by an administrator, on the data module's
// IBTransaction1: every user of every group may be added. The owner is chosen by number. Every
// write needs the full admin right and a chosen owner; messages go through Messages.
class UserContacts {
public:
    static const QString kChooseOwner;

    explicit UserContacts(AdminSession& session);

    // The owners to choose by name: users not deleted, never user 1. False (message shown) when
    // the list cannot be read; it keeps what was read.
    bool LoadOwners();
    const std::vector<OwnerEntry>& owners() const { return owners_; }

    // Chooses the owner and loads both lists for him. A number that is no longer a user to
    // choose (deleted meanwhile, user 1, unknown) leaves no owner; 0 chooses none.
    void SelectOwner(int userNr);
    int ContactOwnerNr() const { return ContactOwnerNr_; }
    // Checks the chosen owner again and loads both lists; each step goes on after a failure.
    // Without an owner both lists are empty.
    void laden_kontakte();

    // Users not deleted, not user 1 and not yet contacts of the owner, from every group, the
    // owner himself included.
    const std::vector<ContactEntry>& available() const { return available_; }
    // Every contact of the owner, deleted users included.
    const std::vector<ContactEntry>& own() const { return own_; }

    // True when an owner is chosen; otherwise "Bitte erst User auswählen." is shown.
    bool requireOwner() const;
    // Both reload the lists afterwards, also after a failure; false when refused or failed.
    bool AddContact(int userNr);
    bool RemoveContact(int userNr);

private:
    AdminSession& session_;
    db::Transaction& transaction_;
    std::vector<OwnerEntry> owners_;
    int chosenNr_ = 0;
    int ContactOwnerNr_ = 0;
    std::vector<ContactEntry> available_;
    std::vector<ContactEntry> own_;
};

} // namespace hx::admin::contacts
