/*
 * Converts calendar values to and from little-endian byte strings and their hex text. Encoders
 * append bytes with put, putDouble and putTaggedInt. Decoders walk the bytes with one Reader whose
 * failure flag is sticky, so a chain of reads needs only one failed() check after it. Resource
 * lists and reminder entries share the tagged integer form, in which a one-byte tag gives the
 * width of the value after it; the recurrence record uses fixed widths only. Dates are stored as
 * day numbers counted from DayZero, and 0 means "not set" in the reminder and recurrence formats.
 */
#include "CalendarCodec.h"

#include <QDebug>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <limits>

namespace hx::calendar {

namespace {

// Day 0 of every day number: ToDayNumber of this date at midnight is 0.0.
const QDate DayZero(1899, 12, 30);
constexpr std::int32_t ListTag = 8204;
constexpr int ListHeaderSize = 8;
constexpr std::uint8_t ReminderVersion = 3;
constexpr int ReminderHeaderSize = 9;
// The sum of the fields EncodeRecurrenceInfo writes: 4+4+1+8+1+4+1+8+4+4+1 = 40.
constexpr int RecurrenceSize = 40;

// TagList opens a list; each integer tag names the width of the little-endian value that follows
// it.
enum ValueTag : std::uint8_t {
    TagNull = 0,
    TagList = 1,
    TagInt8 = 2,
    TagInt16 = 3,
    TagInt32 = 4,
    TagInt64 = 19
};

// Bounds-checked little-endian reading; every read past the end sets the failure flag.
class Reader {
public:
    // The reader keeps a reference to the bytes, so the array must outlive it.
    explicit Reader(const QByteArray& bytes) : bytes_(bytes) {}
    bool failed() const { return failed_; }
    bool atEnd() const { return pos_ == bytes_.size(); }
    qsizetype remaining() const { return bytes_.size() - pos_; }

    // On a short read the position stays where it is and every later read also returns zero; for
    // example, reading an int32 with 3 bytes left sets the flag and yields 0.
    template <class T> T read() {
        T value{};
        if (failed_ || remaining() < qsizetype(sizeof(T))) {
            failed_ = true;
            return value;
        }
        value = qFromLittleEndian<T>(bytes_.constData() + pos_);
        pos_ += sizeof(T);
        return value;
    }
    // The eight bytes become a double bit for bit, so NaN and infinities can come out; callers
    // check std::isfinite.
    double readDouble() {
        const auto raw = read<std::uint64_t>();
        double value;
        std::memcpy(&value, &raw, sizeof value);
        return value;
    }
    // A tagged integer; nullopt for the null tag. Other tags fail the reader.
    std::optional<std::int64_t> readTaggedInt() {
        // A failed tag read yields 0, which is TagNull, so a truncated value looks like a null:
        // callers must check failed() and not rely on the nullopt.
        switch (read<std::uint8_t>()) {
        case TagNull:
            return std::nullopt;
        case TagInt8:
            return read<std::int8_t>();
        case TagInt16:
            return read<std::int16_t>();
        case TagInt32:
            return read<std::int32_t>();
        case TagInt64:
            return read<std::int64_t>();
        default:
            failed_ = true;
            return std::nullopt;
        }
    }

private:
    const QByteArray& bytes_;
    qsizetype pos_ = 0;
    bool failed_ = false;
};

// Appends the little-endian bytes whatever the host byte order is.
template <class T> void put(QByteArray& out, T value) {
    char buffer[sizeof(T)];
    qToLittleEndian<T>(value, buffer);
    out.append(buffer, sizeof(T));
}
void putDouble(QByteArray& out, double value) {
    std::uint64_t raw;
    std::memcpy(&raw, &value, sizeof raw);
    put<std::uint64_t>(out, raw);
}
// Writes the narrowest tag that holds the value: 100 gives 02 64, 300 gives 03 2C 01, and 70000
// gives tag 04 with four bytes.
void putTaggedInt(QByteArray& out, std::optional<std::int64_t> value) {
    if (!value) {
        put<std::uint8_t>(out, TagNull);
    } else if (*value >= std::numeric_limits<std::int8_t>::min() &&
               *value <= std::numeric_limits<std::int8_t>::max()) {
        put<std::uint8_t>(out, TagInt8);
        put<std::int8_t>(out, std::int8_t(*value));
    } else if (*value >= std::numeric_limits<std::int16_t>::min() &&
               *value <= std::numeric_limits<std::int16_t>::max()) {
        put<std::uint8_t>(out, TagInt16);
        put<std::int16_t>(out, std::int16_t(*value));
    } else if (*value >= std::numeric_limits<std::int32_t>::min() &&
               *value <= std::numeric_limits<std::int32_t>::max()) {
        put<std::uint8_t>(out, TagInt32);
        put<std::int32_t>(out, std::int32_t(*value));
    } else {
        put<std::uint8_t>(out, TagInt64);
        put<std::int64_t>(out, *value);
    }
}

// Guards the narrowing of decoded 64-bit values to int.
bool fitsInt(std::int64_t value) {
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

// Logs the column, the reason and at most the first 64 bytes as hex; the caller then returns an
// empty result.
void warn(const char* column, const QByteArray& bytes, const char* reason) {
    qWarning().noquote() << column << "unlesbar (" << reason
                         << "), als leer gelesen:" << EncodeHex(bytes.left(64));
}

// An invalid date-time is stored as 0, which dateOrNone maps back to an invalid value.
double dateOrZero(const QDateTime& value) {
    return value.isValid() ? ToDayNumber(value) : 0.0;
}
// Whatever rounds to the day zero's midnight is "not set".
QDateTime dateOrNone(double days) {
    // A stored value within half a millisecond of 0 also rounds to day zero's midnight and reads
    // as "not set".
    const QDateTime value = FromDayNumber(days);
    return value == QDateTime(DayZero, QTime(0, 0)) ? QDateTime() : value;
}

} // namespace

QString EncodeHex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QByteArray DecodeHex(const QString& text) {
    QByteArray out;
    out.reserve(text.size() / 2);
    // EncodeHex writes upper case, so these are the only letters accepted; a lower-case 'a'
    // empties the result.
    auto digit = [](QChar c) {
        if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
        if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
        return -1;
    };
    // The condition i + 1 < size stops before a lone last character, so "2D3" reads as the single
    // byte 2D.
    for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
        const int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0) {
            qWarning().noquote() << "Hex-Text unlesbar, als leer gelesen:" << text.left(64);
            return {};
        }
        // For example, '2' and 'D' give 2*16+13 = 45.
        out.append(char(high * 16 + low));
    }
    return out;
}

double ToDayNumber(const QDateTime& value) {
    // For 31 December 1899 18:00 this gives 1 + 0.75 = 1.75.
    const double days = double(DayZero.daysTo(value.date()));
    const double fraction = value.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the day zero the fraction counts forward from the (negative) whole day.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime FromDayNumber(double days) {
    // These bounds keep the result within the years 100 to 9999 before any conversion starts.
    if (!std::isfinite(days) || days < -657434.0 || days >= 2958466.0) return {};
    // The fraction is measured from the truncated whole part with its sign dropped, the reverse of
    // ToDayNumber: -1.25 gives whole -1 and 6 hours, so 29 December 1899 06:00.
    const double whole = std::trunc(days);
    qint64 msecs = std::llround(std::fabs(days - whole) * 86400000.0);
    QDate date = DayZero.addDays(qint64(whole));
    // A fraction that rounds to a full day moves one day away from day zero: 0.9999999999 becomes
    // 31 December 1899 00:00, and -1.9999999999 becomes 28 December 00:00.
    if (msecs >= 86400000) {
        msecs = 0;
        date = date.addDays(days >= 0 ? 1 : -1);
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

// Counts whole days only; the time of day plays no part.
int ToWholeDays(const QDate& date) {
    return int(DayZero.daysTo(date));
}

QDate FromWholeDays(std::int64_t days) {
    // The same year range as FromDayNumber.
    if (days < -657434 || days >= 2958466) return {};
    return DayZero.addDays(days);
}

// An empty list stores no bytes and a single resource stores its decimal text, so {-7} gives "-7";
// only two or more IDs use the list form.
QByteArray EncodeResourceIds(const ResourceIds& ids) {
    if (ids.isEmpty()) return {};
    if (ids.size() == 1) return QByteArray::number(ids.front());
    QByteArray body;
    // For {3, 300} the body is 01, 02 02 (the count), 02 03, 03 2C 01, which is 8 bytes.
    put<std::uint8_t>(body, TagList);
    putTaggedInt(body, ids.size());
    for (int id : ids)
        putTaggedInt(body, id);
    QByteArray out;
    put<std::int32_t>(out, ListTag);
    // The length field includes the eight header bytes, so {3, 300} stores 16.
    put<std::int32_t>(out, std::int32_t(ListHeaderSize + body.size()));
    return out + body;
}

ResourceIds DecodeResourceIds(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    Reader reader(bytes);
    // Bytes are read as a list only when they carry ListTag and their own exact length; anything
    // else, including a list with a wrong length, falls through to the decimal form below.
    if (bytes.size() > ListHeaderSize && reader.read<std::int32_t>() == ListTag &&
        reader.read<std::int32_t>() == bytes.size()) {
        if (reader.read<std::uint8_t>() != TagList)
            return warn("RESOURCEID", bytes, "keine Liste"), ResourceIds();
        const auto count = reader.readTaggedInt();
        // Every element takes at least one byte (a null).
        if (reader.failed() || !count || *count < 0 || *count > reader.remaining())
            return warn("RESOURCEID", bytes, "Anzahl"), ResourceIds();
        ResourceIds ids;
        for (std::int64_t i = 0; i < *count; ++i) {
            const auto id = reader.readTaggedInt();
            if (reader.failed() || (id && !fitsInt(*id)))
                return warn("RESOURCEID", bytes, "Element"), ResourceIds();
            // A null element is skipped, so a list can decode to fewer IDs than its count.
            if (id) ids.append(int(*id));
        }
        if (!reader.atEnd()) return warn("RESOURCEID", bytes, "Restbytes"), ResourceIds();
        return ids;
    }
    // One value: its decimal text, an optional minus sign and digits only.
    const qsizetype digits = bytes.front() == '-' ? 1 : 0;
    // A lone '-' fails because at least one digit must follow the sign.
    bool ok = bytes.size() > digits;
    for (qsizetype i = digits; ok && i < bytes.size(); ++i)
        ok = bytes[i] >= '0' && bytes[i] <= '9';
    // toInt still fails on values beyond the int range, such as "3000000000".
    const int id = ok ? bytes.toInt(&ok) : 0;
    if (!ok) return warn("RESOURCEID", bytes, "kein Wert"), ResourceIds();
    return {id};
}

QByteArray EncodeReminderResources(const ReminderEntries& entries) {
    if (entries.isEmpty()) return {};
    QByteArray out;
    // The layout is a version byte, the entry count and the total length, then for each entry a
    // dismiss double, a tagged resource and a reminder double.
    put<std::uint8_t>(out, ReminderVersion);
    put<std::int32_t>(out, std::int32_t(entries.size()));
    // A placeholder for the total length, patched after all entries are written.
    put<std::int32_t>(out, 0);
    for (const auto& entry : entries) {
        putDouble(out, dateOrZero(entry.dismissDate));
        putTaggedInt(out, entry.resourceId);
        putDouble(out, dateOrZero(entry.reminderDate));
    }
    // Offset 5 lies just past the version byte and the count; one entry with resource 5 gives 9 +
    // 8 + 2 + 8 = 27.
    qToLittleEndian<std::int32_t>(std::int32_t(out.size()), out.data() + 5);
    return out;
}

ReminderEntries DecodeReminderResources(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    Reader reader(bytes);
    const auto version = reader.read<std::uint8_t>();
    const auto count = reader.read<std::int32_t>();
    const auto length = reader.read<std::int32_t>();
    // A count of 0 is refused, which matches the encoder writing no bytes for an empty list.
    if (reader.failed() || version != ReminderVersion || count <= 0 || length != bytes.size())
        return warn("REMINDERRESOURCES", bytes, "Kopf"), ReminderEntries();
    // Every entry takes at least 17 bytes.
    if (count > reader.remaining() / 17) return warn("REMINDERRESOURCES", bytes, "Anzahl"), ReminderEntries();
    ReminderEntries entries;
    for (int i = 0; i < count; ++i) {
        ReminderEntry entry;
        const double dismiss = reader.readDouble();
        const auto id = reader.readTaggedInt();
        const double reminder = reader.readDouble();
        if (reader.failed() || (id && !fitsInt(*id)) || !std::isfinite(dismiss) || !std::isfinite(reminder))
            return warn("REMINDERRESOURCES", bytes, "Eintrag"), ReminderEntries();
        entry.dismissDate = dateOrNone(dismiss);
        entry.resourceId = id ? std::optional<int>(int(*id)) : std::nullopt;
        entry.reminderDate = dateOrNone(reminder);
        entries.append(entry);
    }
    // Trailing bytes are refused even though the length field matched, because the count fixes
    // where the entries must end.
    if (!reader.atEnd()) return warn("REMINDERRESOURCES", bytes, "Restbytes"), ReminderEntries();
    return entries;
}

bool IsValidRecurrence(const RecurrenceInfo& info) {
    // Bits outside the seven weekday bits make any kind invalid; a finish date is compared only
    // when it is set.
    if (!info.startDate.isValid() || info.occurrenceCount < 0 || (info.weekDays & ~AllWeekDayBits))
        return false;
    if (info.finishDate.isValid() && info.finishDate < info.startDate) return false;
    const bool ordinalDay = info.dayType != DayType::Day;
    switch (info.kind) {
    // A daily series accepts only EveryDay or WeekDay, not the ordinal types.
    case RecurrenceKind::Daily:
        return info.periodicity >= 1 &&
               (info.dayType == DayType::EveryDay || info.dayType == DayType::WeekDay);
    case RecurrenceKind::Weekly:
        return info.periodicity >= 1 && info.weekDays != 0;
    case RecurrenceKind::Monthly:
        // For a monthly series, DayType::Day needs a day from 1 to 31; every other type needs an
        // ordinal from 1 to LastOrdinal.
        if (info.periodicity < 1 || int(info.dayType) > int(DayType::Saturday)) return false;
        return ordinalDay ? info.dayNumber >= 1 && info.dayNumber <= LastOrdinal
                          : info.dayNumber >= 1 && info.dayNumber <= 31;
    case RecurrenceKind::Yearly:
        // A yearly series keeps its month in periodicity, so that value must be 1-12, and
        // yearPeriodicity holds the every-n-years step.
        if (info.periodicity < 1 || info.periodicity > 12 || info.yearPeriodicity < 1 ||
            int(info.dayType) > int(DayType::Saturday))
            return false;
        return ordinalDay
                   ? info.dayNumber >= 1 && info.dayNumber <= LastOrdinal
                   : info.dayNumber >= 1 && info.dayNumber <= QDate(2000, info.periodicity, 1).daysInMonth();
    }
    // Reached only for a kind value outside the four enumerators.
    return false;
}

QByteArray EncodeRecurrenceInfo(const RecurrenceInfo& info) {
    if (!IsValidRecurrence(info)) return {};
    // Field order of the record: count, day number, day type, finish, weekdays, periodicity, kind,
    // start, year periodicity, dismiss, then a zero byte.
    QByteArray out;
    put<std::int32_t>(out, info.occurrenceCount);
    put<std::int32_t>(out, info.dayNumber);
    put<std::uint8_t>(out, std::uint8_t(info.dayType));
    // Finish and start are stored as doubles holding whole day numbers and the dismiss date as an
    // int32; 0 marks an unset finish or dismiss date.
    putDouble(out, info.finishDate.isValid() ? double(ToWholeDays(info.finishDate)) : 0.0);
    put<std::uint8_t>(out, info.weekDays);
    put<std::int32_t>(out, info.periodicity);
    put<std::uint8_t>(out, std::uint8_t(info.kind));
    putDouble(out, double(ToWholeDays(info.startDate)));
    put<std::int32_t>(out, info.yearPeriodicity);
    put<std::int32_t>(out, info.dismissDate.isValid() ? ToWholeDays(info.dismissDate) : 0);
    put<std::uint8_t>(out, 0);
    return out;
}

std::optional<RecurrenceInfo> DecodeRecurrenceInfo(const QByteArray& bytes) {
    if (bytes.isEmpty()) return std::nullopt;
    // Any length other than 40 is refused before a single field is read.
    if (bytes.size() != RecurrenceSize) return warn("RECURRENCEINFO", bytes, "Länge"), std::nullopt;
    Reader reader(bytes);
    RecurrenceInfo info;
    info.occurrenceCount = reader.read<std::int32_t>();
    info.dayNumber = reader.read<std::int32_t>();
    const auto dayType = reader.read<std::uint8_t>();
    const double finish = reader.readDouble();
    info.weekDays = reader.read<std::uint8_t>();
    info.periodicity = reader.read<std::int32_t>();
    const auto kind = reader.read<std::uint8_t>();
    const double start = reader.readDouble();
    info.yearPeriodicity = reader.read<std::int32_t>();
    const auto dismiss = reader.read<std::int32_t>();
    // The raw values are range-checked before the casts to the enums, so no out-of-range enum
    // value is ever created.
    if (reader.failed() || kind > std::uint8_t(RecurrenceKind::Yearly) ||
        dayType > std::uint8_t(DayType::Saturday) || !std::isfinite(finish) || !std::isfinite(start) ||
        finish < 0 || dismiss < 0)
        return warn("RECURRENCEINFO", bytes, "Wert"), std::nullopt;
    info.kind = RecurrenceKind(kind);
    info.dayType = DayType(dayType);
    // A fractional day number keeps only its date. A start outside FromDayNumber's range gives an
    // invalid date, which IsValidRecurrence rejects.
    info.startDate = FromDayNumber(start).date();
    if (finish > 0) info.finishDate = FromDayNumber(finish).date();
    if (dismiss > 0) info.dismissDate = FromWholeDays(dismiss);
    // This check on finish is needed because an out-of-range finish would otherwise read as "no
    // finish date" and turn a bounded series into an endless one.
    if ((finish > 0 && !info.finishDate.isValid()) || !IsValidRecurrence(info))
        return warn("RECURRENCEINFO", bytes, "Muster"), std::nullopt;
    return info;
}

} // namespace hx::calendar
