/*
 * Manages the group table and the group visibility table on the data module's transaction. Every
 * read and write goes through runOperation, whose boolean result tells whether the step ran
 * without failure. Each write first checks the session's master-data right. The group list and the
 * visibility graph are cached in the object. Saving visibility is optimistic: the pairs read by
 * LoadVisibility are kept and compared with the database before the whole table is replaced, so a
 * successful LoadVisibility must come before SaveVisibility writes anything.
 */
#include "GroupAdministration.h"

#include "FailureCause.h"
#include "Messages.h"
#include "Operation.h"
#include "db/Connection.h"
#include "ReadValues.h"
#include "db/DbError.h"

#include <algorithm>

namespace hx::admin::groups {

namespace {

const QString kListFailed = QStringLiteral("Fehler! Tabelle Groups kann nicht gelesen werden!");
const QString kNameMissing = QStringLiteral("Gruppe / Abteilung angeben!");
const QString kExists = QStringLiteral("Datensatz ist schon vorhanden!");
const QString kInsertFailed = QStringLiteral("Datensatz kann nicht gespeichert werden!");
const QString kMembers = QStringLiteral("Es befinden sich noch Nutzer in der Gruppe!");
const QString kDeleteFailed = QStringLiteral("Fehler beim Löschen der Gruppe");
const QString kLoadFailed = QStringLiteral("Gruppen-Sichtbarkeiten können nicht gelesen werden!");
const QString kSaveFailed = QStringLiteral("Datensatz kann nicht gespeichert werden!");

// Collects all stored pairs as (seeing, seen) numbers into a set, so row order and duplicate rows
// do not matter when two reads are compared.
std::set<std::pair<int, int>> readStoredPairs(db::Transaction& transaction) {
    std::set<std::pair<int, int>> pairs;
    db::Statement q(transaction, QStringLiteral("SELECT * FROM GROUPSVISIBILITY"));
    for (bool row = q.open(); row; row = q.next())
        pairs.emplace(q.field(QStringLiteral("GRVS_N_NR")).toInt(),
                      q.field(QStringLiteral("GRVS_N_VISNR")).toInt());
    q.close();
    return pairs;
}

bool storable(const QString& text) {
    return db::printableText(text);
}

} // namespace

GroupAdministration::GroupAdministration(AdminSession& session)
    : session_(session), transaction_(session.DM1.IBTransaction1) {}

// Rows are gathered locally and replace groups_ only on success; on failure groups_ is cleared
// rather than left stale.
bool GroupAdministration::laden_groups() {
    std::vector<GroupEntry> rows;
    const bool ok = runOperation(transaction_, Failure::report(kListFailed), [&] {
        db::Statement q(transaction_, QStringLiteral("select * from GROUPS order by GROUP_NAME"));
        for (bool row = q.open(); row; row = q.next())
            rows.push_back({q.field(QStringLiteral("GROUP_NR")).toInt(),
                            q.field(QStringLiteral("GROUP_NAME")).toString()});
        q.close();
    });
    groups_ = ok ? std::move(rows) : std::vector<GroupEntry>{};
    return ok;
}

int GroupAdministration::InsertGroup(const QString& typed) {
    // The right is checked first, then the name is trimmed, so a name of only spaces counts as
    // missing.
    if (!session_.requireMasterDataRight()) return 0;
    const QString name = typed.trimmed();
    if (name.isEmpty()) {
        Messages::warn(kNameMissing);
        return 0;
    }
    // Length uses the db layer's character count, not QString's length; non-printable text is
    // refused with the same message.
    if (db::characterCount(name) > kNameLength || !storable(name)) {
        Messages::warn(QStringLiteral("Der Gruppenname darf höchstens %1 Zeichen ohne Sonderzeichen haben!")
                           .arg(kNameLength));
        return 0;
    }
    int nr = 0;
    bool duplicate = false;
    std::exception_ptr failure;
    // Quiet because the message is chosen afterwards, from what the catch block recorded.
    const bool ok = runOperation(transaction_, Failure::quiet(), [&] {
        // The number is drawn from the generator before the insert; GEN_ID is not undone when the
        // insert later fails.
        db::Statement gen(transaction_,
                          QStringLiteral("SELECT GEN_ID(Gen_GROUP_NR, 1) NextId FROM RDB$DATABASE"));
        gen.open();
        nr = gen.field(0).toInt();
        gen.close();
        db::Statement ins(transaction_,
                          QStringLiteral("insert into GROUPS(GROUP_NR, GROUP_NAME) values(:val0, :val1)"));
        ins.set(0, nr).set(1, name);
        // The exception is recorded and rethrown, so runOperation still sees the failure and ok
        // becomes false.
        try {
            ins.execute();
        } catch (const db::DbError& e) {
            duplicate = e.hasCode(db::kUniqueKeyViolation);
            failure = std::current_exception();
            throw;
        }
    });
    if (!ok) {
        // Only a taken name is reported as a duplicate; anything else is a failed save.
        Messages::error(duplicate ? kExists : failure ? WithCause(kInsertFailed, failure) : kInsertFailed);
        return 0;
    }
    return nr;
}

bool GroupAdministration::DeleteGroup(int groupNr) {
    // 0 is the form's "no selection" value and is refused without a message.
    if (groupNr == 0 || !session_.requireMasterDataRight()) return false;
    int members = 0;
    const bool counted = runOperation(transaction_, Failure::report(kDeleteFailed), [&] {
        db::Statement q(transaction_,
                        QStringLiteral("select count(*) as anz from USERS WHERE USER_GROUP = :OLD_GROUP_NR"));
        q.set(QStringLiteral("OLD_GROUP_NR"), groupNr);
        // count(*) yields one row even when no user matches, so members is 0 for an empty group.
        if (q.open()) members = q.field(QStringLiteral("ANZ")).toInt();
        q.close();
    });
    if (!counted) return false;
    if (members > 0) {
        Messages::warn(kMembers);
        return false;
    }
    // The question is put only after the count shows the group is empty.
    if (!Messages::ask(QStringLiteral("Gruppe wirklich löschen?"))) return false;
    int deleted = 0;
    const bool done = runOperation(transaction_, Failure::report(kDeleteFailed), [&] {
        // Checked again with the delete: a user may have joined the group meanwhile.
        db::Statement del(transaction_,
                          QStringLiteral("delete from GROUPS where GROUP_NR = :OLD_GROUP_NR and not exists "
                                         "(select 1 from USERS where USER_GROUP = :OLD_GROUP_NR)"));
        del.set(QStringLiteral("OLD_GROUP_NR"), groupNr);
        del.execute();
        deleted = del.rowsAffected();
    });
    // When the statement succeeds but deletes no row, the member warning is shown.
    if (done && deleted == 0) Messages::warn(kMembers);
    return done && deleted > 0;
}

bool GroupAdministration::LoadVisibility() {
    // Cleared at the start so the flag reflects only the latest load or save.
    changedElsewhere_ = false;
    TGruppen graph;
    std::set<std::pair<int, int>> pairs;
    // The groups sorted by name and then number give the graph its positions, and so the matrix
    // order. Pairs whose numbers match no group are still added and keep their reachability.
    loaded_ = runOperation(transaction_, Failure::report(kLoadFailed), [&] {
        db::Statement groups(transaction_,
                             QStringLiteral("SELECT * FROM GROUPS ORDER BY GROUP_NAME, GROUP_NR"));
        for (bool row = groups.open(); row; row = groups.next())
            graph.AddGroup(groups.field(QStringLiteral("GROUP_NR")).toInt(),
                           groups.field(QStringLiteral("GROUP_NAME")).toString());
        groups.close();
        pairs = readStoredPairs(transaction_);
        for (const auto& [nr, seen] : pairs)
            graph.AddVisibility(nr, seen);
    });
    // On failure the graph and the read pairs are both emptied and loaded_ is false, which makes
    // SaveVisibility refuse.
    graph_ = loaded_ ? std::move(graph) : TGruppen{};
    readPairs_ = loaded_ ? std::move(pairs) : std::set<std::pair<int, int>>{};
    return loaded_;
}

bool GroupAdministration::SaveVisibility() {
    changedElsewhere_ = false;
    if (!loaded_ || !session_.requireMasterDataRight()) return false;
    // Computed before the operation; saving does not change the graph itself.
    const std::vector<Visibility> pairs = graph_.ReducedVisibility();
    bool changed = false;
    const bool saved = runOperation(transaction_, Failure::reportWithCause(kSaveFailed), [&] {
        // Only the pairs as they were read: another administrator's change is never undone.
        changed = readStoredPairs(transaction_) != readPairs_;
        // Returning early leaves the operation successful with nothing written; the code after
        // runOperation turns that into the changed-elsewhere path.
        if (changed) return;
        // The whole table is replaced inside the one operation: every row is deleted, then each
        // reduced pair is inserted with the current timestamp.
        db::Statement del(transaction_, QStringLiteral("DELETE FROM GROUPSVISIBILITY"));
        del.execute();
        db::Statement ins(
            transaction_,
            QStringLiteral("INSERT INTO GROUPSVISIBILITY(GRVS_N_NR,GRVS_N_VISNR,GRVS_TIMESTAMP) "
                           "VALUES(:GRVS_N_NR,:GRVS_N_VISNR,CURRENT_TIMESTAMP)"));
        for (const auto& [nr, seen] : pairs) {
            ins.set(QStringLiteral("GRVS_N_NR"), nr).set(QStringLiteral("GRVS_N_VISNR"), seen);
            ins.execute();
        }
    });
    if (saved && changed) {
        Messages::warn(ChangedElsewhereText(QStringLiteral("Die Sichtbarkeit der Gruppen wurde")));
        // The reload replaces the user's unsaved graph with the stored pairs and clears
        // changedElsewhere_, so the flag is set only after it.
        LoadVisibility();
        changedElsewhere_ = true;
        return false;
    }
    // After a successful save the table holds exactly the reduced pairs, so they become the
    // baseline for the next comparison.
    if (saved) readPairs_ = std::set<std::pair<int, int>>(pairs.begin(), pairs.end());
    return saved;
}

} // namespace hx::admin::groups
