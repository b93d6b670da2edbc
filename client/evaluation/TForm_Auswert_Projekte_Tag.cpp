/*
 * Builds the bookings window for one project over the overview's range: a six-column grid
 * (project, day, from, to, minutes, note) read from bookings_, the project total, a check box that
 * picks the print layout, and export, print and close buttons. The grid is filled once, on first
 * show, by laden_proj_tag. Unlike the other two windows it offers no further drill-down and no
 * double-click action. Export gets the same overview and project, and printing uses the identity
 * set by the opener before exec.
 */
#include "TForm_Auswert_Projekte_Tag.h"

#include "EvaluationFigures.h"
#include "Funktionen.h"
#include "Help.h"
#include "ReportPrinter.h"
#include "TForm_Auswertung_Proj_Export.h"
#include "TableModel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace hx::evaluation {

TForm_Auswert_Projekte_Tag::TForm_Auswert_Projekte_Tag(client::TDM1& dm, int userNr,
                                                       const ProjectTimeOverview& overview,
                                                       const SelectedProject& project, QWidget* parent)
    : QDialog(parent), dm_(dm), userNr_(userNr), overview_(overview),
      bookings_(dm, userNr, overview.range(), project) {
    setObjectName(QStringLiteral("TForm_Auswert_Projekte_Tag"));
    setWindowTitle(QStringLiteral("Auswertung Projekte / Detail"));
    resize(769, 527);

    model_ = new ui::ReadOnlyTableModel(
        {QStringLiteral("Projekt"), QStringLiteral("Datum"), QStringLiteral("Zeit von"),
         QStringLiteral("Zeit bis"), QStringLiteral("Minuten"), QStringLiteral("Notiz")},
        [this] { return int(bookings_.bookings().size()); },
        [this](int row, int column, int role) -> QVariant {
            if (role == Qt::TextAlignmentRole && column == 4) return ui::RightAligned();
            // Every column answers the display role, and only kNoteColumn also answers the tooltip
            // role. The tooltip goes through the same switch, so it shows what that column
            // displays.
            if (role != Qt::DisplayRole && !(role == Qt::ToolTipRole && column == kNoteColumn)) return {};
            const ProjectBooking& b = bookings_.bookings()[row];
            switch (column) {
            case 0:
                return b.projectName;
            case 1:
                return DateText(b.day);
            case 2:
                // The times are shown in 24-hour form with seconds, e.g. 08:05:00.
                return b.from.toString(QStringLiteral("hh:mm:ss"));
            case 3:
                return b.to.toString(QStringLiteral("hh:mm:ss"));
            case 4:
                return HoursText(b.minutes);
            default:
                return b.text;
            }
        },
        this);
    cxGrid1 = ui::NewGrid(model_, "cxGrid1", this);
    // The first five columns get fixed widths; the last one ("Notiz") stretches over the rest.
    const int widths[] = {160, 80, 70, 70, 60};
    for (int column = 0; column < 5; ++column)
        cxGrid1->setColumnWidth(column, widths[column]);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));

    auto button = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    // Read only when printing, to choose the layout.
    CheckBoxNotizen = new QCheckBox(QStringLiteral("Notizen drucken"), this);
    CheckBoxNotizen->setObjectName(QStringLiteral("CheckBoxNotizen"));
    bDrucken = button(QStringLiteral("&Drucken"), "bDrucken");
    bExport = button(QStringLiteral("E&xport"), "bExport");
    bSchliessen = button(QStringLiteral("&Schließen"), "bSchliessen");

    auto* total = new QHBoxLayout;
    total->addStretch();
    total->addWidget(new QLabel(QStringLiteral("Gesamtarbeitszeit Projekt:"), this));
    total->addWidget(Label4);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBoxNotizen);
    buttons->addWidget(bDrucken);
    buttons->addWidget(bExport);
    buttons->addStretch();
    buttons->addWidget(bSchliessen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cxGrid1, 1);
    layout->addLayout(total);
    layout->addLayout(buttons);

    connect(bExport, &QPushButton::clicked, this, &TForm_Auswert_Projekte_Tag::bExportClick);
    connect(bDrucken, &QPushButton::clicked, this, &TForm_Auswert_Projekte_Tag::bDruckenClick);
    connect(bSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    ui::BindHelpKey(this, ui::HelpTopic::ProjectTimes);
}

void TForm_Auswert_Projekte_Tag::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The bookings are loaded only on the first show.
    if (shown_) return;
    shown_ = true;
    laden_proj_tag();
}

void TForm_Auswert_Projekte_Tag::laden_proj_tag() {
    bookings_.laden_proj_tag();
    // The model reads bookings_ live, so it is reloaded after the load and before focusing the
    // first row.
    model_->reload();
    if (!bookings_.bookings().empty()) cxGrid1->setCurrentIndex(model_->index(0, 0));
    Label4->setText(TotalText(bookings_.hours()));
}

void TForm_Auswert_Projekte_Tag::bExportClick() {
    TForm_Auswertung_Proj_Export window(dm_, userNr_, overview_, bookings_.project(), this);
    window.exec();
}

void TForm_Auswert_Projekte_Tag::bDruckenClick() {
    // A checked box prints with "p_time_2a", otherwise with "p_time_2". The table and header are
    // the same for both layouts.
    ui::PrintReport(
        CheckBoxNotizen->isChecked() ? QStringLiteral("p_time_2a") : QStringLiteral("p_time_2"),
        BookingsReportTable(bookings_.bookings()),
        ReportHeaderValues(ReportHeader(bookings_.range(), identity_.firmaName1, identity_.firmaName2,
                                        identity_.loginName, bookings_.project(), bookings_.hours())),
        this);
}

} // namespace hx::evaluation
