#include "TFormAuswertung.h"

#include "Clock.h"
#include "DataModule.h"
#include "Funktionen.h"
#include "Help.h"
#include "Messages.h"
#include "ProjectHoursChart.h"
#include "TFormAuswertung_Change.h"
#include "TFormAuswertung_Insert.h"
#include "TFormNotiz.h"

#include <QAbstractTableModel>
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

namespace hx::evaluation {

namespace {

QString hoursText(const db::Decimal& hours) {
    return hours.rescaled(2).toString(u',');
}

void setUpGrid(QTableView* grid) {
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
}

} // namespace

// The grid's copy of the hours per project.
class DayProjectsModel : public QAbstractTableModel {
public:
    DayProjectsModel(const DayEvaluation& evaluation, QObject* parent)
        : QAbstractTableModel(parent), evaluation_(evaluation) {}

    void reload() {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(evaluation_.projects().size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return section == 0 ? QStringLiteral("Projekt") : QStringLiteral("Dauer (h)");
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const ProjectTotal& row = evaluation_.projects()[index.row()];
        if (role == Qt::DisplayRole)
            return index.column() == 0 ? row.projectName.left(40) : hoursText(row.hours);
        if (role == Qt::TextAlignmentRole && index.column() == 1)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }

private:
    const DayEvaluation& evaluation_;
};

// The grid's copy of today's bookings.
class DayBookingsModel : public QAbstractTableModel {
public:
    enum Column { ColProjekt, ColDatum, ColVon, ColBis, ColMinuten, ColNotiz, ColumnCount };

    DayBookingsModel(const DayEvaluation& evaluation, QObject* parent)
        : QAbstractTableModel(parent), evaluation_(evaluation) {}

    void reload() {
        beginResetModel();
        endResetModel();
    }
    int rowOf(int dataNr) const {
        for (int row = 0; row < rowCount(); ++row)
            if (evaluation_.details()[row].dataNr == dataNr) return row;
        return -1;
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(evaluation_.details().size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : ColumnCount;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        static const char* const captions[] = {"Projekt",  "Datum von",     "Zeit von",
                                               "Zeit bis", "Dauer in Min.", "Notiz"};
        return QString::fromUtf8(captions[section]);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const DayBooking& row = evaluation_.details()[index.row()];
        if (role == Qt::TextAlignmentRole && index.column() == ColMinuten)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole) return {};
        switch (index.column()) {
        case ColProjekt:
            return row.projectName.left(40);
        case ColDatum:
            return DateText(row.dateFrom);
        case ColVon:
            return row.timeFrom.toString(QStringLiteral("HH:mm:ss"));
        case ColBis:
            return row.timeTo.toString(QStringLiteral("HH:mm:ss"));
        case ColMinuten:
            return row.minutes;
        case ColNotiz:
            return row.text.left(100);
        }
        return {};
    }

private:
    const DayEvaluation& evaluation_;
};

TFormAuswertung::TFormAuswertung(client::TDM1& dm, int userNr, int changeDays, bool autoPause,
                                 QWidget* parent)
    : QDialog(parent), dm_(dm), evaluation_(dm, userNr, autoPause),
      editor_(BookingEditor::forClient(dm, userNr, changeDays)) {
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

    projectsModel_ = new DayProjectsModel(evaluation_, this);
    cxGrid1 = new QTableView(TabUebersicht);
    cxGrid1->setModel(projectsModel_);
    setUpGrid(cxGrid1);
    cxGrid1->setColumnWidth(0, 211);
    cxGrid1->setColumnWidth(1, 111);
    cxGrid1->setFixedWidth(211 + 111 + 24);
    auto* caption = new QLabel(QStringLiteral("Gesamtarbeitszeit heute:"), TabUebersicht);
    lStunden = new QLabel(QStringLiteral("0,00 Stunden"), TabUebersicht);
    lPause = new QLabel(QStringLiteral("0,00 Stunden"), TabUebersicht);
    QFont bold = lStunden->font();
    bold.setBold(true);
    lStunden->setFont(bold);
    lPause->setFont(bold);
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

    bookingsModel_ = new DayBookingsModel(evaluation_, this);
    cxGrid2 = new QTableView(TabDetails);
    cxGrid2->setModel(bookingsModel_);
    setUpGrid(cxGrid2);
    cxGrid2->horizontalHeader()->setStretchLastSection(true);
    for (const auto& [column, width] : {std::pair{DayBookingsModel::ColProjekt, 150},
                                        {DayBookingsModel::ColDatum, 75},
                                        {DayBookingsModel::ColVon, 60},
                                        {DayBookingsModel::ColBis, 60},
                                        {DayBookingsModel::ColMinuten, 60}})
        cxGrid2->setColumnWidth(column, width);
    cxGrid2->installEventFilter(this);
    bEinfuegen = new QPushButton(QStringLiteral("&Einfügen"), TabDetails);
    bAendern = new QPushButton(QStringLiteral("&Ändern"), TabDetails);
    bLoeschen = new QPushButton(QStringLiteral("&Löschen"), TabDetails);
    SpeedButtonNotiz = new QToolButton(TabDetails);
    SpeedButtonNotiz->setText(QStringLiteral("Notiz"));
    SpeedButtonNotiz->setToolTip(QStringLiteral("Notiz ändern"));
    bSchliessen = new QPushButton(QStringLiteral("&Schließen"), TabDetails);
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
    connect(cxGrid2, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        cxGrid2->setCurrentIndex(index);
        if (index.column() == DayBookingsModel::ColNotiz)
            NotizClick();
        else
            bAendernClick();
    });
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
            [] { ui::ShowHelpTopic(QStringLiteral("hrx_hilfe"), 1008); });
}

TFormAuswertung::~TFormAuswertung() = default;

void TFormAuswertung::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (PageControl1->currentIndex() != 0)
        PageControl1->setCurrentIndex(0); // loads the page
    else
        laden_tag_uebersicht();
}

void TFormAuswertung::laden_tag_uebersicht() {
    evaluation_.laden_tag_uebersicht(Clock::today());
    lStunden->setText(hoursText(evaluation_.hours()) + QStringLiteral(" Stunden"));
    lPause->setVisible(evaluation_.pause().has_value());
    if (evaluation_.pause())
        lPause->setText(hoursText(*evaluation_.pause()) + QStringLiteral(" h Pausenabzug"));
    projectsModel_->reload();
    QStringList projects;
    QList<double> hours;
    for (const ProjectTotal& row : evaluation_.chart()) {
        projects << row.projectName;
        hours << row.hours.toDouble();
    }
    DBChart1->setHours(projects, hours);
}

void TFormAuswertung::laden_tag_details() {
    const DayBooking* focused = focusedBooking();
    const int dataNr = focused ? focused->dataNr : 0;
    evaluation_.laden_tag_details(Clock::today());
    bookingsModel_->reload();
    const int row = std::max(bookingsModel_->rowOf(dataNr), bookingsModel_->rowCount() > 0 ? 0 : -1);
    if (row >= 0) cxGrid2->setCurrentIndex(bookingsModel_->index(row, 0));
}

const DayBooking* TFormAuswertung::focusedBooking() const {
    const int row = cxGrid2->currentIndex().row();
    return row >= 0 && row < int(evaluation_.details().size()) ? &evaluation_.details()[row] : nullptr;
}

void TFormAuswertung::bEinfuegenClick() {
    {
        TFormAuswertung_Insert insert(editor_, this);
        insert.setDay(Clock::today());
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
        TFormAuswertung_Change change(editor_, booking->ref(), this);
        change.exec();
    }
    laden_tag_details();
}

void TFormAuswertung::bLoeschenClick() {
    const DayBooking* booking = focusedBooking();
    if (!booking || !Messages::ask(QStringLiteral("Datensatz löschen?"))) return;
    evaluation_.buchung_loeschen(booking->dataNr);
    laden_tag_details();
}

void TFormAuswertung::NotizClick() {
    const DayBooking* booking = focusedBooking();
    if (!booking) return;
    {
        TFormNotiz note(dm_.IBTransaction1, booking->projectName, booking->dataNr, this);
        note.exec();
    }
    laden_tag_details();
}

bool TFormAuswertung::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cxGrid2 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (const DayBooking* booking = focusedBooking()) DayEvaluation::checkTimes(*booking);
            laden_tag_details();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace hx::evaluation
