#include "DateNavigator.h"

#include "SchedulerGeometry.h"

#include <QCalendarWidget>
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
    }
    layout->addStretch();
    // the first month pages the others
    connect(months_.first(), &QCalendarWidget::currentPageChanged, this,
            [this](int year, int month) { pageTo(QDate(year, month, 1)); });
    pageTo(QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
}

QDate DateNavigator::firstMonth() const {
    return QDate(months_.first()->yearShown(), months_.first()->monthShown(), 1);
}

void DateNavigator::pageTo(const QDate& firstMonth) {
    if (paging_) return;
    paging_ = true;
    for (int i = 0; i < months_.size(); ++i) {
        const QDate month = firstMonth.addMonths(i);
        months_[i]->setCurrentPage(month.year(), month.month());
    }
    paging_ = false;
}

void DateNavigator::showRange(const QList<QDate>& days) {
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
    pageTo(NavigatorFirstMonth(firstMonth(), days.first(), days.last(), int(months_.size())));
}

} // namespace hx::calendar
