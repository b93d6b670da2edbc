/*
 * Turns a stored recurrence pattern into an RFC 5545 rule and lets libical's iterator generate the
 * occurrence starts. forEachStart is the shared walk: the rule text is parsed back, iterated from
 * SeriesFirstStart and handed to a visitor that decides when to stop. ExpandSeries, SetActualRange
 * and OccurrenceStarts each stop that walk at their own limit. Lengths and ends are computed on
 * clock faces.
 */
#include "Recurrence.h"

#include <QStringList>
#include <algorithm>
#include <libical/ical.h>
#include <memory>

namespace hx::calendar {

namespace {

// RFC 5545 weekday names by Qt day of week (1 Monday ... 7 Sunday).
const char* const DayNames[] = {"", "MO", "TU", "WE", "TH", "FR", "SA", "SU"};

// Names come out in Monday-first order: the bits for Monday and Wednesday give "MO,WE", and no
// bits give an empty string.
QString dayList(std::uint8_t bits) {
    QStringList days;
    for (int qtDay = 1; qtDay <= 7; ++qtDay) {
        if (bits & WeekDayBitOf(qtDay)) days << QLatin1String(DayNames[qtDay]);
    }
    return days.join(u',');
}

// The days a day type stands for (all days for Day and EveryDay).
std::uint8_t dayTypeBits(DayType type) {
    switch (type) {
    case DayType::Day:
    case DayType::EveryDay:
        return AllWeekDayBits;
    case DayType::WeekDay:
        return MondayBit | TuesdayBit | WednesdayBit | ThursdayBit | FridayBit;
    case DayType::WeekendDay:
        return SaturdayBit | SundayBit;
    default:
        return std::uint8_t(1u << (int(type) - int(DayType::Sunday)));
    }
}

// BYMONTHDAY or BYDAY with BYSETPOS for the day of a monthly or yearly pattern.
QString monthDayPart(const RecurrenceInfo& info) {
    // LastOrdinal becomes -1, which RFC 5545 reads as the last in the month.
    const int ordinal = info.dayNumber == LastOrdinal ? -1 : info.dayNumber;
    if (info.dayType == DayType::Day) return QStringLiteral("BYMONTHDAY=%1").arg(info.dayNumber);
    if (info.dayType == DayType::EveryDay) return QStringLiteral("BYMONTHDAY=%1").arg(ordinal);
    // Weekday kinds pick from a day set. The second weekday of a month gives
    // "BYDAY=MO,TU,WE,TH,FR;BYSETPOS=2"; the last weekend day gives "BYDAY=SA,SU;BYSETPOS=-1".
    return QStringLiteral("BYDAY=%1;BYSETPOS=%2").arg(dayList(dayTypeBits(info.dayType))).arg(ordinal);
}

icaltimetype toIcal(const QDateTime& value) {
    icaltimetype t = icaltime_null_time();
    t.year = value.date().year();
    t.month = value.date().month();
    t.day = value.date().day();
    t.hour = value.time().hour();
    t.minute = value.time().minute();
    t.second = value.time().second();
    t.is_date = 0;
    return t;
}

QDateTime fromIcal(const icaltimetype& t) {
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
}

// Wall-clock arithmetic: both values read as clock faces, without daylight-saving shifts.
QDateTime clockFace(const QDateTime& value) {
    // Relabels the same date and time as UTC, so secsTo and addSecs count clock minutes. A
    // 01:00–04:00 span over a spring-forward night measures three hours, not two.
    return QDateTime(value.date(), value.time(), Qt::UTC);
}
QDateTime fromClockFace(const QDateTime& face) {
    return QDateTime(face.date(), face.time());
}

struct IteratorDeleter {
    void operator()(icalrecur_iterator* it) const { icalrecur_iterator_free(it); }
};

// Calls visit(index, start) for each occurrence start until visit returns false or the series ends.
template <class Visit> void forEachStart(const Appointment& series, Visit&& visit) {
    // A series without a valid pattern or start produces nothing, and the visitor is never called.
    if (!series.recurrence || !IsValidRecurrence(*series.recurrence) || !series.start.isValid()) return;
    const QByteArray rule = ToRRule(*series.recurrence).toLatin1();
    const icalrecurrencetype recurrence = icalrecurrencetype_from_string(rule.constData());
    if (recurrence.freq == ICAL_NO_RECURRENCE) return;
    std::unique_ptr<icalrecur_iterator, IteratorDeleter> it(
        icalrecur_iterator_new(recurrence, toIcal(SeriesFirstStart(series))));
    if (!it) return;
    for (int index = 0;; ++index) {
        const icaltimetype next = icalrecur_iterator_next(it.get());
        // A null time ends a counted or dated pattern. An endless pattern only ends when the
        // visitor returns false.
        if (icaltime_is_null_time(next) || !visit(index, fromIcal(next))) return;
    }
}

bool overlaps(const QDateTime& start, const QDateTime& finish, const QDateTime& from, const QDateTime& to) {
    // For [10:00, 11:00): 11:00–11:30 is out because it starts at to, and 09:00–10:00 is out
    // because it ends at from. A zero-length occurrence at 10:00 is in by the second clause.
    return start < to && (finish > from || (start >= from && finish <= start));
}

} // namespace

QString ToRRule(const RecurrenceInfo& info) {
    if (!IsValidRecurrence(info)) return {};
    QStringList parts;
    switch (info.kind) {
    case RecurrenceKind::Daily:
        // Daily on weekdays is written as weekly on Monday to Friday, without an interval.
        if (info.dayType == DayType::WeekDay) {
            parts << QStringLiteral("FREQ=WEEKLY")
                  << QStringLiteral("BYDAY=") + dayList(dayTypeBits(DayType::WeekDay));
        } else {
            parts << QStringLiteral("FREQ=DAILY") << QStringLiteral("INTERVAL=%1").arg(info.periodicity);
        }
        break;
    case RecurrenceKind::Weekly:
        parts << QStringLiteral("FREQ=WEEKLY") << QStringLiteral("INTERVAL=%1").arg(info.periodicity)
              << QStringLiteral("BYDAY=") + dayList(info.weekDays);
        break;
    case RecurrenceKind::Monthly:
        parts << QStringLiteral("FREQ=MONTHLY") << QStringLiteral("INTERVAL=%1").arg(info.periodicity)
              << monthDayPart(info);
        break;
    case RecurrenceKind::Yearly:
        // A yearly pattern keeps its interval in yearPeriodicity and its month in periodicity.
        parts << QStringLiteral("FREQ=YEARLY") << QStringLiteral("INTERVAL=%1").arg(info.yearPeriodicity)
              << QStringLiteral("BYMONTH=%1").arg(info.periodicity) << monthDayPart(info);
        break;
    }
    // A count wins over an end date; with neither, the rule is endless.
    if (info.occurrenceCount > 0) {
        parts << QStringLiteral("COUNT=%1").arg(info.occurrenceCount);
    } else if (info.finishDate.isValid()) {
        parts << QStringLiteral("UNTIL=") + info.finishDate.toString(u"yyyyMMdd") + QStringLiteral("T235959");
    }
    parts << QStringLiteral("WKST=MO");
    return parts.join(u';');
}

QDateTime SeriesFirstStart(const Appointment& series) {
    const QDate day = series.recurrence && series.recurrence->startDate.isValid()
                          ? series.recurrence->startDate
                          : series.start.date();
    return QDateTime(day, series.start.time());
}

std::vector<Occurrence> ExpandSeries(const Appointment& series,
                                     const std::vector<const Appointment*>& exceptions, const QDateTime& from,
                                     const QDateTime& to) {
    std::vector<Occurrence> occurrences;
    const qint64 duration = std::max<qint64>(0, clockFace(series.start).secsTo(clockFace(series.finish)));
    // Generation stops at the first start at or after to, since no later start can overlap the
    // range.
    const QDateTime lastRelevantStart = fromClockFace(clockFace(to));
    forEachStart(series, [&](int index, const QDateTime& start) {
        if (start >= lastRelevantStart) return false;
        const QDateTime finish = fromClockFace(clockFace(start).addSecs(duration));
        // Any exception row with this index hides the computed occurrence, whether removed or
        // changed. Changed ones are added below with their own times.
        const bool replaced = std::any_of(exceptions.begin(), exceptions.end(), [&](const Appointment* e) {
            return e->isException() && e->recurrenceIndex == index;
        });
        if (!replaced && overlaps(start, finish, from, to))
            occurrences.push_back({index, EventType::Occurrence, start, finish, &series});
        return true;
    });
    for (const Appointment* exception : exceptions) {
        if (exception->type == EventType::Changed && exception->recurrenceIndex &&
            overlaps(exception->start, exception->finish, from, to))
            occurrences.push_back({*exception->recurrenceIndex, EventType::Changed, exception->start,
                                   exception->finish, exception});
    }
    // stable_sort keeps a computed occurrence before a changed one with the same start, as they
    // were pushed.
    std::stable_sort(occurrences.begin(), occurrences.end(),
                     [](const Occurrence& a, const Occurrence& b) { return a.start < b.start; });
    return occurrences;
}

void SetActualRange(Appointment& appointment) {
    appointment.actualStart = appointment.start;
    appointment.actualFinish = appointment.finish;
    if (appointment.type != EventType::Series || !appointment.recurrence ||
        !IsValidRecurrence(*appointment.recurrence))
        return;
    const RecurrenceInfo& info = *appointment.recurrence;
    const bool endless = info.occurrenceCount <= 0 && !info.finishDate.isValid();
    QDateTime first, last;
    int seen = 0;
    forEachStart(appointment, [&](int, const QDateTime& start) {
        if (!first.isValid()) first = start;
        last = start;
        // An endless series stops after its first start; any other is walked for up to
        // kExactActualLimit starts.
        return !endless && ++seen < kExactActualLimit;
    });
    if (!first.isValid()) return;
    const qint64 duration =
        std::max<qint64>(0, clockFace(appointment.start).secsTo(clockFace(appointment.finish)));
    appointment.actualStart = first;
    // Past the limit, only a dated pattern gets a finish: its end day's 23:59:59 plus the
    // duration. A counted pattern gets a null finish, like an endless one.
    if (endless || seen >= kExactActualLimit) {
        appointment.actualFinish =
            info.occurrenceCount > 0 || endless
                ? QDateTime()
                : fromClockFace(clockFace(QDateTime(info.finishDate, QTime(23, 59, 59))).addSecs(duration));
        return;
    }
    // Example: a weekly 09:00–10:00 series with count 5 ends at 10:00 four weeks after its first
    // start.
    appointment.actualFinish = fromClockFace(clockFace(last).addSecs(duration));
}

std::vector<QDateTime> OccurrenceStarts(const Appointment& series, int count) {
    std::vector<QDateTime> starts;
    if (count <= 0) return starts;
    forEachStart(series, [&](int, const QDateTime& start) {
        starts.push_back(start);
        return int(starts.size()) < count;
    });
    return starts;
}

} // namespace hx::calendar
