#include "Contacts.h"

#include "ClientDataModule.h"
#include "Operation.h"

namespace hx::client {

namespace {

ContactEntry readEntry(const db::Statement& q, const QString& nrField) {
    return {q.field(nrField).toInt(), q.field(QStringLiteral("USER_NAME")).toString(),
            q.field(QStringLiteral("USER_NAME_FULL")).toString()};
}

} // namespace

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
    db::Transaction& tr = dm_.IBTransaction1;
    std::vector<ContactEntry> rows;
    const bool read = runOperation(
        tr, Failure::report(QStringLiteral("(Fehler 701) Kontakte können nicht gelesen werden!")), [&] {
            db::Statement q(tr,
                            QStringLiteral("select u.USER_NR,u.USER_NAME,u. USER_NAME_FULL from USERS u "
                                           "where u.USER_GROUP =:user_group_local"
                                           "  and not exists(select s.SHOWUSERS_USER_SHOW from SHOWUSERS s "
                                           "where u.USER_NR = s.SHOWUSERS_USER_SHOW and "
                                           "s.SHOWUSERS_USER_NR = :user_nr_local)"
                                           "  and u.USER_NR <> :user_nr_local  and u.USER_NR <> 1"
                                           "  and USER_DELETED = 'N' order by u.USER_NAME"));
            q.set(QStringLiteral("user_group_local"), groupNr_);
            q.set(QStringLiteral("user_nr_local"), userNr_);
            for (q.open(); !q.eof(); q.next())
                rows.push_back(readEntry(q, QStringLiteral("USER_NR")));
            q.close();
        });
    available_ = read ? std::move(rows) : std::vector<ContactEntry>{};
}

void Contacts::LoadOwnContacts() {
    db::Transaction& tr = dm_.IBTransaction1;
    std::vector<ContactEntry> rows;
    const bool read = runOperation(
        tr, Failure::report(QStringLiteral("(Fehler 702) Kontakte können nicht gelesen werden!")), [&] {
            db::Statement q(tr,
                            QStringLiteral("select u.USER_NAME, u.USER_NAME_FULL,s.SHOWUSERS_USER_NR,"
                                           "s.SHOWUSERS_USER_SHOW  from USERS u, SHOWUSERS s "
                                           "where USER_NR = SHOWUSERS_USER_SHOW and SHOWUSERS_USER_NR "
                                           "=:user_nr_local  and USER_DELETED = 'N' order by u.USER_NAME"));
            q.set(QStringLiteral("user_nr_local"), userNr_);
            for (q.open(); !q.eof(); q.next())
                rows.push_back(readEntry(q, QStringLiteral("SHOWUSERS_USER_SHOW")));
            q.close();
        });
    own_ = read ? std::move(rows) : std::vector<ContactEntry>{};
}

bool Contacts::AddContact(int colleagueNr) {
    db::Transaction& tr = dm_.IBTransaction1;
    const bool done =
        colleagueNr != 1 && colleagueNr != userNr_ &&
        runOperation(
            tr, Failure::report(QStringLiteral("(Fehler 703) Kontakt kann nicht gespeichert werden!")), [&] {
                db::Statement q(tr, QStringLiteral("Insert into SHOWUSERS(SHOWUSERS_USER_NR,"
                                                   "SHOWUSERS_USER_SHOW)values(:val0, :val1)"));
                q.set(0, userNr_).set(1, colleagueNr);
                q.execute();
            });
    Load();
    return done;
}

bool Contacts::RemoveContact(int colleagueNr) {
    db::Transaction& tr = dm_.IBTransaction1;
    const bool done = runOperation(tr, Failure::report(QStringLiteral("SQL Fehler")), [&] {
        db::Statement q(tr, QStringLiteral("delete from SHOWUSERS where SHOWUSERS_USER_NR = :var0 and "
                                           "SHOWUSERS_USER_SHOW = :var1"));
        q.set(0, userNr_).set(1, colleagueNr);
        q.execute();
    });
    Load();
    return done;
}

} // namespace hx::client
