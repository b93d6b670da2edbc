/*
 * Works out which reminders a user should see and builds the per-resource dismissal state. Plain
 * appointments are checked directly. Series are expanded with ExpandSeries, and only their latest
 * occurrence whose moment has passed is considered. Dismissals are compared by day.
 */
#include "Reminders.h"

#include "Recurrence.h"

#include <algorithm>

namespace hx::calendar {

namespace {

int leadMinutes(const Appointment& appointment) {
    // No stored lead time means kDefaultReminderMinutes; a negative one counts as zero.
    return std::max(0, appointment.reminderMinutes.value_or(kDefaultReminderMinutes));
}

bool isUsersEntry(const ReminderEntry& entry, int userNr) {
    return entry.resourceId == userNr || entry.resourceId == PrivateResourceOf(userNr);
}

} // namespace

int ReminderResourceOf(const Appointment& appointment, int userNr) {
    const bool own = appointment.resources.contains(userNr);
    return !own && appointment.resources.contains(PrivateResourceOf(userNr)) ? PrivateResourceOf(userNr)
                                                                             : userNr;
}

bool IsReminderDismissed(const Appointment& appointment, int userNr, const QDateTime& moment) {
    return std::any_of(appointment.reminderResources.begin(), appointment.reminderResources.end(),
                       [&](const ReminderEntry& entry) {
                           // Days only: a dismissal on the moment's day or later counts, one from
                           // the day before does not, so a series can remind again on a later day.
                           return isUsersEntry(entry, userNr) && entry.dismissDate.isValid() &&
                                  entry.dismissDate.date() >= moment.date();
                       });
}

std::vector<DueReminder> DueReminders(const std::vector<Appointment>& appointments, int userNr,
                                      const QDateTime& now) {
    std::vector<DueReminder> due;
    const QDateTime lapsed = now.addDays(-kReminderLapseDays);
    auto offered = [&](const Appointment& a) {
        return a.reminderOn() && BelongsToUser(a.resources, userNr) && a.start.isValid();
    };
    auto isDue = [&](const Appointment& a, const QDateTime& moment) {
        // The moment must lie in (now - kReminderLapseDays, now]: exactly now is due, exactly at
        // the lapse bound is not.
        return moment <= now && moment > lapsed && !IsReminderDismissed(a, userNr, moment);
    };
    for (const Appointment& a : appointments) {
        if (a.type != EventType::Plain || !offered(a)) continue;
        const QDateTime moment = a.start.addSecs(-60 * leadMinutes(a));
        if (isDue(a, moment)) due.push_back({&a, std::nullopt, a.start, a.finish, moment});
    }
    for (const SeriesWithExceptions& s : CollectSeries(appointments)) {
        const Appointment& series = *s.series;
        if (!offered(series)) continue;
        const qint64 lead = 60 * leadMinutes(series);
        // The range end is exclusive, hence the extra second. With a 15-minute lead at 10:00, an
        // occurrence at 10:15 has its moment at 10:00 and is still found.
        const auto occurrences = ExpandSeries(series, s.exceptions, lapsed, now.addSecs(lead + 1));
        // Walks back from the latest start, skipping future moments. The first past moment is the
        // only candidate, and the loop stops there whether or not it is due.
        for (auto it = occurrences.rbegin(); it != occurrences.rend(); ++it) {
            const QDateTime moment = it->start.addSecs(-lead);
            if (moment > now) continue;
            if (isDue(series, moment)) due.push_back({&series, it->index, it->start, it->finish, moment});
            break;
        }
    }
    std::stable_sort(due.begin(), due.end(),
                     [](const DueReminder& a, const DueReminder& b) { return a.moment < b.moment; });
    return due;
}

ReminderEntries WithDismissal(ReminderEntries entries, const Appointment& appointment, int userNr,
                              const QDate& day) {
    const QDateTime dismissed(day, QTime(0, 0));
    for (ReminderEntry& entry : entries) {
        if (!isUsersEntry(entry, userNr)) continue;
        entry.dismissDate = dismissed;
        // Only the first of the user's entries is updated, to midnight of the day.
        return entries;
    }
    entries.append({dismissed, ReminderResourceOf(appointment, userNr), QDateTime()});
    return entries;
}

QString ReminderDueText(const QDateTime& start, const QDateTime& now) {
    const qint64 seconds = now.secsTo(start);
    // Uses the absolute difference in whole minutes, so less than a minute either way reads
    // "jetzt".
    const qint64 minutes = (seconds < 0 ? -seconds : seconds) / 60;
    if (minutes == 0) return QStringLiteral("jetzt");
    struct Unit {
        qint64 minutes;
        const char* name;
    };
    static const Unit units[] = {
        {7 * 24 * 60, "Woche(n)"}, {24 * 60, "Tag(e)"}, {60, "Stunde(n)"}, {1, "Minute(n)"}};
    // Takes the largest unit that fits and truncates. minutes is at least 1 here, so the last unit
    // always matches. 90 minutes give "1 Stunde(n)"; ten days late gives "1 Woche(n) überfällig".
    const Unit& unit = *std::find_if(std::begin(units), std::end(units),
                                     [&](const Unit& u) { return minutes >= u.minutes; });
    const QString amount =
        QStringLiteral("%1 %2").arg(minutes / unit.minutes).arg(QString::fromUtf8(unit.name));
    return seconds < 0 ? amount + QStringLiteral(" überfällig") : amount;
}

} // namespace hx::calendar
