#pragma once

#include "ProjectTimeEvaluation.h"
#include "ProjectTimeExport.h"

#include <QDialog>

class QButtonGroup;
class QPushButton;
class QRadioButton;

namespace hx::client {
class TDM1;
}

namespace hx::evaluation {

// "Projektdaten Exportieren": writes one of the four contents of the range ("Exportdaten") as a text
// file or a spreadsheet ("Ausgabe") to the file the save dialog asks for (a spreadsheet in the
// exports folder with a new name proposed). "Weiter" runs the export and closes the window once
// the file is written; a failure or a cancel leave it open. Modal; Esc closes it.
class TForm_Auswertung_Proj_Export : public QDialog {
    Q_OBJECT
public:
    // project: the project of the "Gewähltes Projekt" choices (number 0: their lists are empty).
    TForm_Auswertung_Proj_Export(client::TDM1& dm, int userNr, const ProjectTimeOverview& overview,
                                 const SelectedProject& project, QWidget* parent = nullptr);

    ProjectExportChoice choice() const;
    ProjectExportOutput output() const;

    void bWeiterClick();

    QRadioButton* Exportdaten[4]; // in the order of ProjectExportChoice
    QRadioButton* Ausgabe[3];     // in the order of ProjectExportOutput
    QPushButton* bWeiter;
    QPushButton* bAbbruch;

    // How long the writing runs before its progress shows with a cancel button.
    int progressAfterMs = 1000;

private:
    client::TDM1& dm_;
    int userNr_;
    const ProjectTimeOverview& overview_;
    SelectedProject project_;
    QButtonGroup* choices_;
    QButtonGroup* outputs_;
};

} // namespace hx::evaluation
