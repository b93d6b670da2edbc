/*
 * Draws the hours per project as a pie, as bars with one set per project, or as day bars where
 * each entry is a day. setHours copies the totals into two parallel lists, projects_ and hours_.
 * setHours and the show* methods rebuild the whole chart from those lists and kind_, and a resize
 * only refits the legend width. Numbers use the German locale.
 */
#include "ProjectHoursChart.h"

#include "Numbers.h"
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QLegendMarker>

#include <QFont>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>
#include <algorithm>
#include <numeric>

namespace hx::evaluation {

namespace {
// Pie shares under 2 % of the total go into the "Andere" slice.
constexpr double kOtherShare = 0.02;
}

ProjectHoursChart::ProjectHoursChart(QWidget* parent) : QChartView(parent) {
    setRenderHint(QPainter::Antialiasing);
    // A legend beside the chart takes one line per project; below it, many projects shrink
    // their names to coloured dots.
    chart()->legend()->setAlignment(Qt::AlignRight);
    chart()->legend()->setShowToolTips(true);
    QFont legendFont = chart()->legend()->font();
    legendFont.setPointSizeF(8);
    chart()->legend()->setFont(legendFont);
    chart()->setMargins(QMargins(2, 2, 2, 2));
    chart()->setLocale(GermanLocale());
    // Together with the German locale set above, axis labels use a decimal comma.
    chart()->setLocalizeNumbers(true);
}

void ProjectHoursChart::setHours(const std::vector<ProjectTotal>& totals) {
    projects_.clear();
    hours_.clear();
    for (const ProjectTotal& total : totals) {
        projects_ << total.projectName;
        // The decimal hours are converted to double for the chart; projects_ and hours_ always
        // grow together, so index i refers to the same project in both.
        hours_ << total.hours.toDouble();
    }
    rebuild();
}

void ProjectHoursChart::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    // The pie's legend width depends on the widget width, so it has to be refitted on every
    // resize.
    fitLegend();
}

void ProjectHoursChart::fitLegend() {
    // The names beside a pie get more than half the width rather than being cut to a few letters.
    chart()->legend()->setMinimumWidth(kind_ == Kind::Pie ? width() * 0.6 : 0);
}

void ProjectHoursChart::showPie() {
    kind_ = Kind::Pie;
    rebuild();
}

void ProjectHoursChart::showBars() {
    kind_ = Kind::Bars;
    rebuild();
}

void ProjectHoursChart::showDayBars() {
    kind_ = Kind::DayBars;
    rebuild();
}

QPieSeries* ProjectHoursChart::pieSeries() const {
    const auto series = chart()->series();
    // qobject_cast yields nullptr when the first series is of the other kind.
    return series.isEmpty() ? nullptr : qobject_cast<QPieSeries*>(series.first());
}

QBarSeries* ProjectHoursChart::barSeries() const {
    const auto series = chart()->series();
    return series.isEmpty() ? nullptr : qobject_cast<QBarSeries*>(series.first());
}

void ProjectHoursChart::rebuild() {
    // removeAllSeries frees the series. Axes removed from the chart are no longer owned by it, so
    // they are deleted here to keep each rebuild from leaking the previous axes.
    chart()->removeAllSeries();
    for (QAbstractAxis* axis : chart()->axes()) {
        chart()->removeAxis(axis);
        delete axis; // removed axes are ours to free
    }
    // Day bars are a single set, so a legend would show only "Stunden" and is hidden.
    chart()->legend()->setVisible(kind_ != Kind::DayBars);
    fitLegend();
    // With no projects the chart stays empty; it is already cleared above.
    if (projects_.isEmpty()) return;

    if (kind_ == Kind::DayBars) {
        auto* set = new QBarSet(QStringLiteral("Stunden"));
        set->setColor(QColor(0, 128, 128));
        auto* days = new QBarCategoryAxis;
        days->setLabelsAngle(-90);
        QFont small = days->labelsFont();
        small.setPointSizeF(7);
        days->setLabelsFont(small);
        for (qsizetype i = 0; i < projects_.size(); ++i) {
            *set << hours_.value(i);
            days->append(projects_[i]);
        }
        auto* series = new QBarSeries;
        series->append(set);
        chart()->addSeries(series);
        auto* values = new QValueAxis;
        // The axis reaches at least 1, so days with zero hours still get a usable axis;
        // applyNiceNumbers then rounds the range once the axis is attached.
        values->setRange(0, std::max(1.0, *std::max_element(hours_.begin(), hours_.end())));
        chart()->addAxis(days, Qt::AlignBottom);
        chart()->addAxis(values, Qt::AlignLeft);
        series->attachAxis(days);
        series->attachAxis(values);
        values->applyNiceNumbers();
        return;
    }
    // One set per project gives each project its own colour and legend entry; the single category
    // with an empty label places all the bars side by side in one group.
    if (kind_ == Kind::Bars) {
        auto* series = new QBarSeries;
        double highest = 0;
        for (qsizetype i = 0; i < projects_.size(); ++i) {
            auto* set = new QBarSet(projects_[i]);
            *set << hours_.value(i);
            series->append(set);
            highest = std::max(highest, hours_.value(i));
        }
        chart()->addSeries(series);
        auto* categories = new QBarCategoryAxis;
        categories->append(QString());
        auto* values = new QValueAxis;
        // The range leaves 10 % of room above the highest bar (8 hours gives 8.8); with no hours
        // it is 0 to 1.
        values->setRange(0, highest > 0 ? highest * 1.1 : 1);
        values->setLabelFormat(QStringLiteral("%.1f"));
        chart()->addAxis(categories, Qt::AlignBottom);
        chart()->addAxis(values, Qt::AlignLeft);
        series->attachAxis(categories);
        series->attachAxis(values);
        return;
    }

    std::vector<std::pair<double, QString>> shares;
    for (qsizetype i = 0; i < projects_.size(); ++i)
        shares.emplace_back(hours_.value(i), projects_[i]);
    // The sort runs from largest to smallest, and stable_sort keeps projects with equal hours in
    // their read order.
    std::stable_sort(shares.begin(), shares.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    const double total = std::accumulate(shares.begin(), shares.end(), 0.0,
                                         [](double sum, const auto& share) { return sum + share.first; });
    // A total of zero or less would make every share meaningless, so no pie is drawn.
    if (total <= 0) return;

    auto* series = new QPieSeries;
    double other = 0;
    for (const auto& [value, name] : shares) {
        // With 100 hours in total, a project with 1.5 hours has a share of 0.015 and goes into
        // "Andere".
        if (value / total < kOtherShare)
            other += value;
        else
            series->append(name, value);
    }
    // "Andere" is added last, after the sorted slices.
    if (other > 0) series->append(QStringLiteral("Andere"), other);
    chart()->addSeries(series);
    const QLocale& german = GermanLocale();
    const auto markers = chart()->legend()->markers(series);
    // Legend markers follow the slice order; percentage() lies between 0 and 1, so 0.375 becomes
    // "Name (37,5 %)".
    for (qsizetype i = 0; i < series->count() && i < markers.size(); ++i) {
        QPieSlice* slice = series->slices().at(i);
        markers[i]->setLabel(QStringLiteral("%1 (%2 %)")
                                 .arg(slice->label(), german.toString(slice->percentage() * 100, 'f', 1)));
    }
}

} // namespace hx::evaluation
