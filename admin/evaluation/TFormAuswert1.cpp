/*
 * Builds the day evaluation dialog from two tabs that always show one day. setDay copies a day
 * into both calendars and both pairs of month and year boxes, then loadPage reads the tab shown.
 * "Gesamt" is filled by laden_gesamt and "User" by laden, both through loader_ with RunLoad, and a
 * failed load empties its tab. FormShow runs once after the first show: it fills the user box from
 * the session's IBTransaction1, hides the cost and pause columns the session turns off, and sets
 * today. Until then listed_ keeps every signal from loading. The row highlighted on "Gesamt"
 * preselects the user box by name, and "&Details" opens that user's bookings of the day.
 */
#include "TFormAuswert1.h"

#include "AdminSession.h"
#include "Clock.h"
#include "EnterMovesFocus.h"
#include "Help.h"
#include "Numbers.h"
#include "PeriodEvaluation.h"
#include "ProjectHoursChart.h"
#include "TFormAuswert1Detail.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace hx::admin::evaluation {

// Page loads run on loader_, which is built from the session's database path and credentials;
// FormShow reads the user list on the session's IBTransaction1 instead.
TFormAuswert1::TFormAuswert1(AdminSession& session, QWidget* parent)
    : QDialog(parent), session_(session), loader_(session.databasePath(), session.credentials()) {
    setObjectName(QStringLiteral("TFormAuswert1"));
    setWindowTitle(QStringLiteral("Tagesauswertung"));
    resize(766, 560);
    auto* outer = new QVBoxLayout(this);
    // Every control sits in body_, the widget each RunLoad call is given.
    body_ = new QWidget(this);
    outer->addWidget(body_);
    auto* layout = new QVBoxLayout(body_);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(body_);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);

    // The month and year boxes and the calendar of a page; years around today's.
    const int thisYear = Clock::today().year();
    // Builds the month and year boxes and the calendar of one page, and returns the layout and the
    // calendar; page picks the slot in monthBoxes and yearBoxes. Month items carry 1 to 12 in
    // order, so an item's index is month - 1, which setDay relies on. For a current year Y the
    // years run from Y - 15 to Y + 1, which is 17 items.
    auto newDayPicker = [&](int page, QWidget* parent) {
        auto* box = new QVBoxLayout;
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Monat"), parent));
        monthBoxes[page] = new QComboBox(parent);
        for (int m = 1; m <= 12; ++m)
            monthBoxes[page]->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')), m);
        yearBoxes[page] = new QComboBox(parent);
        for (int y = thisYear - 15; y <= thisYear + 1; ++y)
            yearBoxes[page]->addItem(QString::number(y), y);
        row->addWidget(monthBoxes[page]);
        row->addWidget(yearBoxes[page]);
        box->addLayout(row);
        auto* calendar = new QCalendarWidget(parent);
        calendar->setFirstDayOfWeek(Qt::Monday);
        calendar->setLocale(GermanLocale()); // "Dezember", "Mo" whatever LANG is
        // Calendar2 is the one day() reads, so it is the reference for both pages.
        calendar->setObjectName(page == Gesamt ? QStringLiteral("Calendar2") : QStringLiteral("Calendar1"));
        box->addWidget(calendar);
        box->addStretch();
        return std::pair{box, calendar};
    };

    auto* gesamt = new QWidget;
    auto* gesamtLayout = new QHBoxLayout(gesamt);
    auto* gesamtLeft = new QVBoxLayout;
    L_stunden = new QLabel(QStringLiteral("0,0000 Stunden"), gesamt);
    L_kosten = new QLabel(QStringLiteral("0,0000 Kosten"), gesamt);
    L_pausen = new QLabel(gesamt);
    gesamtLeft->addWidget(new QLabel(QStringLiteral("Gesamtarbeitszeit"), gesamt));
    gesamtLeft->addWidget(L_stunden);
    gesamtLeft->addWidget(L_kosten);
    gesamtLeft->addWidget(L_pausen);
    auto [gesamtPicker, calendar2] = newDayPicker(Gesamt, gesamt);
    Calendar2 = calendar2;
    gesamtLeft->addLayout(gesamtPicker);
    gesamtLayout->addLayout(gesamtLeft);
    // Columns 2 to 4 hold numbers. FormShow hides column 3 (costs) and column 4 (pause) as the
    // session's switches say.
    gridGesamt = std::make_unique<EvaluationGrid>(
        QStringList{QStringLiteral("User"), QStringLiteral("Name"), QStringLiteral("Gesamt h"),
                    QStringLiteral("Kosten €"), QStringLiteral("Pauseanabzug min.")},
        QSet<int>{2, 3, 4}, "cxGridGesamt", gesamt);
    gesamtLayout->addWidget(gridGesamt->view(), 1);
    PageControl1->addTab(gesamt, QStringLiteral("Gesamt"));

    auto* user = new QWidget;
    auto* userLayout = new QHBoxLayout(user);
    auto* userLeft = new QVBoxLayout;
    ComboBox1 = new QComboBox(user);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    lSumStdUser = new QLabel(user);
    LabelPausenNicht = new QLabel(QStringLiteral("Pausen nicht abgezogen"), user);
    bDetails = new QPushButton(QStringLiteral("&Details"), user);
    userLeft->addWidget(ComboBox1);
    userLeft->addWidget(new QLabel(QStringLiteral("Gesamtarbeitszeit"), user));
    userLeft->addWidget(lSumStdUser);
    userLeft->addWidget(LabelPausenNicht);
    auto [userPicker, calendar1] = newDayPicker(User, user);
    Calendar1 = calendar1;
    userLeft->addLayout(userPicker);
    userLeft->addWidget(bDetails);
    userLayout->addLayout(userLeft);
    auto* userRight = new QVBoxLayout;
    gridUser = std::make_unique<EvaluationGrid>(QStringList{QStringLiteral("Projekt"),
                                                            QStringLiteral("Dauer in Stunden"),
                                                            QStringLiteral("Kosten €")},
                                                QSet<int>{1, 2}, "cxGridUser", user);
    chart = new hx::evaluation::ProjectHoursChart(user);
    userRight->addWidget(gridUser->view(), 1);
    userRight->addWidget(chart, 1);
    userLayout->addLayout(userRight, 1);
    PageControl1->addTab(user, QStringLiteral("User"));

    // A calendar click hands its day to setDay, which then sets the other calendar. That second
    // selectionChanged returns early on syncing_.
    for (QCalendarWidget* c : {Calendar1, Calendar2})
        connect(c, &QCalendarWidget::selectionChanged, this, [this, c] { setDay(c->selectedDate()); });
    for (int page : {0, 1}) {
        // A new month keeps the day where it can and clamps it otherwise: the 31st, with month 02
        // chosen in a year whose February has 28 days, becomes the 28th.
        connect(monthBoxes[page], &QComboBox::activated, this, [this, page] {
            const QDate d = day();
            const int month = monthBoxes[page]->currentData().toInt();
            setDay(QDate(d.year(), month, std::min(d.day(), QDate(d.year(), month, 1).daysInMonth())));
        });
        connect(yearBoxes[page], &QComboBox::activated, this, [this, page] {
            // The same clamp applies to the year: the 29th of month 02, moved to a year without a
            // leap day, becomes the 28th.
            const QDate d = day();
            const int year = yearBoxes[page]->currentData().toInt();
            setDay(QDate(year, d.month(), std::min(d.day(), QDate(year, d.month(), 1).daysInMonth())));
        });
    }
    // Choosing a user loads the page "User" directly; the box lives on that page, so that page is
    // the one shown.
    connect(ComboBox1, &QComboBox::activated, this, [this] { laden(); });
    // Every change of tab reloads the tab switched to, with the current day and user.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { loadPage(); });
    connect(bDetails, &QPushButton::clicked, this, &TFormAuswert1::DetailsClick);
    // A double-click on a project row opens the whole day of the chosen user, not only that
    // project.
    connect(gridUser->view(), &QTableView::doubleClicked, this, &TFormAuswert1::DetailsClick);
    // A double-click on a user of "Gesamt" evaluates that user.
    connect(gridGesamt->view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // overview_ is checked because a failed load empties it. Users are matched by name, so of
        // two users with one name the first in the box is taken. Switching to "User" fires
        // currentChanged and so loads that page.
        if (index.row() < 0 || index.row() >= int(overview_.users.size())) return;
        const int i = ComboBox1->findText(overview_.users[index.row()].userName);
        if (i >= 0) ComboBox1->setCurrentIndex(i);
        PageControl1->setCurrentIndex(User);
    });
    // The user highlighted on "Gesamt" is the one the page "User" shows.
    connect(gridGesamt->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // This only preselects the box. setCurrentIndex does not emit activated, so
                // nothing loads until the tab "User" is shown.
                if (current.row() < 0 || current.row() >= int(overview_.users.size())) return;
                const int i = ComboBox1->findText(overview_.users[std::size_t(current.row())].userName);
                if (i >= 0) ComboBox1->setCurrentIndex(i);
            });
    ui::BindHelpKey(this, ui::HelpTopic::AdminDayEvaluation);
    (new ui::EnterMovesFocus(this))->watch({ComboBox1, monthBoxes[Gesamt], monthBoxes[User]});
}

// setDay keeps both calendars on one day, so reading Calendar2 serves either page.
QDate TFormAuswert1::day() const {
    return Calendar2->selectedDate();
}

// Returns 0 while no user is chosen, because index -1 has no data; DetailsClick relies on that.
int TFormAuswert1::userNr() const {
    return ComboBox1->currentData().toInt();
}

QString TFormAuswert1::userName() const {
    return ComboBox1->currentText();
}

void TFormAuswert1::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // shown_ makes FormShow run on the first show only, not each time the dialog is shown again.
    if (shown_) return;
    shown_ = true;
    // After the dialog's own event loop runs, so that the load's progress and Esc act on it.
    QTimer::singleShot(0, this, &TFormAuswert1::FormShow);
}

void TFormAuswert1::FormShow() {
    std::vector<EvaluatedUser> users;
    // A failed read reports the error and leaves the user box empty; the window still opens.
    if (runOperation(session_.IBTransaction1,
                     Failure::report(QStringLiteral("(Fehler 951) User-Nummer wurde nicht gefunden!")),
                     [&] { users = LoadEvaluatedUsers(session_.IBTransaction1, false); }))
        for (const EvaluatedUser& u : users)
            ComboBox1->addItem(u.name, u.nr);
    ComboBox1->setCurrentIndex(-1); // until a user is highlighted on "Gesamt" or chosen
    // Costs are column 3 on "Gesamt" and column 2 on "User". Pauses are column 4 on "Gesamt" plus
    // the labels beside the totals.
    const bool costs = session_.PersonnelCostsOn, pause = session_.AutoPauseOn;
    gridGesamt->view()->setColumnHidden(3, !costs);
    gridGesamt->view()->setColumnHidden(4, !pause);
    gridUser->view()->setColumnHidden(2, !costs);
    L_kosten->setVisible(costs);
    L_pausen->setVisible(pause);
    LabelPausenNicht->setVisible(pause);
    // listed_ must be set before setDay, whose loadPage does nothing until then. ready_ follows
    // the first load.
    listed_ = true;
    setDay(Clock::today());
    ready_ = true;
}

void TFormAuswert1::reject() {
    // While a load runs, Esc only cancels it. The queued connection closes the dialog once the
    // loader reports finished, and UniqueConnection keeps repeated Esc presses from connecting it
    // twice. By then running() is false, so the second call reaches QDialog::reject.
    if (loader_.running()) {
        connect(&loader_, &EvaluationLoader::finished, this, &QDialog::reject,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
        loader_.cancel();
        return;
    }
    QDialog::reject();
}

void TFormAuswert1::setDay(const QDate& day) {
    // Setting the calendars and boxes reports back here; only the first call loads.
    if (!day.isValid() || syncing_) return;
    syncing_ = true;
    for (QCalendarWidget* c : {Calendar1, Calendar2})
        if (c->selectedDate() != day) c->setSelectedDate(day);
    for (int page : {0, 1}) {
        // Month items are ordered 1 to 12, so month - 1 is the index. A year outside the box's
        // range is appended at its end, out of order, so that it can be shown.
        monthBoxes[page]->setCurrentIndex(day.month() - 1);
        if (yearBoxes[page]->findData(day.year()) < 0)
            yearBoxes[page]->addItem(QString::number(day.year()), day.year());
        yearBoxes[page]->setCurrentIndex(yearBoxes[page]->findData(day.year()));
    }
    syncing_ = false;
    loadPage();
}

void TFormAuswert1::loadPage() {
    // QTabWidget emits currentChanged for the first tab the constructor adds. listed_ keeps that
    // signal, and any other early one, from loading before FormShow.
    if (!listed_) return;
    if (PageControl1->currentIndex() == Gesamt)
        laden_gesamt();
    else
        laden();
}

void TFormAuswert1::laden_gesamt() {
    const QDate d = day();
    const bool pause = session_.AutoPauseOn;
    DayOverview result;
    // Reads the day's rows of every user, with the pause deduction when the session turns it on.
    if (!RunLoad(
            loader_, [&](db::Transaction& tr) { result = LoadDayOverview(tr, d, pause); }, body_,
            Failure::report(QStringLiteral("(Fehler 950) Userprojekte können nicht gelesen werden!")))) {
        // No figures of another day stay under the one chosen.
        overview_ = {};
        gridGesamt->setRows({});
        for (QLabel* label : {L_stunden, L_kosten, L_pausen})
            label->clear();
        return;
    }
    overview_ = std::move(result);
    std::vector<QStringList> rows;
    int chosenRow = -1;
    // Matched by name, so after a reload the row of the user chosen on "User" is highlighted
    // again. Selecting that row fires currentRowChanged, which sets the box to the same user.
    const QString chosen = userName();
    for (const UserDayRow& u : overview_.users) {
        if (u.userName == chosen) chosenRow = int(rows.size());
        rows.push_back({u.userName, u.nameFull, Hours(u.hours), Hours(u.costs), Hours(u.pauseMinutes)});
    }
    // The first row is highlighted unless the chosen user has one.
    gridGesamt->setRows(std::move(rows));
    if (chosenRow > 0) gridGesamt->view()->selectRow(chosenRow);
    L_stunden->setText(Hours(overview_.totalHours) + QStringLiteral(" Stunden"));
    L_kosten->setText(Hours(overview_.totalCosts) + QStringLiteral("€ Kosten"));
    L_pausen->setText(Hours(overview_.totalPauseHours) + QStringLiteral("h Pausenabzug"));
}

void TFormAuswert1::laden() {
    // Takes the first user when none is chosen yet, as when "User" is opened before any row was
    // highlighted on "Gesamt".
    if (ComboBox1->currentIndex() < 0 && ComboBox1->count() > 0) ComboBox1->setCurrentIndex(0);
    const QDate d = day();
    const int user = userNr();
    const bool pause = session_.AutoPauseOn;
    UserDay result;
    if (!RunLoad(
            loader_, [&](db::Transaction& tr) { result = LoadUserDay(tr, user, d, pause); }, body_,
            Failure::report(QStringLiteral("(Fehler 953) Userprojekte können nicht gelesen werden!")))) {
        // No figures of an earlier day or user stay in the grid, the total or the chart.
        userDay_ = {};
        gridUser->setRows({});
        lSumStdUser->clear();
        chart->setHours({});
        return;
    }
    userDay_ = std::move(result);
    std::vector<QStringList> rows;
    for (const UserProjectDayRow& p : userDay_.projects)
        rows.push_back({p.projectName, Hours(p.hours), Hours(p.costs)});
    gridUser->setRows(std::move(rows));
    lSumStdUser->setText(Hours(userDay_.totalHours) + QStringLiteral(" Stunden"));
    chart->setHours(userDay_.chartHours());
}

void TFormAuswert1::DetailsClick() {
    // 0 means no user is chosen or the box is empty. The detail window can insert, change or
    // delete bookings, so the page "User" is read again afterwards; "Gesamt" is read on its next
    // showing.
    if (userNr() == 0) return;
    TFormAuswert1Detail detail(session_, userNr(), day(), this);
    detail.exec();
    laden();
}

} // namespace hx::admin::evaluation
