#pragma once

#include <QWidget>

class QAbstractItemModel;
class QGroupBox;
class QPushButton;
class QTableView;

namespace hx::ui {

// Two read-only lists side by side, what may still be assigned on the left and what is assigned
// on the right, with "Hin&zufügen" and "Ent&fernen" between them. The button or a double-click
// on a row asks for the row to move; the owner changes its data, reloads the models and may
// keep the current rows with keepRows().
class DualListWidget : public QWidget {
    Q_OBJECT
public:
    DualListWidget(const QString& availableTitle, QAbstractItemModel* available, const QString& ownTitle,
                   QAbstractItemModel* own, QWidget* parent = nullptr);

    // The current rows, -1 without one.
    int availableRow() const;
    int ownRow() const;
    // Selects the rows again after a reload, each clamped to its list.
    void keepRows(int availableRow, int ownRow);

    QGroupBox* availableBox;
    QGroupBox* ownBox;
    QTableView* availableGrid;
    QTableView* ownGrid;
    QPushButton* addButton;
    QPushButton* removeButton;

signals:
    // Only for an existing row.
    void addRequested(int availableRow);
    void removeRequested(int ownRow);
};

} // namespace hx::ui
