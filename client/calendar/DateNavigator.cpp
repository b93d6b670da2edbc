/*
 * Builds a column of three German-locale month calendars with ISO week numbers and keeps them on
 * consecutive months. Only the first shows its navigation bar, and its page changes go through
 * pageTo, which moves all three together. Day clicks are forwarded as dayClicked. An event filter
 * on each month's table turns left clicks on a week number into weekClicked with that week's
 * Monday.
 */
#include "DateNavigator.h"

#include "SchedulerGeometry.h"

#include <QCalendarWidget>
#include <QMouseEvent>
#include <QTableView>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace hx::calendar {

DateNavigator::DateNavigator(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DateNavigator"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QLocale german(QLocale::German, QLocale::Germany);
    for (int i = 0; i < 3; ++i) {
        auto* month = new QCalendarWidget(this);
        month->setObjectName(QStringLiteral("DateNavigatorMonth%1").arg(i + 1));
        month->setLocale(german);
        month->setFirstDayOfWeek(Qt::Monday);
        month->setGridVisible(false);
        month->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
        month->setNavigationBarVisible(i == 0);
        layout->addWidget(month);
        months_ << month;
        connect(month, &QCalendarWidget::clicked, this, &DateNavigator::dayClicked);
        // The filter sits on the viewport of the calendar's internal table, where the mouse events
        // arrive; a month without such a table gets no week clicks.
        if (auto* days = month->findChild<QTableView*>()) days->viewport()->installEventFilter(this);
    }
    layout->addStretch();
    // the first month pages the others
    connect(months_.first(), &QCalendarWidget::currentPageChanged, this,
            [this](int year, int month) { pageTo(QDate(year, month, 1)); });
    pageTo(QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
}

// The week numbers are the first column of a month's table; its first row holds the day names.
bool DateNavigator::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease ||
        static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return QWidget::eventFilter(watched, event);
    for (QCalendarWidget* month : std::as_const(months_)) {
        auto* days = month->findChild<QTableView*>();
        if (!days || days->viewport() != watched) continue;
        const QModelIndex cell = days->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (!cell.isValid() || cell.column() != 0 || cell.row() < 1) break;
        // the table starts with the week before the month's first day (a whole one when that is a Monday)
        const QDate first(month->yearShown(), month->monthShown(), 1);
        // Row r begins on first + (r-1)*7 - before. For a month starting on a Wednesday (dayOfWeek
        // 3), before is 2, so row 1 starts two days before the first and row 2 five days after it.
        const int before = first.dayOfWeek() == 1 ? 7 : first.dayOfWeek() - 1;
        const QDate monday = first.addDays((cell.row() - 1) * 7 - before);
        // If the Monday cell does not show the computed day number, the click is left to the table
        // instead of emitting a wrong week.
        if (cell.siblingAtColumn(1).data().toInt() != monday.day()) break;
        emit weekClicked(monday);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QDate DateNavigator::firstMonth() const {
    return QDate(months_.first()->yearShown(), months_.first()->monthShown(), 1);
}

void DateNavigator::pageTo(const QDate& firstMonth) {
    // setCurrentPage on the first month emits currentPageChanged, whose handler calls pageTo
    // again; the flag makes that nested call return at once.
    if (paging_) return;
    paging_ = true;
    for (int i = 0; i < months_.size(); ++i) {
        const QDate month = firstMonth.addMonths(i);
        months_[i]->setCurrentPage(month.year(), month.month());
    }
    paging_ = false;
}

void DateNavigator::showRange(const QList<QDate>& days) {
    // Old marks are reset to the default format in every month before marked_ is replaced, so days
    // outside the new range lose their highlight.
    for (QCalendarWidget* month : months_) {
        for (const QDate& day : std::as_const(marked_))
            month->setDateTextFormat(day, QTextCharFormat());
    }
    marked_ = days;
    if (days.isEmpty()) return;
    QTextCharFormat shown;
    shown.setBackground(palette().color(QPalette::Highlight).lighter(160));
    shown.setFontWeight(QFont::Bold);
    for (QCalendarWidget* month : months_) {
        for (const QDate& day : days)
            month->setDateTextFormat(day, shown);
    }
    // The result of NavigatorFirstMonth becomes the new first month.
    pageTo(NavigatorFirstMonth(firstMonth(), days.first(), days.last(), int(months_.size())));
}

} // namespace hx::calendar
