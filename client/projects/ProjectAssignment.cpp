/*
 * Keeps the logged-in user's project assignment in memory and changes it in the database. One list
 * holds projects the user could still take, another the projects the user has. Assigning and
 * removing insert or delete `USERPROJ` rows and then reload both lists through `Load`, and
 * `LoadAvailable` reapplies the stored search text, so a reload keeps the filter. Shortcuts are
 * checked for uniqueness and updated within one transaction, and only the local row is patched
 * afterwards. Every database step runs through `runOperation`, whose `Failure` decides between a
 * message and silence; a failed read leaves its list empty.
 */
#include "ProjectAssignment.h"

#include "ClientDataModule.h"
#include "Messages.h"
#include "Operation.h"

#include <algorithm>

namespace hx::client {

// Built once on first use. The first entry is the empty text meaning "no shortcut", and the total
// is 1 + 10 + 17 + 26 = 54 entries.
const QStringList& ShortcutChoices() {
    static const QStringList choices = [] {
        QStringList list{QString()};
        for (int key : {2, 3, 4, 5, 6, 7, 8, 9, 11, 12})
            list << QStringLiteral("F%1").arg(key);
        for (QChar letter : QStringLiteral("BCDEFGHIJORSUVWXY"))
            list << QStringLiteral("Strg+") + letter;
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            list << QStringLiteral("Strg+Alt+") + QChar::fromLatin1(letter);
        return list;
    }();
    return choices;
}

ProjectAssignment::ProjectAssignment(TDM1& dm, int userNr) : dm_(dm), userNr_(userNr) {}

// Both lists are always read together, so a change made on one side shows on the other as well.
void ProjectAssignment::Load() {
    LoadAvailable();
    LoadOwn();
}

void ProjectAssignment::LoadAvailable() {
    std::vector<AvailableProject> rows;
    const bool read = runOperation(
        dm_.IBTransaction1, Failure::report(QStringLiteral("Projekte können nicht gelesen werden!")), [&] {
            db::Statement q(dm_.IBTransaction1,
                            QStringLiteral("select PROJ_NAME, PROJ_NR, PROJ_BESCHR from PROJ p\n"
                                           "where not exists(select u.USERPROJ_PROJ_NR from USERPROJ u where "
                                           "p.PROJ_NR = u.USERPROJ_PROJ_NR and u.USERPROJ_USER_NR = :var0) "
                                           "and PROJ_DELETED = 'N'\n"
                                           "and PROJ_INACTIV= 'N'\n"
                                           "order by UPPER(PROJ_NAME)"));
            q.set(QStringLiteral("var0"), userNr_);
            for (q.open(); !q.eof(); q.next())
                rows.push_back({q.field(QStringLiteral("PROJ_NR")).toInt(),
                                q.field(QStringLiteral("PROJ_NAME")).toString(),
                                q.field(QStringLiteral("PROJ_BESCHR")).toString()});
            q.close();
        });
    // When the read fails, rows gathered before the error are discarded and the list is shown
    // empty.
    all_ = read ? std::move(rows) : std::vector<AvailableProject>{};
    // Filters again with the text typed so far, so reloading after a change keeps the user's
    // search.
    ApplySearchFilter(searchText_);
}

void ProjectAssignment::LoadOwn() {
    std::vector<OwnProject> rows;
    const bool read = runOperation(
        dm_.IBTransaction2, Failure::report(QStringLiteral("Userprojekte können nicht gelesen werden!")),
        [&] {
            db::Statement q(
                dm_.IBTransaction2,
                QStringLiteral("select p.PROJ_NAME, u.USERPROJ_PROJ_NR,u.USERPROJ_SHORTCUT from PROJ p\n"
                               "left outer join USERPROJ u on p.PROJ_NR = u.USERPROJ_PROJ_NR\n"
                               "where  u.USERPROJ_USER_NR =:var0 and p.PROJ_DELETED = 'N' and "
                               "p.PROJ_INACTIV = 'N' \n"
                               "order by PROJ_NAME"));
            q.set(QStringLiteral("var0"), userNr_);
            for (q.open(); !q.eof(); q.next())
                rows.push_back({q.field(QStringLiteral("USERPROJ_PROJ_NR")).toInt(),
                                q.field(QStringLiteral("PROJ_NAME")).toString(),
                                q.field(QStringLiteral("USERPROJ_SHORTCUT")).toString()});
            q.close();
        });
    own_ = read ? std::move(rows) : std::vector<OwnProject>{};
}

bool ProjectAssignment::AssignProject(int projNr) {
    // A failed insert gives no message, only `false`; the lists are reloaded either way, so they
    // show what the database holds.
    const bool done = runOperation(dm_.IBTransaction1, Failure::quiet(), [&] {
        db::Statement q(dm_.IBTransaction1, QStringLiteral("insert into USERPROJ (USERPROJ_USER_NR, "
                                                           "USERPROJ_PROJ_NR)\nvalues(:val0, :val1)"));
        q.set(QStringLiteral("val0"), userNr_);
        q.set(QStringLiteral("val1"), projNr);
        q.execute();
    });
    Load();
    return done;
}

bool ProjectAssignment::UnassignProject(int projNr) {
    // Unlike assigning, a failed delete is reported with a message before `false` is returned.
    const bool done = runOperation(dm_.IBTransaction2, Failure::report(QStringLiteral("SQL Fehler")), [&] {
        db::Statement q(
            dm_.IBTransaction2,
            QStringLiteral("delete from USERPROJ\n"
                           "where USERPROJ_USER_NR = :OLD_USERPROJ_USER_NR and USERPROJ_PROJ_NR = "
                           ":OLD_USERPROJ_PROJ_NR"));
        q.set(QStringLiteral("OLD_USERPROJ_USER_NR"), userNr_);
        q.set(QStringLiteral("OLD_USERPROJ_PROJ_NR"), projNr);
        q.execute();
    });
    Load();
    return done;
}

ProjectAssignment::ShortcutOutcome ProjectAssignment::SetShortcut(int projNr, const QString& shortcut) {
    // The check and the update share this transaction, so both run within the same `runOperation`.
    db::Transaction& tr = dm_.IBTrans_Funktionen;
    bool taken = false;
    const bool done = runOperation(
        tr, Failure::report(QStringLiteral("Fehler(905), Vorgang konnte nicht abgeschlossen werden!")), [&] {
            // An empty text is never checked, so any number of projects may have no shortcut.
            if (!shortcut.isEmpty()) {
                // Only the same user's other projects count, so setting the project's own current
                // text again is stored rather than refused.
                db::Statement check(tr, QStringLiteral("select count(*) as anz from userproj u where "
                                                       "u.userproj_shortcut = :sc and u.userproj_proj_nr "
                                                       "<> :proj \nand u.USERPROJ_USER_NR = :user"));
                check.set(QStringLiteral("sc"), shortcut);
                check.set(QStringLiteral("proj"), projNr);
                check.set(QStringLiteral("user"), userNr_);
                check.open();
                taken = check.field(QStringLiteral("anz")).toInt() > 0;
                check.close();
                // Leaving the lambda skips the update, yet `runOperation` still succeeds; `done`
                // is then true and `taken` tells the two cases apart.
                if (taken) return;
            }
            db::Statement update(tr, QStringLiteral("update userproj set userproj_shortcut = :sc where  "
                                                    "userproj_proj_nr = :proj and USERPROJ_USER_NR = "
                                                    ":user"));
            update.set(QStringLiteral("sc"), shortcut);
            update.set(QStringLiteral("proj"), projNr);
            update.set(QStringLiteral("user"), userNr_);
            update.execute();
        });
    // A failure is checked first, because its message was already shown and `taken` may not have
    // been set.
    if (!done) return ShortcutOutcome::Failed;
    if (taken) {
        Messages::show(QStringLiteral("Shortcut bereits vergeben ! "));
        return ShortcutOutcome::Taken;
    }
    // Only the local copy is patched, without a reload, so the right list keeps its order and the
    // caller can redraw just that row.
    for (OwnProject& project : own_)
        if (project.nr == projNr) project.shortcut = shortcut;
    return ShortcutOutcome::Stored;
}

void ProjectAssignment::ApplySearchFilter(const QString& text) {
    searchText_ = text;
    filtered_.clear();
    // `copy_if` keeps the order of `all_`, so the filtered list stays sorted by name.
    std::copy_if(all_.begin(), all_.end(), std::back_inserter(filtered_),
                 [this](const AvailableProject& project) { return matches(project); });
}

// Example: the text "12" matches a project whose name or description contains "12", and also
// project number 12; the text "ab" can only match by name or description.
bool ProjectAssignment::matches(const AvailableProject& project) const {
    if (searchText_.isEmpty()) return true;
    // Compared as plain text: "%" and "_" are searched for, not wildcards.
    const QString upper = searchText_.toUpper();
    if (project.name.toUpper().contains(upper) || project.beschr.toUpper().contains(upper)) return true;
    bool isNumber = false;
    const int number = searchText_.toInt(&isNumber);
    return isNumber && project.nr == number;
}

// Letters A–Z and a–z, digits, German umlauts, ß and the listed punctuation; anything else, such
// as "+" or a tab, is refused.
bool ProjectAssignment::IsSearchCharacter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
           QStringView(u"ÄÖÜäöüß !%(),-./:;\\_").contains(c);
}

// A refused character leaves the search text and the filtered list unchanged.
bool ProjectAssignment::TypeSearchCharacter(QChar c) {
    if (!IsSearchCharacter(c)) return false;
    ApplySearchFilter(searchText_ + c);
    return true;
}

void ProjectAssignment::EraseSearchCharacter() {
    // `chopped(1)` drops the last character; an empty text stays as it is instead of being
    // filtered again.
    if (!searchText_.isEmpty()) ApplySearchFilter(searchText_.chopped(1));
}

} // namespace hx::client
