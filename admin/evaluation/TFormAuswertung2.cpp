/*
 * Builds the period evaluation: six tabs over one range of dates and project bounds held in
 * period_. Each tab is filled from loader_ through RunLoad into a member, which printing and
 * export read later. FormShow runs once after the first show: it reads the settings and the choice
 * lists, then loads the first tab. After that every date, bound, user, year, group, checkbox or
 * tab change ends in loadCurrentPage, which loads the tab shown or clears it. userNr_ is shared by
 * the pages: the highlighted row on "Gesamt" and both user boxes set it, and each load writes it
 * back into the boxes. Project, user and group rows open modal detail windows on the same period.
 */
#include "TFormAuswertung2.h"

#include "AdminSession.h"
#include "Clock.h"
#include "EnterMovesFocus.h"
#include "GridPrinter.h"
#include "Help.h"
#include "Messages.h"
#include "ProjectHoursChart.h"
#include "ReportPrinter.h"
#include "ShowExport.h"
#include "TFormAuswert_ProjUser.h"
#include "TFormAuswertung_ProjUserDetail.h"
#include "TFormAuswertung_UserProjDetail.h"
#include "TFormAuswertung_UserTageDetail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace hx::admin::evaluation {

namespace {

// One format is used both to show and to parse the date fields, so a shown date reads back as the
// same day.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

QString date(const QDate& day) {
    return day.toString(kDateFormat);
}

// Money is formatted the same way as hours.
QString money(const Decimal& value) {
    return Hours(value);
}

QLabel* newLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

TFormAuswertung2::TFormAuswertung2(AdminSession& session, QWidget* parent)
    : QDialog(parent), session_(session), loader_(session.databasePath(), session.credentials()) {
    setObjectName(QStringLiteral("TFormAuswertung2"));
    setWindowTitle(QStringLiteral("Auswertung Zeitraum"));
    resize(892, 602);
    auto* outer = new QVBoxLayout(this);
    body_ = new QWidget(this);
    outer->addWidget(body_);
    auto* layout = new QVBoxLayout(body_);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* range = new QHBoxLayout;
    DateEdit1 = new QLineEdit(body_);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit2 = new QLineEdit(body_);
    DateEdit2->setObjectName(QStringLiteral("DateEdit2"));
    ComboBox3 = new QComboBox(body_);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    ComboBox4 = new QComboBox(body_);
    ComboBox4->setObjectName(QStringLiteral("ComboBox4"));
    range->addWidget(new QLabel(QStringLiteral("Datum von"), body_));
    range->addWidget(DateEdit1);
    range->addWidget(new QLabel(QStringLiteral("Datum bis"), body_));
    range->addWidget(DateEdit2);
    range->addSpacing(16);
    range->addWidget(new QLabel(QStringLiteral("Projekt von"), body_));
    range->addWidget(ComboBox3, 1);
    range->addWidget(new QLabel(QStringLiteral("Projekt bis"), body_));
    range->addWidget(ComboBox4, 1);
    layout->addLayout(range);
    LabelZeitraum = newLabel(QString(), "LabelZeitraum", body_);
    // Stays hidden until loadCurrentPage finds the end date before the start date.
    LabelZeitraum->setStyleSheet(QStringLiteral("color:#c62828;font-weight:bold;"));
    LabelZeitraum->hide();
    layout->addWidget(LabelZeitraum);

    PageControl1 = new QTabWidget(body_);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);

    // "Gesamt"
    auto* gesamt = new QWidget;
    auto* gesamtLayout = new QVBoxLayout(gesamt);
    L_stunden = newLabel(QStringLiteral("0,0000 Stunden"), "L_stunden", gesamt);
    L_pausen = newLabel(QString(), "L_pausen", gesamt);
    L_kosten = newLabel(QStringLiteral("0,0000 Kosten"), "L_kosten", gesamt);
    auto* totals = new QHBoxLayout;
    totals->addWidget(new QLabel(QStringLiteral("Gesamtarbeitszeit"), gesamt));
    totals->addWidget(L_stunden);
    totals->addWidget(L_pausen);
    totals->addWidget(L_kosten);
    totals->addStretch();
    gesamtLayout->addLayout(totals);
    // grids is indexed by Page, and the current tab index is cast to Page, so the tabs must be
    // added in the enum's order.
    grids[Gesamt] = std::make_unique<EvaluationGrid>(
        QStringList{QStringLiteral("User"), QStringLiteral("Name"), QStringLiteral("Gesamt h"),
                    QStringLiteral("Kosten €"), QStringLiteral("Pausenabzug h")},
        QSet<int>{2, 3, 4}, "cxGridGesamt", gesamt);
    gesamtLayout->addWidget(grids[Gesamt]->view());
    PageControl1->addTab(gesamt, QStringLiteral("Gesamt"));

    // "User / Projekte"
    auto* userProj = new QWidget;
    auto* userProjLayout = new QVBoxLayout(userProj);
    ComboBox1 = new QComboBox(userProj);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    Label2 = newLabel(QString(), "Label2", userProj);
    LabelPausenNicht = newLabel(QStringLiteral("Pausen nicht abgezogen"), "LabelPausenNicht", userProj);
    auto* userProjTop = new QHBoxLayout;
    userProjTop->addWidget(new QLabel(QStringLiteral("User"), userProj));
    userProjTop->addWidget(ComboBox1);
    userProjTop->addWidget(new QLabel(QStringLiteral("Gesamtarbeitszeit"), userProj));
    userProjTop->addWidget(Label2);
    userProjTop->addWidget(LabelPausenNicht);
    userProjTop->addStretch();
    bDetailsUserProjekte = new QPushButton(QStringLiteral("De&tails"), userProj);
    bDetailsUserProjekte->setObjectName(QStringLiteral("bDetailsUserProjekte"));
    userProjTop->addWidget(bDetailsUserProjekte);
    userProjLayout->addLayout(userProjTop);
    grids[UserProjekte] = std::make_unique<EvaluationGrid>(
        QStringList{QStringLiteral("Projekt"), QStringLiteral("Dauer in Stunden"), QStringLiteral("Preis €"),
                    QStringLiteral("Kosten €")},
        QSet<int>{1, 2, 3}, "cxGridUserProjekte", userProj);
    chartUserProjects = new hx::evaluation::ProjectHoursChart(userProj);
    auto* userProjBody = new QHBoxLayout;
    userProjBody->addWidget(grids[UserProjekte]->view(), 3);
    userProjBody->addWidget(chartUserProjects, 2);
    userProjLayout->addLayout(userProjBody);
    PageControl1->addTab(userProj, QStringLiteral("User / Projekte"));

    // "User / Tage"
    auto* userDays = new QWidget;
    auto* userDaysLayout = new QVBoxLayout(userDays);
    ComboBox2 = new QComboBox(userDays);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    Label15 = newLabel(QString(), "Label15", userDays);
    L_pausenu = newLabel(QString(), "L_pausenu", userDays);
    auto* userDaysTop = new QHBoxLayout;
    userDaysTop->addWidget(new QLabel(QStringLiteral("User"), userDays));
    userDaysTop->addWidget(ComboBox2);
    userDaysTop->addWidget(new QLabel(QStringLiteral("Gesamtarbeitszeit"), userDays));
    userDaysTop->addWidget(Label15);
    userDaysTop->addWidget(L_pausenu);
    userDaysTop->addStretch();
    bDetailsUserTage = new QPushButton(QStringLiteral("De&tails"), userDays);
    bDetailsUserTage->setObjectName(QStringLiteral("bDetailsUserTage"));
    userDaysTop->addWidget(bDetailsUserTage);
    userDaysLayout->addLayout(userDaysTop);
    grids[UserTage] = std::make_unique<EvaluationGrid>(
        QStringList{QStringLiteral("Datum"), QStringLiteral("Dauer in Stunden"),
                    QStringLiteral("Pause gebucht"), QStringLiteral("Pausenabzug min"),
                    QStringLiteral("Projekt"), QStringLiteral("Soll h"), QStringLiteral("Differenz h")},
        QSet<int>{1, 2, 3, 5, 6}, "cxGridUserTage", userDays);
    userDaysLayout->addWidget(grids[UserTage]->view(), 3);
    bExportDet = new QPushButton(QStringLiteral("Export Det."), userDays);
    bExportDet->setObjectName(QStringLiteral("bExportDet"));
    userDaysTop->addWidget(bExportDet);
    chartUserDays = new hx::evaluation::ProjectHoursChart(userDays);
    // Shows bars per day instead of a pie, with the days as labels under the bars.
    chartUserDays->showDayBars();
    chartUserDays->setMinimumHeight(230); // room for the days under the bars
    userDaysLayout->addWidget(chartUserDays, 2);
    PageControl1->addTab(userDays, QStringLiteral("User / Tage"));

    // "Jahresübersicht"
    auto* year = new QWidget;
    auto* yearLayout = new QVBoxLayout(year);
    ComboBox7 = new QComboBox(year);
    ComboBox7->setObjectName(QStringLiteral("ComboBox7"));
    auto* yearTop = new QHBoxLayout;
    yearTop->addWidget(new QLabel(QStringLiteral("Jahr"), year));
    yearTop->addWidget(ComboBox7);
    yearTop->addStretch();
    yearLayout->addLayout(yearTop);
    QStringList yearHeaders{QStringLiteral("Projekt")};
    for (const char* m :
         {"Jan", "Feb", "März", "April", "Mai", "Juni", "Juli", "Aug", "Sep", "Okt", "Nov", "Dez"})
        yearHeaders << QString::fromUtf8(m);
    yearHeaders << QStringLiteral("Gesamt");
    QSet<int> yearNumbers;
    // Columns 1 to 13 are the twelve months and the total.
    for (int c = 1; c <= 13; ++c)
        yearNumbers.insert(c);
    grids[Jahresuebersicht] = std::make_unique<EvaluationGrid>(yearHeaders, yearNumbers, "cxGridJahr", year);
    yearLayout->addWidget(grids[Jahresuebersicht]->view());
    PageControl1->addTab(year, QStringLiteral("Jahresübersicht"));

    // "Projekte"
    auto* projects = new QWidget;
    auto* projectsLayout = new QVBoxLayout(projects);
    CheckBoxHaupt = new QCheckBox(QStringLiteral("Hauptprojekte"), projects);
    CheckBoxHaupt->setObjectName(QStringLiteral("CheckBoxHaupt"));
    Label9 = newLabel(QString(), "Label9", projects);
    auto* projectsTop = new QHBoxLayout;
    projectsTop->addWidget(CheckBoxHaupt);
    projectsTop->addWidget(new QLabel(QStringLiteral("Gesamtarbeitszeit"), projects));
    projectsTop->addWidget(Label9);
    projectsTop->addStretch();
    projectsLayout->addLayout(projectsTop);
    grids[Projekte] = std::make_unique<EvaluationGrid>(
        QStringList{QStringLiteral("Projekt"), QStringLiteral("Dauer in Stunden"), QStringLiteral("Preis €"),
                    QStringLiteral("Kosten €")},
        QSet<int>{1, 2, 3}, "cxGridProjekte", projects);
    chartProjects = new hx::evaluation::ProjectHoursChart(projects);
    auto* projectsBody = new QHBoxLayout;
    projectsBody->addWidget(grids[Projekte]->view(), 3);
    projectsBody->addWidget(chartProjects, 2);
    projectsLayout->addLayout(projectsBody);
    // The project windows of "Projekte".
    auto* projectsButtons = new QHBoxLayout;
    bDetailsProjekt = new QPushButton(QStringLiteral("De&tails zum Projekt"), projects);
    bDetailsProjekt->setObjectName(QStringLiteral("bDetailsProjekt"));
    bDetailsAlleProjekte = new QPushButton(QStringLiteral("Details &alle Projekte"), projects);
    bDetailsAlleProjekte->setObjectName(QStringLiteral("bDetailsAlleProjekte"));
    projectsButtons->addWidget(bDetailsProjekt);
    projectsButtons->addWidget(bDetailsAlleProjekte);
    projectsButtons->addStretch();
    projectsLayout->addLayout(projectsButtons);
    connect(bDetailsProjekt, &QPushButton::clicked, this, &TFormAuswertung2::DetailsProjektClick);
    connect(bDetailsAlleProjekte, &QPushButton::clicked, this, &TFormAuswertung2::DetailsAlleProjekteClick);
    // A double-click does the same as "De&tails zum Projekt" for the clicked row, which the click
    // makes current.
    connect(grids[Projekte]->view(), &QTableView::doubleClicked, this,
            &TFormAuswertung2::DetailsProjektClick);
    // All projects are listed project by project only.
    connect(CheckBoxHaupt, &QCheckBox::toggled, bDetailsAlleProjekte, &QWidget::setHidden);
    PageControl1->addTab(projects, QStringLiteral("Projekte"));

    // "Gruppen"
    auto* groups = new QWidget;
    auto* groupsLayout = new QVBoxLayout(groups);
    ComboBox8 = new QComboBox(groups);
    ComboBox8->setObjectName(QStringLiteral("ComboBox8"));
    auto* groupsTop = new QHBoxLayout;
    groupsTop->addWidget(new QLabel(QStringLiteral("Gruppe"), groups));
    groupsTop->addWidget(ComboBox8);
    groupsTop->addStretch();
    groupsLayout->addLayout(groupsTop);
    grids[Gruppen] = std::make_unique<EvaluationGrid>(
        QStringList{QStringLiteral("User"), QStringLiteral("Datum"), QStringLiteral("Dauer in Stunden"),
                    QStringLiteral("Pause gebucht"), QStringLiteral("Pausenabzug"),
                    QStringLiteral("Kosten €")},
        QSet<int>{2, 3, 4, 5}, "cxGridGruppen", groups);
    groupsLayout->addWidget(grids[Gruppen]->view());
    PageControl1->addTab(groups, QStringLiteral("Gruppen"));

    auto* buttons = new QHBoxLayout;
    bDrucken = new QPushButton(QStringLiteral("&Drucken"), body_);
    bDrucken->setObjectName(QStringLiteral("bDrucken"));
    bExport = new QPushButton(QStringLiteral("E&xport"), body_);
    bExport->setObjectName(QStringLiteral("bExport"));
    auto* close = new QPushButton(QStringLiteral("&Schließen"), body_);
    buttons->addWidget(bDrucken);
    buttons->addWidget(bExport);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(bDrucken, &QPushButton::clicked, this, &TFormAuswertung2::DruckenClick);
    connect(bExport, &QPushButton::clicked, this, &TFormAuswertung2::ExportClick);
    connect(bExportDet, &QPushButton::clicked, this, &TFormAuswertung2::ExportDetClick);
    // editingFinished comes on Enter and on leaving a field, so one edit can arrive twice;
    // dateFieldLeft drops the repeat.
    connect(DateEdit1, &QLineEdit::editingFinished, this, &TFormAuswertung2::dateFieldLeft);
    connect(DateEdit2, &QLineEdit::editingFinished, this, &TFormAuswertung2::dateFieldLeft);
    // The bool tells which bound the box sets: true for the lower one.
    connect(ComboBox3, &QComboBox::activated, this, [this] { boundChosen(ComboBox3, true); });
    connect(ComboBox4, &QComboBox::activated, this, [this] { boundChosen(ComboBox4, false); });
    connect(ComboBox1, &QComboBox::activated, this, [this] { userChosen(ComboBox1); });
    connect(ComboBox2, &QComboBox::activated, this, [this] { userChosen(ComboBox2); });
    connect(ComboBox7, &QComboBox::activated, this, [this] { loadCurrentPage(); });
    connect(ComboBox8, &QComboBox::activated, this, [this] { loadCurrentPage(); });
    connect(CheckBoxHaupt, &QCheckBox::toggled, this, [this] { loadCurrentPage(); });
    // QTabWidget emits currentChanged for the first tab added. showPage ignores tab changes until
    // FormShow is done.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TFormAuswertung2::showPage);
    // A double-click on a user of "Gesamt" shows that user's days.
    connect(grids[Gesamt]->view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.row() < 0 || index.row() >= int(overview_.users.size())) return;
        // Sets the shared user before the tab changes, so the load of "User / Tage" that the
        // switch causes reads this user.
        userNr_ = overview_.users[index.row()].userNr;
        PageControl1->setCurrentIndex(UserTage);
    });
    // The user highlighted on "Gesamt" is the one the user pages show.
    connect(grids[Gesamt]->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Only records the user; the boxes follow at the next load.
                if (current.row() >= 0 && current.row() < int(overview_.users.size()))
                    userNr_ = overview_.users[std::size_t(current.row())].userNr;
            });
    // The detail windows of a user.
    connect(bDetailsUserTage, &QPushButton::clicked, this, &TFormAuswertung2::DetailsUserTageClick);
    // A double-click anywhere on the days opens all of the user's days in the period, not only the
    // clicked one.
    connect(grids[UserTage]->view(), &QTableView::doubleClicked, this,
            &TFormAuswertung2::DetailsUserTageClick);
    connect(bDetailsUserProjekte, &QPushButton::clicked, this, &TFormAuswertung2::DetailsUserProjekteClick);
    // A double-click on a project row opens the user's bookings on that project.
    connect(grids[UserProjekte]->view(), &QTableView::doubleClicked, this,
            &TFormAuswertung2::DetailsUserProjekteClick);
    connect(grids[Gruppen]->view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.row() < 0 || index.row() >= int(groupDays_.size())) return;
        // A group row names its own user, who may differ from userNr_; the pages keep their user.
        openUserDayDetail(groupDays_[index.row()].userNr, groupDays_[index.row()].userName);
    });
    ui::BindHelpKey(this, ui::HelpTopic::AdminPeriodEvaluation);
    // Enter leaves a date field for the next one; leaving it reloads the page.
    (new ui::EnterMovesFocus(this))->watch({DateEdit1, DateEdit2});
}

TFormAuswertung2::~TFormAuswertung2() = default;

void TFormAuswertung2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    // shown_ limits FormShow to the first show.
    shown_ = true;
    // After the dialog's own event loop runs, so that the load's progress and Esc act on it.
    QTimer::singleShot(0, this, &TFormAuswertung2::FormShow);
}

void TFormAuswertung2::reject() {
    // Works as in the day window: a running load is cancelled, and the dialog closes when the
    // loader reports finished.
    if (loader_.running()) {
        connect(&loader_, &EvaluationLoader::finished, this, &QDialog::reject,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
        loader_.cancel();
        return;
    }
    QDialog::reject();
}

void TFormAuswertung2::FormShow() {
    const QDate today = Clock::today();
    period_.von = period_.bis = today;
    DateEdit1->setText(date(today));
    DateEdit2->setText(date(today));
    std::vector<int> years;
    std::vector<GroupChoice> groups;
    // A failed read reports the error and returns with ready_ still false, so tab changes never
    // load; the date fields still show today.
    if (!RunLoad(
            loader_,
            [&](db::Transaction& tr) {
                settings_ = LoadPeriodSettings(tr);
                projects_ = LoadProjectChoices(tr, false);
                users_ = LoadEvaluatedUsers(tr, true);
                years = LoadBookingYears(tr);
                groups = LoadGroups(tr);
            },
            body_, Failure::report(QStringLiteral("(Fehler 932) User-Tabelle kann nicht geöffnet werden!"))))
        return;
    // The session's switches override the ones read with the settings.
    settings_.autoPause = session_.AutoPauseOn;
    settings_.personnelCosts = session_.PersonnelCostsOn;
    // filling_ keeps showPage from loading while the boxes fill.
    filling_ = true;
    for (QComboBox* box : {ComboBox3, ComboBox4}) {
        // The empty first item, with data 0, means no bound.
        box->addItem(QString(), 0);
        for (const ProjectChoice& p : projects_)
            box->addItem(p.name, p.nr);
    }
    for (QComboBox* box : {ComboBox1, ComboBox2})
        for (const EvaluatedUser& u : users_)
            box->addItem(u.name, u.nr);
    for (int y : years)
        ComboBox7->addItem(QString::number(y), y);
    const int thisYear = ComboBox7->findData(today.year());
    // Selects the current year if it has bookings, else the last listed year. With no years the
    // index is -1 and the year read later is 0.
    ComboBox7->setCurrentIndex(thisYear >= 0 ? thisYear : ComboBox7->count() - 1);
    // Data 0 stands for all groups; loadPage passes it on as no group.
    ComboBox8->addItem(QStringLiteral("Alle"), 0);
    for (const GroupChoice& g : groups)
        ComboBox8->addItem(g.name, g.nr);
    filling_ = false;
    CheckBoxHaupt->setVisible(settings_.mainProjects);
    grids[Gesamt]->view()->setColumnHidden(3, !settings_.personnelCosts);
    grids[Gesamt]->view()->setColumnHidden(4, !settings_.autoPause);
    for (Page p : {UserProjekte, Projekte}) {
        grids[p]->view()->setColumnHidden(2, !settings_.pricesShown);
        grids[p]->view()->setColumnHidden(3, !settings_.personnelCosts);
    }
    grids[UserTage]->view()->setColumnHidden(3, !settings_.autoPause);
    // Pause deduction is column 3 on "User / Tage" and column 4 on "Gruppen"; costs are column 5
    // on "Gruppen".
    grids[Gruppen]->view()->setColumnHidden(4, !settings_.autoPause);
    grids[Gruppen]->view()->setColumnHidden(5, !settings_.personnelCosts);
    LabelPausenNicht->setVisible(settings_.autoPause);
    L_pausen->setVisible(settings_.autoPause);
    L_pausenu->setVisible(settings_.autoPause);
    L_kosten->setVisible(settings_.personnelCosts);
    // Tab 0, "Gesamt", is current at this point.
    loadCurrentPage();
    DateEdit1->setFocus();
    ready_ = true;
}

void TFormAuswertung2::dateFieldLeft() {
    // The format needs a two-digit day and month and a four-digit year. A text without a leading
    // zero does not parse, and then both fields show period_ again.
    const QDate von = QDate::fromString(DateEdit1->text().trimmed(), kDateFormat);
    const QDate bis = QDate::fromString(DateEdit2->text().trimmed(), kDateFormat);
    if (!von.isValid() || !bis.isValid()) {
        // A field that holds no date shows the period again.
        DateEdit1->setText(date(period_.von));
        DateEdit2->setText(date(period_.bis));
        return;
    }
    // The same period again loads only a page whose last load did not complete.
    if (von == period_.von && bis == period_.bis && pageLoaded_) return;
    // Only valid dates reach period_, but an end before the start is accepted; loadCurrentPage
    // reports it.
    period_.von = von;
    period_.bis = bis;
    loadCurrentPage();
}

std::optional<ProjectChoice> TFormAuswertung2::boundOf(QComboBox* box) const {
    const int nr = box->currentData().toInt();
    // 0 is the empty first item.
    if (nr == 0) return std::nullopt;
    return ProjectChoice{nr, box->currentText()};
}

// Period may move the other bound as well. Both boxes are then set from period_: findData(0) finds
// the empty item, and std::max maps a project missing from a box to that item too.
void TFormAuswertung2::boundChosen(QComboBox* box, bool lower) {
    if (lower)
        period_.setLowerBound(boundOf(box));
    else
        period_.setUpperBound(boundOf(box));
    // A bound moved by the other one shows its new project.
    ComboBox3->setCurrentIndex(
        std::max(0, ComboBox3->findData(period_.lowerBound ? period_.lowerBound->nr : 0)));
    ComboBox4->setCurrentIndex(
        std::max(0, ComboBox4->findData(period_.upperBound ? period_.upperBound->nr : 0)));
    loadCurrentPage();
}

void TFormAuswertung2::userChosen(QComboBox* box) {
    // Either box sets the shared user; loadPage writes it into the other box.
    userNr_ = box->currentData().toInt();
    loadCurrentPage();
}

void TFormAuswertung2::showPage(int) {
    // ready_ stays false until FormShow has loaded its lists.
    if (!filling_ && ready_) loadCurrentPage();
}

// Returns an empty name for 0 or for a number that is not among the evaluated users.
QString TFormAuswertung2::userNameOf(int nr) const {
    for (const EvaluatedUser& u : users_)
        if (u.nr == nr) return u.name;
    return {};
}

ReportSwitches TFormAuswertung2::switches() const {
    // These are the printing switches from the settings, as FormShow adjusted them.
    return {settings_.personnelCosts, settings_.autoPause, settings_.pricesShown};
}

bool TFormAuswertung2::loadCurrentPage() {
    const Page page = Page(PageControl1->currentIndex());
    // A range that ends before it starts holds nothing; the window says so instead of empty pages.
    const bool reversed = period_.von > period_.bis;
    LabelZeitraum->setText(reversed
                               ? QStringLiteral("Das Datum bis (%1) liegt vor dem Datum von (%2): Bitte den "
                                                "Zeitraum korrigieren.")
                                     .arg(date(period_.bis), date(period_.von))
                               : QString());
    LabelZeitraum->setVisible(reversed);
    // The year overview depends only on the year in ComboBox7, so it loads even for a reversed
    // range; any other tab is cleared. pageLoaded_ also tells dateFieldLeft whether the same dates
    // must be loaded again.
    pageLoaded_ = (!reversed || page == Jahresuebersicht) && loadPage(page);
    if (!pageLoaded_) clearPage(page);
    return pageLoaded_;
}

void TFormAuswertung2::clearPage(Page page) {
    // Figures of an earlier period or choice are not left under the one shown.
    grids[page]->setRows({});
    switch (page) {
    case Gesamt:
        overview_ = {};
        for (QLabel* label : {L_stunden, L_kosten, L_pausen})
            label->clear();
        break;
    case UserProjekte:
        userProjects_ = {};
        Label2->clear();
        chartUserProjects->setHours({});
        break;
    case UserTage:
        userDays_ = {};
        Label15->clear();
        L_pausenu->clear();
        chartUserDays->setHours({});
        break;
    case Jahresuebersicht:
        year_ = {};
        break;
    case Projekte:
        projectList_ = {};
        Label9->clear();
        chartProjects->setHours({});
        break;
    case Gruppen:
        groupDays_ = {};
        break;
    }
}

bool TFormAuswertung2::loadPage(Page page) {
    // The load works on these copies, so a change of period_, the pause switch or userNr_ while it
    // runs does not reach it.
    const Period period = period_;
    const bool pause = settings_.autoPause;
    // Before any user was highlighted or chosen, the user pages start on the first user.
    if (userNr_ == 0 && !users_.empty() && page != Gesamt) userNr_ = users_.front().nr;
    for (QComboBox* box : {ComboBox1, ComboBox2})
        box->setCurrentIndex(box->findData(userNr_));
    const int userNr = userNr_;
    switch (page) {
    case Gesamt: {
        PeriodOverview result;
        if (!RunLoad(
                loader_, [&](db::Transaction& tr) { result = LoadPeriodOverview(tr, period, pause); }, body_,
                Failure::report(QStringLiteral("(Fehler 936) Userprojekte können nicht gelesen werden!"))))
            return false;
        overview_ = std::move(result);
        std::vector<QStringList> rows;
        int chosenRow = -1;
        for (const PeriodUserRow& u : overview_.users) {
            // Matched by number, unlike the day window. Selecting the row fires currentRowChanged,
            // which sets userNr_ to the same user.
            if (u.userNr == userNr) chosenRow = int(rows.size());
            rows.push_back({u.userName, u.nameFull, Hours(u.hours), money(u.costs), Hours(u.pauseHours)});
        }
        // The first row is highlighted unless the chosen user has one.
        grids[Gesamt]->setRows(std::move(rows));
        if (chosenRow > 0) grids[Gesamt]->view()->selectRow(chosenRow);
        L_stunden->setText(Hours(overview_.totalHours) + QStringLiteral(" Stunden"));
        L_kosten->setText(money(overview_.totalCosts) + QStringLiteral("€ Kosten"));
        L_pausen->setText(Hours(overview_.totalPauseHours) + QStringLiteral("h Pausenabzug"));
        return true;
    }
    case UserProjekte: {
        ProjectList result;
        if (!RunLoad(
                loader_, [&](db::Transaction& tr) { result = LoadUserProjects(tr, period, userNr); }, body_,
                Failure::report(QStringLiteral("(Fehler 939) Userprojekte können nicht gelesen werden!"))))
            return false;
        userProjects_ = std::move(result);
        std::vector<QStringList> rows;
        for (const ProjectRow& p : userProjects_.projects)
            rows.push_back(
                {p.projectName, Hours(p.hours), p.price ? money(*p.price) : QString(), money(p.costs)});
        grids[UserProjekte]->setRows(std::move(rows));
        // The total comes from the loaded result, not from adding up the rows.
        Label2->setText(Hours(userProjects_.totalHours) + QStringLiteral(" Stunden"));
        chartUserProjects->setHours(userProjects_.chartHours());
        return true;
    }
    case UserTage: {
        UserDays result;
        if (!RunLoad(
                loader_, [&](db::Transaction& tr) { result = LoadUserDays(tr, period, userNr, pause); },
                body_,
                Failure::report(QStringLiteral("(Fehler 944) Userprojekte können nicht gelesen werden!"))))
            return false;
        userDays_ = std::move(result);
        std::vector<QStringList> rows;
        std::vector<hx::evaluation::ProjectTotal> bars;
        for (const UserDayRowOfPeriod& d : userDays_.days) {
            rows.push_back({date(d.day), Hours(d.hours), Hours(d.bookedPause), Hours(d.pauseMinutes),
                            d.projects, Hours(d.target), Hours(d.difference)});
            // The bar label leaves out the year, so in a period longer than a year two days can
            // share a label.
            bars.push_back({d.day.toString(QStringLiteral("dd.MM.")), d.hours});
        }
        grids[UserTage]->setRows(std::move(rows));
        Label15->setText(Hours(userDays_.totalHours) + QStringLiteral(" Stunden"));
        L_pausenu->setText(Hours(userDays_.totalPauseHours) + QStringLiteral("h Pausenabzug"));
        chartUserDays->setHours(bars);
        return true;
    }
    case Jahresuebersicht: {
        // The year is 0 when the year box is empty.
        const int year = ComboBox7->currentData().toInt();
        YearOverview result;
        if (!RunLoad(
                loader_, [&](db::Transaction& tr) { result = LoadYearOverview(tr, year); }, body_,
                Failure::report(QStringLiteral("(Fehler 964) Daten-Tabelle können nicht gelesen werden!"))))
            return false;
        year_ = std::move(result);
        std::vector<QStringList> rows;
        // Each row holds the project name, one cell per month value, then the total.
        auto addRow = [&](const YearRow& r) {
            QStringList row{r.projectName};
            for (const Decimal& m : r.months)
                row << Hours(m);
            row << Hours(r.total);
            rows.push_back(row);
        };
        for (const YearRow& r : year_.projects)
            addRow(r);
        // The last row sums all projects.
        addRow(year_.allProjects);
        grids[Jahresuebersicht]->setRows(std::move(rows));
        return true;
    }
    case Projekte: {
        // The checkbox counts only where main projects are switched on.
        const bool main = settings_.mainProjects && CheckBoxHaupt->isChecked();
        ProjectList result;
        if (!RunLoad(
                loader_, [&](db::Transaction& tr) { result = LoadProjects(tr, period, main); }, body_,
                Failure::report(QStringLiteral("(Fehler 941) Userprojekte können nicht gelesen werden!"))))
            return false;
        projectList_ = std::move(result);
        std::vector<QStringList> rows;
        for (const ProjectRow& p : projectList_.projects)
            rows.push_back(
                {p.projectName, Hours(p.hours), p.price ? money(*p.price) : QString(), money(p.costs)});
        grids[Projekte]->setRows(std::move(rows));
        Label9->setText(Hours(projectList_.totalHours) + QStringLiteral(" Stunden"));
        chartProjects->setHours(projectList_.chartHours());
        return true;
    }
    case Gruppen: {
        const int group = ComboBox8->currentData().toInt();
        std::vector<GroupRow> result;
        if (!RunLoad(
                loader_,
                [&](db::Transaction& tr) {
                    // Group 0, "Alle", is passed as no group.
                    result =
                        LoadGroupDays(tr, period, pause, group ? std::optional<int>(group) : std::nullopt);
                },
                body_, Failure::report(QStringLiteral("(Fehler 967) User können nicht gelesen werden!"))))
            return false;
        groupDays_ = std::move(result);
        std::vector<QStringList> rows;
        for (const GroupRow& g : groupDays_)
            rows.push_back({g.userName, date(g.day), Hours(g.hours), Hours(g.bookedPause),
                            Hours(g.pauseHours), money(g.costs)});
        grids[Gruppen]->setRows(std::move(rows));
        return true;
    }
    }
    // Reached only for a tab index outside the enum.
    return false;
}

// Builds the layout, table and header for printing from the figures of the page's last load, so a
// cleared page prints empty. The year overview returns an empty Report, and DruckenClick prints it
// from its grid instead.
TFormAuswertung2::Report TFormAuswertung2::report(Page page) const {
    const ReportSwitches s = switches();
    const QString user = QStringLiteral("User:  ") + userNameOf(userNr_);
    switch (page) {
    case Gesamt:
        return {kLayoutOverview, OverviewReport(overview_, s), ReportHeader(period_, settings_, {}, {})};
    case UserProjekte:
        return {kLayoutUserProjects, ProjectsReport(userProjects_, s),
                ReportHeader(period_, settings_, UserProjectsSuffix(period_, userNameOf(userNr_)), user,
                             Hours(userProjects_.totalHours) + QStringLiteral(" Stunden"))};
    case UserTage:
        return {kLayoutUserDays, UserDaysReport(userDays_, s), ReportHeader(period_, settings_, {}, user)};
    case Projekte:
        return {kLayoutProjects, ProjectsReport(projectList_, s),
                ReportHeader(period_, settings_,
                             CheckBoxHaupt->isChecked() && settings_.mainProjects
                                 ? QStringLiteral(" / Hauptprojekte")
                                 : QString(),
                             {}, Hours(projectList_.totalHours) + QStringLiteral(" Stunden"))};
    case Gruppen:
        return {kLayoutGroups, GroupsReport(groupDays_, s),
                ReportHeader(period_, settings_, {}, QStringLiteral("Gruppe:  ") + ComboBox8->currentText())};
    case Jahresuebersicht:
        break;
    }
    return {};
}

void TFormAuswertung2::DetailsUserTageClick() {
    // The user whose days the page shows; none after a failed or cancelled load.
    if (userDays_.userNr != 0) openUserDayDetail(userDays_.userNr, userNameOf(userDays_.userNr));
}

// The page is reloaded after the window closes only for a session that may change master data.
void TFormAuswertung2::openUserDayDetail(int userNr, const QString& userName) {
    TFormAuswertung_UserTageDetail detail(session_, period_, userNr, userName, this);
    detail.exec();
    // The page shows the figures of the bookings as the detail window left them.
    if (session_.mayChangeMasterData()) loadCurrentPage();
}

void TFormAuswertung2::DetailsUserProjekteClick() {
    // Grid rows follow userProjects_ in order; the check guards a list emptied by a failed load.
    const int row = grids[UserProjekte]->currentRow();
    if (row < 0 || row >= int(userProjects_.projects.size())) return;
    const ProjectRow& project = userProjects_.projects[row];
    // The window lists the bookings of userNr_ on the chosen project within period_.
    TFormAuswertung_UserProjDetail detail(session_, period_, userNr_, userNameOf(userNr_),
                                          {project.projNr, project.projectName}, this);
    detail.exec();
}

void TFormAuswertung2::DruckenClick() {
    const Page page = Page(PageControl1->currentIndex());
    if (page == Jahresuebersicht) {
        // The year overview prints its grid as shown, with the year of the last load in the title.
        ui::GridPrinter printer(*grids[Jahresuebersicht]->view()->model(),
                                QStringLiteral("Jahresübersicht %1").arg(year_.year));
        printer.takeColumnsFrom(*grids[Jahresuebersicht]->view());
        printer.preview(this);
        return;
    }
    const Report r = report(page);
    ui::PrintReport(r.layout, r.table, r.header, this);
}

void TFormAuswertung2::DetailsProjektClick() {
    const int row = grids[Projekte]->currentRow();
    if (row < 0 || row >= int(projectList_.projects.size())) return;
    const ProjectRow& project = projectList_.projects[row];
    // In main-project mode a row is a main project, and its detail lists the bookings of the main
    // project and of all its sub-projects. Otherwise the per-user window of the project opens.
    if (settings_.mainProjects && CheckBoxHaupt->isChecked()) {
        TFormAuswertung_ProjUserDetail detail(
            session_, period_, ProjectDetailScope::mainProject(project.projNr, project.projectName), this);
        detail.exec();
        return;
    }
    TFormAuswert_ProjUser users(session_, period_, project.projNr, project.projectName, this);
    users.exec();
}

void TFormAuswertung2::DetailsAlleProjekteClick() {
    // Only this scope applies the period's project bounds.
    TFormAuswertung_ProjUserDetail detail(session_, period_, ProjectDetailScope::allProjects(), this);
    detail.exec();
}

// ---- export

void TFormAuswertung2::ExportClick() {
    // The request holds pointers to members of this window, so it must not outlive the window.
    const Page page = Page(PageControl1->currentIndex());
    exporting::ExportRequest r;
    r.exportFrom = date(period_.von);
    r.exportTo = date(period_.bis);
    r.withPrices = settings_.pricesShown;
    // A missing bound gives an empty range name.
    r.rangeFrom = period_.lowerBound ? period_.lowerBound->name : QString();
    r.rangeTo = period_.upperBound ? period_.upperBound->name : QString();
    // The user of the user pages is passed even for tabs that do not show one.
    r.employeeName = userNameOf(userNr_);
    switch (page) {
    case Gesamt:
        r.mode = exporting::ModeOverview;
        r.overview = &overview_;
        break;
    case UserProjekte:
        r.mode = exporting::ModeUserProjects;
        r.projects = &userProjects_;
        break;
    case UserTage:
        r.mode = exporting::ModeUserDays;
        r.days = &userDays_;
        break;
    case Jahresuebersicht:
        r.mode = exporting::ModeYear;
        r.year = &year_;
        break;
    case Projekte:
        r.mode = settings_.mainProjects && CheckBoxHaupt->isChecked() ? exporting::ModeMainProjects
                                                                      : exporting::ModeProjects;
        r.projects = &projectList_;
        break;
    case Gruppen:
        r.mode = exporting::ModeGroups;
        // For groups the range field carries the group's name instead of a project.
        r.rangeFrom = ComboBox8->currentText();
        r.groups = &groupDays_;
        break;
    }
    exporting::ShowExport(this, session_, std::move(r));
}

void TFormAuswertung2::ExportDetClick() {
    // The bookings of the days shown: of the user and period of the last load of the page.
    const int userNr = userDays_.userNr;
    const QDate von = period_.von, bis = period_.bis;
    std::vector<PeriodBooking> bookings;
    // With no days shown nothing is read and the export gets no bookings; a failed read stops the
    // export.
    if (!userDays_.days.empty() &&
        !RunLoad(
            loader_, [&](db::Transaction& tr) { bookings = LoadUserDayDetail(tr, userNr, von, bis); }, body_,
            Failure::report(QStringLiteral("(Fehler 957) Userprojekte können nicht gelesen werden!"))))
        return;
    exporting::ExportRequest r;
    r.mode = exporting::ModeUserDayBookings;
    r.exportFrom = date(von);
    r.exportTo = date(bis);
    r.employeeName = userNameOf(userNr);
    r.days = &userDays_;
    // bookings is local to this method, so the export must be done with it before the method
    // returns.
    r.bookings = &bookings;
    exporting::ShowExport(this, session_, std::move(r));
}

} // namespace hx::admin::evaluation
