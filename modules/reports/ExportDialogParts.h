#pragma once

#include <QString>
#include <array>
#include <memory>

class QButtonGroup;
class QGroupBox;
class QHBoxLayout;
class QProgressDialog;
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

// The save dialog of a text export ("Horavia Export", *.txt); empty when cancelled.
QString ChooseExportTextFile(QWidget* parent);

// "Die Daten werden exportiert ..." with "Abbrechen", shown once the export takes longer than
// minimumMs; it stays until reset.
std::unique_ptr<QProgressDialog> MakeExportProgress(QWidget* parent, int minimumMs);

} // namespace hx::ui
