/*
 * Holds one user's two contact lists, both read through contacts::ReadContacts on IBTransaction1.
 * Load refreshes the transactions and then rereads both lists. AddContact and RemoveContact write
 * through the contacts helpers and then call Load. As a result, the lists show the database's
 * state after every change attempt, whether it succeeded or not.
 */
#include "Contacts.h"

#include "ClientDataModule.h"
#include "Operation.h"

namespace hx::client {

Contacts::Contacts(TDM1& dm, int userNr, std::optional<int> groupNr)
    : dm_(dm), userNr_(userNr), groupNr_(groupNr) {}

void Contacts::Load() {
    // Each load sees what was committed meanwhile.
    for (db::Transaction* tr : {&dm_.IBTransaction1, &dm_.IBTransaction2})
        if (tr->active()) runOperation(*tr, Failure::quiet(), [] {});
    LoadAvailableContacts();
    LoadOwnContacts();
}

void Contacts::LoadAvailableContacts() {
    // Both lists use the same message-and-query pattern; the SQL also excludes the user himself
    // and user 1. Only the key column and the bound parameters differ.
    available_ = contacts::ReadContacts(
        dm_.IBTransaction1, QStringLiteral("(Fehler 701) Kontakte können nicht gelesen werden!"),
        QStringLiteral("select u.USER_NR,u.USER_NAME,u. USER_NAME_FULL from USERS u "
                       "where u.USER_GROUP =:user_group_local"
                       "  and not exists(select s.SHOWUSERS_USER_SHOW from SHOWUSERS s "
                       "where u.USER_NR = s.SHOWUSERS_USER_SHOW and "
                       "s.SHOWUSERS_USER_NR = :user_nr_local)"
                       "  and u.USER_NR <> :user_nr_local  and u.USER_NR <> 1"
                       "  and USER_DELETED = 'N' order by u.USER_NAME"),
        QStringLiteral("USER_NR"), [this](db::Statement& q) {
            q.set(QStringLiteral("user_group_local"), groupNr_);
            q.set(QStringLiteral("user_nr_local"), userNr_);
        });
}

void Contacts::LoadOwnContacts() {
    own_ = contacts::ReadContacts(
        dm_.IBTransaction1, QStringLiteral("(Fehler 702) Kontakte können nicht gelesen werden!"),
        QStringLiteral("select u.USER_NAME, u.USER_NAME_FULL,s.SHOWUSERS_USER_NR,"
                       "s.SHOWUSERS_USER_SHOW  from USERS u, SHOWUSERS s "
                       "where USER_NR = SHOWUSERS_USER_SHOW and SHOWUSERS_USER_NR "
                       "=:user_nr_local  and USER_DELETED = 'N' order by u.USER_NAME"),
        QStringLiteral("SHOWUSERS_USER_SHOW"),
        [this](db::Statement& q) { q.set(QStringLiteral("user_nr_local"), userNr_); });
}

bool Contacts::AddContact(int colleagueNr) {
    const bool done =
        colleagueNr != userNr_ &&
        contacts::InsertContact(dm_.IBTransaction1,
                                QStringLiteral("(Fehler 703) Kontakt kann nicht gespeichert werden!"),
                                userNr_, colleagueNr);
    // The reload comes after the write whether it succeeded or not, so the caller always sees
    // current lists.
    Load();
    return done;
}

bool Contacts::RemoveContact(int colleagueNr) {
    const bool done =
        contacts::DeleteContact(dm_.IBTransaction1, QStringLiteral("SQL Fehler"), userNr_, colleagueNr);
    // After a failed delete, the reload still runs and false is passed on.
    Load();
    return done;
}

} // namespace hx::client
