/*
 * Shows one day's evaluation of a user in a dialog with two tabs. The first shows the day's total,
 * pause, hours per project and a chart; the second shows the day's bookings with insert, change,
 * delete and note editing. All figures live in evaluation_, and both table models are reloaded
 * after each load. Choosing a tab loads that tab's page, and showing the dialog always loads the
 * overview. Every booking edit ends by reloading the details, which keeps the same booking
 * selected by its number while it still exists.
 */
#include "TFormAuswertung.h"

#include "BookingGrid.h"
#include "ClientBookingEditor.h"
#include "ClientDataModule.h"
#include "Help.h"
#include "Messages.h"
#include "ProjectHoursChart.h"
#include "TFormAuswertung_Change.h"
#include "TFormAuswertung_Insert.h"
#include "TFormNotiz.h"
#include "TableModel.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace hx::evaluation {

namespace {

// Read-only, whole-row, single selection, so the current row always stands for exactly one
// booking, which focusedBooking relies on.
void setUpGrid(QTableView* grid) {
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
}

// The grid of hours per project.
ui::ReadOnlyTableModel* newProjectsModel(const DayEvaluation& evaluation, QObject* parent) {
    // The lambdas hold the evaluation by reference and ask it for its size on every call. The
    // model therefore follows every reload, but it must not be used after evaluation_ is gone.
    return new ui::ReadOnlyTableModel(
        {QStringLiteral("Projekt"), QStringLiteral("Dauer (h)")},
        [&evaluation] { return int(evaluation.projects().size()); },
        [&evaluation](int row, int column, int role) -> QVariant {
            const ProjectTotal& p = evaluation.projects()[row];
            // Project names are cut to 40 characters; hours are formatted by HoursText and
            // right-aligned.
            if (role == Qt::DisplayRole) return column == 0 ? p.projectName.left(40) : HoursText(p.hours);
            if (role == Qt::TextAlignmentRole && column == 1) return ui::RightAligned();
            return {};
        },
        parent);
}

} // namespace

// editor_ is shared by the insert and change dialogs. evaluation_ already exists when the body
// builds the models that read from it.
TFormAuswertung::TFormAuswertung(client::TDM1& dm, int userNr, int changeDays, bool autoPause,
                                 QWidget* parent)
    : QDialog(parent), dm_(dm), evaluation_(dm, userNr, changeDays, autoPause),
      editor_(ClientBookingEditor(dm, userNr, changeDays)) {
    setObjectName(QStringLiteral("TFormAuswertung"));
    setWindowTitle(QStringLiteral("Tagesauswertung"));
    setFixedSize(786, 525);

    PageControl1 = new QTabWidget(this);
    TabUebersicht = new QWidget;
    TabDetails = new QWidget;
    PageControl1->addTab(TabUebersicht, QStringLiteral("Übersicht"));
    PageControl1->addTab(TabDetails, QStringLiteral("Details"));
    auto* main = new QVBoxLayout(this);
    main->addWidget(PageControl1);

    projectsModel_ = newProjectsModel(evaluation_, this);
    cxGrid1 = new QTableView(TabUebersicht);
    cxGrid1->setModel(projectsModel_);
    setUpGrid(cxGrid1);
    cxGrid1->setColumnWidth(0, 211);
    cxGrid1->setColumnWidth(1, 111);
    // The width is the two column widths plus a margin, so both columns fit and the rest of the
    // page goes to the chart.
    cxGrid1->setFixedWidth(211 + 111 + 24);
    auto* caption = new QLabel(QStringLiteral("Gesamtarbeitszeit heute:"), TabUebersicht);
    lStunden = new QLabel(QStringLiteral("0,00 Stunden"), TabUebersicht);
    lPause = new QLabel(QStringLiteral("0,00 Stunden"), TabUebersicht);
    QFont bold = lStunden->font();
    bold.setBold(true);
    lStunden->setFont(bold);
    lPause->setFont(bold);
    // The pause label stays hidden until a load reports a pause.
    lPause->hide();
    SpeedButtonKreis = new QToolButton(TabUebersicht);
    SpeedButtonKreis->setText(QStringLiteral("Kreis"));
    SpeedButtonKreis->setToolTip(QStringLiteral("Kreisdiagramm"));
    SpeedButtonBalken = new QToolButton(TabUebersicht);
    SpeedButtonBalken->setText(QStringLiteral("Balken"));
    SpeedButtonBalken->setToolTip(QStringLiteral("Balkendiagramm"));
    DBChart1 = new ProjectHoursChart(TabUebersicht);

    auto* overview = new QHBoxLayout(TabUebersicht);
    overview->addWidget(cxGrid1);
    auto* right = new QVBoxLayout;
    right->addWidget(caption);
    right->addWidget(lStunden);
    right->addWidget(lPause);
    auto* chartButtons = new QHBoxLayout;
    chartButtons->addWidget(SpeedButtonKreis);
    chartButtons->addWidget(SpeedButtonBalken);
    chartButtons->addStretch();
    right->addLayout(chartButtons);
    right->addWidget(DBChart1, 1);
    overview->addLayout(right, 1);

    bookingsModel_ = NewBookingGridModel(
        evaluation_.details(), {QStringLiteral("Datum von"), QStringLiteral("Dauer in Min."), 40, 100}, this);
    cxGrid2 = new QTableView(TabDetails);
    cxGrid2->setModel(bookingsModel_);
    setUpGrid(cxGrid2);
    ui::FitColumns(cxGrid2, kBookingNote);
    // Lets eventFilter catch Return and Enter on the bookings grid.
    cxGrid2->installEventFilter(this);
    bEinfuegen = new QPushButton(QStringLiteral("&Einfügen"), TabDetails);
    bAendern = new QPushButton(QStringLiteral("&Ändern"), TabDetails);
    bLoeschen = new QPushButton(QStringLiteral("&Löschen"), TabDetails);
    SpeedButtonNotiz = new QToolButton(TabDetails);
    SpeedButtonNotiz->setText(QStringLiteral("Notiz"));
    SpeedButtonNotiz->setToolTip(QStringLiteral("Notiz ändern"));
    bSchliessen = new QPushButton(QStringLiteral("&Schließen"), TabDetails);
    // With auto-default off, none of these buttons becomes the dialog's default, so Enter in the
    // grid is not taken as a button press.
    for (QPushButton* button : {bEinfuegen, bAendern, bLoeschen, bSchliessen})
        button->setAutoDefault(false);

    auto* details = new QVBoxLayout(TabDetails);
    details->addWidget(cxGrid2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bEinfuegen);
    buttons->addWidget(bAendern);
    buttons->addWidget(bLoeschen);
    buttons->addWidget(SpeedButtonNotiz);
    buttons->addStretch();
    buttons->addWidget(bSchliessen);
    details->addLayout(buttons);

    // Each tab switch reloads the page now shown; index 0 is the overview.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0)
            laden_tag_uebersicht();
        else
            laden_tag_details();
    });
    connect(SpeedButtonKreis, &QToolButton::clicked, DBChart1, &ProjectHoursChart::showPie);
    connect(SpeedButtonBalken, &QToolButton::clicked, DBChart1, &ProjectHoursChart::showBars);
    connect(bEinfuegen, &QPushButton::clicked, this, &TFormAuswertung::bEinfuegenClick);
    connect(bAendern, &QPushButton::clicked, this, &TFormAuswertung::bAendernClick);
    connect(bLoeschen, &QPushButton::clicked, this, &TFormAuswertung::bLoeschenClick);
    connect(SpeedButtonNotiz, &QToolButton::clicked, this, &TFormAuswertung::NotizClick);
    connect(bSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    // The clicked cell becomes current first because the handlers act on focusedBooking. The note
    // column opens the note; any other column opens the change dialog.
    connect(cxGrid2, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        cxGrid2->setCurrentIndex(index);
        if (index.column() == kBookingNote)
            NotizClick();
        else
            bAendernClick();
    });
    ui::BindHelpKey(this, ui::HelpTopic::DayEvaluation);
}

TFormAuswertung::~TFormAuswertung() = default;

// Setting page 0 emits currentChanged, which loads the page. When page 0 is already current, no
// signal comes, so the load is called directly and the overview loads exactly once either way.
void TFormAuswertung::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (PageControl1->currentIndex() != 0)
        PageControl1->setCurrentIndex(0); // loads the page
    else
        laden_tag_uebersicht();
}

void TFormAuswertung::laden_tag_uebersicht() {
    // The day is always evaluation_.today(); the labels, the model and the chart are updated only
    // after the load.
    evaluation_.laden_tag_uebersicht(evaluation_.today());
    lStunden->setText(HoursText(evaluation_.hours()) + QStringLiteral(" Stunden"));
    // The pause label shows only when the evaluation gives a pause, and its text is set only then.
    lPause->setVisible(evaluation_.pause().has_value());
    if (evaluation_.pause())
        lPause->setText(HoursText(*evaluation_.pause()) + QStringLiteral(" h Pausenabzug"));
    projectsModel_->reload();
    DBChart1->setHours(evaluation_.chart());
}

void TFormAuswertung::laden_tag_details() {
    // The focused booking's number is taken before the load, because the load replaces the list
    // the pointer points into.
    const DayBooking* focused = focusedBooking();
    const int dataNr = focused ? focused->dataNr : 0;
    evaluation_.laden_tag_details(evaluation_.today());
    bookingsModel_->reload();
    const auto& details = evaluation_.details();
    const auto found = std::find_if(details.begin(), details.end(),
                                    [dataNr](const DayBooking& b) { return b.dataNr == dataNr; });
    // After the reload, the same booking is selected again by its number. When it is gone, or none
    // was focused, row 0 is selected; an empty list selects nothing.
    if (!details.empty())
        cxGrid2->setCurrentIndex(
            bookingsModel_->index(found != details.end() ? int(found - details.begin()) : 0, 0));
}

// The pointer points into evaluation_.details() and is valid only until the next load, so every
// caller uses it before calling laden_tag_details.
const DayBooking* TFormAuswertung::focusedBooking() const {
    const int row = cxGrid2->currentIndex().row();
    return row >= 0 && row < int(evaluation_.details().size()) ? &evaluation_.details()[row] : nullptr;
}

void TFormAuswertung::bEinfuegenClick() {
    {
        TFormAuswertung_Insert insert(editor_, this);
        insert.setDay(evaluation_.today());
        // While the insert dialog stays open, each inserted booking reloads the details if that
        // tab is visible.
        connect(&insert, &TFormAuswertung_Insert::inserted, this, [this] {
            if (PageControl1->currentWidget() == TabDetails) laden_tag_details();
        });
        insert.exec();
    }
    laden_tag_details();
}

void TFormAuswertung::bAendernClick() {
    const DayBooking* booking = focusedBooking();
    if (!booking) return;
    {
        // The dialog takes booking->ref() at construction; the pointer is not used after exec.
        TFormAuswertung_Change change(editor_, booking->ref(), this);
        change.exec();
    }
    laden_tag_details();
}

void TFormAuswertung::bLoeschenClick() {
    const DayBooking* booking = focusedBooking();
    if (!booking) return;
    // The result is not needed here: the list is reloaded whether the booking was deleted or not.
    evaluation_.buchung_loeschen(*booking);
    laden_tag_details();
}

void TFormAuswertung::NotizClick() {
    const DayBooking* booking = focusedBooking();
    if (!booking) return;
    {
        // The note is edited in IBTransaction1, keyed by the booking's number, with the project
        // name passed along.
        TFormNotiz note(dm_.IBTransaction1, booking->projectName, booking->dataNr, this);
        note.exec();
    }
    laden_tag_details();
}

bool TFormAuswertung::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cxGrid2 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Return or Enter checks the focused booking's times through DayEvaluation::checkTimes
            // and then reloads the details. Returning true keeps the key from being handled any
            // further.
            if (const DayBooking* booking = focusedBooking()) DayEvaluation::checkTimes(*booking);
            laden_tag_details();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace hx::evaluation
