/*
 * Builds the per-day window for one project: a three-column grid of days read from days_ through a
 * read-only model, the project total, and buttons for bookings, export, print and close. days_ is
 * built from the overview's range and the chosen project and is filled once, on first show, by
 * laden_proj_detail. The overview is held by reference, so it must outlive this window; the opener
 * keeps it during exec. The bookings and export windows get the same overview and days_.project(),
 * and printing uses the identity set by the opener before exec.
 */
#include "TForm_Auswert_Projekte_Detail.h"

#include "EvaluationFigures.h"
#include "Funktionen.h"
#include "Help.h"
#include "ReportPrinter.h"
#include "TForm_Auswert_Projekte_Tag.h"
#include "TForm_Auswertung_Proj_Export.h"
#include "TableModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace hx::evaluation {

TForm_Auswert_Projekte_Detail::TForm_Auswert_Projekte_Detail(client::TDM1& dm, int userNr,
                                                             const ProjectTimeOverview& overview,
                                                             const SelectedProject& project, QWidget* parent)
    : QDialog(parent), dm_(dm), userNr_(userNr), overview_(overview),
      days_(dm, userNr, overview.range(), project) {
    setObjectName(QStringLiteral("TForm_Auswert_Projekte_Detail"));
    setWindowTitle(QStringLiteral("Auswertung Projekt / Zeitraum"));
    resize(772, 524);

    model_ = new ui::ReadOnlyTableModel(
        {QStringLiteral("Datum"), QStringLiteral("Projekt"), QStringLiteral("Stunden")},
        [this] { return int(days_.days().size()); },
        [this](int row, int column, int role) -> QVariant {
            // Only "Stunden" is right-aligned; every role other than display and that alignment
            // stays empty.
            if (role == Qt::TextAlignmentRole && column == 2) return ui::RightAligned();
            if (role != Qt::DisplayRole) return {};
            const ProjectDay& d = days_.days()[row];
            switch (column) {
            case 0:
                return DateText(d.day);
            case 1:
                return d.projectName;
            // The default branch serves column 2, the last of the three.
            default:
                return HoursText(d.hours);
            }
        },
        this);
    cxGrid1 = ui::NewGrid(model_, "cxGrid1", this);
    cxGrid1->setColumnWidth(0, 100);
    cxGrid1->setColumnWidth(1, 465);
    cxGrid1->setColumnWidth(2, 76);
    // Fixed widths of 100 + 465 + 76, with no stretching.
    cxGrid1->horizontalHeader()->setStretchLastSection(false);
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));

    auto button = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // No button becomes the dialog's default, so Return presses none of them.
        b->setAutoDefault(false);
        return b;
    };
    bDetailansicht = button(QStringLiteral("Detail&ansicht"), "bDetailansicht");
    bExport = button(QStringLiteral("E&xport"), "bExport");
    bDrucken = button(QStringLiteral("&Drucken"), "bDrucken");
    bSchliessen = button(QStringLiteral("&Schließen"), "bSchliessen");

    auto* total = new QHBoxLayout;
    total->addStretch();
    total->addWidget(new QLabel(QStringLiteral("Gesamtarbeitszeit Projekt:"), this));
    total->addWidget(Label4);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bDetailansicht);
    buttons->addWidget(bExport);
    buttons->addWidget(bDrucken);
    buttons->addStretch();
    buttons->addWidget(bSchliessen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cxGrid1, 1);
    layout->addLayout(total);
    layout->addLayout(buttons);

    connect(bDetailansicht, &QPushButton::clicked, this, &TForm_Auswert_Projekte_Detail::bDetailansichtClick);
    connect(bExport, &QPushButton::clicked, this, &TForm_Auswert_Projekte_Detail::bExportClick);
    connect(bDrucken, &QPushButton::clicked, this, &TForm_Auswert_Projekte_Detail::bDruckenClick);
    connect(bSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    // The bookings window takes days_.project(), not the clicked row, so any row opens the same
    // bookings.
    connect(cxGrid1, &QTableView::doubleClicked, this, &TForm_Auswert_Projekte_Detail::bDetailansichtClick);
    ui::BindHelpKey(this, ui::HelpTopic::ProjectTimes);
}

void TForm_Auswert_Projekte_Detail::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Loads only on the first show, not again on a later one.
    if (shown_) return;
    shown_ = true;
    laden_proj_detail();
}

void TForm_Auswert_Projekte_Detail::laden_proj_detail() {
    days_.laden_proj_detail();
    // The model reads days_ live, so it is reloaded after the load and before focusing the first
    // row.
    model_->reload();
    if (!days_.days().empty()) cxGrid1->setCurrentIndex(model_->index(0, 0));
    Label4->setText(TotalText(days_.hours()));
}

void TForm_Auswert_Projekte_Detail::bDetailansichtClick() {
    TForm_Auswert_Projekte_Tag window(dm_, userNr_, overview_, days_.project(), this);
    window.setReportIdentity(identity_);
    window.exec();
}

void TForm_Auswert_Projekte_Detail::bExportClick() {
    TForm_Auswertung_Proj_Export window(dm_, userNr_, overview_, days_.project(), this);
    window.exec();
}

void TForm_Auswert_Projekte_Detail::bDruckenClick() {
    // Same layout as the overview's print, but with the days as rows, this project in the header
    // and the project's total as the sum.
    ui::PrintReport(QStringLiteral("p_time_1"), DaysReportTable(days_.days()),
                    ReportHeaderValues(ReportHeader(days_.range(), identity_.firmaName1, identity_.firmaName2,
                                                    identity_.loginName, days_.project(), days_.hours())),
                    this);
}

} // namespace hx::evaluation
