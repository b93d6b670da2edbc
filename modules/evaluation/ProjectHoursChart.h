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
// its share in the legend at the bottom.
class ProjectHoursChart : public QChartView {
    Q_OBJECT
public:
    explicit ProjectHoursChart(QWidget* parent = nullptr);

    // The hours per project as the evaluation read them (ChartHoursByProject).
    void setHours(const std::vector<ProjectTotal>& totals);
    void showPie();
    void showBars();
    bool pieShown() const { return pie_; }

    // The series shown; nullptr for the other kind or without hours.
    QPieSeries* pieSeries() const;
    QBarSeries* barSeries() const;

private:
    void rebuild();

    QStringList projects_; // empty for a vanished project
    QList<double> hours_;
    bool pie_ = true;
};

} // namespace hx::evaluation
