#pragma once

#include "AdminSession.h"
#include "GroupGraph.h"

#include <QString>
#include <set>
#include <utility>
#include <vector>

namespace hx::admin::groups {

struct GroupEntry {
    int nr = 0;
    QString name;
};

// The groups and their visibility in the admin program, on the data module's IBTransaction1.
// Every write needs the full admin right; messages go through Messages.
class GroupAdministration {
public:
    static constexpr int kNameLength = 60;

    explicit GroupAdministration(AdminSession& session);

    // The groups by name; false (message shown, list empty) when the table cannot be read.
    bool laden_groups();
    const std::vector<GroupEntry>& groups() const { return groups_; }

    // Adds a group under the next generator number; its number, or 0 when refused or failed.
    int InsertGroup(const QString& name);
    // Deletes a group that no user belongs to, deleted users included, after asking. True when
    // it was deleted.
    bool DeleteGroup(int groupNr);

    // Reads the groups and the stored pairs into a new graph; false (message shown) on failure,
    // and a failed load is never saved.
    bool LoadVisibility();
    bool loaded() const { return loaded_; }
    TGruppen& graph() { return graph_; }
    const TGruppen& graph() const { return graph_; }
    // Replaces the stored pairs by the graph's reduced pairs in one transaction; false (message
    // shown, the old pairs kept) when refused or failed. Only pairs stored as LoadVisibility read
    // them are replaced; when they were changed elsewhere meanwhile, nothing is written, the
    // message says so, graph() holds the current pairs and changedElsewhere() is true until the
    // next load or save.
    bool SaveVisibility();
    bool changedElsewhere() const { return changedElsewhere_; }

private:
    AdminSession& session_;
    db::Transaction& transaction_;
    std::vector<GroupEntry> groups_;
    TGruppen graph_;
    bool loaded_ = false;
    std::set<std::pair<int, int>> readPairs_; // the stored pairs as LoadVisibility read them
    bool changedElsewhere_ = false;
};

} // namespace hx::admin::groups
