/*
 * Turns plain items and frame measurements into drawable boxes for the time-grid views and the
 * month grid, and maps points back to times, columns and days. Both layouts rely on firstFreeLane:
 * items handled in a priority order each take the lowest lane whose spans don't overlap theirs, so
 * the sort order decides who gets the upper rows or left lanes. LayoutTimeGrid places all-day rows
 * first, because their count sets timeAreaTop. The time boxes, TimeToY and PointToTime are all
 * offset from that value. ViewDays and NavigatorFirstMonth choose the days and navigator months
 * around a date.
 */
#include "SchedulerGeometry.h"

#include <QMap>
#include <algorithm>
#include <cmath>

namespace hx::calendar {

namespace {

QDateTime dayStart(const QDate& day) {
    // Minutes counted from this midnight go negative before the day and above 1440 after it, which
    // the callers clamp.
    return QDateTime(day, QTime(0, 0));
}

double minutesOf(const QDateTime& moment, const QDate& day) {
    return double(dayStart(day).secsTo(moment)) / 60.0;
}

// The first free lane for a span, given the spans each lane already holds (end exclusive).
template <class Overlaps>
int firstFreeLane(std::vector<std::vector<std::pair<double, double>>>& lanes, double from, double to,
                  Overlaps&& overlaps) {
    for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
        const bool free = std::none_of(lanes[lane].begin(), lanes[lane].end(),
                                       [&](const auto& used) { return overlaps(used, from, to); });
        if (free) {
            lanes[lane].push_back({from, to});
            return int(lane);
        }
    }
    // No lane fits, so a new one is opened; the result is at most the previous lane count.
    lanes.push_back({{from, to}});
    return int(lanes.size() - 1);
}

bool spansOverlap(const std::pair<double, double>& a, double from, double to) {
    // Half-open test: spans that only touch, such as [0,2) and [2,3), don't overlap, which is why
    // column spans are passed as [from, to + 1).
    return a.first < to && from < a.second;
}

// The first and the last column (by index into days) that a day range covers; false when none.
bool columnSpan(const QList<QDate>& days, const QDate& first, const QDate& last, int& from, int& to) {
    from = -1;
    to = -1;
    // Scans every column instead of computing offsets, so the days need not be contiguous; from
    // and to are column indices.
    for (int c = 0; c < days.size(); ++c) {
        if (days[c] < first || days[c] > last) continue;
        if (from < 0) from = c;
        to = c;
    }
    return from >= 0;
}

} // namespace

QDate LastCoveredDay(const PlacedItem& item) {
    // An item ending at or before its start covers only its start day; Mon 10:00 to Wed 00:00
    // covers Monday and Tuesday.
    if (item.finish <= item.start) return item.start.date();
    const QDate last = item.finish.date();
    return item.finish.time() == QTime(0, 0) ? last.addDays(-1) : last;
}

bool BelongsToAllDayArea(const PlacedItem& item) {
    // Measured in seconds, so exactly 24 hours (08:00 to 08:00 the next day) already counts as
    // all-day.
    return item.allDay || item.start.secsTo(item.finish) >= 24 * 3600;
}

double TimeGridFrame::columnWidth() const {
    // For example, width 800, ruler 50 and 5 days give 150 per column; the result is clamped to 0
    // when the ruler is wider than the frame.
    return days.isEmpty() ? 0 : std::max(0.0, (width - rulerWidth) / days.size());
}

double TimeGridFrame::columnLeft(int column) const {
    return rulerWidth + column * columnWidth();
}

TimeGridLayout LayoutTimeGrid(const TimeGridFrame& spec, const std::vector<PlacedItem>& items) {
    TimeGridLayout layout;
    if (spec.days.isEmpty()) return layout;
    const QDate firstDay = spec.days.first();
    const QDate lastDay = spec.days.last();
    const double columnWidth = spec.columnWidth();

    // All-day area: longer spans first so that they take the upper rows.
    std::vector<const PlacedItem*> allDay;
    // Time area: pieces per column.
    struct Piece {
        const PlacedItem* item;
        double from, to; // minutes since the day's start, drawn extent
        bool cutBefore, cutAfter;
    };
    std::vector<std::vector<Piece>> pieces(spec.days.size());
    const double shownFrom = spec.firstHour * 60.0;
    const double shownTo = spec.lastHour * 60.0;

    for (const PlacedItem& item : items) {
        if (!item.start.isValid() || !item.finish.isValid()) continue;
        const QDate last = LastCoveredDay(item);
        // Skips items wholly outside the shown days, judged by covered days so an end at midnight
        // doesn't pull in the next day.
        if (last < firstDay || item.start.date() > lastDay) continue;
        if (BelongsToAllDayArea(item)) {
            allDay.push_back(&item);
            continue;
        }
        for (int c = 0; c < spec.days.size(); ++c) {
            const QDate day = spec.days[c];
            if (day < item.start.date() || day > last) continue;
            // Each day gets the part of the item inside it, clamped to 0..1440: a 22:00–02:00 item
            // gives 1320–1440 on its first day and 0–120 on the next.
            const double from = std::max(0.0, minutesOf(item.start, day));
            const double to = std::min(24 * 60.0, minutesOf(item.finish, day));
            // clamped to the shown hours, at least the minimum length
            double drawnFrom = std::clamp(from, shownFrom, shownTo);
            double drawnTo = std::clamp(std::max(to, from + spec.minimumMinutes), shownFrom, shownTo);
            // Clamping near shownTo can leave a piece shorter than minimumMinutes, so it is moved
            // up to end there. With hours shown until 18:00 and 15 minutes, a 17:55 piece becomes
            // 1065–1080. A piece lying before firstHour ends up as a minimal box at the top edge.
            if (drawnTo - drawnFrom < spec.minimumMinutes) {
                drawnFrom = std::max(shownFrom, std::min(drawnFrom, shownTo - spec.minimumMinutes));
                drawnTo = drawnFrom + spec.minimumMinutes;
            }
            // cutBefore and cutAfter mark days that the item enters from the previous day or
            // continues into the next.
            pieces[c].push_back({&item, drawnFrom, drawnTo, day > item.start.date(), day < last});
        }
    }

    // All-day items are ordered by start day, and on a tie the longer one comes first, so it
    // claims the upper rows.
    std::stable_sort(allDay.begin(), allDay.end(), [](const PlacedItem* a, const PlacedItem* b) {
        if (a->start.date() != b->start.date()) return a->start.date() < b->start.date();
        return a->start.daysTo(QDateTime(LastCoveredDay(*a), QTime())) >
               b->start.daysTo(QDateTime(LastCoveredDay(*b), QTime()));
    });
    std::vector<std::vector<std::pair<double, double>>> rows;
    struct RowPlacement {
        const PlacedItem* item;
        int row, from, to;
    };
    std::vector<RowPlacement> placed;
    for (const PlacedItem* item : allDay) {
        int from = 0, to = 0;
        // An item whose covered days fall in no column, such as a weekend in a work week, gets no
        // box.
        if (!columnSpan(spec.days, item->start.date(), LastCoveredDay(*item), from, to)) continue;
        // Lanes are in column units: an item over columns 1–3 holds [1,4), so one starting in
        // column 4 can share its row.
        const int row = firstFreeLane(rows, from, to + 1, spansOverlap);
        // An item beyond the limit is dropped, but its row stays in rows; allDayRows is capped
        // separately below.
        if (spec.maxAllDayRows > 0 && row >= spec.maxAllDayRows) continue;
        placed.push_back({item, row, from, to});
    }
    layout.allDayRows = int(rows.size());
    if (spec.maxAllDayRows > 0) layout.allDayRows = std::min(layout.allDayRows, spec.maxAllDayRows);
    // The time area begins under the header and the all-day rows; every time box and TimeToY
    // depend on this value.
    layout.timeAreaTop = spec.headerHeight + layout.allDayRows * spec.allDayRowHeight;
    for (const auto& p : placed) {
        EventBox box;
        box.key = p.item->key;
        box.allDayArea = true;
        box.day = spec.days[p.from];
        box.rect = QRectF(spec.columnLeft(p.from), spec.headerHeight + p.row * spec.allDayRowHeight,
                          (p.to - p.from + 1) * columnWidth, spec.allDayRowHeight);
        box.continuesBefore = p.item->start.date() < spec.days[p.from];
        box.continuesAfter = LastCoveredDay(*p.item) > spec.days[p.to];
        layout.boxes.push_back(box);
    }

    const double pixelsPerMinute = spec.hourHeight / 60.0;
    for (int c = 0; c < spec.days.size(); ++c) {
        auto& column = pieces[c];
        // Earlier pieces first, and the longer one on a tie, because the cluster sweep below
        // assumes start order.
        std::stable_sort(column.begin(), column.end(), [](const Piece& a, const Piece& b) {
            if (a.from != b.from) return a.from < b.from;
            return a.to > b.to;
        });
        // Clusters of transitively overlapping pieces share the column's width.
        std::size_t clusterStart = 0;
        while (clusterStart < column.size()) {
            std::size_t clusterEnd = clusterStart;
            double reach = column[clusterStart].to;
            // A cluster grows while the next piece starts before the furthest end so far. Pieces
            // 9–10, 9:30–11 and 10:30–12 form one cluster, although the first and last don't
            // overlap.
            while (clusterEnd + 1 < column.size() && column[clusterEnd + 1].from < reach) {
                ++clusterEnd;
                reach = std::max(reach, column[clusterEnd].to);
            }
            std::vector<std::vector<std::pair<double, double>>> lanes;
            std::vector<int> laneOf;
            for (std::size_t i = clusterStart; i <= clusterEnd; ++i)
                laneOf.push_back(firstFreeLane(lanes, column[i].from, column[i].to, spansOverlap));
            // All pieces of a cluster share one width, the column divided by that cluster's lane
            // count. In the example above that count is two, because 10:30–12 reuses lane 0.
            const double laneWidth = columnWidth / double(lanes.size());
            for (std::size_t i = clusterStart; i <= clusterEnd; ++i) {
                const Piece& piece = column[i];
                EventBox box;
                box.key = piece.item->key;
                box.day = spec.days[c];
                box.continuesBefore = piece.cutBefore;
                box.continuesAfter = piece.cutAfter;
                box.rect = QRectF(spec.columnLeft(c) + laneOf[i - clusterStart] * laneWidth,
                                  layout.timeAreaTop + (piece.from - shownFrom) * pixelsPerMinute, laneWidth,
                                  (piece.to - piece.from) * pixelsPerMinute);
                layout.boxes.push_back(box);
            }
            clusterStart = clusterEnd + 1;
        }
    }
    return layout;
}

double TimeToY(const TimeGridFrame& spec, const TimeGridLayout& layout, const QTime& time, bool endOfDay) {
    // endOfDay stands for 24:00, which a QTime can't hold; seconds are ignored.
    const double minutes = endOfDay ? 24 * 60.0 : time.hour() * 60.0 + time.minute();
    const double clamped = std::clamp(minutes, spec.firstHour * 60.0, spec.lastHour * 60.0);
    return layout.timeAreaTop + (clamped - spec.firstHour * 60.0) * spec.hourHeight / 60.0;
}

QDateTime PointToTime(const TimeGridFrame& spec, const TimeGridLayout& layout, int column, double y,
                      int stepMinutes) {
    if (column < 0 || column >= spec.days.size()) return {};
    double minutes = spec.firstHour * 60.0 + (y - layout.timeAreaTop) * 60.0 / spec.hourHeight;
    // This is the inverse of TimeToY. The upper clamp keeps a whole step inside the shown hours,
    // so the bottom of a 0–24 grid gives 23:45 with a 15-minute step.
    minutes = std::clamp(minutes, spec.firstHour * 60.0, spec.lastHour * 60.0 - stepMinutes);
    // floor rounds down: 577 minutes (9:37) with step 15 gives 570, that is 9:30.
    const int rounded = int(std::floor(minutes / stepMinutes)) * stepMinutes;
    return dayStart(spec.days[column]).addSecs(rounded * 60);
}

int ColumnAt(const TimeGridFrame& spec, double x) {
    const double width = spec.columnWidth();
    if (width <= 0 || x < spec.rulerWidth) return -1;
    // Truncation picks the column containing x; anything past the last column gives -1.
    const int column = int((x - spec.rulerWidth) / width);
    return column < spec.days.size() ? column : -1;
}

QList<int> MonthGridSpec::columns() const {
    // Qt numbers weekdays from 1 (Monday) to 7 (Sunday); this never returns an empty list.
    return weekdays.isEmpty() ? QList<int>{1, 2, 3, 4, 5, 6, 7} : weekdays;
}

double MonthGridSpec::cellWidth() const {
    return width / columns().size();
}

double MonthGridSpec::cellHeight() const {
    return weeks > 0 ? height / weeks : 0;
}

QRectF MonthGridSpec::cellRect(const QDate& day) const {
    const qint64 offset = firstDay.daysTo(day);
    // Only days within the shown weeks whose weekday is a column get a rect; from a Monday
    // firstDay, offset 9 is the Wednesday of row 1.
    if (offset < 0 || offset >= weeks * 7) return {};
    const int column = columns().indexOf(day.dayOfWeek());
    if (column < 0) return {};
    return QRectF(column * cellWidth(), int(offset / 7) * cellHeight(), cellWidth(), cellHeight());
}

MonthLayout LayoutMonthGrid(const MonthGridSpec& spec, const std::vector<PlacedItem>& items) {
    MonthLayout layout;
    const QList<int> columns = spec.columns();
    // This is how many bars fit under a cell's day header; a cell height of 100 with header 18 and
    // lane 18 gives 4.
    const int lanesPerCell = std::max(0, int((spec.cellHeight() - spec.dayHeaderHeight) / spec.laneHeight));
    std::vector<const PlacedItem*> sorted;
    for (const PlacedItem& item : items)
        if (item.start.isValid() && item.finish.isValid()) sorted.push_back(&item);
    // The order is start day, then longer span, then all-day before timed, then start time, so
    // multi-day bars take the upper lanes.
    std::stable_sort(sorted.begin(), sorted.end(), [](const PlacedItem* a, const PlacedItem* b) {
        if (a->start.date() != b->start.date()) return a->start.date() < b->start.date();
        const qint64 spanA = a->start.date().daysTo(LastCoveredDay(*a));
        const qint64 spanB = b->start.date().daysTo(LastCoveredDay(*b));
        if (spanA != spanB) return spanA > spanB;
        if (a->allDay != b->allDay) return a->allDay;
        return a->start < b->start;
    });
    QMap<QDate, int> hidden;
    for (int week = 0; week < spec.weeks; ++week) {
        QList<QDate> days;
        for (int c = 0; c < columns.size(); ++c)
            days << spec.firstDay.addDays(week * 7 + columns[c] - 1);
        // Lanes restart for each week row, so an item spanning weeks gets a bar in each row,
        // possibly in different lanes.
        std::vector<std::vector<std::pair<double, double>>> lanes;
        for (const PlacedItem* item : sorted) {
            int from = 0, to = 0;
            if (!columnSpan(days, item->start.date(), LastCoveredDay(*item), from, to)) continue;
            const int lane = firstFreeLane(lanes, from, to + 1, spansOverlap);
            // A bar that doesn't fit is not drawn; each day it covers in this row counts one more
            // hidden item.
            if (lane >= lanesPerCell) {
                for (int c = from; c <= to; ++c)
                    ++hidden[days[c]];
                continue;
            }
            EventBox box;
            box.key = item->key;
            box.allDayArea = BelongsToAllDayArea(*item);
            box.day = days[from];
            box.continuesBefore = item->start.date() < days[from];
            box.continuesAfter = LastCoveredDay(*item) > days[to];
            box.rect = QRectF(from * spec.cellWidth(),
                              week * spec.cellHeight() + spec.dayHeaderHeight + lane * spec.laneHeight,
                              (to - from + 1) * spec.cellWidth(), spec.laneHeight);
            layout.boxes.push_back(box);
        }
    }
    // QMap iterates in key order, so hidden lists its days ascending.
    for (auto it = hidden.begin(); it != hidden.end(); ++it)
        layout.hidden.append({it.key(), it.value()});
    return layout;
}

QDate MonthDayAt(const MonthGridSpec& spec, const QPointF& point) {
    const QList<int> columns = spec.columns();
    // Negative coordinates or cells without size give an invalid date.
    if (point.x() < 0 || point.y() < 0 || spec.cellWidth() <= 0 || spec.cellHeight() <= 0) return {};
    const int column = int(point.x() / spec.cellWidth());
    const int week = int(point.y() / spec.cellHeight());
    if (column >= columns.size() || week >= spec.weeks) return {};
    return spec.firstDay.addDays(week * 7 + columns[column] - 1);
}

QList<QDate> ViewDays(SchedulerViewKind kind, const QDate& day) {
    // This is the Monday of the day's week, found from Qt's 1–7 weekday numbers.
    const QDate monday = day.addDays(1 - day.dayOfWeek());
    QList<QDate> days;
    switch (kind) {
    case SchedulerViewKind::Day:
        days << day;
        break;
    case SchedulerViewKind::WorkWeek:
        for (int i = 0; i < 5; ++i)
            days << monday.addDays(i);
        break;
    case SchedulerViewKind::Week:
        for (int i = 0; i < 7; ++i)
            days << monday.addDays(i);
        break;
    case SchedulerViewKind::Month: {
        const QDate first(day.year(), day.month(), 1);
        const QDate last = first.addMonths(1).addDays(-1);
        // The range runs from the Monday on or before the 1st to the Sunday on or after the
        // month's last day. A 31-day month starting on a Wednesday gives 2 + 31 + 2 = 35 days.
        for (QDate d = first.addDays(1 - first.dayOfWeek()); d <= last.addDays(7 - last.dayOfWeek());
             d = d.addDays(1))
            days << d;
        break;
    }
    }
    return days;
}

QDate NavigatorFirstMonth(const QDate& current, const QDate& first, const QDate& last, int months) {
    const QDate start(current.year(), current.month(), 1);
    // The current month is kept only when first and last both lie in [start, start + months). With
    // March and 3 months, days in May keep March, but a week reaching into June jumps to the month
    // of first.
    if (current.isValid() && first >= start && last < start.addMonths(months)) return start;
    return QDate(first.year(), first.month(), 1);
}

} // namespace hx::calendar
