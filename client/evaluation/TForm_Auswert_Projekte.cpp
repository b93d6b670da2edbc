/*
 * Builds the project overview window: two masked date fields, each with a calendar pop-up, a
 * two-column grid of hours per project, the range total, and buttons for the days view, export,
 * print and close. The grid reads its rows straight from overview_ through a read-only model, so
 * each read of the range goes through laden_projekte_zeitraum, which loads overview_, reloads the
 * model, focuses the first row and sets the total label. The first show fills both fields with
 * today and loads. After that, a valid date left in a field or a day clicked in a calendar loads
 * again. The days and export windows get this same overview_ and the focused project.
 */
#include "TForm_Auswert_Projekte.h"

#include "Clock.h"
#include "EvaluationFigures.h"
#include "Funktionen.h"
#include "Help.h"
#include "ReportPrinter.h"
#include "TForm_Auswert_Projekte_Detail.h"
#include "TForm_Auswertung_Proj_Export.h"
#include "TableModel.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <QWidgetAction>

namespace hx::evaluation {

TForm_Auswert_Projekte::TForm_Auswert_Projekte(client::TDM1& dm, int userNr, QWidget* parent)
    : QDialog(parent), dm_(dm), userNr_(userNr), overview_(dm, userNr) {
    setObjectName(QStringLiteral("TForm_Auswert_Projekte"));
    setWindowTitle(QStringLiteral("Auswertung Projekte"));
    resize(772, 530);

    DateEdit1 = new QLineEdit(this);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit2 = new QLineEdit(this);
    DateEdit2->setObjectName(QStringLiteral("DateEdit2"));
    for (QLineEdit* field : {DateEdit1, DateEdit2}) {
        // Masked to the dd.mm.yyyy shape. The filter sends Return/Enter and focus loss of both
        // fields to eventFilter.
        field->setInputMask(QStringLiteral("99.99.9999"));
        field->installEventFilter(this);
    }
    Calendar1 = newCalendarButton(DateEdit1);
    Calendar2 = newCalendarButton(DateEdit2);
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    // Rows come live from overview_.projects(), so the model must be reloaded after each load.
    // Only column 1 ("Stunden") is right-aligned, and every role other than display and that
    // alignment stays empty.
    model_ = new ui::ReadOnlyTableModel(
        {QStringLiteral("Projekt"), QStringLiteral("Stunden")},
        [this] { return int(overview_.projects().size()); },
        [this](int row, int column, int role) -> QVariant {
            if (role == Qt::TextAlignmentRole && column == 1) return ui::RightAligned();
            if (role != Qt::DisplayRole) return {};
            const RangeProject& p = overview_.projects()[row];
            return column == 0 ? p.name : HoursText(p.hours);
        },
        this);
    cxGrid1 = ui::NewGrid(model_, "cxGrid1", this);
    // The widths stay fixed (465 + 76) because the last section is not stretched.
    cxGrid1->setColumnWidth(0, 465);
    cxGrid1->setColumnWidth(1, 76);
    cxGrid1->horizontalHeader()->setStretchLastSection(false);
    bDrucken = new QPushButton(QStringLiteral("&Drucken"), this);
    bDrucken->setObjectName(QStringLiteral("bDrucken"));
    // No button becomes the dialog's default, so Return never presses one; in the date fields it
    // moves the focus instead.
    bDrucken->setAutoDefault(false);
    // Table and header are built at click time, so the printout matches the range currently shown.
    connect(bDrucken, &QPushButton::clicked, this,
            [this] { ui::PrintReport(QStringLiteral("p_time_1"), reportTable(), reportHeader(), this); });
    bTagesansicht = new QPushButton(QStringLiteral("&Tagesansicht"), this);
    bTagesansicht->setObjectName(QStringLiteral("bTagesansicht"));
    bTagesansicht->setAutoDefault(false);
    connect(bTagesansicht, &QPushButton::clicked, this, &TForm_Auswert_Projekte::bTagesansichtClick);
    // A double-click opens the days just like the button; both read the focused row through
    // selectedProject.
    connect(cxGrid1, &QTableView::doubleClicked, this, &TForm_Auswert_Projekte::bTagesansichtClick);
    bExport = new QPushButton(QStringLiteral("E&xport"), this);
    bExport->setObjectName(QStringLiteral("bExport"));
    bExport->setAutoDefault(false);
    connect(bExport, &QPushButton::clicked, this, &TForm_Auswert_Projekte::bExportClick);
    bSchliessen = new QPushButton(QStringLiteral("&Schließen"), this);
    bSchliessen->setAutoDefault(false);
    connect(bSchliessen, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Zeitraum von"), this), 0, 0);
    layout->addWidget(DateEdit1, 0, 1);
    layout->addWidget(Calendar1, 0, 2);
    layout->addWidget(new QLabel(QStringLiteral("Zeitraum bis"), this), 0, 3);
    layout->addWidget(DateEdit2, 0, 4);
    layout->addWidget(Calendar2, 0, 5);
    layout->addWidget(new QLabel(QStringLiteral("Gesamtarbeitszeit:"), this), 0, 7);
    layout->addWidget(Label4, 0, 8);
    // The empty column 6 takes all spare width, pushing the total to the right edge.
    layout->setColumnStretch(6, 1);
    layout->addWidget(cxGrid1, 1, 0, 1, 9);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bTagesansicht);
    buttons->addWidget(bExport);
    buttons->addStretch();
    buttons->addWidget(bDrucken);
    buttons->addWidget(bSchliessen);
    layout->addLayout(buttons, 2, 0, 1, 9);

    ui::BindHelpKey(this, ui::HelpTopic::ProjectTimes);
}

TForm_Auswert_Projekte::~TForm_Auswert_Projekte() = default;

// The calendar sits inside the button's menu as a widget action, so pressing the button opens it
// at once.
QToolButton* TForm_Auswert_Projekte::newCalendarButton(QLineEdit* field) {
    auto* button = new QToolButton(this);
    button->setText(QStringLiteral("..."));
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    auto* calendar = new QCalendarWidget(menu);
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(calendar);
    menu->addAction(action);
    button->setMenu(menu);
    // Before each opening the calendar selects the field's date, or today when the field holds no
    // valid date.
    connect(menu, &QMenu::aboutToShow, this, [field, calendar] {
        const QDate day = ParseDateText(field->text());
        calendar->setSelectedDate(day.isValid() ? day : Clock::today());
    });
    // A day chosen from the calendar reads the range at once.
    connect(calendar, &QCalendarWidget::clicked, this, [this, field, menu](const QDate& day) {
        // The menu is closed before the field is written and the range loaded.
        menu->close();
        field->setText(DateText(day));
        laden_projekte_zeitraum();
    });
    return button;
}

void TForm_Auswert_Projekte::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Guard so that a later show does not reset both fields to today and reload.
    if (shown_) return;
    shown_ = true;
    // Both ends are today, so the first load covers exactly one day.
    const QString today = DateText(Clock::today());
    DateEdit1->setText(today);
    DateEdit2->setText(today);
    laden_projekte_zeitraum();
}

std::optional<SelectedProject> TForm_Auswert_Projekte::selectedProject() const {
    // The row is -1 without a current index. The upper bound also catches a row left over from a
    // longer list.
    const int row = cxGrid1->currentIndex().row();
    if (row < 0 || row >= int(overview_.projects().size())) return std::nullopt;
    return overview_.projects()[row].selected();
}

void TForm_Auswert_Projekte::laden_projekte_zeitraum() {
    overview_.laden_projekte_zeitraum({ParseDateText(DateEdit1->text()), ParseDateText(DateEdit2->text())});
    // The reload must follow the load; otherwise the view would keep the old row count.
    model_->reload();
    // Focusing the first row lets "Tagesansicht" and export work without a click. With no rows
    // nothing is focused and selectedProject gives none.
    if (!overview_.projects().empty()) cxGrid1->setCurrentIndex(model_->index(0, 0));
    Label4->setText(TotalText(overview_.hours()));
}

void TForm_Auswert_Projekte::setReportIdentity(QString firmaName1, QString firmaName2, QString loginName) {
    // Kept for this window's prints and handed on to the days window.
    identity_ = {std::move(firmaName1), std::move(firmaName2), std::move(loginName)};
}

reports::ReportTable TForm_Auswert_Projekte::reportTable() const {
    reports::ReportTable table;
    table.addColumn(QStringLiteral("Projekt"));
    table.addColumn(QStringLiteral("Stunden"), 2, true);
    // One row per project in the overview's order, with hours as a number rather than the
    // formatted HoursText.
    for (const RangeProject& p : overview_.projects())
        table.addRow({reports::ReportCell::text(p.name), reports::ReportCell::number(p.hours)});
    return table;
}

QMap<QString, QString> TForm_Auswert_Projekte::reportHeader() const {
    // The overview belongs to no project: the user line is the login name alone, the sum the range's
    // total as the window shows it.
    QMap<QString, QString> values =
        ReportHeaderValues(ReportHeader(overview_.range(), identity_.firmaName1, identity_.firmaName2,
                                        identity_.loginName, {}, overview_.hours()));
    values[QStringLiteral("username")] = identity_.loginName;
    return values;
}

void TForm_Auswert_Projekte::bTagesansichtClick() {
    const std::optional<SelectedProject> project = selectedProject();
    // Without a focused project nothing opens.
    if (!project) return;
    // The days window holds overview_ by reference; it lives only during exec, inside this
    // window's lifetime.
    TForm_Auswert_Projekte_Detail window(dm_, userNr_, overview_, *project, this);
    window.setReportIdentity(identity_);
    window.exec();
}

void TForm_Auswert_Projekte::bExportClick() {
    TForm_Auswertung_Proj_Export window(dm_, userNr_, overview_,
                                        selectedProject().value_or(SelectedProject{}), this);
    window.exec();
}

void TForm_Auswert_Projekte::dateFieldLeft(QLineEdit* field) {
    // Empty leaves the field and the grid as they are. Invalid clears the field and keeps the
    // focus there for a new entry. Valid loads the range.
    switch (CheckRangeDateField(field->text(), Clock::today())) {
    case RangeDateField::Empty:
        return;
    case RangeDateField::Invalid:
        field->clear();
        field->setFocus();
        return;
    case RangeDateField::Valid:
        laden_projekte_zeitraum();
        return;
    }
}

bool TForm_Auswert_Projekte::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return/Enter is consumed and moves the focus on; the field then gets its FocusOut, which
        // checks it and loads.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Opening the calendar is no leaving: its choice reads the range itself. Nor is a window
        // opened over this one (the days, the export): the field has the focus again afterwards.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Tab, a click elsewhere and the Return handling above all count as leaving.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            dateFieldLeft(static_cast<QLineEdit*>(watched));
    }
    // Each event, including a handled focus loss, still goes on to the base filter.
    return QDialog::eventFilter(watched, event);
}

} // namespace hx::evaluation
