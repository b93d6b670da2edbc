/*
 * Shows one user's bookings of one project in a read-only grid. The UserProjectDetail member does
 * the loading and builds the printout, and this window only turns the bookings into grid rows and
 * passes the notes box on to printing and export. The list is read on the first show, and the
 * export request points at the member's list instead of holding its own.
 */
#include "TFormAuswertung_UserProjDetail.h"

#include "Help.h"
#include "ReportPrinter.h"
#include "ShowExport.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace hx::admin::evaluation {

namespace {
// The grid's column indices in the order of the header list below; kMinuten names the one numeric
// column and kNotiz the wide note column.
enum Column { kDatum, kProjekt, kVon, kBis, kMinuten, kNotiz };
}

TFormAuswertung_UserProjDetail::TFormAuswertung_UserProjDetail(AdminSession& session, const Period& period,
                                                               int userNr, const QString& userName,
                                                               const ProjectChoice& project, QWidget* parent)
    : QDialog(parent), detail_(session, period, userNr, userName, project) {
    setObjectName(QStringLiteral("TFormAuswertung_UserProjDetail"));
    setWindowTitle(detail_.caption());
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(895, 575);
    auto* layout = new QVBoxLayout(this);
    grid = std::make_unique<EvaluationGrid>(
        QStringList{QStringLiteral("Datum"), QStringLiteral("Projekt"), QStringLiteral("Zeit von"),
                    QStringLiteral("Zeit bis"), QStringLiteral("Minuten"), QStringLiteral("Notiz")},
        QSet<int>{kMinuten}, "cxGrid1", this);
    grid->view()->setColumnWidth(kNotiz, 360);
    layout->addWidget(grid->view());

    auto* buttons = new QHBoxLayout;
    const DetailControls controls = MakeDetailControls(this);
    bDrucken = controls.drucken;
    bExport = controls.exportieren;
    CheckBoxNotizen = controls.notizen;
    buttons->addWidget(bDrucken);
    buttons->addWidget(bExport);
    buttons->addWidget(CheckBoxNotizen);
    buttons->addStretch();
    buttons->addWidget(controls.schliessen);
    layout->addLayout(buttons);

    connect(bDrucken, &QPushButton::clicked, this, &TFormAuswertung_UserProjDetail::DruckenClick);
    connect(bExport, &QPushButton::clicked, this, &TFormAuswertung_UserProjDetail::ExportClick);
    ui::BindHelpKey(this, ui::HelpTopic::AdminPeriodEvaluation);
}

void TFormAuswertung_UserProjDetail::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    laden();
}

void TFormAuswertung_UserProjDetail::laden() {
    detail_.load();
    std::vector<QStringList> texts;
    // Each row follows the Column order, so the enum and the header list must change together.
    for (const PeriodBooking& b : detail_.bookings())
        texts.push_back({b.day.toString(QStringLiteral("dd.MM.yyyy")), b.projectName,
                         b.zeitVon.toString(QStringLiteral("HH:mm:ss")),
                         b.zeitBis.toString(QStringLiteral("HH:mm:ss")), Hours(b.minutes), b.text});
    grid->setRows(std::move(texts));
}

DetailReport TFormAuswertung_UserProjDetail::report() const {
    return detail_.report(CheckBoxNotizen->isChecked());
}

void TFormAuswertung_UserProjDetail::DruckenClick() {
    const DetailReport r = report();
    ui::PrintReport(r.layout, r.table, r.header, this);
}

void TFormAuswertung_UserProjDetail::ExportClick() {
    exporting::ExportRequest r;
    r.mode = exporting::ModeUserProjectDetail;
    r.exportFrom = detail_.period().von.toString(QStringLiteral("dd.MM.yyyy"));
    r.exportTo = detail_.period().bis.toString(QStringLiteral("dd.MM.yyyy"));
    r.employeeName = detail_.userName();
    // The project name travels in rangeFrom; the export of this mode puts it in its third title
    // row after the word Projekt.
    r.rangeFrom = detail_.project().name;
    r.withNotes = CheckBoxNotizen->isChecked();
    // The request points at the member's list, so it is only valid while this window exists.
    r.bookings = &detail_.bookings();
    exporting::ShowExport(this, detail_.session(), std::move(r));
}

} // namespace hx::admin::evaluation
