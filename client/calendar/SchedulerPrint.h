#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

class QPrinter;

// The calendar on paper: the weekly style (a page per week, the days left to right) and the daily
// style (a page per day and resource, on a time ruler).
namespace hx::calendar {

struct PrintItem {
    QDateTime start;
    QDateTime finish;
    bool allDay = false;
    QString text;        // as the views show it
    QStringList persons; // the names of its resources
};

enum class PrintStyle { Week, Day };

// A4 landscape, margins 12.7 mm.
void SetUpCalendarPage(QPrinter& printer);
// Paints the days in the style; the number of pages (0 when the printer cannot be painted on).
int PaintCalendar(QPrinter& printer, PrintStyle style, const QList<QDate>& days,
                  const std::vector<PrintItem>& items);

} // namespace hx::calendar
