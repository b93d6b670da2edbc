/*
 * Helpers for editing and showing calendar appointments. They choose and sort the resources
 * offered for ticking, merge the ticks back into an appointment's resource list, correct dates,
 * and build German texts for events, hints and recurrence rules. ChoiceForRecurrence and
 * RecurrenceFromChoice convert between a stored RecurrenceInfo and the dialog's RecurrenceChoice.
 * The first fills gaps with defaults from the start date; the second clamps the choice back into a
 * valid rule. Positive resource ids are treated as users, and MixesPrivateWithOthers counts
 * negative ids as private.
 */
#include "AppointmentRules.h"

#include "Recurrence.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>

namespace hx::calendar {

namespace {

const QLocale& german() {
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

QString ordinalText(int dayNumber) {
    static const char* const names[] = {"erste", "zweite", "dritte", "vierte", "letzte"};
    // Numbers outside 1..LastOrdinal are clamped, so 0 gives "erste" and anything at or above
    // LastOrdinal gives the last name.
    return QString::fromUtf8(names[std::clamp(dayNumber, 1, LastOrdinal) - 1]);
}

QString dayKindText(DayType type) {
    switch (type) {
    case DayType::Day:
    case DayType::EveryDay:
        return QStringLiteral("Tag");
    case DayType::WeekDay:
        return QStringLiteral("Wochentag");
    case DayType::WeekendDay:
        return QStringLiteral("Wochenendtag");
    default: {
        // The offset from DayType::Sunday is used as a Qt day number, with Sunday's 0 mapped to
        // Qt's 7.
        const int qtDay = int(type) - int(DayType::Sunday); // 0 Sunday
        return german().dayName(qtDay == 0 ? 7 : qtDay, QLocale::LongFormat);
    }
    }
}

// "Montag", "Montag und Freitag", "Montag, Mittwoch und Freitag" (Monday first).
QString dayListText(std::uint8_t bits) {
    QStringList names;
    for (int qtDay = 1; qtDay <= 7; ++qtDay)
        if (bits & WeekDayBitOf(qtDay)) names << german().dayName(qtDay, QLocale::LongFormat);
    // With no bits set this returns an empty string; with one name it returns that name alone,
    // with no "und".
    if (names.size() < 2) return names.join(QString());
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" und ") + last;
}

QString timePart(const QDateTime& start, const QDateTime& finish, bool allDay) {
    const qint64 seconds = start.secsTo(finish);
    // An all-day entry of exactly 24 hours adds no time text at all.
    if (allDay && seconds == 24 * 3600) return {};
    QString text = QStringLiteral(" von ") + start.time().toString(u"HH:mm");
    if (seconds >= 24 * 3600) {
        // Whole days only, by integer division: 36 hours gives " von HH:mm für 1 Tag".
        const qint64 days = seconds / (24 * 3600);
        return text + QStringLiteral(" für %1 %2")
                          .arg(days)
                          .arg(days == 1 ? QStringLiteral("Tag") : QStringLiteral("Tage"));
    }
    return text + QStringLiteral(" bis ") + finish.time().toString(u"HH:mm");
}

} // namespace

// Only two kinds of resource are offered: the user's own private resource, and users with positive
// ids who are in visibleUsers. The user's own user resource appears only if it is in visibleUsers
// too.
std::vector<OfferedResource> OfferedResources(const std::vector<Resource>& resources,
                                              const std::set<int>& visibleUsers, int userNr) {
    struct Entry {
        OfferedResource resource;
        QString sortName;
    };
    std::vector<Entry> entries;
    const QString ownName = ResourceDisplayName(resources, userNr);
    for (const Resource& r : resources) {
        if (r.id == PrivateResourceOf(userNr))
            entries.push_back({{r.id, r.name}, ownName});
        else if (r.id > 0 && visibleUsers.count(r.id))
            entries.push_back({{r.id, r.name}, r.name});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const int byName = a.sortName.compare(b.sortName, Qt::CaseInsensitive);
        if (byName != 0) return byName < 0;
        return a.resource.id > b.resource.id; // the private entry after its owner
    });
    std::vector<OfferedResource> offered;
    for (const auto& e : entries)
        offered.push_back(e.resource);
    return offered;
}

// Keeps the original order. An id the dialog did not offer is always kept; an offered id stays
// only if it is ticked. Ticked offered ids not yet present are then appended in offered order, and
// duplicates are dropped. Example: original [5, -3], offered {5, 7}, ticked {7}: -3 stays, 5 is
// dropped, 7 is appended, giving [-3, 7].
ResourceIds ResourcesAfterEditing(const ResourceIds& original, const std::vector<OfferedResource>& offered,
                                  const std::set<int>& ticked) {
    auto isOffered = [&](int id) {
        return std::any_of(offered.begin(), offered.end(),
                           [&](const OfferedResource& r) { return r.id == id; });
    };
    ResourceIds result;
    for (int id : original)
        if ((!isOffered(id) || ticked.count(id)) && !result.contains(id)) result << id;
    for (const OfferedResource& r : offered)
        if (ticked.count(r.id) && !result.contains(r.id)) result << r.id;
    return result;
}

bool MixesPrivateWithOthers(const std::set<int>& ticked) {
    // Id 0 counts as neither a user nor private.
    const bool user = std::any_of(ticked.begin(), ticked.end(), [](int id) { return id > 0; });
    const bool privat = std::any_of(ticked.begin(), ticked.end(), [](int id) { return id < 0; });
    return user && privat;
}

QString MixedPrivateText() {
    return QStringLiteral("Sie haben den Termin sich selbst \"Privat\" und anderen zugeordnet!");
}

void ApplyGroupTick(QMap<int, bool>& resourceTicks, const std::set<int>& users, bool tick) {
    // Only keys that already exist are changed, and keys of 0 or below are never touched.
    for (auto it = resourceTicks.begin(); it != resourceTicks.end(); ++it)
        if (it.key() > 0 && users.count(it.key())) it.value() = tick;
}

std::set<int> GroupsOfResources(const std::set<int>& ticked, const QMap<int, int>& groupOfUser) {
    std::set<int> groups;
    for (int id : ticked)
        if (id > 0 && groupOfUser.contains(id)) groups.insert(groupOfUser.value(id));
    return groups;
}

QDate CorrectedStartDate(const QDate& start, const QDate& end, const QDate& today) {
    // The start is kept only if it is valid and not after a valid end. With start 10.05. and end
    // 05.05., both this and CorrectedEndDate return today.
    return start.isValid() && (!end.isValid() || start <= end) ? start : today;
}

QDate CorrectedEndDate(const QDate& start, const QDate& end, const QDate& today) {
    return end.isValid() && (!start.isValid() || start <= end) ? end : today;
}

AppointmentState InitialState(bool isNew, AppointmentState current, bool newAppointmentsFree) {
    // Only new appointments take the Free state, and only when that setting is on; existing ones
    // keep their state.
    return isNew && newAppointmentsFree ? AppointmentState::Free : current;
}

QString EventDisplayText(const QDateTime& start, const QDateTime& finish, bool allDay,
                         const QString& caption) {
    if (allDay) return caption;
    // For example "09:00-10:30 Meeting"; all-day entries show only the caption.
    return start.time().toString(u"HH:mm") + u'-' + finish.time().toString(u"HH:mm") + u' ' + caption;
}

QString EventHintText(const ResourceIds& resources, const QString& caption, const QString& location,
                      const QString& message, const std::vector<Resource>& allResources) {
    QString text;
    QStringList names;
    for (int id : resources) {
        const QString name = ResourceDisplayName(allResources, id);
        // Resources without a display name are left out of the list.
        if (!name.isEmpty()) names << name;
    }
    if (!names.isEmpty()) {
        text = QStringLiteral("Für : ");
        for (int i = 0; i < names.size(); ++i) {
            text += names[i];
            // A line break follows every third name, so four names give "A, B, C,\r\n  D".
            if (i + 1 < names.size()) text += (i % 3 == 2) ? QStringLiteral(",\r\n  ") : QStringLiteral(", ");
        }
        text += QStringLiteral("\r\n");
    }
    if (!caption.isEmpty()) text += QStringLiteral("\r\nBetreff : ") + caption;
    if (!location.isEmpty()) text += QStringLiteral("\r\nOrt : ") + location;
    if (!message.isEmpty())
        text += QStringLiteral("\r\n") + message.left(40) +
                (message.size() > 40 ? QStringLiteral("...") : QString());
    return text;
}

// For yearly rules, periodicity holds the month, as RecurrenceFromChoice stores it; the interval
// in years is not part of this text.
QString RecurrenceRuleText(const RecurrenceInfo& info) {
    switch (info.kind) {
    case RecurrenceKind::Daily:
        if (info.dayType == DayType::WeekDay) return QStringLiteral("jeden Wochentag");
        return info.periodicity <= 1 ? QStringLiteral("jeden Tag")
                                     : QStringLiteral("jeden %1 Tag").arg(info.periodicity);
    case RecurrenceKind::Weekly:
        return info.periodicity <= 1 ? QStringLiteral("jeden ") + dayListText(info.weekDays)
                                     : QStringLiteral("jede %1 Woche an %2")
                                           .arg(info.periodicity)
                                           .arg(dayListText(info.weekDays));
    case RecurrenceKind::Monthly:
        if (info.dayType == DayType::Day)
            return info.periodicity <= 1 ? QStringLiteral("jeden %1 jedes Monats").arg(info.dayNumber)
                                         : QStringLiteral("jeden %1 Tag jeden %2 Monats")
                                               .arg(info.dayNumber)
                                               .arg(info.periodicity);
        return info.periodicity <= 1 ? QStringLiteral("Den %1 %2 jedes Monats")
                                           .arg(ordinalText(info.dayNumber), dayKindText(info.dayType))
                                     : QStringLiteral("Den %1 %2 jedes %3 Monats")
                                           .arg(ordinalText(info.dayNumber), dayKindText(info.dayType))
                                           .arg(info.periodicity);
    case RecurrenceKind::Yearly: {
        const QString month = german().monthName(std::clamp(info.periodicity, 1, 12), QLocale::LongFormat);
        if (info.dayType == DayType::Day) return QStringLiteral("jeden %1 %2").arg(month).arg(info.dayNumber);
        return QStringLiteral("Die %1 %2 des %3")
            .arg(ordinalText(info.dayNumber), dayKindText(info.dayType), month);
    }
    }
    // Reached only for a kind not handled above.
    return {};
}

QString RecurrenceDescription(const Appointment& series, bool fullForm) {
    if (!series.recurrence) return {};
    const RecurrenceInfo& info = *series.recurrence;
    const QString times = timePart(series.start, series.finish, series.allDay());
    // The short form is the rule plus the time part only.
    if (!fullForm) return RecurrenceRuleText(info) + times;
    QString text = QStringLiteral("Häufigkeit : ") + RecurrenceRuleText(info) +
                   QStringLiteral(" wirksam ab ") + info.startDate.toString(u"dd.MM.yyyy");
    QDate last;
    if (info.occurrenceCount > 0) {
        // When the series ends after a count, its last date is found by generating all occurrence
        // starts and taking the last one.
        const auto starts = OccurrenceStarts(series, info.occurrenceCount);
        if (!starts.empty()) last = starts.back().date();
    } else if (info.finishDate.isValid()) {
        last = info.finishDate;
    }
    if (last.isValid()) text += QStringLiteral(" bis ") + last.toString(u"dd.MM.yyyy");
    return text + times + u'.';
}

bool IsWorkTime(const WorkingHours& hours, const QDateTime& moment) {
    // Index 0 is Monday and 6 is Sunday into the per-day tables.
    const int day = moment.date().dayOfWeek() - 1;
    const QTime from = hours.from[day];
    const QTime to = hours.to[day];
    const QTime t = moment.time();
    // The configured range is used only if both times are valid, differ, and the start is not
    // midnight; then both ends count. Otherwise the default hours apply, with the end excluded.
    if (from.isValid() && to.isValid() && from != to && from != QTime(0, 0)) return from <= t && t <= to;
    return t >= QTime(kDefaultWorkStartHour, 0) && t < QTime(kDefaultWorkEndHour, 0);
}

QDate StandardFirstDay(const QDate& today) {
    // Wednesday: 3 % 7 + 1 = 4, so addDays(-2) gives Monday. Sunday: 7 % 7 + 1 = 1, so addDays(1)
    // gives the following Monday.
    const int weekdayNumber = today.dayOfWeek() % 7 + 1; // Sunday 1 ... Saturday 7
    return today.addDays(-(weekdayNumber - 2));
}

EventStyle StyleOfEvent(const ResourceIds& resources, bool selected, int userNr,
                        const std::vector<Resource>& allResources) {
    // Selection takes precedence over the resource colour.
    if (selected) return {EventStyle::Selected, 0};
    auto known = [&](int id) {
        return std::any_of(allResources.begin(), allResources.end(),
                           [&](const Resource& r) { return r.id == id; });
    };
    // A single resource gives its own style only if it is among allResources. With several
    // resources, the user's style is used only if the user is among them and known; otherwise the
    // default style is returned.
    if (resources.size() == 1) {
        if (known(resources.first())) return {EventStyle::OfResource, resources.first()};
        return {};
    }
    if (resources.contains(userNr) && known(userNr)) return {EventStyle::OfResource, userNr};
    return {};
}

RecurrenceChoice ChoiceForRecurrence(const std::optional<RecurrenceInfo>& info, const QDate& start) {
    RecurrenceChoice c;
    // Defaults come from the start date and apply when there is no rule. Fields that the stored
    // rule does not cover also keep them; for example, until stays three months after the start
    // unless the rule ends by date.
    c.weekDays = WeekDayBitOf(start.dayOfWeek());
    c.day = start.day();
    c.month = start.month();
    c.until = start.addMonths(3);
    if (!info) return c;
    c.kind = info->kind;
    switch (info->kind) {
    case RecurrenceKind::Daily:
        c.every = info->periodicity;
        c.weekdaysOnly = info->dayType == DayType::WeekDay;
        break;
    case RecurrenceKind::Weekly:
        c.every = info->periodicity;
        c.weekDays = info->weekDays;
        break;
    case RecurrenceKind::Monthly:
        c.every = info->periodicity;
        if (info->dayType == DayType::Day) c.day = info->dayNumber;
        break;
    case RecurrenceKind::Yearly:
        c.every = info->yearPeriodicity;
        // In yearly rules the month is stored in periodicity and the interval in yearPeriodicity.
        c.month = info->periodicity;
        if (info->dayType == DayType::Day) c.day = info->dayNumber;
        break;
    }
    // An occurrence count takes precedence over a finish date.
    if (info->occurrenceCount > 0) {
        c.end = RecurrenceEnd::AfterCount;
        c.count = info->occurrenceCount;
    } else if (info->finishDate.isValid()) {
        c.end = RecurrenceEnd::ByDate;
        c.until = info->finishDate;
    }
    return c;
}

RecurrenceInfo RecurrenceFromChoice(const RecurrenceChoice& choice, const QDate& start) {
    RecurrenceInfo info;
    info.kind = choice.kind;
    info.startDate = start;
    info.dayType = DayType::Day;
    // Intervals below 1 become 1.
    const int every = std::max(1, choice.every);
    switch (choice.kind) {
    case RecurrenceKind::Daily:
        // Weekdays-only forces an interval of 1, whatever was entered.
        info.periodicity = choice.weekdaysOnly ? 1 : every;
        info.dayType = choice.weekdaysOnly ? DayType::WeekDay : DayType::EveryDay;
        break;
    case RecurrenceKind::Weekly:
        info.periodicity = every;
        // Bits outside AllWeekDayBits are dropped; if none remain, the start's weekday is used.
        info.weekDays = choice.weekDays & AllWeekDayBits ? choice.weekDays & AllWeekDayBits
                                                         : WeekDayBitOf(start.dayOfWeek());
        break;
    case RecurrenceKind::Monthly:
        info.periodicity = every;
        info.dayNumber = std::clamp(choice.day, 1, 31);
        break;
    case RecurrenceKind::Yearly:
        info.periodicity = std::clamp(choice.month, 1, 12);
        info.yearPeriodicity = every;
        // The day is clamped to the month's length in the leap year 2000, so February allows the
        // 29th.
        info.dayNumber = std::clamp(choice.day, 1, QDate(2000, info.periodicity, 1).daysInMonth());
        break;
    }
    // The count is at least 1. An end date that is invalid or not after the start is replaced by
    // the start.
    if (choice.end == RecurrenceEnd::AfterCount) info.occurrenceCount = std::max(1, choice.count);
    if (choice.end == RecurrenceEnd::ByDate)
        info.finishDate = choice.until.isValid() && choice.until > start ? choice.until : start;
    return info;
}

} // namespace hx::calendar
