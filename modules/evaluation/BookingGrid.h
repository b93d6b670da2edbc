#pragma once

#include "EvaluationFigures.h"

#include <QString>
#include <vector>

class QObject;

namespace hx::ui {
class ReadOnlyTableModel;
}

namespace hx::evaluation {

// The columns of a grid of a day's bookings.
enum BookingGridColumn {
    kBookingProject,
    kBookingDate,
    kBookingFrom,
    kBookingTo,
    kBookingMinutes,
    kBookingNote
};

// What the windows' booking grids differ in.
struct BookingGridLayout {
    QString dateCaption;
    QString minutesCaption;
    int projectLength = -1; // characters of the project name shown; -1: all of it
    int noteLength = -1;    // characters of the note shown
};

// A read-only model over the bookings (kept by their owner; reload() after they changed): project,
// date, times from and to, minutes right-aligned, note.
ui::ReadOnlyTableModel* NewBookingGridModel(const std::vector<DayBooking>& bookings,
                                            const BookingGridLayout& layout, QObject* parent);

} // namespace hx::evaluation
