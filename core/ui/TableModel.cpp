/*
 * A flat, read-only table model that owns no data: it asks its owner's callbacks for the row count
 * and for each cell in each role. Views pick up changes only when the owner calls reload after
 * changing the rows, or refreshRow after changing one row. NewGrid and FitColumns set up the views
 * that show such models.
 */
#include "TableModel.h"

#include <QHeaderView>
#include <QTableView>

namespace hx::ui {

ReadOnlyTableModel::ReadOnlyTableModel(QStringList headers, Rows rows, Cell cell, QObject* parent)
    : QAbstractTableModel(parent), headers_(std::move(headers)), rows_(std::move(rows)),
      cell_(std::move(cell)) {}

// An empty reset forces attached views to requery the row count and every cell from the callbacks.
void ReadOnlyTableModel::reload() {
    beginResetModel();
    endResetModel();
}

void ReadOnlyTableModel::refreshRow(int row) {
    // Covers every column of the row, e.g. with 4 captions indexes (row, 0) to (row, 3).
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int ReadOnlyTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a child level, which a flat table does not have.
    return parent.isValid() ? 0 : rows_();
}

int ReadOnlyTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(headers_.size());
}

QVariant ReadOnlyTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal display captions; value() yields an empty string for a section beyond the
    // captions.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return headers_.value(section);
    return {};
}

QVariant ReadOnlyTableModel::data(const QModelIndex& index, int role) const {
    // Guards against rows the owner removed before calling reload, so the cell callback only sees
    // rows within the current count.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    return cell_(index.row(), index.column(), role);
}

QTableView* NewGrid(QAbstractItemModel* model, const char* objectName, QWidget* parent) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(QString::fromLatin1(objectName));
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

void FitColumns(QTableView* grid, int wideColumn) {
    QHeaderView* header = grid->horizontalHeader();
    // Stretching the last section must be turned off, or it would fight the stretch given to the
    // wide column.
    header->setStretchLastSection(false);
    for (int column = 0; column < header->count(); ++column)
        header->setSectionResizeMode(column, column == wideColumn ? QHeaderView::Stretch
                                                                  : QHeaderView::ResizeToContents);
}

QVariant RightAligned() {
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace hx::ui
