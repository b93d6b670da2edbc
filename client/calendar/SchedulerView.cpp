/*
 * Widget that paints either a time grid (day columns with hour ruler, header, all-day area and
 * working-time shading) or a month grid, using the events and settings passed in through its
 * setters. Setters that change geometry call relayout(), which turns the events into PlacedItems,
 * fills spec_ or monthSpec_ and runs the matching layout function to produce boxes. paintEvent
 * draws those boxes shifted by the scroll value. Mouse handlers map positions to event keys or
 * times through eventAt and timeAt. Edits leave only as signals: moveRequested after an internal
 * drag, a QDrag once the pointer leaves the widget, and open, new and context-menu requests.
 */
#include "SchedulerView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHelpEvent>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <unordered_map>

namespace hx::calendar {

namespace {

const QColor kContent(255, 254, 213);    // working time
const QColor kOffTime(240, 236, 188);    // outside working time
const QColor kNonWorkDay(254, 253, 213); // days that are no working days (month grid)
const QColor kLines(200, 196, 150);
const QColor kHeader(236, 233, 216);
// Width reserved on the right for the scroll bar; relayout subtracts it from the width used for
// columns.
constexpr int kScrollBarWidth = 14;

// QDate::dayOfWeek runs from 1 (Monday) to 7 (Sunday), so Monday to Friday count as work days
// whatever WorkingHours says.
bool isWorkDay(const QDate& day) {
    return day.dayOfWeek() <= 5;
}

} // namespace

SchedulerView::SchedulerView(QWidget* parent)
    : QWidget(parent), scrollBar_(new QScrollBar(Qt::Vertical, this)) {
    setObjectName(QStringLiteral("Scheduler"));
    setMouseTracking(false);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    // The scroll bar is the only source of scrollY_; wheel and scrollTo change the bar, and this
    // handler copies its value and repaints.
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
        scrollY_ = value;
        update();
    });
    setMinimumSize(300, 200);
}

void SchedulerView::setView(SchedulerViewKind kind, const QList<QDate>& days) {
    kind_ = kind;
    days_ = days;
    relayout();
}

void SchedulerView::setEvents(std::vector<Event> events) {
    events_ = std::move(events);
    relayout();
}

// Working hours affect only the shading, so a repaint is enough and no relayout happens.
void SchedulerView::setWorkingHours(const WorkingHours& hours) {
    hours_ = hours;
    update();
}

void SchedulerView::setWorkTimeOnly(bool on) {
    workTimeOnly_ = on;
    relayout();
}

void SchedulerView::setShowAllDayArea(bool on) {
    showAllDayArea_ = on;
    relayout();
}

void SchedulerView::setAllDayRows(int rows) {
    allDayRows_ = rows;
    relayout();
}

void SchedulerView::setShowRulerMinutes(bool on) {
    rulerMinutes_ = on;
    update();
}

void SchedulerView::setShowDayHeader(bool on) {
    dayHeader_ = on;
    relayout();
}

void SchedulerView::setMonthHidesWeekend(bool on) {
    monthHidesWeekend_ = on;
    relayout();
}

QString SchedulerView::rulerLabel(int hour) const {
    return rulerMinutes_ ? QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')) : QString::number(hour);
}

void SchedulerView::setSelectedKey(int key) {
    // Re-selecting the current key emits nothing; -1 means no selection.
    if (selected_ == key) return;
    selected_ = key;
    emit selectionChanged(key);
    update();
}

void SchedulerView::scrollTo(const QTime& time) {
    if (!timeGrid()) return;
    // y is measured from the top of the time area, in unscrolled content coordinates.
    const int y = int(TimeToY(spec_, grid_, time) - grid_.timeAreaTop);
    const int visible = height() - int(grid_.timeAreaTop);
    // Scrolls only when the moment is above the view or within the last hour-height of it, placing
    // it one hour below the top. With scrollY_ 0, visible 300, hourHeight 40 and y 400, the test
    // is 400 > 260, so the value becomes 360.
    if (y < scrollY_ || y > scrollY_ + visible - spec_.hourHeight)
        scrollBar_->setValue(y - int(spec_.hourHeight));
}

void SchedulerView::relayout() {
    const double usable = width() - kScrollBarWidth;
    std::vector<PlacedItem> items;
    items.reserve(events_.size());
    for (const Event& e : events_)
        items.push_back({e.start, e.finish, e.allDay, e.key});
    if (timeGrid()) {
        spec_.days = days_;
        spec_.width = usable;
        spec_.rulerWidth = 50;
        spec_.headerHeight = dayHeader_ ? 22 : 0;
        spec_.hourHeight = 40;
        spec_.maxAllDayRows = allDayRows_;
        // "Work time only" uses the fixed kDefaultWorkStart/EndHour range, not the user's hours_.
        spec_.firstHour = workTimeOnly_ ? kDefaultWorkStartHour : 0;
        spec_.lastHour = workTimeOnly_ ? kDefaultWorkEndHour : 24;
        // With the all-day area hidden, items that belong to it are dropped and are not laid out
        // anywhere.
        if (!showAllDayArea_) {
            std::vector<PlacedItem> timed;
            for (const auto& i : items)
                if (!BelongsToAllDayArea(i)) timed.push_back(i);
            items.swap(timed);
        }
        grid_ = LayoutTimeGrid(spec_, items);
        scrollBar_->show();
    } else {
        monthSpec_.firstDay = days_.isEmpty() ? QDate() : days_.first();
        // Integer division: 35 days give 5 weeks, and 40 days also give 5.
        monthSpec_.weeks = int(days_.size() / 7);
        monthSpec_.weekdays = monthHidesWeekend_ ? QList<int>{1, 2, 3, 4, 5} : QList<int>{};
        monthSpec_.width = width();
        // 20 px are reserved for the weekday header that paintMonth draws; shown() and timeAt
        // apply the same offset.
        monthSpec_.height = height() - 20;
        month_ = LayoutMonthGrid(monthSpec_, items);
        scrollBar_->hide();
    }
    // Also runs in month mode, where the bar is hidden but its range is still refreshed from
    // grid_.
    updateScrollBar();
    update();
}

void SchedulerView::updateScrollBar() {
    scrollBar_->setGeometry(width() - kScrollBarWidth, int(grid_.timeAreaTop), kScrollBarWidth,
                            std::max(0, height() - int(grid_.timeAreaTop)));
    // Example: hours 0 to 24 at 40 px give total 960. With height 500 and timeAreaTop 100, visible
    // is 400, the range is 0..560, the page step 400 and the single step 20.
    const int total = int((spec_.lastHour - spec_.firstHour) * spec_.hourHeight);
    const int visible = std::max(0, height() - int(grid_.timeAreaTop));
    scrollBar_->setRange(0, std::max(0, total - visible));
    scrollBar_->setPageStep(visible);
    scrollBar_->setSingleStep(int(spec_.hourHeight / 2));
    // setRange may clamp the current value, so scrollY_ is re-read to stay in step.
    scrollY_ = scrollBar_->value();
}

void SchedulerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void SchedulerView::wheelEvent(QWheelEvent* event) {
    // A typical notch of 120 moves 40 px (one hour at hourHeight 40); a positive delta scrolls up.
    if (timeGrid()) scrollBar_->setValue(scrollY_ - event->angleDelta().y() / 3);
}

QRectF SchedulerView::shown(const EventBox& box) const {
    if (!timeGrid()) return box.rect.translated(0, 20);
    // All-day boxes stay fixed above the time area, while timed boxes move up by the scroll
    // offset.
    return box.allDayArea ? box.rect : box.rect.translated(0, -scrollY_);
}

QRect SchedulerView::eventRect(int key) const {
    const auto& boxes = timeGrid() ? grid_.boxes : month_.boxes;
    for (const EventBox& box : boxes)
        if (box.key == key) return shown(box).toRect();
    return {};
}

int SchedulerView::eventAt(const QPoint& pos) const {
    const auto& boxes = timeGrid() ? grid_.boxes : month_.boxes;
    // Searches backwards so that the box painted last, which lies on top, wins.
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
        const QRectF r = shown(*it);
        // A timed box scrolled up under the header or all-day area is not hittable there.
        if (timeGrid() && !it->allDayArea && pos.y() < grid_.timeAreaTop) continue;
        if (r.contains(pos)) return it->key;
    }
    return -1;
}

QDateTime SchedulerView::timeAt(const QPoint& pos) const {
    if (!timeGrid()) {
        const QDate day = MonthDayAt(monthSpec_, QPointF(pos) - QPointF(0, 20));
        return day.isValid() ? QDateTime(day, QTime(0, 0)) : QDateTime();
    }
    const int column = ColumnAt(spec_, pos.x());
    if (column < 0) return {};
    // The header and all-day area give the column's day at midnight; below them, scrollY_ converts
    // to content y.
    if (pos.y() < grid_.timeAreaTop) return QDateTime(days_[column], QTime(0, 0));
    return PointToTime(spec_, grid_, column, pos.y() + scrollY_);
}

void SchedulerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kContent);
    if (days_.isEmpty()) return;
    if (timeGrid())
        paintTimeGrid(p);
    else
        paintMonth(p);
    paintEvents(p);
    // The dashed target shows only while a drag is in progress inside the widget and dropStart
    // yields a start.
    if (dragging_ && pressedKey_ >= 0) {
        if (const auto start = dropStart(dragPos_)) {
            p.setPen(QPen(Qt::black, 2, Qt::DashLine));
            const QRect from = eventRect(pressedKey_);
            QRect target = from;
            // A timed event snaps to the column under the mouse and to the y of the computed
            // start. All-day and month boxes follow the mouse offset since the press.
            if (timeGrid() && !from.isEmpty() && from.top() >= grid_.timeAreaTop) {
                const int column = ColumnAt(spec_, dragPos_.x());
                if (column >= 0) {
                    target.moveLeft(int(spec_.columnLeft(column)));
                    target.setWidth(int(spec_.columnWidth()));
                    target.moveTop(int(TimeToY(spec_, grid_, start->time()) - scrollY_));
                }
            } else {
                target.translate(dragPos_ - pressPos_);
            }
            p.drawRect(target);
        }
    }
}

void SchedulerView::paintTimeGrid(QPainter& p) {
    const double top = grid_.timeAreaTop;
    const double columnWidth = spec_.columnWidth();
    p.save();
    // Clipping keeps the scrolled cells and ruler from painting over the header and all-day area.
    p.setClipRect(QRectF(0, top, width(), height() - top));
    // working time and off time per day, hour lines
    for (int c = 0; c < days_.size(); ++c) {
        const QDate day = days_[c];
        for (int h = spec_.firstHour; h < spec_.lastHour; ++h) {
            for (int half = 0; half < 2; ++half) {
                const QDateTime moment(day, QTime(h, half * 30));
                // Each hour is split into two half-hour cells. For example h = 8 and half = 1
                // shade 08:30, at top + (8 - firstHour + 0.5) * hourHeight - scrollY_.
                const double y = top + (h - spec_.firstHour + half * 0.5) * spec_.hourHeight - scrollY_;
                p.fillRect(QRectF(spec_.columnLeft(c), y, columnWidth, spec_.hourHeight / 2),
                           IsWorkTime(hours_, moment) && isWorkDay(day) ? kContent : kOffTime);
            }
        }
    }
    p.setPen(kLines);
    // Runs to lastHour inclusive to draw the closing line; the label is drawn only for h <
    // lastHour.
    for (int h = spec_.firstHour; h <= spec_.lastHour; ++h) {
        const double y = top + (h - spec_.firstHour) * spec_.hourHeight - scrollY_;
        p.drawLine(QPointF(0, y), QPointF(spec_.width, y));
        p.setPen(QPen(kLines, 1, Qt::DotLine));
        p.drawLine(QPointF(spec_.rulerWidth, y + spec_.hourHeight / 2),
                   QPointF(spec_.width, y + spec_.hourHeight / 2));
        p.setPen(kLines);
        if (h < spec_.lastHour) {
            p.setPen(Qt::black);
            p.drawText(QRectF(0, y, spec_.rulerWidth - 4, spec_.hourHeight), Qt::AlignRight | Qt::AlignTop,
                       rulerLabel(h));
            p.setPen(kLines);
        }
    }
    p.restore();
    // headers, all-day area, column lines
    p.fillRect(QRectF(0, 0, width(), spec_.headerHeight), kHeader);
    // The band between the header and timeAreaTop is the all-day area.
    p.fillRect(QRectF(spec_.rulerWidth, spec_.headerHeight, spec_.width - spec_.rulerWidth,
                      top - spec_.headerHeight),
               kOffTime);
    const QLocale german(QLocale::German, QLocale::Germany);
    for (int c = 0; c < days_.size(); ++c) {
        const double x = spec_.columnLeft(c);
        p.setPen(kLines);
        p.drawLine(QPointF(x, 0), QPointF(x, height()));
        p.setPen(days_[c] == QDate::currentDate() ? QColor(Qt::darkRed) : QColor(Qt::black));
        p.drawText(QRectF(x, 0, columnWidth, spec_.headerHeight), Qt::AlignCenter,
                   german.toString(days_[c], columnWidth > 110 ? QStringLiteral("dddd, d. MMMM")
                                                               : QStringLiteral("ddd dd.MM.")));
    }
    p.setPen(kLines);
    p.drawLine(QPointF(0, top), QPointF(spec_.width, top));
}

void SchedulerView::paintMonth(QPainter& p) {
    const QLocale german(QLocale::German, QLocale::Germany);
    const QList<int> columns = monthSpec_.columns();
    p.fillRect(QRectF(0, 0, width(), 20), kHeader);
    for (int c = 0; c < columns.size(); ++c)
        p.drawText(QRectF(c * monthSpec_.cellWidth(), 0, monthSpec_.cellWidth(), 20), Qt::AlignCenter,
                   german.dayName(columns[c], QLocale::LongFormat));
    QHash<QDate, int> hidden;
    for (const auto& h : month_.hidden)
        hidden.insert(h.first, h.second);
    for (const QDate& day : days_) {
        const QRectF cell = monthSpec_.cellRect(day).translated(0, 20);
        // Cells that come back empty, such as days outside the shown weekdays, are skipped.
        if (cell.isEmpty()) continue;
        p.fillRect(cell, isWorkDay(day) ? kContent : kNonWorkDay.darker(104));
        p.setPen(kLines);
        p.drawRect(cell);
        p.setPen(day == QDate::currentDate() ? QColor(Qt::darkRed) : QColor(Qt::black));
        const QString label =
            day.day() == 1 ? german.toString(day, QStringLiteral("d. MMMM")) : QString::number(day.day());
        p.drawText(cell.adjusted(2, 1, -4, 0), Qt::AlignRight | Qt::AlignTop, label);
        // QHash::value returns 0 for days without hidden events, so "+n" appears only when
        // something was left out.
        if (const int more = hidden.value(day))
            p.drawText(cell.adjusted(4, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                       QStringLiteral("+%1").arg(more));
    }
}

void SchedulerView::paintEvents(QPainter& p) {
    std::unordered_map<int, const Event*> byKey;
    byKey.reserve(events_.size());
    for (const Event& e : events_)
        byKey.emplace(e.key, &e);
    const auto& boxes = timeGrid() ? grid_.boxes : month_.boxes;
    const QRectF timeArea(0, grid_.timeAreaTop, width(), height());
    for (const EventBox& box : boxes) {
        const auto it = byKey.find(box.key);
        if (it == byKey.end()) continue;
        const Event& e = *it->second;
        const QRectF r = shown(box).adjusted(1, 0, -1, -1);
        // Timed boxes are clipped to the time area, and clipping is switched off again after each
        // box.
        if (timeGrid() && !box.allDayArea) {
            if (!r.intersects(timeArea)) continue;
            p.setClipRect(timeArea);
        }
        const bool selected = e.key == selected_;
        p.fillRect(r, selected ? palette().color(QPalette::Highlight) : e.background);
        // A label colour becomes a 5 px stripe on the left, and the text is indented 7 px instead
        // of 3.
        if (e.label) p.fillRect(QRectF(r.left(), r.top(), 5, r.height()), *e.label);
        p.setPen(QColor(90, 90, 90));
        p.drawRect(r);
        p.setPen(selected ? palette().color(QPalette::HighlightedText) : e.textColor);
        const int flags =
            Qt::AlignLeft | Qt::AlignTop | (box.allDayArea ? Qt::TextSingleLine : Qt::TextWordWrap);
        p.drawText(r.adjusted(e.label ? 7 : 3, 1, -2, 0), flags, e.text);
        p.setClipping(false);
    }
}

std::optional<QDateTime> SchedulerView::dropStart(const QPoint& pos) const {
    if (pressedKey_ < 0) return {};
    const Event* e = nullptr;
    for (const Event& candidate : events_)
        if (candidate.key == pressedKey_) e = &candidate;
    if (!e) return {};
    const QDateTime at = timeAt(pos);
    if (!at.isValid()) return {};
    // Moves by time only when both the press and the drop lie in the time area; every mixed case
    // falls back to a day shift.
    const bool timed = timeGrid() && pressPos_.y() >= grid_.timeAreaTop;
    if (timed && pos.y() >= grid_.timeAreaTop) {
        // the point that was grabbed stays under the mouse
        const qint64 grabbed = e->start.secsTo(pressTime_);
        // The grab offset is rounded down to whole 15-minute steps. For an event at 10:00 grabbed
        // at 10:40, the offset is 2400 s, which becomes 1800 s, so a drop at 14:50 gives 14:20.
        QDateTime start = at.addSecs(-(grabbed / 900) * 900);
        return start;
    }
    // whole days: the day shift between press and drop
    const qint64 days = pressTime_.date().daysTo(at.date());
    // Keeps the time of day. Pressing on Tuesday and dropping on Thursday adds 2 days.
    return e->start.addDays(days);
}

void SchedulerView::mousePressEvent(QMouseEvent* event) {
    const int key = eventAt(event->position().toPoint());
    // Any button selects, but only the left button records the press used for dragging.
    setSelectedKey(key);
    if (event->button() != Qt::LeftButton) return;
    pressedKey_ = key;
    pressPos_ = event->position().toPoint();
    pressTime_ = timeAt(pressPos_);
    dragging_ = false;
}

void SchedulerView::mouseMoveEvent(QMouseEvent* event) {
    if (pressedKey_ < 0 || !(event->buttons() & Qt::LeftButton)) return;
    const QPoint pos = event->position().toPoint();
    if (!dragging_ && (pos - pressPos_).manhattanLength() < QApplication::startDragDistance()) return;
    dragging_ = true;
    dragPos_ = pos;
    // Press state is cleared before exec, which blocks until the drop, so the following release
    // does not also emit moveRequested. The key travels as decimal text under kEventMimeType.
    if (!rect().contains(pos)) {
        // leaving the view: a drag that other resources (the user list) accept
        const int key = pressedKey_;
        pressedKey_ = -1;
        dragging_ = false;
        update();
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(kEventMimeType), QByteArray::number(key));
        drag->setMimeData(data);
        drag->exec(Qt::MoveAction);
        return;
    }
    update();
}

void SchedulerView::mouseReleaseEvent(QMouseEvent* event) {
    const int key = pressedKey_;
    const bool dragged = dragging_;
    pressedKey_ = -1;
    dragging_ = false;
    // State is reset on every release; only a real drag of an event goes further.
    if (!dragged || key < 0) return;
    const auto start = [&]() -> std::optional<QDateTime> {
        // dropStart reads pressedKey_, so the key is restored just for this call.
        pressedKey_ = key;
        auto s = dropStart(event->position().toPoint());
        pressedKey_ = -1;
        return s;
    }();
    update();
    for (const Event& e : events_)
        if (e.key == key && start && *start != e.start) emit moveRequested(key, *start);
}

void SchedulerView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const int key = eventAt(pos);
    if (key >= 0) {
        emit openRequested(key);
        return;
    }
    const QDateTime at = timeAt(pos);
    // The new appointment is all-day in the month grid or when the click lies above the time area.
    if (at.isValid()) emit newRequested(at, !timeGrid() || pos.y() < grid_.timeAreaTop);
}

void SchedulerView::contextMenuEvent(QContextMenuEvent* event) {
    const int key = eventAt(event->pos());
    setSelectedKey(key);
    emit contextMenuRequested(event->globalPos(), key, timeAt(event->pos()));
}

bool SchedulerView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int key = eventAt(help->pos());
        for (const Event& e : events_) {
            if (e.key != key) continue;
            QString hint = e.hint;
            // CRLF becomes LF before showing. Without an event under the point, the tooltip is
            // hidden and the event is still reported as handled.
            hint.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            QToolTip::showText(help->globalPos(), hint, this);
            return true;
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

} // namespace hx::calendar
