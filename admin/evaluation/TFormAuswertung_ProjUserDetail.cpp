/*
 * Builds the project detail window from a period and a scope, reads its bookings on the first show
 * and again on every change of the sort choice, and passes the loaded list to the print preview
 * and the export. laden fills bookings_ and settings_ together, and report() and ExportClick read
 * only these two, so a printout or export always reflects the list as last loaded. The sort
 * combo's index is both the sort handed to the loader and the export's sortIndex, which the export
 * of several projects uses to decide whether rows are summed per project.
 */
#include "TFormAuswertung_ProjUserDetail.h"

#include "AdminSession.h"
#include "Help.h"
#include "PeriodReports.h"
#include "ReportPrinter.h"
#include "ShowExport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace hx::admin::evaluation {

namespace {

QLabel* newLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The hourglass while a list loads, also when the load fails.
struct WaitCursor {
    // Override cursors stack in Qt, so each construction is matched by one restore in the
    // destructor, which C++ also runs when laden is left by an exception.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TFormAuswertung_ProjUserDetail::TFormAuswertung_ProjUserDetail(AdminSession& session, const Period& period,
                                                               ProjectDetailScope scope, QWidget* parent)
    : QDialog(parent), session_(session), period_(period), scope_(std::move(scope)) {
    setObjectName(QStringLiteral("TFormAuswertung_ProjUserDetail"));
    setWindowTitle(QStringLiteral("Auswertung Projekt-Detailansicht"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1112, 504);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    // The period's dates are fixed for this window; they are written into the labels once and
    // never reread.
    LabelVon = newLabel(period_.von.toString(QStringLiteral("dd.MM.yyyy")), "LabelVon", this);
    LabelBis = newLabel(period_.bis.toString(QStringLiteral("dd.MM.yyyy")), "LabelBis", this);
    LabelUeberschrift = newLabel(scope_.heading(), "LabelUeberschrift", this);
    QFont bold = LabelUeberschrift->font();
    bold.setBold(true);
    LabelUeberschrift->setFont(bold);
    LabelName = newLabel(scope_.projectName, "LabelName", this);
    LabelName->setFont(bold);
    ComboBoxSortierung = new QComboBox(this);
    ComboBoxSortierung->setObjectName(QStringLiteral("ComboBoxSortierung"));
    // The sort names and the starting choice both come from the scope, so the offered orders can
    // differ by kind of scope; the index is set before the signal is connected below, so it starts
    // no load.
    ComboBoxSortierung->addItems(ProjectDetailSortNames(scope_));
    ComboBoxSortierung->setCurrentIndex(int(InitialProjectDetailSort(scope_)));
    top->addWidget(new QLabel(QStringLiteral("Datum von"), this));
    top->addWidget(LabelVon);
    top->addWidget(new QLabel(QStringLiteral("Datum bis"), this));
    top->addWidget(LabelBis);
    top->addSpacing(24);
    top->addWidget(LabelUeberschrift);
    top->addWidget(LabelName);
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("Sortierung"), this));
    top->addWidget(ComboBoxSortierung);
    layout->addLayout(top);

    // Column 7 is Minuten, the one index named in the set; the widths below use the same header
    // order, 3 for Name / Vorname, 6 for Art and 8 for Notiz.
    grid = std::make_unique<EvaluationGrid>(
        QStringList{QStringLiteral("Datum"), QStringLiteral("Projekt"), QStringLiteral("User Name"),
                    QStringLiteral("Name / Vorname"), QStringLiteral("Zeit von"), QStringLiteral("Zeit bis"),
                    QStringLiteral("Art"), QStringLiteral("Minuten"), QStringLiteral("Notiz")},
        QSet<int>{7}, "cxGridProjUserDetail", this);
    grid->view()->setColumnWidth(3, 140);
    grid->view()->setColumnWidth(6, 50);
    grid->view()->setColumnWidth(8, 320);
    layout->addWidget(grid->view(), 1);

    // The bounds limit only the list of all projects; a bound not chosen is not shown.
    const bool bounds = scope_.boundsApply();
    LabelProjektVon = newLabel(
        bounds && period_.lowerBound ? QStringLiteral("Projekt von  ") + period_.lowerBound->name : QString(),
        "LabelProjektVon", this);
    LabelProjektBis = newLabel(
        bounds && period_.upperBound ? QStringLiteral("Projekt bis  ") + period_.upperBound->name : QString(),
        "LabelProjektBis", this);
    LabelProjektVon->setVisible(!LabelProjektVon->text().isEmpty());
    LabelProjektBis->setVisible(!LabelProjektBis->text().isEmpty());
    auto* bottom = new QHBoxLayout;
    // MakeDetailControls supplies the print, export, notes and close controls that the other
    // detail windows build the same way.
    const DetailControls controls = MakeDetailControls(this);
    bDrucken = controls.drucken;
    bExport = controls.exportieren;
    CheckBoxNotizen = controls.notizen;
    bottom->addWidget(LabelProjektVon);
    bottom->addWidget(LabelProjektBis);
    bottom->addStretch();
    bottom->addWidget(CheckBoxNotizen);
    bottom->addWidget(bDrucken);
    bottom->addWidget(bExport);
    bottom->addWidget(controls.schliessen);
    layout->addLayout(bottom);

    connect(bDrucken, &QPushButton::clicked, this, &TFormAuswertung_ProjUserDetail::DruckenClick);
    connect(bExport, &QPushButton::clicked, this, &TFormAuswertung_ProjUserDetail::ExportClick);
    // The first load belongs to showEvent; without the shown_ guard a sort change before the
    // window appears would already read the database.
    connect(ComboBoxSortierung, &QComboBox::currentIndexChanged, this, [this] {
        if (shown_) laden();
    });
    ui::BindHelpKey(this, ui::HelpTopic::AdminPeriodEvaluation);
}

// Qt sends a show event each time the window is shown again, so shown_ limits the automatic load
// to the first one.
void TFormAuswertung_ProjUserDetail::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    laden();
}

int TFormAuswertung_ProjUserDetail::sortIndex() const {
    return ComboBoxSortierung->currentIndex();
}

bool TFormAuswertung_ProjUserDetail::notesTicked() const {
    return CheckBoxNotizen->isChecked();
}

void TFormAuswertung_ProjUserDetail::laden() {
    WaitCursor wait;
    // The old list and grid are cleared before reading, so a load that does not complete leaves an
    // empty window and an empty printout rather than the previous rows.
    bookings_.clear();
    grid->setRows({});
    // An index of -1, when the combo has no current item, is clamped to the first sort order.
    const auto sort = ProjectDetailSort(std::max(0, sortIndex()));
    std::vector<PeriodBooking> rows;
    runOperation(session_.IBTransaction1, Failure::raise(kProjectDetailFailed), [&] {
        // The settings are read with the same transaction as the rows; the printout header takes
        // its values from them.
        settings_ = LoadPeriodSettings(session_.IBTransaction1);
        rows = LoadProjectDetail(session_.IBTransaction1, period_, scope_, sort);
    });
    bookings_ = std::move(rows);
    std::vector<QStringList> texts;
    texts.reserve(bookings_.size());
    for (const PeriodBooking& b : bookings_)
        texts.push_back({b.day.toString(QStringLiteral("dd.MM.yyyy")), b.projectName, b.userName, b.nameFull,
                         b.zeitVon.toString(QStringLiteral("HH:mm:ss")),
                         b.zeitBis.toString(QStringLiteral("HH:mm:ss")), b.manuell, Hours(b.minutes),
                         b.text});
    grid->setRows(std::move(texts));
}

// The notes box only picks the layout; the table is always built from the whole bookings_ list,
// and the header from the period, the settings of the last laden and the scope's suffix.
TFormAuswertung_ProjUserDetail::Report TFormAuswertung_ProjUserDetail::report() const {
    return {notesTicked() ? kLayoutProjectDetailNotes : kLayoutProjectDetail, ProjectDetailReport(bookings_),
            ReportHeader(period_, settings_, ProjectDetailSuffix(scope_), {})};
}

void TFormAuswertung_ProjUserDetail::DruckenClick() {
    const Report r = report();
    ui::PrintReport(r.layout, r.table, r.header, this);
}

void TFormAuswertung_ProjUserDetail::ExportClick() {
    exporting::ExportRequest r;
    // One project with its price block; all projects or a main project in project groups.
    r.mode = scope_.kind == ProjectDetailScope::Kind::Project ? exporting::ModeProjectDetail
                                                              : exporting::ModeProjectsDetail;
    r.exportFrom = period_.von.toString(QStringLiteral("dd.MM.yyyy"));
    r.exportTo = period_.bis.toString(QStringLiteral("dd.MM.yyyy"));
    // projectName() is the scope's name, which the export of one project puts in its heading and
    // the export of several projects in its title.
    r.projectName = projectName();
    r.sortIndex = sortIndex();
    r.withNotes = notesTicked();
    // The request points at bookings_ instead of holding its own list, so it must not be used
    // after this window is gone.
    r.bookings = &bookings_;
    exporting::ShowExport(this, session_, std::move(r));
}

} // namespace hx::admin::evaluation
