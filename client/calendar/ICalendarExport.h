#pragma once

#include "CalendarModel.h"

#include <QByteArray>
#include <vector>

namespace hx::calendar {

// The user's appointments (those with the user's number or private resource) as an iCalendar file
// (RFC 5545), times floating (wall clock) as the calendar keeps them. A series is one event with
// its RRULE, removed occurrences as EXDATE and each changed occurrence as an event of its own with
// the same UID and RECURRENCE-ID. Exception rows whose series is not exported are left out.
QByteArray ExportICalendar(const std::vector<Appointment>& appointments, int userNr);

} // namespace hx::calendar
