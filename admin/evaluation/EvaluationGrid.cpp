/*
 * Builds the read-only text grids of the evaluation windows, the buttons every detail window
 * shares, and the blocking wait around a background load. EvaluationGrid keeps its rows in rows_,
 * and a ReadOnlyTableModel reads them live through two lambdas, so rows_ must be replaced before
 * the model reloads; column widths only grow. RunLoad starts a job on an EvaluationLoader,
 * disables the busy widget, runs a local event loop until finished(), then tells success from
 * cancel and failure.
 */
#include "EvaluationGrid.h"

#include "TableModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QEventLoop>
#include <QHeaderView>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>

namespace hx::admin::evaluation {

EvaluationGrid::EvaluationGrid(QStringList headers, QSet<int> numeric, const char* objectName,
                               QWidget* parent)
    : numeric_(std::move(numeric)) {
    model_ = new ui::ReadOnlyTableModel(
        std::move(headers), [this] { return int(rows_.size()); },
        [this](int row, int column, int role) -> QVariant {
            // Numeric columns are right-aligned on every row; any role other than alignment and
            // display stays empty.
            if (role == Qt::TextAlignmentRole && numeric_.contains(column)) return ui::RightAligned();
            if (role != Qt::DisplayRole) return {};
            // A row shorter than the headers leaves the rest blank, e.g. three texts under five
            // headers leave columns 3 and 4 empty.
            return column < rows_[row].size() ? rows_[row][column] : QString();
        },
        parent);
    view_ = ui::NewGrid(model_, objectName, parent);
    // With no rows yet, the headers alone set the first widths.
    fitColumns();
}

void EvaluationGrid::fitColumns() {
    // Wide enough for the header and the texts (up to a limit); a width set wider stays.
    constexpr int kTextLimit = 400;
    const QHeaderView* header = view_->horizontalHeader();
    const QAbstractItemView* cells = view_; // its size hint of a column is public
    for (int c = 0; c < model_->columnCount(); ++c) {
        const int needed =
            std::max(header->sectionSizeHint(c), std::min(cells->sizeHintForColumn(c), kTextLimit));
        // Widths only grow, so a column the user dragged wider, or an earlier fit, is kept.
        if (view_->columnWidth(c) < needed) view_->setColumnWidth(c, needed);
    }
}

void EvaluationGrid::setRows(std::vector<QStringList> rows) {
    rows_ = std::move(rows);
    // The model reads rows_ directly, so rows_ is replaced before the reload.
    model_->reload();
    fitColumns();
    if (!rows_.empty()) view_->selectRow(0);
}

int EvaluationGrid::currentRow() const {
    const int row = view_->currentIndex().row();
    // An invalid index (row -1), or a row past the end after fewer rows were set, gives -1.
    return row >= 0 && row < int(rows_.size()) ? row : -1;
}

DetailControls MakeDetailControls(QDialog* window) {
    DetailControls c;
    c.drucken = new QPushButton(QStringLiteral("&Drucken"), window);
    c.drucken->setObjectName(QStringLiteral("bDrucken"));
    c.exportieren = new QPushButton(QStringLiteral("E&xport"), window);
    c.exportieren->setObjectName(QStringLiteral("bExport"));
    c.notizen = new QCheckBox(QStringLiteral("Notizen drucken/exportieren"), window);
    c.notizen->setObjectName(QStringLiteral("CheckBoxNotizen"));
    c.notizen->setChecked(true);
    c.schliessen = new QPushButton(QStringLiteral("&Schließen"), window);
    QObject::connect(c.schliessen, &QPushButton::clicked, window, &QDialog::reject);
    return c;
}

bool RunLoad(EvaluationLoader& loader, EvaluationLoader::Job job, QWidget* busy, const Failure& failure) {
    // While another load runs this returns false at once, before anything is disabled.
    if (!loader.start(std::move(job))) return false;
    // Disabling moves the focus away; it comes back to the control the user had reached.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    busy->setEnabled(false);
    QProgressDialog progress(QStringLiteral("Die Auswertung wird geladen ..."), QStringLiteral("Abbrechen"),
                             0, 0, busy->window());
    progress.setObjectName(QStringLiteral("LoadProgress"));
    progress.setWindowTitle(QStringLiteral("Auswertung"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(1000);
    QObject::connect(&progress, &QProgressDialog::canceled, &loader, &EvaluationLoader::cancel);
    // Esc closes the dialog without a canceled() signal; it cancels too.
    QObject::connect(&progress, &QDialog::rejected, &loader, &EvaluationLoader::cancel);
    QEventLoop wait;
    QObject::connect(&loader, &EvaluationLoader::finished, &wait, &QEventLoop::quit);
    // The loop runs only while the thread exists; finished() quits it.
    if (loader.running()) wait.exec();
    progress.reset();
    busy->setEnabled(true);
    // The QPointer is null if the focused widget was destroyed meanwhile, and focus is restored
    // only inside busy.
    if (focused && busy->isAncestorOf(focused)) focused->setFocus(Qt::OtherFocusReason);
    // Checked before the error, so a cancelled load never shows a message.
    if (loader.cancelled()) return false;
    if (loader.error()) return handleOperationFailure(failure, loader.error());
    return true;
}

} // namespace hx::admin::evaluation
