// The stored formats of the calendar: hex text, resources, reminder states and series patterns.
#include "CalendarCodec.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

using namespace hx::calendar;

namespace {

// Shorthand for expected bytes in the tests; QByteArray::fromHex also accepts lower-case digits,
// unlike DecodeHex, so literals here may use either case.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// Builders for hand-made byte strings, independent of the encoders.
struct Bytes {
    // Appended bytes accumulate here; every builder returns *this, so calls chain left to right in
    // the order the fields are stored.
    QByteArray data;
    // The comma expression appends first and then yields *this for chaining.
    Bytes& u8(int v) { return data.append(char(v)), *this; }
    // Writes v as four little-endian bytes, e.g. i32(8204) gives 0C 20 00 00, the marker that
    // opens every resource list below.
    Bytes& i32(std::int32_t v) {
        char b[4];
        qToLittleEndian(v, b);
        return data.append(b, 4), *this;
    }
    // Copies the IEEE-754 bit pattern into an integer with memcpy, which avoids reading the double
    // through another type, then stores it little-endian; f64(45366.5) thus writes the eight bytes
    // of 2024-03-15 12:00.
    Bytes& f64(double v) {
        std::uint64_t raw;
        std::memcpy(&raw, &v, 8);
        char b[8];
        qToLittleEndian(raw, b);
        return data.append(b, 8), *this;
    }
};

// EncodeHex gives two upper-case digits per byte. In the decode cases any lower-case, non-hex or
// blank character empties the whole result, while one unpaired digit at the end is dropped: "373"
// yields "7" and "3" yields nothing.
TEST(Hex, EncodesUpperCaseAndDecodesOnlyUpperCaseDigitPairs) {
    EXPECT_EQ(EncodeHex(QByteArray("-7")), "2D37");
    EXPECT_EQ(EncodeHex(QByteArray()), "");
    EXPECT_EQ(EncodeHex(hex("00ff0a")), "00FF0A");
    struct Case {
        const char* text;
        QByteArray bytes;
    } cases[] = {
        {"2D37", "-7"}, {"", {}},   {"373", "7"}, {"3", {}},  {"00FF", hex("00ff")},
        {"2d37", {}},   {"GG", {}}, {"37 3", {}}, {"3Z", {}},
    };
    // The case's text is streamed after the expectation, so a failure names its input.
    for (const auto& c : cases)
        EXPECT_EQ(DecodeHex(QString::fromLatin1(c.text)), c.bytes) << c.text;
}

// Day numbers count days from 1899-12-30 with the time of day as fraction: 45366.75 is day 45366
// plus 0.75 × 24 h = 18:00. For negative numbers the fraction still counts forward within the day,
// so -1.25 is one day back, 1899-12-29, at 06:00, not 1899-12-28 18:00 as flooring would give.
TEST(DayNumbers, CountDaysFromTheEndOf1899WithTheTimeAsFraction) {
    EXPECT_EQ(FromDayNumber(0.0), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    EXPECT_EQ(FromDayNumber(45366.75), QDateTime(QDate(2024, 3, 15), QTime(18, 0)));
    EXPECT_EQ(FromDayNumber(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_DOUBLE_EQ(ToDayNumber(QDateTime(QDate(2024, 3, 15), QTime(18, 0))), 45366.75);
    EXPECT_DOUBLE_EQ(ToDayNumber(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    // Values that are not finite or lie far outside the date range give an invalid QDateTime
    // instead of a wrapped date.
    EXPECT_FALSE(FromDayNumber(std::numeric_limits<double>::quiet_NaN()).isValid());
    EXPECT_FALSE(FromDayNumber(std::numeric_limits<double>::infinity()).isValid());
    EXPECT_FALSE(FromDayNumber(1e300).isValid());
    // A fraction that rounds up to midnight belongs to the next day.
    EXPECT_EQ(FromDayNumber(45366.9999999999), QDateTime(QDate(2024, 3, 16), QTime(0, 0)));
    // The whole-day variants use the same epoch for plain dates without a time.
    EXPECT_EQ(FromWholeDays(45366), QDate(2024, 3, 15));
    EXPECT_EQ(ToWholeDays(QDate(2024, 3, 15)), 45366);
}

// A single id is stored as its decimal text, so 7 becomes the byte '7' (hex 37), -7 becomes "-7"
// and 12 becomes "12"; two or more ids use a binary list that opens with the marker 0C 20 00 00
// and then the total length, 0x0F = 15 bytes here.
TEST(ResourceIdCodec, StoresOneValueAsTextAndSeveralAsTaggedList) {
    EXPECT_EQ(EncodeHex(EncodeResourceIds({7})), "37");
    EXPECT_EQ(EncodeHex(EncodeResourceIds({-7})), "2D37");
    EXPECT_EQ(EncodeHex(EncodeResourceIds({12})), "3132");
    EXPECT_EQ(EncodeHex(EncodeResourceIds({3, 7})), "0C2000000F00000001020202030207");
    // An empty list encodes to no bytes at all, and no bytes decode back to an empty list.
    EXPECT_EQ(EncodeResourceIds({}), QByteArray());
    // Values that need 2, 4 and 8 bytes, and negative ones, round-trip in the smallest tag.
    const ResourceIds wide{-3, 300, -70000, 2147483647, std::numeric_limits<int>::min()};
    EXPECT_EQ(DecodeResourceIds(EncodeResourceIds(wide)), wide);
    // mid(8) skips the 4-byte marker and the 4-byte length; 300 does not fit one byte, so its
    // element is wider than those of {3, 7}.
    EXPECT_EQ(EncodeResourceIds({1, 300}).mid(8), hex("0102020201032C01"));
}

// Every malformed input decodes to an empty ResourceIds, the same value as empty input, so an
// empty result stands for both. The text cases reject a non-digit, a lone minus, a plus sign, a
// leading blank and a value beyond int.
TEST(ResourceIdCodec, DecodesValidAndRejectsMalformedByteStrings) {
    struct Case {
        const char* hexBytes;
        ResourceIds expected;
        const char* what;
    } cases[] = {
        {"", {}, "empty"},
        {"37", {7}, "single"},
        {"2D37", {-7}, "private"},
        {"3132", {12}, "two digits"},
        {"0C2000000F00000001020202030207", {3, 7}, "list"},
        {"0C2000000E000000010202020300", {3}, "null element is skipped"},
        {"0C20000014000000010201130700000000000000", {7}, "8-byte element"},
        {"0C2000000D00000001020102FF", {-1}, "list of one"},
        {"0C2000000F000000010202020302", {}, "truncated: length differs, not a number"},
        {"0C2000000F00000001020302030207", {}, "count above the elements"},
        {"0C2000000F00000001020102030207", {}, "count below the elements"},
        {"0C2000000F00000001027F02030207", {}, "count beyond the bytes"},
        {"0C2000000F00000001020202030507", {}, "unknown element tag"},
        {"0C2000000F00000002020202030207", {}, "not a list"},
        {"0C2000000F0000000102FE02030207", {}, "negative count"},
        {"0C20000014000000010201130000000001000000", {}, "8-byte element beyond int"},
        {"0C20000009000000", {}, "header only"},
        {"3A", {}, "no digit"},
        {"2D", {}, "minus alone"},
        {"2B37", {}, "plus sign"},
        {"2037", {}, "blank"},
        {"3939393939393939393939", {}, "too large"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeResourceIds(hex(c.hexBytes)), c.expected) << c.what;
}

// The entries cover an unset first date, a negative resource, a null resource with both dates
// unset, and a resource that needs more than two bytes; equality after decoding shows that each of
// these survives.
TEST(ReminderResourceCodec, RoundTripsEntriesWithNullResourcesAndUnsetDates) {
    const ReminderEntries entries{
        {QDateTime(), 7, QDateTime(QDate(2024, 3, 15), QTime(8, 45))},
        {QDateTime(QDate(2024, 3, 14), QTime(0, 0)), -7, QDateTime(QDate(2024, 3, 15), QTime(8, 45))},
        {QDateTime(), std::nullopt, QDateTime()},
        {QDateTime(), 100000, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))},
    };
    const QByteArray bytes = EncodeReminderResources(entries);
    // Header: version byte 3, entry count 4 and total length 0x53 = 83 bytes, i.e. the 9-byte
    // header plus 74 bytes for four entries, each of two 8-byte day numbers around a tagged
    // resource.
    EXPECT_EQ(bytes.left(9), hex("030400000053000000"));
    EXPECT_EQ(DecodeReminderResources(bytes), entries);
    // The bytes must also survive the trip through hex text.
    EXPECT_EQ(DecodeReminderResources(DecodeHex(EncodeHex(bytes))), entries);
    // No entries encode to no bytes rather than to a header with count 0, which the decoder
    // rejects below.
    EXPECT_EQ(EncodeReminderResources({}), QByteArray());
}

TEST(ReminderResourceCodec, DecodesValidAndRejectsMalformedByteStrings) {
    // Writes one entry: first date 45365 (2024-03-14 00:00), the tag byte and the raw value bytes,
    // then 45366.5 (2024-03-15 12:00), which matches expected when tag and value are right.
    const auto entry = [](Bytes& b, int tag, const QByteArray& value) {
        b.f64(45365).u8(tag);
        b.data.append(value);
        b.f64(45366.5);
    };
    const ReminderEntry expected{QDateTime(QDate(2024, 3, 14), QTime(0, 0)), 7,
                                 QDateTime(QDate(2024, 3, 15), QTime(12, 0))};
    // version and count go into the header, lengthDelta is added to the true size before it is
    // stored as the length, tag and value form each of the entries written, trailing zero bytes
    // follow them, and valid says whether the decoder must accept the result.
    struct Case {
        int version, count, lengthDelta, tag;
        QByteArray value;
        int entries, trailing;
        bool valid;
        const char* what;
    } cases[] = {
        {3, 1, 0, 2, hex("07"), 1, 0, true, "one entry"},
        {3, 2, 0, 2, hex("07"), 2, 0, true, "two entries"},
        {3, 1, 0, 4, hex("07000000"), 1, 0, true, "4-byte resource"},
        {2, 1, 0, 2, hex("07"), 1, 0, false, "version 2"},
        {3, 0, 0, 2, hex("07"), 1, 0, false, "count 0"},
        {3, -1, 0, 2, hex("07"), 1, 0, false, "negative count"},
        {3, 2, 0, 2, hex("07"), 1, 0, false, "count above the entries"},
        {3, 1, 0, 2, hex("07"), 2, 0, false, "count below the entries"},
        {3, 1000000, 0, 2, hex("07"), 1, 0, false, "count beyond the bytes"},
        {3, 1, 1, 2, hex("07"), 1, 0, false, "stored length too large"},
        {3, 1, -1, 2, hex("07"), 1, 0, false, "stored length too small"},
        {3, 1, 0, 2, hex("07"), 1, 3, false, "trailing bytes"},
        {3, 1, 0, 7, hex("07"), 1, 0, false, "unknown tag"},
        {3, 1, 0, 1, hex("07"), 1, 0, false, "list as resource"},
        {3, 1, 0, 4, hex("07"), 1, 0, false, "value shorter than its tag"},
    };
    for (const auto& c : cases) {
        Bytes b;
        // The length field starts as 0 and is overwritten once all bytes are appended.
        b.u8(c.version).i32(c.count).i32(0);
        for (int i = 0; i < c.entries; ++i)
            entry(b, c.tag, c.value);
        b.data.append(QByteArray(c.trailing, '\0'));
        // Offset 5 follows the 1-byte version and the 4-byte count; a valid string stores its own
        // full size, e.g. 9 + 8 + 1 + 1 + 8 = 27 for one entry with a one-byte value.
        qToLittleEndian<std::int32_t>(std::int32_t(b.data.size() + c.lengthDelta), b.data.data() + 5);
        const ReminderEntries decoded = DecodeReminderResources(b.data);
        // Acceptance yields c.entries copies of expected; a rejection yields an empty list, never
        // a partial one.
        EXPECT_EQ(decoded, c.valid ? ReminderEntries(c.entries, expected) : ReminderEntries()) << c.what;
        // Every shorter prefix is malformed as well.
        for (qsizetype n = 0; n < b.data.size(); ++n)
            EXPECT_TRUE(DecodeReminderResources(b.data.left(n)).isEmpty()) << c.what << " prefix " << n;
    }
    // A hand-built entry with correct count and length (27) whose first date is NaN, so only the
    // day number makes it invalid.
    Bytes nan;
    nan.u8(3).i32(1).i32(27).f64(std::numeric_limits<double>::quiet_NaN()).u8(2).u8(7).f64(0);
    EXPECT_TRUE(DecodeReminderResources(nan.data).isEmpty());
    // Five bytes: version and count with the length field missing.
    EXPECT_TRUE(DecodeReminderResources(hex("0301000000")).isEmpty());
}

// A hand-made 40-byte record.
QByteArray recurrenceRecord(int count, int dayNumber, int dayType, double finish, int weekDays,
                            int periodicity, int kind, double start, int yearPeriodicity, int dismiss) {
    // Fields are packed without padding in this order: 4 + 4 + 1 + 8 + 1 + 4 + 1 + 8 + 4 + 4 + 1 =
    // 40 bytes, so count sits at offset 0, dayNumber at 4, dayType at 8, finish at 9, weekDays at
    // 17, periodicity at 18, kind at 22, start at 23, yearPeriodicity at 31 and dismiss at 35.
    Bytes b;
    b.i32(count).i32(dayNumber).u8(dayType).f64(finish).u8(weekDays).i32(periodicity).u8(kind).f64(start);
    // The last byte is always written as zero.
    b.i32(yearPeriodicity).i32(dismiss).u8(0);
    return b.data;
}

// Every second week on Monday and Wednesday: kind Weekly is stored as 1, the two day bits as 0x0A,
// 2024-03-11 as day 45362 and 2024-03-12 as 45363; the unset finish date becomes 0, and
// yearPeriodicity, left at its default, becomes 1.
TEST(RecurrenceCodec, PacksTheFieldsAtTheirOffsets) {
    RecurrenceInfo info;
    info.kind = RecurrenceKind::Weekly;
    info.periodicity = 2;
    info.weekDays = MondayBit | WednesdayBit;
    info.dayType = DayType::Day;
    info.occurrenceCount = 10;
    info.startDate = QDate(2024, 3, 11);
    info.dismissDate = QDate(2024, 3, 12);
    const QByteArray bytes = EncodeRecurrenceInfo(info);
    EXPECT_EQ(bytes, recurrenceRecord(10, 0, 0, 0, 0x0A, 2, 1, 45362, 1, 45363));
    EXPECT_EQ(bytes.size(), 40);
    EXPECT_EQ(DecodeRecurrenceInfo(bytes), info);
    EXPECT_EQ(DecodeRecurrenceInfo(DecodeHex(EncodeHex(bytes))), info);
    // WeekDayBitOf turns a Qt::DayOfWeek into the matching bit, Sunday and Saturday included.
    EXPECT_EQ(WeekDayBitOf(Qt::Sunday), SundayBit);
    EXPECT_EQ(WeekDayBitOf(Qt::Saturday), SaturdayBit);
}

// Tries 4 kinds × 11 day types × 3 endings = 132 patterns from the leap day 2024-02-29; end 0 is
// endless, 1 stops after 12 occurrences and 2 at 2030-12-31.
TEST(RecurrenceCodec, RoundTripsEveryKindDayTypeAndEnd) {
    const QDate start(2024, 2, 29);
    int checked = 0;
    for (int kind = 0; kind <= 3; ++kind) {
        for (int dayType = 0; dayType <= 10; ++dayType) {
            for (int end = 0; end < 3; ++end) {
                RecurrenceInfo info;
                info.kind = RecurrenceKind(kind);
                info.dayType = DayType(dayType);
                // For kind 3 periodicity holds the month, 2 for February, with dayNumber 29 and
                // yearPeriodicity 4; the other kinds repeat every 3 units.
                info.periodicity = kind == 3 ? 2 : 3;
                info.yearPeriodicity = kind == 3 ? 4 : 1;
                info.dayNumber = dayType == 0 ? 29 : 5;
                info.weekDays = kind == 1 ? (SundayBit | SaturdayBit) : 0;
                info.startDate = start;
                info.occurrenceCount = end == 1 ? 12 : 0;
                info.finishDate = end == 2 ? QDate(2030, 12, 31) : QDate();
                // IsValidRecurrence decides which combinations count; an invalid one must encode
                // to an empty byte string instead of a record.
                if (!IsValidRecurrence(info)) {
                    EXPECT_EQ(EncodeRecurrenceInfo(info), QByteArray());
                    continue;
                }
                ++checked;
                EXPECT_EQ(DecodeRecurrenceInfo(EncodeRecurrenceInfo(info)), info) << kind << "/" << dayType;
            }
        }
    }
    // Guards against the loop passing only because almost every combination was skipped.
    EXPECT_GT(checked, 60);
}

TEST(RecurrenceCodec, RejectsRecordsWithWrongLengthOrValues) {
    // 45362 is 2024-03-11; a finish of 0 in a record means no finish date.
    const double start = 45362, finish = 45400;
    struct Case {
        QByteArray bytes;
        bool valid;
        const char* what;
    } cases[] = {
        {recurrenceRecord(0, 0, 1, 0, 0, 1, 0, start, 1, 0), true, "daily, endless"},
        {recurrenceRecord(0, 0, 2, finish, 0, 1, 0, start, 1, 0), true, "weekdays until a date"},
        {recurrenceRecord(5, 0, 0, 0, 0x7F, 1, 1, start, 1, 0), true, "weekly every day"},
        {recurrenceRecord(0, 31, 0, 0, 0, 1, 2, start, 1, 0), true, "monthly day 31"},
        {recurrenceRecord(0, 5, 9, 0, 0, 1, 2, start, 1, 0), true, "monthly last Friday"},
        {recurrenceRecord(0, 29, 0, 0, 0, 2, 3, start, 1, 0), true, "yearly 29 February"},
        {recurrenceRecord(0, 0, 1, 0, 0, 1, 0, start, 1, 0).left(39), false, "39 bytes"},
        {recurrenceRecord(0, 0, 1, 0, 0, 1, 0, start, 1, 0) + '\0', false, "41 bytes"},
        {QByteArray(40, '\0'), false, "zeros: daily on day type Day"},
        {recurrenceRecord(0, 0, 1, 0, 0, 1, 4, start, 1, 0), false, "kind 4"},
        {recurrenceRecord(0, 1, 11, 0, 0, 1, 2, start, 1, 0), false, "day type 11"},
        {recurrenceRecord(0, 0, 3, 0, 0, 1, 0, start, 1, 0), false, "daily on weekend days"},
        {recurrenceRecord(0, 0, 1, 0, 0, 0, 0, start, 1, 0), false, "every 0 days"},
        {recurrenceRecord(-1, 0, 1, 0, 0, 1, 0, start, 1, 0), false, "negative count"},
        {recurrenceRecord(0, 0, 0, 0, 0, 1, 1, start, 1, 0), false, "weekly without days"},
        {recurrenceRecord(0, 0, 0, 0, 0x81, 1, 1, start, 1, 0), false, "weekday bit 7"},
        {recurrenceRecord(0, 32, 0, 0, 0, 1, 2, start, 1, 0), false, "monthly day 32"},
        {recurrenceRecord(0, 6, 5, 0, 0, 1, 2, start, 1, 0), false, "sixth Monday"},
        {recurrenceRecord(0, 30, 0, 0, 0, 2, 3, start, 1, 0), false, "30 February"},
        {recurrenceRecord(0, 1, 0, 0, 0, 13, 3, start, 1, 0), false, "month 13"},
        {recurrenceRecord(0, 1, 0, 0, 0, 1, 3, start, 0, 0), false, "every 0 years"},
        {recurrenceRecord(0, 0, 1, start - 1, 0, 1, 0, start, 1, 0), false, "ends before it starts"},
        {recurrenceRecord(0, 0, 1, -5, 0, 1, 0, start, 1, 0), false, "negative finish"},
        {recurrenceRecord(0, 0, 1, 0, 0, 1, 0, std::nan(""), 1, 0), false, "start not a number"},
        {recurrenceRecord(0, 0, 1, 1e300, 0, 1, 0, start, 1, 0), false, "finish out of range"},
        {recurrenceRecord(0, 0, 1, 0, 0, 1, 0, start, 1, -3), false, "negative dismiss date"},
    };
    // An accepted record must re-encode to the identical 40 bytes, so decoding may not normalise
    // any field.
    for (const auto& c : cases) {
        const auto decoded = DecodeRecurrenceInfo(c.bytes);
        EXPECT_EQ(decoded.has_value(), c.valid) << c.what;
        if (decoded) {
            EXPECT_EQ(EncodeRecurrenceInfo(*decoded), c.bytes) << c.what;
        }
    }
    EXPECT_FALSE(DecodeRecurrenceInfo({}).has_value());
}

// Random byte strings and mutations of valid ones: the decoders never crash, and whatever they
// accept encodes back to a byte string that decodes to the same value.
TEST(CodecFuzz, DecodersSurviveRandomAndMutatedBytes) {
    // The decoders log each malformed value; the thousands of lines here are not wanted.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // A fixed seed makes every round, and so any failure, repeat from run to run.
    QRandomGenerator random(20240229);
    // One valid string per format, so mutations start from input that gets deep into each decoder.
    const QByteArray seeds[] = {
        EncodeResourceIds({3, 7, -7, 300, 70000}),
        EncodeReminderResources({{QDateTime(), 7, QDateTime(QDate(2024, 3, 15), QTime(9, 0))},
                                 {QDateTime(), std::nullopt, QDateTime()}}),
        recurrenceRecord(0, 5, 9, 45400, 0, 1, 2, 45362, 1, 0),
    };
    for (int round = 0; round < 200000; ++round) {
        QByteArray bytes;
        // Odd rounds apply one to four edits to a seed: overwrite a byte, truncate to a shorter
        // length, or insert a byte; edits stop early once the string is empty.
        if (round % 2) {
            bytes = seeds[random.bounded(3)];
            const int changes = 1 + random.bounded(4);
            for (int i = 0; i < changes && !bytes.isEmpty(); ++i) {
                switch (random.bounded(3)) {
                case 0:
                    bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
                    break;
                case 1:
                    bytes.truncate(random.bounded(int(bytes.size())));
                    break;
                default:
                    bytes.insert(random.bounded(int(bytes.size()) + 1), char(random.bounded(256)));
                }
            }
        } else {
            // Even rounds use 0 to 63 random bytes; half of those longer than 8 get the list
            // marker 8204 and their true size as length, so the resource decoder gets past its
            // header checks.
            bytes.resize(random.bounded(64));
            for (auto& b : bytes)
                b = char(random.bounded(256));
            if (bytes.size() > 8 && random.bounded(2)) {
                qToLittleEndian<std::int32_t>(8204, bytes.data());
                qToLittleEndian<std::int32_t>(std::int32_t(bytes.size()), bytes.data() + 4);
            }
        }
        // Every string goes to all three decoders, since each must cope with bytes meant for the
        // other formats.
        const ResourceIds ids = DecodeResourceIds(bytes);
        if (!ids.isEmpty()) {
            // An accepted value must re-encode to bytes that decode to the same value; the input's
            // hex is printed so a failing case can be rerun by hand.
            ASSERT_EQ(DecodeResourceIds(EncodeResourceIds(ids)), ids) << EncodeHex(bytes).toStdString();
        }
        const ReminderEntries entries = DecodeReminderResources(bytes);
        if (!entries.isEmpty()) {
            ASSERT_EQ(DecodeReminderResources(EncodeReminderResources(entries)), entries)
                << EncodeHex(bytes).toStdString();
        }
        const auto info = DecodeRecurrenceInfo(bytes);
        if (info) {
            ASSERT_EQ(DecodeRecurrenceInfo(EncodeRecurrenceInfo(*info)), info)
                << EncodeHex(bytes).toStdString();
        }
        // In a quarter of the rounds one hex character is replaced by a random ASCII character;
        // here only the absence of a crash is checked.
        QString text = EncodeHex(bytes);
        if (!text.isEmpty() && random.bounded(4) == 0)
            text[random.bounded(int(text.size()))] = QChar(random.bounded(128));
        DecodeHex(text);
    }
    // Puts back the handler saved at the start, so later tests log normally.
    qInstallMessageHandler(previous);
}

} // namespace
