#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// The byte strings of the appointment table's structured columns RESOURCEID, REMINDERRESOURCES and
// RECURRENCEINFO, and their storage as upper-case hex text. The layouts and the values they use
// are described beside the table in database/schema.sql. Decoders check every length and count
// against the bytes present; anything malformed is logged and read as empty.
namespace hx::calendar {

// "2D37" for the bytes 2D 37; an empty byte string gives empty text.
QString EncodeHex(const QByteArray& bytes);
// Reads pairs of '0'-'9' and 'A'-'F'; a final odd character is dropped. Any other character makes
// the whole text empty.
QByteArray DecodeHex(const QString& text);

// Date-times as days since 30 December 1899 (the fraction is the time of day), as the byte
// strings store them. Wall-clock values: no time zone is involved.
double ToDayNumber(const QDateTime& value);
// An invalid date-time for values that are not finite or lie outside the years 100 to 9999.
QDateTime FromDayNumber(double days);
int ToWholeDays(const QDate& date);
QDate FromWholeDays(std::int64_t days);

// The resources of an appointment: user numbers, and minus a user number for a private resource.
using ResourceIds = QList<int>;
QByteArray EncodeResourceIds(const ResourceIds& ids);
ResourceIds DecodeResourceIds(const QByteArray& bytes);

// The reminder state of one resource of an appointment. Dates of 0 (30 December 1899 00:00) are
// stored for "not set" and read back as invalid date-times.
struct ReminderEntry {
    QDateTime dismissDate;
    std::optional<int> resourceId; // none: the appointment has no resource
    QDateTime reminderDate;
    friend bool operator==(const ReminderEntry&, const ReminderEntry&) = default;
};
using ReminderEntries = QList<ReminderEntry>;
QByteArray EncodeReminderResources(const ReminderEntries& entries);
ReminderEntries DecodeReminderResources(const QByteArray& bytes);

enum class RecurrenceKind : std::uint8_t { Daily = 0, Weekly = 1, Monthly = 2, Yearly = 3 };

// Which day of the month (or of the pattern's month in a year) a monthly or yearly series takes.
// Day: the day number is the day of the month. All others: the day number is the ordinal (1 to 4,
// 5 = the last) among the days of that type in the month. A daily series uses EveryDay (every n
// days) or WeekDay (Monday to Friday).
enum class DayType : std::uint8_t {
    Day = 0,
    EveryDay = 1,
    WeekDay = 2,
    WeekendDay = 3,
    Sunday = 4,
    Monday = 5,
    Tuesday = 6,
    Wednesday = 7,
    Thursday = 8,
    Friday = 9,
    Saturday = 10,
};

// Bits of the weekday set: bit 0 Sunday, bit 1 Monday, ... bit 6 Saturday.
enum WeekDayBit : std::uint8_t {
    SundayBit = 1,
    MondayBit = 2,
    TuesdayBit = 4,
    WednesdayBit = 8,
    ThursdayBit = 16,
    FridayBit = 32,
    SaturdayBit = 64,
};
constexpr std::uint8_t AllWeekDayBits = 0x7F;
// The bit of a Qt day of the week (1 Monday ... 7 Sunday).
constexpr std::uint8_t WeekDayBitOf(int qtDayOfWeek) {
    return std::uint8_t(1u << (qtDayOfWeek % 7));
}

constexpr int LastOrdinal = 5;

// The series pattern. How it ends: occurrenceCount > 0 after that many occurrences; otherwise at
// finishDate (the last day on which an occurrence may start) when that is set; otherwise never.
struct RecurrenceInfo {
    RecurrenceKind kind = RecurrenceKind::Daily;
    int periodicity = 1;     // every n days, weeks or months; the month (1-12) of a yearly series
    int yearPeriodicity = 1; // every n years (yearly only)
    DayType dayType = DayType::EveryDay;
    int dayNumber = 0;
    std::uint8_t weekDays = 0;
    int occurrenceCount = 0;
    QDate finishDate;  // invalid: none
    QDate startDate;   // the day of the first occurrence
    QDate dismissDate; // reminders of occurrences up to this day are dismissed; invalid: none
    friend bool operator==(const RecurrenceInfo&, const RecurrenceInfo&) = default;
};
// A 40-byte record; a pattern that fails IsValidRecurrence gives an empty byte string.
QByteArray EncodeRecurrenceInfo(const RecurrenceInfo& info);
std::optional<RecurrenceInfo> DecodeRecurrenceInfo(const QByteArray& bytes);
// The checks the decoder applies to the values of a record.
bool IsValidRecurrence(const RecurrenceInfo& info);

} // namespace hx::calendar
