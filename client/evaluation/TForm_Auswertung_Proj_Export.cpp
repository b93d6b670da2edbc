/*
 * Lets the user pick one of four contents and an output format, then exports on "Weiter". The
 * radio buttons of each group carry ids that choice() and output() cast to ProjectExportChoice and
 * ProjectExportOutput. bWeiterClick reads the content first, then asks for a file name with the
 * extension of the chosen output, and writes the file under a progress display. The dialog closes
 * only when the result is Written.
 */
#include "TForm_Auswertung_Proj_Export.h"

#include "ExportDialogParts.h"
#include "Messages.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace hx::evaluation {

TForm_Auswertung_Proj_Export::TForm_Auswertung_Proj_Export(client::TDM1& dm, int userNr,
                                                           const ProjectTimeOverview& overview,
                                                           const SelectedProject& project, QWidget* parent)
    : QDialog(parent), dm_(dm), userNr_(userNr), overview_(overview), project_(project) {
    setObjectName(QStringLiteral("TForm_Auswertung_Proj_Export"));
    setWindowTitle(QStringLiteral("Projektdaten Exportieren"));
    setMinimumWidth(262); // wider where the choices need it in the desktop's font

    auto* data = new QGroupBox(QStringLiteral("Exportdaten"), this);
    auto* dataLayout = new QVBoxLayout(data);
    choices_ = new QButtonGroup(this);
    // Button ids 0 to 3 match the enum values, so choice() can cast checkedId() directly. The
    // first choice is preselected so that some id is always checked.
    for (int i = 0; i < 4; ++i) {
        Exportdaten[i] = new QRadioButton(ExportChoiceText(ProjectExportChoice(i)), data);
        choices_->addButton(Exportdaten[i], i);
        dataLayout->addWidget(Exportdaten[i]);
    }
    Exportdaten[0]->setChecked(true);

    const ui::OutputChoice target = ui::MakeOutputChoice(this);
    outputs_ = target.group;
    for (int i = 0; i < 3; ++i)
        Ausgabe[i] = target.buttons[i];
    // The first output is preselected so that output() has a checked id from the start.
    Ausgabe[0]->setChecked(true);
    const ui::ContinueButtons buttons = ui::MakeContinueButtons(this);
    bWeiter = buttons.weiter;
    bAbbruch = buttons.abbruch;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Export aus gewählten Zeitraum"), this));
    layout->addWidget(data);
    layout->addWidget(target.box);
    layout->addLayout(buttons.layout);

    connect(bWeiter, &QPushButton::clicked, this, &TForm_Auswertung_Proj_Export::bWeiterClick);
    connect(bAbbruch, &QPushButton::clicked, this, &QDialog::reject);
}

ProjectExportChoice TForm_Auswertung_Proj_Export::choice() const {
    return ProjectExportChoice(choices_->checkedId());
}

ProjectExportOutput TForm_Auswertung_Proj_Export::output() const {
    return ProjectExportOutput(outputs_->checkedId());
}

void TForm_Auswertung_Proj_Export::bWeiterClick() {
    const ProjectExportOutput out = output();
    // A list that cannot be read stops the export before any file is touched.
    const std::optional<ExportTable> table =
        ProjectExportContent(dm_, userNr_, choice(), overview_, project_);
    // An unreadable content leaves the dialog open without asking for a file.
    if (!table) return;

    // The extensions are indexed by the output value: 0 "txt", 1 "xlsx", 2 "ods".
    static const QString extensions[3] = {QStringLiteral("txt"), QStringLiteral("xlsx"),
                                          QStringLiteral("ods")};
    const QString fileName = ui::ChooseExportFile(this, extensions[int(out)]);
    // An empty name from the file dialog leaves the export window open.
    if (fileName.isEmpty()) return;

    // outcome stays Failed unless the write callback assigns another result, so only a completed
    // write closes the window.
    ExportOutcome outcome = ExportOutcome::Failed;
    ui::RunExportWithProgress(this, progressAfterMs, [&](const ui::ExportStep& step) {
        outcome = WriteProjectExport(*table, out, fileName, step);
    });
    if (outcome == ExportOutcome::Written) accept();
}

} // namespace hx::evaluation
