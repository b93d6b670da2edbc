/*
 * Builds the grid of one working week and keeps its fields in arrays owned by the caller, which
 * the struct holds by reference. Row 0 holds the day names, rows 1 to 3 the begin, end and break
 * fields, column 0 their captions; day i sits in column i + 1.
 */
#include "WorkWeekBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

namespace hx::ui {

QGroupBox* WorkWeekEdits::build(const QString& title, int pauseMax, QWidget* parent) {
    static const char* const kDayNames[] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
    auto* box = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(QStringLiteral("Arbeitsbeginn"), box), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Arbeitsende"), box), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("Pausenzeit (Min.)"), box), 3, 0);
    for (int i = 0; i < 7; ++i) {
        const auto d = std::size_t(i);
        grid->addWidget(new QLabel(QLatin1String(kDayNames[i]), box), 0, i + 1);
        workFrom[d] = new QLineEdit(box);
        // Numbers run in steps of three per day: Monday 1 and 2, Tuesday 4 and 5, Sunday 19 and
        // 20.
        workFrom[d]->setObjectName(QStringLiteral("MaskEdit%1").arg(1 + 3 * i));
        workTo[d] = new QLineEdit(box);
        workTo[d]->setObjectName(QStringLiteral("MaskEdit%1").arg(2 + 3 * i));
        for (QLineEdit* e : {workFrom[d], workTo[d]})
            e->setInputMask(QStringLiteral("99:99;_"));
        pause[d] = new QSpinBox(box);
        pause[d]->setObjectName(QStringLiteral("vePause%1").arg(QLatin1String(kDayNames[i])));
        pause[d]->setRange(0, pauseMax);
        // The blank text replaces the minimum value, so a break of 0 minutes shows as empty.
        pause[d]->setSpecialValueText(QStringLiteral(" "));
        grid->addWidget(workFrom[d], 1, i + 1);
        grid->addWidget(workTo[d], 2, i + 1);
        grid->addWidget(pause[d], 3, i + 1);
    }
    return box;
}

} // namespace hx::ui
