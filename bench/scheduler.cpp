// Painting the scheduler offscreen: a week view with 500 visible appointments and a month view with
// 2,000 occurrences, each against the empty view in the same run (median of 50 paints, ms).
#include "BenchSupport.h"
#include "SchedulerView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

using namespace hx;
using namespace hx::calendar;

namespace {

// Spreads count events over random days of the view. Each starts on a quarter hour between 07:00
// and 17:45 and lasts 30 to 135 minutes; about one in twenty is all-day, and keys run 0 to
// count-1.
std::vector<SchedulerView::Event> events(const QList<QDate>& days, int count, QRandomGenerator& rng) {
    std::vector<SchedulerView::Event> list;
    for (int i = 0; i < count; ++i) {
        SchedulerView::Event e;
        e.key = i;
        const QDate day = days[rng.bounded(int(days.size()))];
        e.start = QDateTime(day, QTime(7 + rng.bounded(11), 15 * rng.bounded(4)));
        // bounded(8) gives 0 to 7, so a draw of 7 gives 60 * (30 + 105) = 8100 s, which is 135
        // minutes.
        e.finish = e.start.addSecs(60 * (30 + 15 * rng.bounded(8)));
        e.allDay = rng.bounded(20) == 0;
        e.text = QStringLiteral("%1-%2 Termin %3")
                     .arg(e.start.time().toString(u"HH:mm"), e.finish.time().toString(u"HH:mm"))
                     .arg(i);
        e.background = QColor::fromHsv(rng.bounded(360), 80, 240);
        e.textColor = Qt::black;
        list.push_back(e);
    }
    return list;
}

// The image is created once, outside the timed loop, so only render is measured; the result is the
// median of 50 paints in ms.
double medianPaint(SchedulerView& view) {
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> samples;
    for (int i = 0; i < 50; ++i) {
        const double start = bench::NowMs();
        view.render(&image);
        samples.push_back(bench::NowMs() - start);
    }
    return bench::Percentile(samples, 50);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A fixed seed gives the same events on each run; the month run draws after the week run, so
    // its events depend on the week's draws too.
    QRandomGenerator rng(19);
    SchedulerView view;
    view.resize(1200, 900);
    const QDate monday(2026, 3, 2);
    struct Run {
        const char* name;
        SchedulerViewKind kind;
        int count;
        double limit;
    };
    for (const Run& run : {Run{"Woche, 500 Termine", SchedulerViewKind::Week, 500, 16},
                           Run{"Monat, 2000 Termine", SchedulerViewKind::Month, 2000, 50}}) {
        const QList<QDate> days = ViewDays(run.kind, monday);
        view.setView(run.kind, days);
        // The empty baseline uses the same kind, days and scroll position as the filled paint, so
        // the difference is the cost of the events alone.
        view.setEvents({});
        view.scrollTo(QTime(7, 0));
        const double empty = medianPaint(view);
        view.setEvents(events(days, run.count, rng));
        const double full = medianPaint(view);
        bench::say("%-22s leer %6.2f ms, gefüllt %6.2f ms (Grenze %.0f ms)", run.name, empty, full,
                   run.limit);
    }
    return 0;
}
