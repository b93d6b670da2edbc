/*
 * Shows one project's hours per user within a period, as a list and as a pie, with the period and
 * the project name above them. laden runs once on the first show: it reads the rows on the
 * session's IBTransaction2 and fills the grid, the total and the chart from users_. "De&tails alle
 * User" and any double-click open the bookings of the whole project.
 */
#include "TFormAuswert_ProjUser.h"

#include "AdminSession.h"
#include "Help.h"
#include "ProjectHoursChart.h"
#include "TFormAuswertung_ProjUserDetail.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace hx::admin::evaluation {

namespace {

// Creates a label with its object name, which is given as a Latin-1 C string.
QLabel* newLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

// The period is copied; its dates fill the labels and every load uses it.
TFormAuswert_ProjUser::TFormAuswert_ProjUser(AdminSession& session, const Period& period, int projNr,
                                             const QString& projectName, QWidget* parent)
    : QDialog(parent), session_(session), period_(period), projNr_(projNr), projectName_(projectName) {
    setObjectName(QStringLiteral("TFormAuswert_ProjUser"));
    setWindowTitle(QStringLiteral("Projekte / User"));
    resize(747, 596);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    LabelVon = newLabel(period_.von.toString(QStringLiteral("dd.MM.yyyy")), "LabelVon", this);
    LabelBis = newLabel(period_.bis.toString(QStringLiteral("dd.MM.yyyy")), "LabelBis", this);
    LabelProjekt = newLabel(projectName_, "LabelProjekt", this);
    LabelStunden = newLabel(QString(), "LabelStunden", this);
    top->addWidget(new QLabel(QStringLiteral("Datum von"), this), 0, 0);
    top->addWidget(LabelVon, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Datum bis"), this), 0, 2);
    top->addWidget(LabelBis, 0, 3);
    top->addWidget(new QLabel(QStringLiteral("Projekt"), this), 1, 0);
    top->addWidget(LabelProjekt, 1, 1, 1, 3);
    top->addWidget(new QLabel(QStringLiteral("Gesamtarbeitszeit"), this), 2, 0);
    top->addWidget(LabelStunden, 2, 1, 1, 3);
    // The empty fifth column takes the spare width, so the values stay next to their captions.
    top->setColumnStretch(4, 1);
    layout->addLayout(top);
    grid = std::make_unique<EvaluationGrid>(QStringList{QStringLiteral("User"), QStringLiteral("Stunden")},
                                            QSet<int>{1}, "cxGridProjUser", this);
    chart = new hx::evaluation::ProjectHoursChart(this);
    chart->setObjectName(QStringLiteral("ChartProjUser"));
    auto* body = new QHBoxLayout;
    // Grid and chart share the width in the ratio 2 to 3.
    body->addWidget(grid->view(), 2);
    body->addWidget(chart, 3);
    layout->addLayout(body, 1);
    auto* buttons = new QHBoxLayout;
    bDetails = new QPushButton(QStringLiteral("De&tails alle User"), this);
    bDetails->setObjectName(QStringLiteral("bDetails"));
    auto* close = new QPushButton(QStringLiteral("&Schließen"), this);
    buttons->addWidget(bDetails);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(bDetails, &QPushButton::clicked, this, &TFormAuswert_ProjUser::DetailsClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Any row opens the same window: the bookings of all users of the project, not only those of
    // the row's user.
    connect(grid->view(), &QTableView::doubleClicked, this, [this] { DetailsClick(); });
    ui::BindHelpKey(this, ui::HelpTopic::AdminPeriodEvaluation);
}

void TFormAuswert_ProjUser::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    laden();
}

bool TFormAuswert_ProjUser::laden() {
    ProjectUsers result;
    // On failure result keeps its defaults, so users_, the grid and the chart are emptied rather
    // than left with older figures. The total label is cleared instead of showing zero hours.
    const bool loaded = runOperation(session_.IBTransaction2, Failure::report(kProjectUsersFailed), [&] {
        result = LoadProjectUsers(session_.IBTransaction2, period_, projNr_);
    });
    users_ = std::move(result);
    std::vector<QStringList> rows;
    for (const ProjectUserRow& u : users_.users)
        rows.push_back({u.userName, Hours(u.hours)});
    grid->setRows(std::move(rows));
    LabelStunden->setText(loaded ? Hours(users_.totalHours) + QStringLiteral(" Stunden") : QString());
    chart->setHours(users_.chartHours());
    return loaded;
}

void TFormAuswert_ProjUser::DetailsClick() {
    TFormAuswertung_ProjUserDetail detail(session_, period_,
                                          ProjectDetailScope::project(projNr_, projectName_), this);
    detail.exec();
}

} // namespace hx::admin::evaluation
