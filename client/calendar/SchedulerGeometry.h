#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QRectF>
#include <vector>

// Where the scheduler views place appointments: the time grid of the day, work-week and week views
// (a column per day, a time ruler, an all-day area above) and the month grid (a row per week, a cell
// per day). Pure geometry: the view paints and hit-tests the boxes computed here.
namespace hx::calendar {

enum class SchedulerViewKind { Day, WorkWeek, Week, Month };

// An appointment or an occurrence to place; key is the caller's index.
struct PlacedItem {
    QDateTime start;
    QDateTime finish;
    bool allDay = false;
    int key = 0;
};

// The days an item covers: from its start day to the day of its end, where an end at 00:00 after
// the start belongs to the day before.
QDate LastCoveredDay(const PlacedItem& item);
// All-day items and items of 24 hours or more go to the all-day area (the month's bars).
bool BelongsToAllDayArea(const PlacedItem& item);

// One box of an item. An item spread over several columns or week rows gets one box per piece;
// continuesBefore/After mark pieces cut at the edge of a day, row or the visible range.
struct EventBox {
    int key = 0;
    QRectF rect;
    bool allDayArea = false;
    bool continuesBefore = false;
    bool continuesAfter = false;
    QDate day; // the first day of the piece
};

struct TimeGridFrame {
    QList<QDate> days; // the columns, ascending
    double width = 800;
    double rulerWidth = 50;
    double headerHeight = 24;
    double allDayRowHeight = 20;
    int maxAllDayRows = 0; // 0: as many rows as needed; items beyond the limit are not placed
    double hourHeight = 40;
    int firstHour = 0; // the hours the time area shows
    int lastHour = 24;
    double minimumMinutes = 15; // shorter items are drawn and laid out as this long

    double columnWidth() const;
    double columnLeft(int column) const;
};

struct TimeGridLayout {
    int allDayRows = 0;
    double timeAreaTop = 0; // y of firstHour; the time boxes lie below it, unscrolled
    std::vector<EventBox> boxes;
};

// Time items are split per day; overlapping items of a day share its width side by side (a
// cluster of overlapping items gets as many lanes as it needs at most at once). All-day items get
// rows of the all-day area, the first free row from the left.
TimeGridLayout LayoutTimeGrid(const TimeGridFrame& spec, const std::vector<PlacedItem>& items);

// y of a moment in the time area of a layout (clamped to the shown hours).
double TimeToY(const TimeGridFrame& spec, const TimeGridLayout& layout, const QTime& time,
               bool endOfDay = false);
// The moment at y in a column, rounded down to the step in minutes.
QDateTime PointToTime(const TimeGridFrame& spec, const TimeGridLayout& layout, int column, double y,
                      int stepMinutes = 15);
// The column at x; -1 outside the day columns.
int ColumnAt(const TimeGridFrame& spec, double x);

struct MonthGridSpec {
    QDate firstDay;      // the first day of the first row (a Monday)
    int weeks = 6;       // rows
    QList<int> weekdays; // the Qt days of the week shown as columns, ascending; empty: all seven
    double width = 800;
    double height = 600;
    double dayHeaderHeight = 18;
    double laneHeight = 18;

    QList<int> columns() const;
    double cellWidth() const;
    double cellHeight() const;
    QRectF cellRect(const QDate& day) const; // empty for a day not shown
};

struct MonthLayout {
    std::vector<EventBox> boxes;
    // Days with items that did not fit into their cell, and how many.
    QList<QPair<QDate, int>> hidden;
};

// Each item becomes a bar per week row it covers; bars of a row take the first free lane,
// multi-day bars first, then by start time.
MonthLayout LayoutMonthGrid(const MonthGridSpec& spec, const std::vector<PlacedItem>& items);
// The day at a point of the month grid; invalid outside the cells.
QDate MonthDayAt(const MonthGridSpec& spec, const QPointF& point);

// The days a view shows around a day: the day itself, Monday to Friday, Monday to Sunday, or the
// weeks (from Monday) that cover the day's month.
QList<QDate> ViewDays(SchedulerViewKind kind, const QDate& day);

// The first month (its first day) of a date navigator showing `months` months from `current`,
// after the view came to show the days first..last: kept while the days lie within those months,
// otherwise the month of the first shown day.
QDate NavigatorFirstMonth(const QDate& current, const QDate& first, const QDate& last, int months = 3);

} // namespace hx::calendar
