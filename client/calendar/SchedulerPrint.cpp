/*
 * Paints calendar printouts with QPainter: a page per week in the week style, otherwise a page per
 * day and person. PaintCalendar opens the painter on the printer, takes the content rectangle, and
 * calls paintWeek or paintDay for each page. It starts a new page before every page but the first
 * and returns how many it painted. Sizes derive from a unit of one sixtieth of the content height,
 * so the layout scales with the page. SetUpCalendarPage gives a printer an A4 landscape layout in
 * full-page mode.
 */
#include "SchedulerPrint.h"

#include "PrintSupport.h"

#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

namespace hx::calendar {

namespace {

const QColor kShading(225, 225, 225);

QDate lastDay(const PrintItem& item) {
    // An end at midnight after the start belongs to the day before; Mon 20:00 to Tue 00:00 covers
    // only Monday.
    if (item.finish.time() == QTime(0, 0) && item.finish > item.start) return item.finish.date().addDays(-1);
    return item.finish.date();
}

bool covers(const PrintItem& item, const QDate& day) {
    return item.start.date() <= day && lastDay(item) >= day;
}

// The items of a day, all-day ones first, then by start.
std::vector<const PrintItem*> itemsOf(const std::vector<PrintItem>& items, const QDate& day,
                                      const QString& person = {}) {
    std::vector<const PrintItem*> found;
    for (const PrintItem& item : items)
        if (covers(item, day) && (person.isEmpty() || item.persons.contains(person))) found.push_back(&item);
    std::stable_sort(found.begin(), found.end(), [](const PrintItem* a, const PrintItem* b) {
        // stable_sort keeps input order among items with equal all-day flag and start.
        return a->allDay != b->allDay ? a->allDay : a->start < b->start;
    });
    return found;
}

void paintHeader(QPainter& p, const QRectF& content, const QString& title, double height) {
    p.fillRect(QRectF(content.left(), content.top(), content.width(), height), kShading);
    QFont font = p.font();
    font.setPointSizeF(14);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(content.left(), content.top(), content.width(), height), Qt::AlignCenter, title);
}

void paintWeek(QPainter& p, const QRectF& content, const QDate& monday, const std::vector<PrintItem>& items) {
    const QLocale german(QLocale::German, QLocale::Germany);
    // The header takes 4 units and each day title 2.5, out of 60 for the whole height.
    const double unit = content.height() / 60;
    paintHeader(p, content,
                german.toString(monday, QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" - ") +
                    german.toString(monday.addDays(6), QStringLiteral("dd.MM.yyyy")),
                unit * 4);
    const double top = content.top() + unit * 5;
    const double width = content.width() / 7;
    for (int d = 0; d < 7; ++d) {
        const QDate day = monday.addDays(d);
        const QRectF column(content.left() + d * width, top, width, content.bottom() - top);
        p.setPen(Qt::black);
        p.fillRect(QRectF(column.left(), top, width, unit * 2.5), kShading);
        p.drawRect(column);
        QFont font = p.font();
        font.setPointSizeF(9);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(column.left(), top, width, unit * 2.5), Qt::AlignCenter,
                   german.toString(day, QStringLiteral("dddd, d. MMMM")));
        font.setBold(false);
        font.setPointSizeF(8);
        p.setFont(font);
        double y = top + unit * 3;
        for (const PrintItem* item : itemsOf(items, day)) {
            const QRectF room(column.left() + unit * 0.5, y, width - unit, column.bottom() - y);
            // The text is measured before drawing; the first item that would run past the column
            // bottom ends that day's list, and it and the rest are left out.
            const QRectF used =
                p.boundingRect(room, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, item->text);
            if (used.bottom() > column.bottom()) break;
            p.drawText(room, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, item->text);
            y = used.bottom() + unit * 0.5;
        }
    }
}

void paintDay(QPainter& p, const QRectF& content, const QDate& day, const QString& person,
              const std::vector<const PrintItem*>& dayItems) {
    const QLocale german(QLocale::German, QLocale::Germany);
    const double unit = content.height() / 60;
    paintHeader(p, content,
                german.toString(day, QStringLiteral("dddd, d. MMMM yyyy")) + QStringLiteral(" - ") + person,
                unit * 4);
    // The grid covers at least 07–19. It widens to the earliest start hour and the hour after the
    // latest end, or 24 when an item ends at midnight.
    int firstHour = 7;
    int lastHour = 19;
    std::vector<const PrintItem*> timed;
    QStringList allDay;
    for (const PrintItem* item : dayItems) {
        // All-day items and items crossing a day boundary go into the single all-day line instead
        // of the time grid.
        if (item->allDay || item->start.date() != day || lastDay(*item) != day) {
            allDay << item->text;
            continue;
        }
        timed.push_back(item);
        firstHour = std::min(firstHour, item->start.time().hour());
        lastHour = std::max(lastHour, item->finish.date() > day ? 24 : item->finish.time().hour() + 1);
    }
    QFont font = p.font();
    font.setPointSizeF(9);
    font.setBold(false);
    p.setFont(font);
    double top = content.top() + unit * 5;
    if (!allDay.isEmpty()) {
        const QRectF box(content.left(), top, content.width(), unit * 3);
        p.fillRect(box, kShading);
        p.drawRect(box);
        p.drawText(box.adjusted(unit, 0, -unit, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   allDay.join(QStringLiteral("; ")));
        top += unit * 4;
    }
    const double ruler = content.width() / 12;
    // The hours share the remaining height evenly; lastHour − firstHour is at least 12, so there
    // is no division by zero.
    const double hourHeight = (content.bottom() - top) / (lastHour - firstHour);
    for (int h = firstHour; h <= lastHour; ++h) {
        const double y = top + (h - firstHour) * hourHeight;
        p.drawLine(QPointF(content.left(), y), QPointF(content.right(), y));
        if (h < lastHour)
            p.drawText(QRectF(content.left(), y, ruler - unit, hourHeight), Qt::AlignRight | Qt::AlignTop,
                       QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0')));
    }
    p.drawRect(QRectF(content.left(), top, content.width(), content.bottom() - top));
    // overlapping appointments side by side, each in its own lane
    std::vector<QDateTime> laneEnds;
    std::vector<int> lanes;
    for (const PrintItem* item : timed) {
        std::size_t lane = 0;
        // timed is in start order, and each item takes the first lane whose last end is not after
        // its start. So 9–10, 9:30–11 and 10–11 get lanes 0, 1, 0.
        while (lane < laneEnds.size() && laneEnds[lane] > item->start)
            ++lane;
        if (lane == laneEnds.size()) laneEnds.push_back({});
        laneEnds[lane] = item->finish;
        lanes.push_back(int(lane));
    }
    // Every lane runs through the whole day at the same width, and at least one lane is assumed
    // when nothing is timed.
    const double laneWidth = (content.width() - ruler) / std::max<std::size_t>(1, laneEnds.size());
    const auto yOf = [&](const QDateTime& t) {
        // A finish on the next day, which is a midnight end here, maps to hour 24.
        const double hours = t.date() > day ? 24.0 : t.time().hour() + t.time().minute() / 60.0;
        return top + (hours - firstHour) * hourHeight;
    };
    for (std::size_t i = 0; i < timed.size(); ++i) {
        const QRectF box(content.left() + ruler + lanes[i] * laneWidth, yOf(timed[i]->start), laneWidth,
                         std::max(unit * 1.5, yOf(timed[i]->finish) - yOf(timed[i]->start)));
        p.fillRect(box, Qt::white);
        p.drawRect(box);
        p.drawText(box.adjusted(unit * 0.5, 0, -unit * 0.5, 0),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, timed[i]->text);
    }
}

} // namespace

void SetUpCalendarPage(QPrinter& printer) {
    // Full-page mode puts the painter's origin at the paper corner, so drawing can cover the
    // margin area too.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter));
    printer.setFullPage(true);
}

int PaintCalendar(QPrinter& printer, PrintStyle style, const QList<QDate>& days,
                  const std::vector<PrintItem>& items) {
    QPainter p;
    // When the painter can't begin on the printer, nothing is painted and 0 pages are reported.
    if (!p.begin(&printer)) return 0;
    const QRectF content = ui::PageGeometryOf(printer, 6.35).content;
    int pages = 0;
    const auto nextPage = [&] {
        // newPage runs before every page after the first, so no blank page is added at the start
        // or end.
        if (pages++ > 0) printer.newPage();
    };
    if (style == PrintStyle::Week) {
        QList<QDate> mondays;
        // Days are grouped by their Monday in order of first appearance, giving one page per week.
        for (const QDate& d : days) {
            const QDate monday = d.addDays(1 - d.dayOfWeek());
            if (!mondays.contains(monday)) mondays << monday;
        }
        for (const QDate& monday : mondays) {
            nextPage();
            paintWeek(p, content, monday, items);
        }
    } else {
        for (const QDate& day : days) {
            QStringList persons;
            for (const PrintItem* item : itemsOf(items, day))
                for (const QString& person : item->persons)
                    if (!persons.contains(person)) persons << person;
            // One page per person, sorted case-insensitively, each listing only that person's
            // items for the day.
            persons.sort(Qt::CaseInsensitive);
            if (persons.isEmpty()) persons << QString(); // an empty day still gets its page
            for (const QString& person : persons) {
                nextPage();
                paintDay(p, content, day, person, itemsOf(items, day, person));
            }
        }
    }
    p.end();
    return pages;
}

} // namespace hx::calendar
