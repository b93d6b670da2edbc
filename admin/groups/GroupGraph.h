#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <utility>
#include <vector>

namespace hx::admin::groups {

// A pair (seeing group, seen group) of group numbers.
using Visibility = std::pair<int, int>;

// How one cell of the visibility matrix shows a pair.
enum class Cell {
    None,    // not seen
    Stored,  // seen directly: ticked, may be changed, stored
    Implied, // seen through other groups: ticked, fixed, not stored
};

// The group graph behind the visibility matrix: the groups in the order added and the direct
// visibility pairs. Visibility is transitive. The pairs to store are the reduction of the
// closure: between groups that see each other (a strongly connected component) one cycle through
// all of them, between components only the pairs that no other component lies between. Pairs
// through numbers that are no known group (a deleted group) still carry their reachability.
class TGruppen {
public:
    // Appends the group unless its number is known.
    void AddGroup(int nr, const QString& name);
    // Adds a direct pair; false when it was present already, or is a group seeing itself.
    bool AddVisibility(int nr, int seenNr);
    void ClearVisibility();

    int count() const { return int(numbers_.size()); }
    int number(int position) const { return numbers_[std::size_t(position)]; }
    const QString& name(int position) const { return names_[std::size_t(position)]; }
    // The position of a group number, -1 when unknown.
    int position(int nr) const { return positions_.value(nr, -1); }
    bool hasVisibility(int nr, int seenNr) const;

    // The numbers reachable from nr over one or more pairs (nr itself only on a cycle).
    QSet<int> ReachableGroups(int nr) const;
    // Per known group (by position): the known groups it sees, directly or through others.
    std::vector<QSet<int>> CloseTransitively() const;
    // The pairs between known groups that a save stores, sorted by position.
    std::vector<Visibility> ReducedVisibility() const;
    // The matrix as shown: [row][column] by position; the diagonal counts as Implied.
    std::vector<std::vector<Cell>> ComputeVisibilityMatrix() const;

private:
    std::vector<int> numbers_;
    std::vector<QString> names_;
    QHash<int, int> positions_;
    QHash<int, QSet<int>> visibility_; // direct pairs, by seeing number (known or not)
};

} // namespace hx::admin::groups
