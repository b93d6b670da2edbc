#pragma once

#include <QString>
#include <array>

class QGroupBox;
class QLineEdit;
class QSpinBox;
class QWidget;

namespace hx::ui {

// The fields of a working week, Monday to Sunday: begin and end as "hh:mm" (MaskEdit1, MaskEdit2,
// MaskEdit4, ...) and the break in minutes (vePauseMo, ...).
struct WorkWeekEdits {
    std::array<QLineEdit*, 7>& workFrom;
    std::array<QLineEdit*, 7>& workTo;
    std::array<QSpinBox*, 7>& pause;

    // A group box with the fields under the day names; a break of 0 shows empty.
    QGroupBox* build(const QString& title, int pauseMax, QWidget* parent);
    // record: workFrom, workTo (texts) and pause (minutes) for the seven days.
    template <class Record> void show(const Record& record);
    template <class Record> void read(Record& record) const;
};

} // namespace hx::ui

#include <QLineEdit>
#include <QSpinBox>

namespace hx::ui {

template <class Record> void WorkWeekEdits::show(const Record& record) {
    for (std::size_t d = 0; d < 7; ++d) {
        workFrom[d]->setText(record.workFrom[d]);
        workTo[d]->setText(record.workTo[d]);
        pause[d]->setValue(record.pause[d]);
    }
}

template <class Record> void WorkWeekEdits::read(Record& record) const {
    for (std::size_t d = 0; d < 7; ++d) {
        record.workFrom[d] = workFrom[d]->text();
        record.workTo[d] = workTo[d]->text();
        record.pause[d] = pause[d]->value();
    }
}

} // namespace hx::ui
