#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>

class QTableView;
class QWidget;

namespace hx::ui {

// A read-only table over rows its owner keeps: the column captions, a function for the number of
// rows and one for a cell's value in a role. reload() after the rows changed.
class ReadOnlyTableModel : public QAbstractTableModel {
public:
    using Rows = std::function<int()>;
    using Cell = std::function<QVariant(int row, int column, int role)>;

    ReadOnlyTableModel(QStringList headers, Rows rows, Cell cell, QObject* parent);

    void reload();
    void refreshRow(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QStringList headers_;
    Rows rows_;
    Cell cell_;
};

// A grid over the model as the programs show lists: whole rows selected one at a time, no
// editing, no row numbers, the last column filling the width.
QTableView* NewGrid(QAbstractItemModel* model, const char* objectName, QWidget* parent);

// Every column of the grid as wide as its caption and contents, the wide column (a text or note)
// taking the rest of the width; they follow the rows shown.
void FitColumns(QTableView* grid, int wideColumn);

// Right-aligned, vertically centred: the alignment of number columns.
QVariant RightAligned();

} // namespace hx::ui
