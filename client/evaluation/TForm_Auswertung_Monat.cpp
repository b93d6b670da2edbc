/*
 * Shows one month of the shared MonthEvaluation evaluation_ on two tab pages, each with its own
 * month and year boxes, a read-only table model and a chart. The two models read evaluation_
 * through lambdas that capture it by reference, so a model's reload is only correct after the
 * matching evaluation load. A change in either pair of boxes copies its texts to the other page's
 * boxes with signals blocked, then reloads only its own page, and only when the "month|year" key
 * differs from the one last loaded. Switching tabs always reloads the page that becomes current.
 * The first show fills the boxes with today's month and year and loads the overview; the day
 * detail borrows evaluation_, so the overview is read again after the detail closes.
 */
#include "TForm_Auswertung_Monat.h"

#include "Clock.h"
#include "Funktionen.h"
#include "Help.h"
#include "Numbers.h"
#include "TableModel.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

namespace hx::evaluation {

namespace {

// The day list of the page "Übersicht".
ui::ReadOnlyTableModel* newDayModel(const MonthEvaluation& evaluation, QObject* parent) {
    // The row count is read from days() on each call, so after a reload the rows follow whatever
    // list evaluation_ holds at that moment.
    return new ui::ReadOnlyTableModel(
        {QStringLiteral("Datum"), QStringLiteral("Stunden"), QStringLiteral("Pause (h)")},
        [&evaluation] { return int(evaluation.days().size()); },
        [&evaluation](int row, int column, int role) -> QVariant {
            // The numeric columns 1 and 2 are right-aligned, and the date column keeps the default
            // alignment.
            if (role == Qt::TextAlignmentRole && column > 0) return ui::RightAligned();
            if (role != Qt::DisplayRole) return {};
            const MonthDay& day = evaluation.days()[row];
            if (column == 0) return DateText(day.day);
            if (column == 1) return HoursText(day.hours);
            // A day without a pause value gives an empty cell; showOverview hides this column
            // entirely unless the user has autoPause.
            return day.pause ? QVariant(HoursText(*day.pause)) : QVariant();
        },
        parent);
}

// The project list of the page "Projekte"; planned hours of 0 stay empty.
ui::ReadOnlyTableModel* newProjectModel(const MonthEvaluation& evaluation, QObject* parent) {
    // Like newDayModel, the row count and the cells are read from evaluation_ at call time, so the
    // projects must be loaded before reload() is called.
    return new ui::ReadOnlyTableModel(
        {QStringLiteral("Projekt"), QStringLiteral("Stunden"), QStringLiteral("Monat ges."),
         QStringLiteral("geplant Monat"), QStringLiteral("Stunden ges."), QStringLiteral("geplant ges.")},
        [&evaluation] { return int(evaluation.projects().size()); },
        [&evaluation](int row, int column, int role) -> QVariant {
            if (role == Qt::TextAlignmentRole && column > 0) return ui::RightAligned();
            if (role != Qt::DisplayRole) return {};
            const MonthProject& p = evaluation.projects()[row];
            // An empty optional for the planned hours gives an empty cell instead of a number.
            const auto planned = [](const std::optional<int>& hours) {
                return hours ? QVariant(QString::number(*hours)) : QVariant();
            };
            switch (column) {
            case 0:
                // Project names are cut to their first 50 characters.
                return p.name.left(50);
            case 1:
                return HoursText(p.hours);
            case 2:
                return HoursText(p.hoursAllUsersMonth);
            case 3:
                return planned(p.plannedMonth);
            case 4:
                return HoursText(p.hoursAllUsersEver);
            default:
                // The default branch serves column 5, "geplant ges.".
                return planned(p.plannedAll);
            }
        },
        parent);
}

} // namespace

// evaluation_ is declared before dayModel_ and projectModel_, so it exists when the models capture
// it, and buildWindow needs both models already created.
TForm_Auswertung_Monat::TForm_Auswertung_Monat(client::TDM1& dm, MonthEvaluation::User user,
                                               MonthDetailDialogs dialogs, QWidget* parent)
    : QDialog(parent), dm_(dm), evaluation_(dm, user), dialogs_(std::move(dialogs)),
      dayModel_(newDayModel(evaluation_, this)), projectModel_(newProjectModel(evaluation_, this)) {
    buildWindow();
}

TForm_Auswertung_Monat::~TForm_Auswertung_Monat() = default;

void TForm_Auswertung_Monat::buildWindow() {
    setObjectName(QStringLiteral("TForm_Auswertung_Monat"));
    setWindowTitle(QStringLiteral("Monatsauswertung"));
    setFixedSize(1016, 519);

    // The boxes are editable but typed text is never added to the list. Both choosing an item and
    // finishing an edit call the handler, so one edit can reach it more than once; the key check
    // in the handlers keeps repeated calls for the same texts from reading again.
    auto combo = [this](const char* name, void (TForm_Auswertung_Monat::*changed)()) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        connect(box, &QComboBox::activated, this, changed);
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, changed);
        connect(box->lineEdit(), &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
        return box;
    };
    // Each label shows "0,00 Stunden" until its page is first loaded.
    auto boldLabel = [this](const char* name) {
        auto* label = new QLabel(QStringLiteral("0,00 Stunden"), this);
        label->setObjectName(QString::fromLatin1(name));
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        return label;
    };
    // The width 2 with base 10 and '0' fill turns 3 into "03", so the items are "01" to "12".
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));

    ComboBox1 = combo("ComboBox1", &TForm_Auswertung_Monat::overviewMonthChanged);
    ComboBox2 = combo("ComboBox2", &TForm_Auswertung_Monat::overviewMonthChanged);
    ComboBox3 = combo("ComboBox3", &TForm_Auswertung_Monat::projectMonthChanged);
    ComboBox4 = combo("ComboBox4", &TForm_Auswertung_Monat::projectMonthChanged);
    // Only the month boxes get fixed items here; the year boxes are filled from yearChoices() on
    // the first show.
    for (QComboBox* box : {ComboBox1, ComboBox3}) {
        box->addItems(months);
        box->lineEdit()->setMaxLength(2);
    }
    lStunden = boldLabel("lStunden");
    lPause = boldLabel("lPause");
    Label7 = boldLabel("Label7");

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // Page "Übersicht"
    auto* overview = new QWidget(PageControl1);
    cxGrid2 = ui::NewGrid(dayModel_, "cxGrid2", overview);
    DBChart2 = new QChartView(overview);
    DBChart2->setObjectName(QStringLiteral("DBChart2"));
    DBChart2->setRenderHint(QPainter::Antialiasing);
    DBChart2->chart()->legend()->hide();
    DBChart2->chart()->setLocale(GermanLocale()); // axis "0,8" whatever LANG is
    DBChart2->chart()->setLocalizeNumbers(true);
    bDetails = new QPushButton(QStringLiteral("&Details"), overview);
    bDetails->setObjectName(QStringLiteral("bDetails"));
    // autoDefault is off so that pressing Return, which the combo boxes use to move focus, does
    // not also press Details.
    bDetails->setAutoDefault(false);
    auto* overviewTop = new QHBoxLayout;
    overviewTop->addWidget(new QLabel(QStringLiteral("Monat"), overview));
    overviewTop->addWidget(ComboBox1);
    overviewTop->addWidget(new QLabel(QStringLiteral("Jahr"), overview));
    overviewTop->addWidget(ComboBox2);
    overviewTop->addSpacing(30);
    overviewTop->addWidget(new QLabel(QStringLiteral("Gesamtarbeitszeit Monat:"), overview));
    overviewTop->addWidget(lStunden);
    overviewTop->addSpacing(20);
    overviewTop->addWidget(lPause);
    overviewTop->addStretch();
    // The box row spans both columns; the day table takes one share of the width and the chart
    // two, and the middle row takes all the extra height.
    auto* overviewLayout = new QGridLayout(overview);
    overviewLayout->addLayout(overviewTop, 0, 0, 1, 2);
    overviewLayout->addWidget(cxGrid2, 1, 0);
    overviewLayout->addWidget(DBChart2, 1, 1);
    overviewLayout->addWidget(bDetails, 2, 0, Qt::AlignLeft);
    overviewLayout->setColumnStretch(0, 1);
    overviewLayout->setColumnStretch(1, 2);
    overviewLayout->setRowStretch(1, 1);
    PageControl1->addTab(overview, QStringLiteral("Übersicht"));

    // Page "Projekte"
    auto* projects = new QWidget(PageControl1);
    cxGrid1 = ui::NewGrid(projectModel_, "cxGrid1", projects);
    cxGrid1->setColumnWidth(0, 180);
    DBChart1 = new ProjectHoursChart(projects);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    sbKreis = new QToolButton(projects);
    sbKreis->setObjectName(QStringLiteral("sbKreis"));
    sbKreis->setText(QStringLiteral("Kreis"));
    sbKreis->setToolTip(QStringLiteral("Kreisdiagramm"));
    sbBalken = new QToolButton(projects);
    sbBalken->setObjectName(QStringLiteral("sbBalken"));
    sbBalken->setText(QStringLiteral("Balken"));
    sbBalken->setToolTip(QStringLiteral("Balkendiagramm"));
    auto* projectTop = new QHBoxLayout;
    projectTop->addWidget(new QLabel(QStringLiteral("Monat"), projects));
    projectTop->addWidget(ComboBox3);
    projectTop->addWidget(new QLabel(QStringLiteral("Jahr"), projects));
    projectTop->addWidget(ComboBox4);
    projectTop->addSpacing(30);
    projectTop->addWidget(new QLabel(QStringLiteral("Gesamtarbeitszeit Monat:"), projects));
    projectTop->addWidget(Label7);
    projectTop->addStretch();
    projectTop->addWidget(sbKreis);
    projectTop->addWidget(sbBalken);
    auto* projectLayout = new QGridLayout(projects);
    projectLayout->addLayout(projectTop, 0, 0, 1, 2);
    projectLayout->addWidget(cxGrid1, 1, 0);
    projectLayout->addWidget(DBChart1, 1, 1);
    // On the projects page the table takes three shares of the width and the chart two.
    projectLayout->setColumnStretch(0, 3);
    projectLayout->setColumnStretch(1, 2);
    PageControl1->addTab(projects, QStringLiteral("Projekte"));

    (new QVBoxLayout(this))->addWidget(PageControl1);

    // A tab change reloads the page that becomes current even when its key matches the one last
    // loaded.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == kPageOverview)
            laden_monat_uebersicht();
        else
            laden_monat_projekte();
    });
    connect(bDetails, &QPushButton::clicked, this, &TForm_Auswertung_Monat::bDetailsClick);
    // The row is made current first because bDetailsClick reads the day from cxGrid2's current
    // index.
    connect(cxGrid2, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        cxGrid2->setCurrentIndex(index);
        bDetailsClick();
    });
    connect(sbKreis, &QToolButton::clicked, DBChart1, &ProjectHoursChart::showPie);
    connect(sbBalken, &QToolButton::clicked, DBChart1, &ProjectHoursChart::showBars);
    ui::BindHelpKey(this, ui::HelpTopic::MonthEvaluation);
}

void TForm_Auswertung_Monat::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show fills the boxes. Later shows keep the month the user last chose.
    if (shown_) return;
    shown_ = true;
    const QStringList years = evaluation_.yearChoices();
    const QString today = DateText(Clock::today());
    for (QComboBox* box : {ComboBox1, ComboBox2, ComboBox3, ComboBox4}) {
        // Signals are blocked so that setting the four texts does not start four loads; the single
        // load happens below.
        const QSignalBlocker block(box);
        if (box == ComboBox2 || box == ComboBox4) {
            box->addItems(years);
            // Characters 6 to 9 of DateText's text are taken as the year, and characters 3 and 4
            // as the month.
            box->setCurrentText(today.mid(6, 4));
        } else {
            box->setCurrentText(today.mid(3, 2));
        }
    }
    // When another page is current, switching to the overview lets the currentChanged handler do
    // the load, so the month is read only once.
    if (PageControl1->currentIndex() == kPageOverview)
        laden_monat_uebersicht();
    else
        PageControl1->setCurrentIndex(kPageOverview);
}

void TForm_Auswertung_Monat::overviewMonthChanged() {
    // The typed month may be corrected by correctedMonthText. It is written back with signals
    // blocked so that the write does not call this handler again.
    const QString month = CalendarMonth::correctedMonthText(ComboBox1->currentText());
    if (month != ComboBox1->currentText()) {
        const QSignalBlocker block(ComboBox1);
        ComboBox1->setCurrentText(month);
    }
    {
        const QSignalBlocker block3(ComboBox3), block4(ComboBox4);
        ComboBox3->setCurrentText(ComboBox1->currentText());
        ComboBox4->setCurrentText(ComboBox2->currentText());
    }
    // Only the overview is read here. The project boxes now show the same month, and that page is
    // read when its tab becomes current.
    if (overviewKey() != loadedOverview_) laden_monat_uebersicht();
}

void TForm_Auswertung_Monat::projectMonthChanged() {
    {
        // Unlike overviewMonthChanged, the project month text is not corrected before it is
        // mirrored.
        const QSignalBlocker block1(ComboBox1), block2(ComboBox2);
        ComboBox1->setCurrentText(ComboBox3->currentText());
        ComboBox2->setCurrentText(ComboBox4->currentText());
    }
    if (projectKey() != loadedProjects_) laden_monat_projekte();
}

QString TForm_Auswertung_Monat::overviewKey() const {
    // The month text and the year text are joined by '|', so "03" and a year give "03|" followed
    // by the year.
    return ComboBox1->currentText() + u'|' + ComboBox2->currentText();
}

QString TForm_Auswertung_Monat::projectKey() const {
    return ComboBox3->currentText() + u'|' + ComboBox4->currentText();
}

void TForm_Auswertung_Monat::laden_monat_uebersicht() {
    // The key is stored before loading, so texts that do not form a month also count as loaded.
    // The same texts then do not trigger another attempt.
    loadedOverview_ = overviewKey();
    // When fromTexts yields no month, the overview data is cleared and the page shows an empty
    // month.
    if (const auto month = CalendarMonth::fromTexts(ComboBox1->currentText(), ComboBox2->currentText()))
        evaluation_.laden_monat_uebersicht(*month);
    else
        evaluation_.clearOverview();
    showOverview();
}

void TForm_Auswertung_Monat::laden_monat_projekte() {
    loadedProjects_ = projectKey();
    if (const auto month = CalendarMonth::fromTexts(ComboBox3->currentText(), ComboBox4->currentText()))
        evaluation_.laden_monat_projekte(*month);
    else
        evaluation_.clearProjects();
    showProjects();
}

void TForm_Auswertung_Monat::showOverview() {
    // The pause label and the pause column show only for a user with autoPause; a missing month
    // pause is shown as a default Decimal.
    const bool pause = evaluation_.user().autoPause;
    lStunden->setText(HoursText(evaluation_.monthHours()) + QStringLiteral(" Stunden"));
    lPause->setVisible(pause);
    lPause->setText(HoursText(evaluation_.monthPause().value_or(db::Decimal())) +
                    QStringLiteral(" h Pausenabzug"));
    dayModel_->reload();
    cxGrid2->setColumnHidden(2, !pause);

    QChart* chart = DBChart2->chart();
    // removeAllSeries deletes the old series, but removeAxis only detaches an axis. Each axis is
    // therefore deleted here so that the rebuilds do not pile up axes.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    // One bar is drawn per day, and each bar's category label is that day's date, rotated to read
    // vertically.
    auto* hours = new QBarSet(QStringLiteral("Stunden"));
    hours->setColor(QColor(0, 128, 128));
    auto* days = new QBarCategoryAxis;
    days->setLabelsAngle(-90);
    double highest = 0;
    for (const MonthDay& day : evaluation_.days()) {
        *hours << day.hours.toDouble();
        days->append(DateText(day.day));
        highest = std::max(highest, day.hours.toDouble());
    }
    auto* series = new QBarSeries;
    series->append(hours);
    chart->addSeries(series);
    auto* values = new QValueAxis;
    // With no days, or only zero hours, the range becomes 0 to 1 so that the axis never spans
    // nothing. applyNiceNumbers then widens the range to round tick values.
    values->setRange(0, highest > 0 ? highest : 1);
    chart->addAxis(days, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(days);
    series->attachAxis(values);
    values->applyNiceNumbers();
}

void TForm_Auswertung_Monat::showProjects() {
    Label7->setText(HoursText(evaluation_.projectPageHours()) + QStringLiteral(" Stunden"));
    projectModel_->reload();
    // The chart receives the data that evaluation_ prepared with its last project load.
    DBChart1->setHours(evaluation_.chart());
}

void TForm_Auswertung_Monat::bDetailsClick() {
    const QModelIndex current = cxGrid2->currentIndex();
    // The row is checked against days() because nothing may be selected, or the selection may lie
    // outside the current list.
    if (!current.isValid() || current.row() >= int(evaluation_.days().size())) return;
    const QDate day = evaluation_.days()[current.row()].day;
    {
        // The block destroys the detail dialog before the reload. The detail works on the same
        // evaluation_, and its bookings may have changed the month.
        TForm_Auswertung_Monat_Detail detail(dm_, evaluation_, day, dialogs_, this);
        detail.exec();
    }
    laden_monat_uebersicht();
    // After the reload the same day is selected again when dayRow still finds it; a result of -1
    // leaves the selection as the reload left it.
    if (const int row = evaluation_.dayRow(day); row >= 0) cxGrid2->setCurrentIndex(dayModel_->index(row, 0));
}

} // namespace hx::evaluation
