#pragma once

#include "db/Connection.h"

#include <QString>
#include <functional>
#include <vector>

namespace hx::contacts {

// A user in a contact list: the colleague who may be added, or one who is a contact.
struct ContactEntry {
    int userNr = 0;
    QString userName;
    QString fullName;
};

// Reads a list of users with one statement: its columns USER_NAME, USER_NAME_FULL and the user's
// number in numberColumn; bind sets the statement's parameters. On failure the message is shown
// and the list is empty.
std::vector<ContactEntry> ReadContacts(db::Transaction& transaction, const QString& failureText,
                                       const QString& sql, const QString& numberColumn,
                                       const std::function<void(db::Statement&)>& bind);

// Makes shownNr a contact of ownerNr. User number 1 is never a contact: refused without a
// message. False when refused or failed (message shown).
bool InsertContact(db::Transaction& transaction, const QString& failureText, int ownerNr, int shownNr);
// Removes shownNr from ownerNr's contacts; false when it failed (message shown).
bool DeleteContact(db::Transaction& transaction, const QString& failureText, int ownerNr, int shownNr);

} // namespace hx::contacts
