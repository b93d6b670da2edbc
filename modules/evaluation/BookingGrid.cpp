/*
 * Builds the read-only model for the windows' booking grids; the columns follow BookingGridColumn,
 * and the captions and truncation come from the layout.
 */
#include "BookingGrid.h"

#include "Funktionen.h"
#include "TableModel.h"

namespace hx::evaluation {

ui::ReadOnlyTableModel* NewBookingGridModel(const std::vector<DayBooking>& bookings,
                                            const BookingGridLayout& layout, QObject* parent) {
    return new ui::ReadOnlyTableModel(
        {QStringLiteral("Projekt"), layout.dateCaption, QStringLiteral("Zeit von"),
         QStringLiteral("Zeit bis"), layout.minutesCaption, QStringLiteral("Notiz")},
        [&bookings] { return int(bookings.size()); },
        [&bookings, layout](int row, int column, int role) -> QVariant {
            // Only the minutes column gets an alignment; every role other than display is empty.
            if (role == Qt::TextAlignmentRole && column == kBookingMinutes) return ui::RightAligned();
            if (role != Qt::DisplayRole) return {};
            const DayBooking& b = bookings[row];
            switch (column) {
            case kBookingProject:
                // QString::left with −1 returns the whole name; with projectLength 10,
                // "Entwicklung Web" shows as "Entwicklun".
                return b.projectName.left(layout.projectLength);
            case kBookingDate:
                return DateText(b.dateFrom);
            case kBookingFrom:
                // Times are shown with seconds, while the insert dialog enters them only to the
                // minute.
                return b.timeFrom.toString(QStringLiteral("HH:mm:ss"));
            case kBookingTo:
                return b.timeTo.toString(QStringLiteral("HH:mm:ss"));
            case kBookingMinutes:
                return b.minutes;
            case kBookingNote:
                return b.text.left(layout.noteLength);
            }
            return {};
        },
        parent);
}

} // namespace hx::evaluation
