/*
 * Builds the export dialog from shared UI parts. On its first show it selects the session's
 * remembered output and applies the database's export settings to the request. On "Weiter" the
 * request becomes a document for the checked output, the user picks a file with that output's
 * extension, and the writing runs under a delayed progress display. However the dialog closes, the
 * checked output is stored back into the session.
 */
#include "TFormExport.h"

#include "AdminSession.h"
#include "ExportDialogParts.h"
#include "Messages.h"
#include "Operation.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace hx::admin::exporting {

TFormExport::TFormExport(AdminSession& session, ExportRequest request, QWidget* parent)
    : QDialog(parent), session_(session), request_(std::move(request)) {
    setObjectName(QStringLiteral("TFormExport"));
    setWindowTitle(QStringLiteral("Projektdaten Exportieren"));
    setMinimumWidth(267); // wider where the choices need it in the desktop's font

    const ui::OutputChoice target = ui::MakeOutputChoice(this);
    outputs_ = target.group;
    for (int i = 0; i < 3; ++i)
        Ausgabe[i] = target.buttons[i];
    // Ausgabe[1] is the default selection until FormShow finds a button for the session's last
    // choice.
    Ausgabe[1]->setChecked(true);
    const ui::ContinueButtons buttons = ui::MakeContinueButtons(this);
    bWeiter = buttons.weiter;
    bAbbruch = buttons.abbruch;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Export ausgewählter Daten"), this));
    layout->addWidget(target.box);
    layout->addLayout(buttons.layout);

    connect(bWeiter, &QPushButton::clicked, this, &TFormExport::bWeiterClick);
    connect(bAbbruch, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormExport::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // showEvent runs on every show; the flag limits FormShow to the first one, so a later show
    // neither resets the user's choice nor reapplies the settings.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void TFormExport::FormShow() {
    // An id with no button in the group leaves the current selection unchanged.
    if (QAbstractButton* last = outputs_->button(session_.ExportChoice)) last->setChecked(true);
    ExportSettings settings;
    // The settings are applied only when the read succeeded; on failure the error is reported and
    // the request stays as passed in.
    if (runOperation(session_.IBTransaction1,
                     Failure::report(QStringLiteral("(Fehler 970) Konfiguration kann nicht gelesen werden!")),
                     [&] { settings = LoadExportSettings(session_.IBTransaction1); }))
        request_.apply(settings);
}

void TFormExport::done(int result) {
    // done() is the common exit of accept, reject and Esc, so the choice is kept however the
    // dialog closes.
    session_.ExportChoice = outputs_->checkedId();
    QDialog::done(result);
}

ExportOutput TFormExport::output() const {
    return ExportOutput(outputs_->checkedId());
}

void TFormExport::bWeiterClick() {
    const ExportOutput out = output();
    const ExportDocument document = BuildExport(request_, out);
    // An empty result warns and closes the dialog as cancelled, without asking for a file.
    if (document.dataRows == 0) {
        Messages::warn(kKeineDaten);
        reject();
        return;
    }
    // Indexed by the output's value, so this order must match Ausgabe: text, Excel, Open Office.
    static const QString extensions[3] = {QStringLiteral("txt"), QStringLiteral("xlsx"),
                                          QStringLiteral("ods")};
    const QString fileName = ui::ChooseExportFile(this, extensions[int(out)]);
    // An empty name means the file dialog was cancelled; the export dialog closes as rejected.
    if (fileName.isEmpty()) {
        reject();
        return;
    }
    // Starts as Failed, so the dialog stays open unless the step assigns Written.
    ExportOutcome outcome = ExportOutcome::Failed;
    ui::RunExportWithProgress(this, progressAfterMs, [&](const ui::ExportStep& step) {
        outcome = WriteExport(document, out, fileName, step);
    });
    if (outcome == ExportOutcome::Written) accept();
}

} // namespace hx::admin::exporting
