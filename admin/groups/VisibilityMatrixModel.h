#pragma once

#include "GroupGraph.h"

#include <QAbstractTableModel>

namespace hx::admin::groups {

// The visibility matrix as a table of check cells: rows are the seeing groups, columns the seen
// ones. Stored pairs are ticked and may be changed; implied pairs and the diagonal are ticked and
// fixed. Changing a cell rebuilds the graph from the changeable ticked cells and shows the result.
class VisibilityMatrixModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit VisibilityMatrixModel(TGruppen& graph, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    Cell cell(int row, int column) const { return matrix_[std::size_t(row)][std::size_t(column)]; }
    // Shows the graph as it is now (after loading).
    void RefreshMatrix();

signals:
    void changed();

private:
    TGruppen& graph_;
    std::vector<std::vector<Cell>> matrix_;
};

} // namespace hx::admin::groups
