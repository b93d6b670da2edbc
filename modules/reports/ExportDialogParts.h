#pragma once

#include <QString>
#include <array>
#include <functional>

class QButtonGroup;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QRadioButton;
class QWidget;

// The parts the export windows share.
namespace hx::ui {

// The group "Ausgabe": "Textdatei", "MS Excel" and "Open Office" (ids 0, 1 and 2 of group).
struct OutputChoice {
    QGroupBox* box = nullptr;
    QButtonGroup* group = nullptr;
    std::array<QRadioButton*, 3> buttons{};
};
OutputChoice MakeOutputChoice(QWidget* parent);

// "&Weiter" (the default button) and "A&bbruch" side by side.
struct ContinueButtons {
    QPushButton* weiter = nullptr;
    QPushButton* abbruch = nullptr;
    QHBoxLayout* layout = nullptr;
};
ContinueButtons MakeContinueButtons(QWidget* parent);

// The save dialog of an export ("Horavia Export") for a file of the extension: "txt" for text
// files; "xlsx" or "ods" start in the exports folder with a new name proposed. Empty when cancelled.
QString ChooseExportFile(QWidget* parent, const QString& extension);

// Called with the rows done and the rows in all; false cancels the export.
using ExportStep = std::function<bool(int done, int total)>;

// Runs an export under "Die Daten werden exportiert ..." with "Abbrechen", shown once it takes
// longer than minimumMs. The messages the export gives are held back until the progress is closed,
// so that none waits behind it.
void RunExportWithProgress(QWidget* parent, int minimumMs,
                           const std::function<void(const ExportStep&)>& work);

} // namespace hx::ui
