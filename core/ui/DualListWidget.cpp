/*
 * Builds the two grids inside group boxes, with the add and remove buttons between them. Button
 * clicks and double-clicks become addRequested or removeRequested carrying the current row. The
 * widget never changes the models itself: the owner acts on the signal, reloads the models and
 * calls keepRows to set the current rows again.
 */
#include "DualListWidget.h"

#include "TableModel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace hx::ui {

namespace {

int currentRow(const QTableView* grid) {
    const QModelIndex current = grid->currentIndex();
    // -1 when the grid has no current index, which requestAdd and requestRemove treat as nothing
    // to do.
    return current.isValid() ? current.row() : -1;
}

// Clamps to the last row: row 5 in a list that now has 3 rows selects row 2. An empty list or a
// row of -1 leaves the grid's current index untouched.
void selectRow(QTableView* grid, int row) {
    const int rows = grid->model()->rowCount();
    if (rows == 0 || row < 0) return;
    grid->setCurrentIndex(grid->model()->index(std::min(row, rows - 1), 0));
}

} // namespace

DualListWidget::DualListWidget(const QString& availableTitle, QAbstractItemModel* available,
                               const QString& ownTitle, QAbstractItemModel* own, QWidget* parent)
    : QWidget(parent) {
    availableGrid = NewGrid(available, "availableGrid", this);
    ownGrid = NewGrid(own, "ownGrid", this);
    for (QTableView* grid : {availableGrid, ownGrid})
        grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    availableBox = new QGroupBox(availableTitle, this);
    (new QVBoxLayout(availableBox))->addWidget(availableGrid);
    ownBox = new QGroupBox(ownTitle, this);
    (new QVBoxLayout(ownBox))->addWidget(ownGrid);

    addButton = new QPushButton(QStringLiteral("Hin&zufügen"), this);
    addButton->setObjectName(QStringLiteral("addButton"));
    removeButton = new QPushButton(QStringLiteral("Ent&fernen"), this);
    removeButton->setObjectName(QStringLiteral("removeButton"));
    for (QPushButton* button : {addButton, removeButton})
        button->setAutoDefault(false);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(addButton);
    buttons->addWidget(removeButton);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Both lists get stretch 1 and so share the width equally; the buttons take only their own
    // size.
    layout->addWidget(availableBox, 1);
    layout->addLayout(buttons);
    layout->addWidget(ownBox, 1);

    // The row check makes the signals carry only existing rows.
    const auto requestAdd = [this] {
        if (const int row = availableRow(); row >= 0) emit addRequested(row);
    };
    const auto requestRemove = [this] {
        if (const int row = ownRow(); row >= 0) emit removeRequested(row);
    };
    connect(addButton, &QPushButton::clicked, this, requestAdd);
    connect(removeButton, &QPushButton::clicked, this, requestRemove);
    connect(availableGrid, &QTableView::doubleClicked, this, [this, requestAdd](const QModelIndex& index) {
        // Making the clicked row current first ensures requestAdd reads that row and not the one
        // that was current before.
        availableGrid->setCurrentIndex(index);
        requestAdd();
    });
    connect(ownGrid, &QTableView::doubleClicked, this, [this, requestRemove](const QModelIndex& index) {
        ownGrid->setCurrentIndex(index);
        requestRemove();
    });
}

int DualListWidget::availableRow() const {
    return currentRow(availableGrid);
}

int DualListWidget::ownRow() const {
    return currentRow(ownGrid);
}

void DualListWidget::keepRows(int availableRow, int ownRow) {
    selectRow(availableGrid, availableRow);
    selectRow(ownGrid, ownRow);
}

} // namespace hx::ui
