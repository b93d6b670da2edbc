/*
 * Serialises the user's appointments into one VCALENDAR with libical. Plain rows become single
 * VEVENTs. Each series from CollectSeries becomes a master VEVENT with the RRULE from ToRRule,
 * moved to the pattern's first start. Its exception rows become EXDATE values on that master or
 * separate VEVENTs sharing its UID. Exception indexes are turned back into original start times
 * through OccurrenceStarts.
 */
#include "ICalendarExport.h"

#include "Recurrence.h"

#include <libical/ical.h>

namespace hx::calendar {

namespace {

icaltimetype toIcal(const QDateTime& value, bool dateOnly) {
    // Starts from libical's null time, so unset fields are zero. With dateOnly, only the date is
    // copied and is_date marks a DATE value.
    icaltimetype t = icaltime_null_time();
    t.year = value.date().year();
    t.month = value.date().month();
    t.day = value.date().day();
    if (dateOnly) {
        t.is_date = 1;
    } else {
        t.hour = value.time().hour();
        t.minute = value.time().minute();
        t.second = value.time().second();
    }
    return t;
}

QByteArray uidOf(const Appointment& appointment) {
    return "horavia-" + QByteArray::number(appointment.id.value_or(0)) + "@horavia";
}

icalcomponent* eventOf(const Appointment& appointment, const QByteArray& uid) {
    icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    const bool allDay = appointment.allDay();
    icalcomponent_add_property(event, icalproperty_new_uid(uid.constData()));
    icalcomponent_add_property(event, icalproperty_new_dtstart(toIcal(appointment.start, allDay)));
    icalcomponent_add_property(event, icalproperty_new_dtend(toIcal(appointment.finish, allDay)));
    icalcomponent_add_property(event, icalproperty_new_summary(appointment.caption.toUtf8().constData()));
    if (!appointment.location.isEmpty())
        icalcomponent_add_property(event,
                                   icalproperty_new_location(appointment.location.toUtf8().constData()));
    if (!appointment.message.isEmpty())
        icalcomponent_add_property(event,
                                   icalproperty_new_description(appointment.message.toUtf8().constData()));
    // Free appointments become TRANSPARENT and every other state OPAQUE; Tentative also gets
    // STATUS:TENTATIVE.
    icalcomponent_add_property(event, icalproperty_new_transp(appointment.state == AppointmentState::Free
                                                                  ? ICAL_TRANSP_TRANSPARENT
                                                                  : ICAL_TRANSP_OPAQUE));
    if (appointment.state == AppointmentState::Tentative)
        icalcomponent_add_property(event, icalproperty_new_status(ICAL_STATUS_TENTATIVE));
    return event;
}

// The original start of the occurrence with the index, invalid when the series has none.
QDateTime occurrenceStart(const Appointment& series, int index) {
    // Generates index + 1 starts and takes the last. Example: index 2 asks for three starts; a
    // series with only two yields an invalid time, and the caller skips that exception.
    const auto starts = OccurrenceStarts(series, index + 1);
    return int(starts.size()) == index + 1 ? starts.back() : QDateTime();
}

} // namespace

QByteArray ExportICalendar(const std::vector<Appointment>& appointments, int userNr) {
    icalcomponent* calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar, icalproperty_new_prodid("-//Horavia//Kalender//DE"));
    // A row counts as the user's when its resources hold his number or his private resource.
    const auto owned = [userNr](const Appointment& a) {
        return a.resources.contains(userNr) || a.resources.contains(PrivateResourceOf(userNr));
    };
    for (const auto& appointment : appointments) {
        if (appointment.type == EventType::Plain && owned(appointment))
            icalcomponent_add_component(calendar, eventOf(appointment, uidOf(appointment)));
    }
    for (const auto& group : CollectSeries(appointments)) {
        const Appointment& series = *group.series;
        // A series without a pattern, or with one ToRRule rejects, gets an empty rule and is
        // skipped together with all its exceptions.
        const QString rule = series.recurrence ? ToRRule(*series.recurrence) : QString();
        if (!owned(series) || rule.isEmpty()) continue;
        const QByteArray uid = uidOf(series);
        Appointment first = series;
        first.start = SeriesFirstStart(series);
        // The moved first occurrence keeps the series' length: a 09:00–10:30 series lasts 90
        // minutes at its first start too.
        first.finish = first.start.addSecs(series.start.secsTo(series.finish));
        icalcomponent* event = eventOf(first, uid);
        icalcomponent_add_property(
            event, icalproperty_new_rrule(icalrecurrencetype_from_string(rule.toLatin1().constData())));
        for (const Appointment* exception : group.exceptions) {
            // An exception without a recurrence index cannot be tied to an occurrence and is
            // dropped.
            if (!exception->recurrenceIndex) continue;
            const QDateTime original = occurrenceStart(series, *exception->recurrenceIndex);
            if (!original.isValid()) continue;
            // Removed rows become EXDATE on the master. Every other exception type is written as
            // its own VEVENT with the original start as RECURRENCE-ID, both in the series' date or
            // date-time form.
            if (exception->type == EventType::Removed) {
                icalcomponent_add_property(event, icalproperty_new_exdate(toIcal(original, series.allDay())));
            } else {
                icalcomponent* changed = eventOf(*exception, uid);
                icalcomponent_add_property(changed,
                                           icalproperty_new_recurrenceid(toIcal(original, series.allDay())));
                icalcomponent_add_component(calendar, changed);
            }
        }
        icalcomponent_add_component(calendar, event);
    }
    char* text = icalcomponent_as_ical_string(calendar);
    // QByteArray copies the text before the calendar tree is freed.
    QByteArray out(text);
    icalcomponent_free(calendar);
    return out;
}

} // namespace hx::calendar
