#pragma once

#include "EvaluationLoader.h"
#include "Operation.h"

#include <QSet>
#include <QStringList>
#include <vector>

class QCheckBox;
class QDialog;
class QPushButton;
class QTableView;
class QWidget;

namespace hx::ui {
class ReadOnlyTableModel;
}

namespace hx::admin::evaluation {

// A read-only grid of an evaluation page over rows of texts; the numeric columns right-aligned.
class EvaluationGrid {
public:
    EvaluationGrid(QStringList headers, QSet<int> numeric, const char* objectName, QWidget* parent);

    void setRows(std::vector<QStringList> rows);
    const std::vector<QStringList>& rows() const { return rows_; }
    QTableView* view() const { return view_; }
    int currentRow() const;

private:
    void fitColumns();

    std::vector<QStringList> rows_;
    QSet<int> numeric_;
    ui::ReadOnlyTableModel* model_;
    QTableView* view_;
};

// What every detail window has: "&Drucken", "E&xport", "Notizen drucken/exportieren" (ticked) and
// "&Schließen", which closes the window.
struct DetailControls {
    QPushButton* drucken;
    QPushButton* exportieren;
    QCheckBox* notizen;
    QPushButton* schliessen;
};
DetailControls MakeDetailControls(QDialog* window);

// Runs a load in the background while busy is disabled. A load that takes longer than a second
// shows its progress with "Abbrechen". True when it completed; a failure is handled as failure
// says, a cancelled load gives false without a message.
bool RunLoad(EvaluationLoader& loader, EvaluationLoader::Job job, QWidget* busy, const Failure& failure);

} // namespace hx::admin::evaluation
