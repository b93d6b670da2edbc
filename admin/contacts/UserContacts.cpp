/*
 * Maintains one user's SHOWUSERS rows, that is his contact list, for an administrator on the
 * session's IBTransaction1. LoadOwners fills the choosable owners. SelectOwner stores a number,
 * and laden_kontakte checks it against USERS before reading both lists, so ContactOwnerNr_ is
 * nonzero only after that check finds the user. AddContact and RemoveContact need the master-data
 * right and an owner, write through the shared contact helpers, and reload both lists whether or
 * not the write worked. Database errors are reported through Failure::report with numbered
 * messages.
 */
#include "UserContacts.h"

#include "Messages.h"
#include "Operation.h"

namespace hx::admin::contacts {

const QString UserContacts::kChooseOwner = QStringLiteral("Bitte erst User auswählen.");

UserContacts::UserContacts(AdminSession& session)
    : session_(session), transaction_(session.DM1.IBTransaction1) {}

bool UserContacts::LoadOwners() {
    owners_.clear();
    return runOperation(
        transaction_, Failure::report(QStringLiteral("(Fehler 907) Userliste kann nicht erstellt werden!")),
        [&] {
            // User 1 is left out here just as in both contact queries, and sorting by USER_NAME
            // gives the order the combo box shows.
            db::Statement q(transaction_,
                            QStringLiteral("select USER_NR, USER_NAME from USERS where USER_DELETED "
                                           "<> 'Y' and USER_NR <> 1 order by USER_NAME"));
            for (q.open(); !q.eof(); q.next())
                owners_.push_back({q.field(QStringLiteral("USER_NR")).toInt(),
                                   q.field(QStringLiteral("USER_NAME")).toString()});
            q.close();
        });
}

void UserContacts::SelectOwner(int userNr) {
    chosenNr_ = userNr;
    laden_kontakte();
}

void UserContacts::laden_kontakte() {
    // The owner is checked again: he may have been deleted since the list was filled.
    ContactOwnerNr_ = 0;
    // The owner number is reset before the check, so a failed query or an empty result leaves no
    // owner; for example chosenNr_ 1 matches no row because of USER_NR <> 1, and the lists are
    // cleared below.
    if (chosenNr_ != 0)
        runOperation(transaction_,
                     Failure::report(QStringLiteral("(Fehler 908) Usernummer kann nicht ermittelt werden!")),
                     [&] {
                         db::Statement q(transaction_,
                                         QStringLiteral("select USER_NR from USERS where USER_NR = :var0 and "
                                                        "USER_DELETED <> 'Y' and USER_NR <> 1"));
                         q.set(0, chosenNr_);
                         // The field is read only when open() reports a row.
                         if (q.open()) ContactOwnerNr_ = q.field(QStringLiteral("USER_NR")).toInt();
                         q.close();
                     });
    if (ContactOwnerNr_ == 0) {
        available_.clear();
        own_.clear();
        return;
    }
    // Both queries bind the checked ContactOwnerNr_ under the name user_nr_local, not the raw
    // chosenNr_.
    const auto bindOwner = [this](db::Statement& q) {
        q.set(QStringLiteral("user_nr_local"), ContactOwnerNr_);
    };
    // Lists every user except deleted ones and user 1 that has no SHOWUSERS row pairing it with
    // the owner. The argument before bindOwner names the column that supplies each entry's user
    // number.
    available_ = hx::contacts::ReadContacts(
        transaction_, QStringLiteral("(Fehler 909) Kontakte können nicht gelesen werden!"),
        QStringLiteral(
            "select u.USER_NR,u.USER_NAME,u. USER_NAME_FULL from USERS u where USER_DELETED <> 'Y' "
            "and USER_NR <> 1 and not exists(select s.SHOWUSERS_USER_SHOW from SHOWUSERS s where "
            "u.USER_NR = s.SHOWUSERS_USER_SHOW and s.SHOWUSERS_USER_NR = :user_nr_local) "
            "order by u.USER_NAME"),
        QStringLiteral("USER_NR"), bindOwner);
    // The join does not filter on USER_DELETED, and each entry's user number comes from
    // SHOWUSERS_USER_SHOW, the contact rather than the owner.
    own_ = hx::contacts::ReadContacts(
        transaction_, QStringLiteral("(Fehler 910) Kontakte können nicht gelesen werden!"),
        QStringLiteral("select u.USER_NAME, u.USER_NAME_FULL,s.SHOWUSERS_USER_NR,s.SHOWUSERS_USER_SHOW  from "
                       "USERS u, SHOWUSERS s where USER_NR = SHOWUSERS_USER_SHOW and SHOWUSERS_USER_NR "
                       "=:user_nr_local order by u.USER_NAME"),
        QStringLiteral("SHOWUSERS_USER_SHOW"), bindOwner);
}

bool UserContacts::requireOwner() const {
    if (ContactOwnerNr_ != 0) return true;
    Messages::show(kChooseOwner);
    return false;
}

bool UserContacts::AddContact(int userNr) {
    // When the right check fails, requireOwner is not called, so nothing is written and the lists
    // are not reloaded.
    if (!session_.requireMasterDataRight() || !requireOwner()) return false;
    const bool done = hx::contacts::InsertContact(
        transaction_, QStringLiteral("(Fehler 911) Kontakt kann nicht gespeichert werden!"), ContactOwnerNr_,
        userNr);
    // The reload also runs after a failed insert, so the lists show what the database holds after
    // the attempt.
    laden_kontakte();
    return done;
}

bool UserContacts::RemoveContact(int userNr) {
    if (!session_.requireMasterDataRight() || !requireOwner()) return false;
    const bool done = hx::contacts::DeleteContact(
        transaction_, QStringLiteral("(Fehler 912) Kontakt kann nicht gelöscht werden"), ContactOwnerNr_,
        userNr);
    laden_kontakte();
    return done;
}

} // namespace hx::admin::contacts
