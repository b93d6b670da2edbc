#pragma once

#include "EvaluationFigures.h"

#include <QChartView>
#include <QList>
#include <QStringList>

class QBarSeries;
class QPieSeries;

namespace hx::evaluation {

// Hours per project as a pie (the default) or as bars, one colour per project. The pie runs from
// the largest share down, puts shares below 2 % together as "Andere" and names each project with
// its share in the legend beside it. As day bars the entries are days: one bar each in one colour,
// the day under it. Numbers are German (axis "0,8").
class ProjectHoursChart : public QChartView {
    Q_OBJECT
public:
    explicit ProjectHoursChart(QWidget* parent = nullptr);

    // The hours per project as the evaluation read them (ChartHoursByProject).
    void setHours(const std::vector<ProjectTotal>& totals);
    void showPie();
    void showBars();
    void showDayBars();
    bool pieShown() const { return kind_ == Kind::Pie; }

    // The series shown; nullptr for the other kind or without hours.
    QPieSeries* pieSeries() const;
    QBarSeries* barSeries() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void fitLegend();

    QStringList projects_; // empty for a vanished project
    QList<double> hours_;
    enum class Kind { Pie, Bars, DayBars };
    Kind kind_ = Kind::Pie;
};

} // namespace hx::evaluation
