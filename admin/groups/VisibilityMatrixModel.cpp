/*
 * Presents the group graph's visibility as a square check table in which row and column index the
 * same group position, mapped to names and numbers by the graph. The cell states come from a
 * cached matrix the graph computes; RefreshMatrix rebuilds that cache inside a model reset so
 * views drop their old state. Editing a cell rewrites the graph's stored pairs from the cache,
 * recomputes the cache and reports every cell as changed, then emits changed.
 */
#include "VisibilityMatrixModel.h"

namespace hx::admin::groups {

VisibilityMatrixModel::VisibilityMatrixModel(TGruppen& graph, QObject* parent)
    : QAbstractTableModel(parent), graph_(graph) {
    RefreshMatrix();
}

void VisibilityMatrixModel::RefreshMatrix() {
    beginResetModel();
    matrix_ = graph_.ComputeVisibilityMatrix();
    endResetModel();
}

int VisibilityMatrixModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invalid root index has rows; the matrix is square, so both counts
    // come from its size.
    return parent.isValid() ? 0 : int(matrix_.size());
}

int VisibilityMatrixModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(matrix_.size());
}

QVariant VisibilityMatrixModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const Cell c = cell(index.row(), index.column());
    // Every cell other than None shows ticked, whether stored, implied or on the diagonal.
    if (role == Qt::CheckStateRole) return c == Cell::None ? Qt::Unchecked : Qt::Checked;
    if (role == Qt::ToolTipRole)
        return QStringLiteral("%1 sieht %2").arg(graph_.name(index.row()), graph_.name(index.column()));
    return {};
}

QVariant VisibilityMatrixModel::headerData(int section, Qt::Orientation, int role) const {
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    // The orientation is ignored: both headers show the same group names by position.
    if (section < 0 || section >= graph_.count()) return {};
    return graph_.name(section);
}

Qt::ItemFlags VisibilityMatrixModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Without ItemIsEnabled an implied cell is drawn greyed and the view does not toggle it;
    // setData refuses it as well.
    if (cell(index.row(), index.column()) == Cell::Implied) return Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

bool VisibilityMatrixModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole) return false;
    const int row = index.row(), column = index.column();
    if (cell(row, column) == Cell::Implied) return false;
    const bool tick = value.toInt() == Qt::Checked;
    // No change, no rebuild: ticking an already stored cell or unticking an unticked one returns
    // false.
    if (tick == (cell(row, column) == Cell::Stored)) return false;
    // The relation is what the changeable ticked cells say, with this cell changed.
    graph_.ClearVisibility();
    const int n = int(matrix_.size());
    // Example: with cells (0,1) and (1,2) stored, unticking (0,1) adds only 1→2 back, so after the
    // recompute (0,1) and any cell implied only through it show None.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            if ((r == row && c == column) ? tick : cell(r, c) == Cell::Stored)
                graph_.AddVisibility(graph_.number(r), graph_.number(c));
    matrix_ = graph_.ComputeVisibilityMatrix();
    // The whole matrix is reported because a single change can alter implied cells anywhere.
    emit dataChanged(this->index(0, 0), this->index(n - 1, n - 1));
    emit changed();
    return true;
}

} // namespace hx::admin::groups
