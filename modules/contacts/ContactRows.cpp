/*
 * Reads, adds and removes the user-to-user rows of SHOWUSERS inside runOperation, which shows the
 * given failure text when a step fails.
 */
#include "ContactRows.h"

#include "Operation.h"

namespace hx::contacts {

std::vector<ContactEntry> ReadContacts(db::Transaction& transaction, const QString& failureText,
                                       const QString& sql, const QString& numberColumn,
                                       const std::function<void(db::Statement&)>& bind) {
    std::vector<ContactEntry> rows;
    // Rows already read when a later step fails are thrown away below, so a failure always gives
    // an empty list, never a partial one.
    const bool read = runOperation(transaction, Failure::report(failureText), [&] {
        db::Statement q(transaction, sql);
        bind(q);
        for (q.open(); !q.eof(); q.next())
            rows.push_back({q.field(numberColumn).toInt(), q.field(QStringLiteral("USER_NAME")).toString(),
                            q.field(QStringLiteral("USER_NAME_FULL")).toString()});
        q.close();
    });
    return read ? rows : std::vector<ContactEntry>{};
}

bool InsertContact(db::Transaction& transaction, const QString& failureText, int ownerNr, int shownNr) {
    // User number 1 is refused before any statement runs, so nothing is shown and nothing is
    // written.
    if (shownNr == 1) return false;
    return runOperation(transaction, Failure::reportWithCause(failureText), [&] {
        db::Statement q(transaction, QStringLiteral("Insert into SHOWUSERS(SHOWUSERS_USER_NR,"
                                                    "SHOWUSERS_USER_SHOW)values(:val0, :val1)"));
        // Parameters are bound by position: 0 is the owner and 1 is the user who is shown.
        q.set(0, ownerNr).set(1, shownNr);
        q.execute();
    });
}

bool DeleteContact(db::Transaction& transaction, const QString& failureText, int ownerNr, int shownNr) {
    return runOperation(transaction, Failure::reportWithCause(failureText), [&] {
        db::Statement q(transaction,
                        QStringLiteral("delete from SHOWUSERS where SHOWUSERS_USER_NR = :var0 and "
                                       "SHOWUSERS_USER_SHOW = :var1"));
        q.set(0, ownerNr).set(1, shownNr);
        q.execute();
    });
}

} // namespace hx::contacts
