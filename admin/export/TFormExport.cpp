#include "TFormExport.h"

#include "AdminSession.h"
#include "Messages.h"
#include "Operation.h"
#include "TTabellenKalkulation.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace hx::admin::exporting {

TFormExport::TFormExport(AdminSession& session, ExportRequest request, QWidget* parent)
    : QDialog(parent), session_(session), request_(std::move(request)) {
    setObjectName(QStringLiteral("TFormExport"));
    setWindowTitle(QStringLiteral("Projektdaten Exportieren"));
    setMinimumWidth(267); // wider where the choices need it in the desktop's font

    auto* target = new QGroupBox(QStringLiteral("Ausgabe"), this);
    auto* targetLayout = new QVBoxLayout(target);
    outputs_ = new QButtonGroup(this);
    const QString outputTexts[3] = {QStringLiteral("Textdatei"), QStringLiteral("MS Excel"),
                                    QStringLiteral("Open Office")};
    for (int i = 0; i < 3; ++i) {
        Ausgabe[i] = new QRadioButton(outputTexts[i], target);
        outputs_->addButton(Ausgabe[i], i);
        targetLayout->addWidget(Ausgabe[i]);
    }
    Ausgabe[1]->setChecked(true);

    bWeiter = new QPushButton(QStringLiteral("&Weiter"), this);
    bWeiter->setObjectName(QStringLiteral("bWeiter"));
    bWeiter->setDefault(true);
    bAbbruch = new QPushButton(QStringLiteral("A&bbruch"), this);
    bAbbruch->setObjectName(QStringLiteral("bAbbruch"));
    bAbbruch->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bWeiter);
    buttons->addWidget(bAbbruch);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Export ausgewählter Daten"), this));
    layout->addWidget(target);
    layout->addLayout(buttons);

    connect(bWeiter, &QPushButton::clicked, this, &TFormExport::bWeiterClick);
    connect(bAbbruch, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormExport::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void TFormExport::FormShow() {
    if (QAbstractButton* last = outputs_->button(session_.ExportChoice)) last->setChecked(true);
    ExportSettings settings;
    if (runOperation(session_.IBTransaction1,
                     Failure::report(QStringLiteral("(Fehler 970) Konfiguration kann nicht gelesen werden!")),
                     [&] { settings = LoadExportSettings(session_.IBTransaction1); }))
        request_.apply(settings);
}

void TFormExport::done(int result) {
    session_.ExportChoice = outputs_->checkedId();
    QDialog::done(result);
}

ExportOutput TFormExport::output() const {
    return ExportOutput(outputs_->checkedId());
}

QString TFormExport::chooseTextFile() {
    QFileDialog dialog(this, QStringLiteral("Horavia Export"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Textdateien (*.txt)"));
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

void TFormExport::bWeiterClick() {
    const ExportOutput out = output();
    const QString missing = MissingOfficeMessage(out, reports::office_verfuegbar());
    if (!missing.isEmpty()) {
        Messages::warn(missing);
        return;
    }
    const ExportDocument document = BuildExport(request_, out);
    if (document.dataRows == 0) {
        Messages::warn(kKeineDaten);
        reject();
        return;
    }
    QString fileName; // a spreadsheet goes to a new file of the exports folder
    if (out == ExportOutput::Textdatei) {
        fileName = chooseTextFile();
        if (fileName.isEmpty()) {
            reject();
            return;
        }
    }
    QProgressDialog progress(QStringLiteral("Die Daten werden exportiert ..."), QStringLiteral("Abbrechen"),
                             0, 1, this);
    progress.setObjectName(QStringLiteral("ExportProgress"));
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(progressAfterMs);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    const ExportOutcome outcome = WriteExport(document, out, fileName, [&progress](int done, int total) {
        progress.setMaximum(std::max(1, total));
        progress.setValue(done);
        return !progress.wasCanceled();
    });
    progress.reset();
    if (outcome == ExportOutcome::Written) accept();
}

} // namespace hx::admin::exporting
