#pragma once

#include <QDate>
#include <QList>
#include <QWidget>

class QCalendarWidget;

namespace hx::calendar {

// The date navigator: three months one below the other. The first month pages all three; a click
// on a day asks the calendar to show it, a click on a week number that week. The days the calendar
// shows are marked.
class DateNavigator : public QWidget {
    Q_OBJECT
public:
    explicit DateNavigator(QWidget* parent = nullptr);

    // Marks the shown days and pages to them when they lie outside the three months.
    void showRange(const QList<QDate>& days);
    QDate firstMonth() const;
    const QList<QCalendarWidget*>& months() const { return months_; }
    const QList<QDate>& marked() const { return marked_; }

signals:
    void dayClicked(const QDate& day);
    void weekClicked(const QDate& monday);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pageTo(const QDate& firstMonth);

    QList<QCalendarWidget*> months_;
    QList<QDate> marked_;
    bool paging_ = false;
};

} // namespace hx::calendar
