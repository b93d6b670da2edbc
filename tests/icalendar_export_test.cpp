// The iCalendar export of a user's appointments, read back with libical's parser.
#include "ICalendarExport.h"

#include <gtest/gtest.h>
#include <libical/ical.h>

using namespace hx::calendar;

namespace {

QDateTime at(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), u"yyyy-MM-dd HH:mm");
}

QString timeText(icaltimetype t) {
    return QString::fromLatin1(icaltime_as_ical_string(t));
}

// Exported for 7, the expected output has rows 1 and 3 and their exceptions, but no event for row
// 2, whose resources hold only 3; row 1 is exported although its resources hold -7 rather than 7.
TEST(ICalendarExport, SeriesWithExceptionsAndPlainAppointmentsSurviveTheParser) {
    std::vector<Appointment> rows(5);
    rows[0].id = 1, rows[0].type = EventType::Plain, rows[0].resources = {-7};
    rows[0].start = at("2024-03-15 09:00"), rows[0].finish = at("2024-03-15 10:30");
    rows[0].caption = "Zahnarzt Müller", rows[0].location = "Köln", rows[0].message = "Zeile 1\nZeile 2";
    rows[1].id = 2, rows[1].type = EventType::Plain, rows[1].resources = {3};
    rows[1].start = at("2024-03-15 09:00"), rows[1].finish = at("2024-03-15 10:00");
    RecurrenceInfo weekly;
    weekly.kind = RecurrenceKind::Weekly;
    weekly.weekDays = MondayBit;
    weekly.occurrenceCount = 6;
    weekly.startDate = QDate(2024, 3, 18);
    rows[2].id = 3, rows[2].type = EventType::Series, rows[2].resources = {3, 7}, rows[2].recurrence = weekly;
    rows[2].start = at("2024-03-18 08:30"), rows[2].finish = at("2024-03-18 09:00"),
    rows[2].caption = "Runde";
    // Occurrence indexes count from 0 from the series start on Monday 2024-03-18: index 2 is 1
    // April, which appears as EXDATE 20240401T083000. Index 3 is 8 April, which appears as
    // RECURRENCE-ID 20240408T083000 on the changed event moved to 9 April 10:00.
    rows[3].id = 4, rows[3].type = EventType::Removed, rows[3].parentId = 3, rows[3].recurrenceIndex = 2;
    rows[4].id = 5, rows[4].type = EventType::Changed, rows[4].parentId = 3, rows[4].recurrenceIndex = 3;
    rows[4].start = at("2024-04-09 10:00"), rows[4].finish = at("2024-04-09 11:00"),
    rows[4].caption = "Runde";

    // Parsing the export with libical checks that the text is well-formed iCalendar; if parsing
    // fails, the assertion prints the whole text.
    const QByteArray text = ExportICalendar(rows, 7);
    icalcomponent* calendar = icalparser_parse_string(text.constData());
    ASSERT_NE(calendar, nullptr) << text.constData();
    QStringList events;
    // Each VEVENT becomes one text line: UID, start, end, summary, then RRULE, every EXDATE and
    // RECURRENCE-ID when present, so all events compare as one string.
    for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        QString line = QString::fromLatin1(icalcomponent_get_uid(e)) + u' ' +
                       timeText(icalcomponent_get_dtstart(e)) + u' ' + timeText(icalcomponent_get_dtend(e)) +
                       u' ' + QString::fromUtf8(icalcomponent_get_summary(e));
        if (icalproperty* rrule = icalcomponent_get_first_property(e, ICAL_RRULE_PROPERTY)) {
            icalrecurrencetype recurrence = icalproperty_get_rrule(rrule);
            line +=
                QStringLiteral(" RRULE:") + QString::fromLatin1(icalrecurrencetype_as_string(&recurrence));
        }
        for (icalproperty* p = icalcomponent_get_first_property(e, ICAL_EXDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(e, ICAL_EXDATE_PROPERTY))
            line += QStringLiteral(" EXDATE:") + timeText(icalproperty_get_exdate(p));
        if (icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY))
            line += QStringLiteral(" RECURRENCE-ID:") + timeText(icalcomponent_get_recurrenceid(e));
        events << line;
        // The line above leaves out location and description, so they are checked here; the
        // description must come back with its line break after the export escapes it and the
        // parser reads it.
        if (QString::fromUtf8(icalcomponent_get_summary(e)) == "Zahnarzt Müller") {
            EXPECT_STREQ(icalcomponent_get_location(e), "Köln");
            EXPECT_STREQ(icalcomponent_get_description(e), "Zeile 1\nZeile 2");
        }
    }
    // The parsed tree is freed only after every string read from it has been copied into events.
    // Sorting makes the result independent of the order in which the export writes its events.
    icalcomponent_free(calendar);
    events.sort();
    // Neither the removed occurrence (id 4) nor the changed one (id 5) has its own UID: the change
    // is a second event with the series' UID, and the removal is only an EXDATE.
    const QStringList expected{
        "horavia-1@horavia 20240315T090000 20240315T103000 Zahnarzt Müller",
        "horavia-3@horavia 20240318T083000 20240318T090000 Runde "
        "RRULE:FREQ=WEEKLY;COUNT=6;BYDAY=MO EXDATE:20240401T083000",
        "horavia-3@horavia 20240409T100000 20240409T110000 Runde RECURRENCE-ID:20240408T083000",
    };
    EXPECT_EQ(events.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

} // namespace
