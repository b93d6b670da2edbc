#pragma once

#include "AppointmentRules.h"
#include "SchedulerGeometry.h"

#include <QColor>
#include <QDateTime>
#include <QWidget>
#include <optional>
#include <vector>

class QScrollBar;

namespace hx::calendar {

// The scheduler control: a time grid (day, work-week, week) with a time ruler, an all-day area and
// working-time shading, or a month grid. It paints what it is given and reports the user's moves;
// the calendar window writes them.
class SchedulerView : public QWidget {
    Q_OBJECT
public:
    struct Event {
        int key = 0;
        QDateTime start;
        QDateTime finish;
        bool allDay = false;
        QString text;
        QString hint;
        QColor background;
        QColor textColor;
        std::optional<QColor> label;
    };
    static constexpr const char* kEventMimeType = "application/x-horavia-termin";

    explicit SchedulerView(QWidget* parent = nullptr);

    void setView(SchedulerViewKind kind, const QList<QDate>& days);
    SchedulerViewKind kind() const { return kind_; }
    const QList<QDate>& days() const { return days_; }
    void setEvents(std::vector<Event> events);
    const std::vector<Event>& events() const { return events_; }
    void setWorkingHours(const WorkingHours& hours);
    void setWorkTimeOnly(bool on);
    void setShowAllDayArea(bool on);
    // Rows of the all-day area; 0: as many as needed.
    void setAllDayRows(int rows);
    void setShowRulerMinutes(bool on);
    void setShowDayHeader(bool on);
    void setMonthHidesWeekend(bool on);
    const TimeGridFrame& timeGridSpec() const { return spec_; }
    const MonthGridSpec& monthGridSpec() const { return monthSpec_; }
    // The time ruler's text of a full hour.
    QString rulerLabel(int hour) const;
    void setSelectedKey(int key);
    int selectedKey() const { return selected_; }
    // Scrolls the time area so that the moment is in view.
    void scrollTo(const QTime& time);

    // Where an event is drawn (its first box, in widget coordinates); empty when it is not shown.
    QRect eventRect(int key) const;
    // The event at a point; -1 for none.
    int eventAt(const QPoint& pos) const;
    // The moment at a point (the day at 00:00 in the all-day area and the month grid).
    QDateTime timeAt(const QPoint& pos) const;
    // Lays the events out again (after a resize or new events) and repaints.
    void relayout();

signals:
    void moveRequested(int key, const QDateTime& newStart);
    void openRequested(int key);
    void newRequested(const QDateTime& start, bool allDay);
    void contextMenuRequested(const QPoint& globalPos, int key, const QDateTime& at);
    void selectionChanged(int key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool timeGrid() const { return kind_ != SchedulerViewKind::Month; }
    QRectF shown(const EventBox& box) const; // scrolled into widget coordinates
    void paintTimeGrid(class QPainter& p);
    void paintMonth(class QPainter& p);
    void paintEvents(class QPainter& p);
    void updateScrollBar();
    std::optional<QDateTime> dropStart(const QPoint& pos) const;

    SchedulerViewKind kind_ = SchedulerViewKind::Day;
    QList<QDate> days_;
    std::vector<Event> events_;
    WorkingHours hours_;
    bool workTimeOnly_ = false;
    bool showAllDayArea_ = true;
    int allDayRows_ = 0;
    bool rulerMinutes_ = true;
    bool dayHeader_ = true;
    bool monthHidesWeekend_ = false;
    int selected_ = -1;
    TimeGridFrame spec_;
    TimeGridLayout grid_;
    MonthGridSpec monthSpec_;
    MonthLayout month_;
    QScrollBar* scrollBar_;
    int scrollY_ = 0;

    int pressedKey_ = -1;
    QPoint pressPos_;
    QDateTime pressTime_;
    bool dragging_ = false;
    QPoint dragPos_;
};

} // namespace hx::calendar
