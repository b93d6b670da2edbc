/*
 * Keeps the groups in insertion order with a number-to-position index, and the direct pairs as
 * sets keyed by the seeing number. Reachability comes from a depth-first search per known group,
 * and CloseTransitively keeps only known targets. ReducedVisibility builds from that closure a
 * small set of pairs to store. ComputeVisibilityMatrix marks those pairs over the implied closure.
 */
#include "GroupGraph.h"

#include <algorithm>
#include <stack>

namespace hx::admin::groups {

void TGruppen::AddGroup(int nr, const QString& name) {
    // Duplicate numbers are ignored, so the first name given for a number is the one kept.
    if (positions_.contains(nr)) return;
    positions_.insert(nr, int(numbers_.size()));
    numbers_.push_back(nr);
    names_.push_back(name);
}

bool TGruppen::AddVisibility(int nr, int seenNr) {
    // Self-pairs are never stored; ComputeVisibilityMatrix marks the diagonal on its own.
    if (nr == seenNr) return false;
    // operator[] creates an empty set for a new seeing number; that number need not be a known
    // group.
    QSet<int>& seen = visibility_[nr];
    if (seen.contains(seenNr)) return false;
    seen.insert(seenNr);
    return true;
}

void TGruppen::ClearVisibility() {
    visibility_.clear();
}

bool TGruppen::hasVisibility(int nr, int seenNr) const {
    const auto it = visibility_.constFind(nr);
    return it != visibility_.constEnd() && it->contains(seenNr);
}

// Iterative depth-first search. nr is not put into reached at the start, so it appears only when a
// path leads back to it. Example: pairs 1→2 and 2→1 give {2, 1} from 1.
QSet<int> TGruppen::ReachableGroups(int nr) const {
    QSet<int> reached;
    std::stack<int> open;
    open.push(nr);
    while (!open.empty()) {
        const int current = open.top();
        open.pop();
        const auto it = visibility_.constFind(current);
        if (it == visibility_.constEnd()) continue;
        for (int next : *it)
            if (!reached.contains(next)) {
                reached.insert(next);
                open.push(next);
            }
    }
    return reached;
}

// Unknown numbers still serve as steps inside ReachableGroups but are dropped from each result
// set.
std::vector<QSet<int>> TGruppen::CloseTransitively() const {
    std::vector<QSet<int>> closure(numbers_.size());
    for (std::size_t i = 0; i < numbers_.size(); ++i)
        for (int nr : ReachableGroups(numbers_[i]))
            if (positions_.contains(nr)) closure[i].insert(nr);
    return closure;
}

std::vector<Visibility> TGruppen::ReducedVisibility() const {
    const int n = count();
    const std::vector<QSet<int>> closure = CloseTransitively();
    // reaches(i, j) takes positions and tells whether group i sees group j through the closure.
    auto reaches = [&](int i, int j) { return closure[std::size_t(i)].contains(numbers_[std::size_t(j)]); };

    // Components of groups that see each other, numbered by their first member.
    std::vector<int> component(std::size_t(n), -1);
    std::vector<std::vector<int>> members;
    // Each unassigned group starts a component, and every later unassigned group that it reaches,
    // and that reaches it back, joins that component. Mutual reachability is transitive, so
    // comparing with the first member is enough.
    for (int i = 0; i < n; ++i) {
        if (component[std::size_t(i)] >= 0) continue;
        const int c = int(members.size());
        members.push_back({i});
        component[std::size_t(i)] = c;
        for (int j = i + 1; j < n; ++j)
            if (component[std::size_t(j)] < 0 && reaches(i, j) && reaches(j, i)) {
                component[std::size_t(j)] = c;
                members.back().push_back(j);
            }
    }

    std::vector<Visibility> reduced;
    auto add = [&](int i, int j) {
        reduced.emplace_back(numbers_[std::size_t(i)], numbers_[std::size_t(j)]);
    };
    auto direct = [&](int i, int j) {
        return hasVisibility(numbers_[std::size_t(i)], numbers_[std::size_t(j)]);
    };

    // Inside a component: the administrator's own cycle when the direct pairs form exactly one
    // cycle through all members, else the members in matrix order, the last seeing the first.
    for (const std::vector<int>& group : members) {
        const std::size_t k = group.size();
        if (k < 2) continue;
        std::vector<int> next(k, -1);
        bool single = true;
        // next[a] records the member that a points to directly; a second direct target for a marks
        // the cycle as not single.
        for (std::size_t a = 0; a < k && single; ++a)
            for (std::size_t b = 0; b < k; ++b)
                if (a != b && direct(group[a], group[b])) {
                    if (next[a] >= 0) single = false;
                    next[a] = int(b);
                }
        // Each member has one successor: the walk from the first member must return after k steps.
        single = single && std::all_of(next.begin(), next.end(), [](int b) { return b >= 0; });
        if (single) {
            int at = 0;
            // Example with k = 3: next = {1, 2, 0} walks 0→1→2→0 and returns at step 3, so the
            // cycle is kept. next = {1, 0, 0} returns at step 2, so the fallback is used.
            for (std::size_t step = 1; step <= k; ++step) {
                at = next[std::size_t(at)];
                if (at == 0) {
                    single = step == k;
                    break;
                }
            }
            // If the walk loops among other members without reaching 0 within k steps, such as
            // next = {1, 2, 1}, the cycle is rejected.
            single = single && at == 0;
        }
        if (single) {
            for (std::size_t a = 0; a < k; ++a)
                add(group[a], group[std::size_t(next[a])]);
        } else {
            // The fallback chain follows position order and closes a cycle of k pairs. Example:
            // members at positions 0, 3 and 5 give 0→3, 3→5 and 5→0.
            for (std::size_t a = 0; a < k; ++a)
                add(group[a], group[(a + 1) % k]);
        }
    }

    // Between components: a pair unless another component lies between them; it joins the first
    // directly ticked pair of members, else the first members.
    const int m = int(members.size());
    auto componentReaches = [&](int c, int d) {
        return reaches(members[std::size_t(c)][0], members[std::size_t(d)][0]);
    };
    // Pairs between components form a transitive reduction of the component graph. c→d is kept
    // only when no third component e lies on a path c→e→d. Example: ticked 1→2, 2→3 and 1→3 store
    // only 1→2 and 2→3.
    for (int c = 0; c < m; ++c)
        for (int d = 0; d < m; ++d) {
            if (c == d || !componentReaches(c, d)) continue;
            bool between = false;
            for (int e = 0; e < m && !between; ++e)
                between = e != c && e != d && componentReaches(c, e) && componentReaches(e, d);
            if (between) continue;
            // The first members are used when no member of c directly ticks a member of d.
            int from = members[std::size_t(c)][0], to = members[std::size_t(d)][0];
            bool found = false;
            for (int i : members[std::size_t(c)]) {
                for (int j : members[std::size_t(d)])
                    if (direct(i, j)) {
                        from = i;
                        to = j;
                        found = true;
                        break;
                    }
                if (found) break;
            }
            add(from, to);
        }

    // Sorted by (seeing position, seen position), so the result follows matrix order whatever
    // order the components were found in.
    std::sort(reduced.begin(), reduced.end(), [this](const Visibility& a, const Visibility& b) {
        return std::pair(position(a.first), position(a.second)) <
               std::pair(position(b.first), position(b.second));
    });
    return reduced;
}

std::vector<std::vector<Cell>> TGruppen::ComputeVisibilityMatrix() const {
    const int n = count();
    const std::vector<QSet<int>> closure = CloseTransitively();
    std::vector<std::vector<Cell>> matrix(std::size_t(n), std::vector<Cell>(std::size_t(n), Cell::None));
    // The diagonal and the closure are marked Implied, then the reduced pairs overwrite their
    // cells as Stored, so ticked pairs dropped by the reduction show as Implied.
    for (int i = 0; i < n; ++i) {
        matrix[std::size_t(i)][std::size_t(i)] = Cell::Implied;
        for (int nr : closure[std::size_t(i)])
            if (nr != numbers_[std::size_t(i)])
                matrix[std::size_t(i)][std::size_t(position(nr))] = Cell::Implied;
    }
    for (const auto& [nr, seen] : ReducedVisibility())
        matrix[std::size_t(position(nr))][std::size_t(position(seen))] = Cell::Stored;
    return matrix;
}

} // namespace hx::admin::groups
