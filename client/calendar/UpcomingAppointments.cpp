/*
 * Selects and orders the rows of the upcoming-appointments list, and stores the list's window
 * state in QSettings. UpcomingAppointments expands each series over a range wider than the window
 * and keeps the first occurrence that InUpcomingWindow accepts. It then adds plain and changed
 * appointments by their own times; both kinds must pass PassesUserFilter. Rows for plain and
 * changed appointments point into the caller's vector, which must outlive them. SortUpcomingRows
 * re-sorts rows for a clicked column. ReadUpcomingListState and WriteUpcomingListState share the
 * group "Termine" and its keys.
 */
#include "UpcomingAppointments.h"

#include "Recurrence.h"

#include <QSettings>
#include <algorithm>

namespace hx::calendar {

bool InUpcomingWindow(const QDateTime& start, const QDateTime& finish, const QDate& today) {
    const QDateTime from(today, QTime(0, 0));
    const QDateTime to(today.addDays(kUpcomingDays), QTime(0, 0));
    // With today on the 10th, the window runs from the 10th 00:00 up to but excluding the 17th
    // 00:00. A span starting on the 12th passes here. A span from the 9th 22:00 to the 10th 02:00
    // passes on the next line.
    if (start >= from && start < to) return true;
    if (start <= from && finish > from) return true;
    return start <= to && finish > to;
}

bool PassesUserFilter(const ResourceIds& resources, const UpcomingFilter& filter) {
    const int own = filter.userNr;
    // The user's private resource, as PrivateResourceOf derives it from the user number.
    const int privat = PrivateResourceOf(own);
    // With onlyMine set, an appointment is listed when it is booked on the user's own resource or
    // on his private resource; visibleResources is ignored.
    if (filter.onlyMine) return resources.contains(own) || resources.contains(privat);
    // Otherwise, an appointment booked only on the private resource is always listed. Mixed with
    // other resources, the private one does not count: {private, 5} is listed only when 5 is
    // visible.
    if (resources.size() == 1 && resources.first() == privat) return true;
    return std::any_of(resources.begin(), resources.end(),
                       [&](int id) { return id != privat && filter.visibleResources.count(id); });
}

std::vector<UpcomingRow> UpcomingAppointments(const std::vector<Appointment>& appointments,
                                              const UpcomingFilter& filter) {
    std::vector<UpcomingRow> rows;
    // The expansion runs from today minus 7 days to today plus 8 days. That range is wider than
    // the window, so occurrences that began earlier and still run, or that cross the window's end,
    // reach InUpcomingWindow.
    const QDateTime from(filter.today.addDays(-kUpcomingDays), QTime(0, 0));
    const QDateTime to(filter.today.addDays(kUpcomingDays + 1), QTime(0, 0));
    for (const SeriesWithExceptions& s : CollectSeries(appointments)) {
        if (!PassesUserFilter(s.series->resources, filter)) continue;
        for (const Occurrence& o : ExpandSeries(*s.series, s.exceptions, from, to)) {
            // Only entries typed Occurrence are taken from the expansion; every other type is
            // skipped.
            if (o.type != EventType::Occurrence || !InUpcomingWindow(o.start, o.finish, filter.today))
                continue;
            rows.push_back({s.series, o.start, o.finish, o.index});
            // A series contributes at most one row: the first accepted occurrence in the order
            // ExpandSeries yields them.
            break;
        }
    }
    for (const Appointment& a : appointments) {
        // Only Plain and Changed appointments become rows of their own, with occurrenceIndex -1.
        if (a.type != EventType::Plain && a.type != EventType::Changed) continue;
        if (!PassesUserFilter(a.resources, filter) || !InUpcomingWindow(a.start, a.finish, filter.today))
            continue;
        rows.push_back({&a, a.start, a.finish, -1});
    }
    // The stable sort keeps series rows ahead of plain rows that have the same start.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const UpcomingRow& a, const UpcomingRow& b) { return a.start < b.start; });
    return rows;
}

void SortUpcomingRows(std::vector<UpcomingRow>& rows, UpcomingColumn column, Qt::SortOrder order) {
    const auto less = [column](const UpcomingRow& a, const UpcomingRow& b) {
        switch (column) {
        case UpcomingColumn::Start:
            return a.start < b.start;
        case UpcomingColumn::End:
            return a.finish < b.finish;
        // Subject leaves the switch and reaches the case-insensitive caption comparison below.
        case UpcomingColumn::Subject:
            break;
        }
        return a.appointment->caption.compare(b.appointment->caption, Qt::CaseInsensitive) < 0;
    };
    // Descending order uses the swapped comparator rather than reversing the sorted result. Equal
    // rows therefore keep their relative order in both directions.
    if (order == Qt::AscendingOrder)
        std::stable_sort(rows.begin(), rows.end(), less);
    else
        std::stable_sort(rows.begin(), rows.end(),
                         [&less](const UpcomingRow& a, const UpcomingRow& b) { return less(b, a); });
}

UpcomingListState ReadUpcomingListState(const QString& organization, const QString& application) {
    QSettings settings(organization, application);
    UpcomingListState state;
    // Without the group, the defaults are returned and placement stays an empty QRect.
    if (!settings.childGroups().contains(QStringLiteral("Termine"))) return state;
    settings.beginGroup(QStringLiteral("Termine"));
    state.shown = settings.value(QStringLiteral("Shown"), false).toBool();
    state.all = settings.value(QStringLiteral("All"), false).toBool();
    state.dock = settings.value(QStringLiteral("Dock"), false).toBool();
    const QRect placement(settings.value(QStringLiteral("Left"), 0).toInt(),
                          settings.value(QStringLiteral("Top"), 0).toInt(),
                          settings.value(QStringLiteral("Width"), 0).toInt(),
                          settings.value(QStringLiteral("Height"), 0).toInt());
    // A placement is taken only with a positive width and height. An empty QRect is written as
    // 0,0,0,0, so it reads back as empty again.
    if (placement.width() > 0 && placement.height() > 0) state.placement = placement;
    return state;
}

void WriteUpcomingListState(const QString& organization, const QString& application,
                            const UpcomingListState& state) {
    QSettings settings(organization, application);
    settings.beginGroup(QStringLiteral("Termine"));
    settings.setValue(QStringLiteral("Shown"), state.shown);
    settings.setValue(QStringLiteral("All"), state.all);
    settings.setValue(QStringLiteral("Dock"), state.dock);
    settings.setValue(QStringLiteral("Left"), state.placement.left());
    settings.setValue(QStringLiteral("Top"), state.placement.top());
    settings.setValue(QStringLiteral("Height"), state.placement.height());
    settings.setValue(QStringLiteral("Width"), state.placement.width());
}

bool ShowUpcomingListAtStart(bool userShowsList, const UpcomingListState& state) {
    // The list is shown when any one of the three conditions holds.
    return userShowsList || state.shown || state.dock;
}

QString UpcomingTimeText(const QDateTime& moment, bool allDay) {
    return moment.toString(allDay ? u"dd.MM" : u"dd.MM HH:mm");
}

} // namespace hx::calendar
