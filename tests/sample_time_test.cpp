#include "sheets/sample_time.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "expected_texts.h"
#include "sheets/local_zone.h"
#include "time_zone.h"

namespace radon {
namespace {

// Expectations worked out with Python's datetime in UTC.
TEST(ReadSampleTime, ReadsUtcAndOffsetTimes) {
    const struct {
        const char* text;
        std::int64_t seconds;
    } rows[] = {
        {"2026-03-01T12:00Z", 1772366400},
        {"2026-03-01 12:00Z", 1772366400},
        {"2026-03-01T12:00:00Z", 1772366400},
        {"  2026-03-01T12:00Z ", 1772366400},
        {"2026-03-01T13:00+01:00", 1772366400},
        {"2026-03-01T06:30-05:30", 1772366400},
        {"2024-02-29T23:59:59Z", 1709251199},  // a leap day
        {"1969-12-31T23:00Z", -3600},
        {"2026-03-01T12:00+00:00", 1772366400},
        // Months one after another and back, offsets that move the day, the
        // month and the year.
        {"2026-01-31T23:30-01:00", 1769905800},
        {"2000-02-29T00:00+13:45", 951732900},
        {"2026-02-28T23:59:59-00:01", 1772323259},
        {"2026-01-31T23:30-01:00", 1769905800},
        {"2026-12-31T23:00-23:59", 1798844340},
        // Every space a spreadsheet writes around a cell: tab, no-break
        // space, narrow no-break space.
        {"2026-03-01T12:00Z\t", 1772366400},
        {"\u00A02026-03-01T12:00Z\u202F", 1772366400},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ReadSampleTime(row.text), row.seconds) << row.text;
    }
}

TEST(ReadSampleTime, RefusesWhatIsNotATime) {
    for (const char* text : {"",
                             "2026-03-01",
                             "2026-03-01T12",
                             "2026-3-01T12:00Z",
                             "2026-03-01T12:00:0Z",
                             "2026-03-01T12:00Zulu",
                             "2026-03-01T12:00+0100",
                             "2026-03-01T12:00+01",
                             "2026-02-29T12:00Z",
                             "2026-13-01T12:00Z",
                             "2026-00-10T12:00Z",
                             "2026-04-31T12:00Z",
                             "2026-03-01T24:00Z",
                             "2026-03-01T12:60Z",
                             "2026-03-01T12:00:60Z",
                             "2026-03-01T12:00+24:00",
                             "2026-03-01T12:00+01:60",
                             "2026-03-01T12:00+1:00",
                             "2026-03-01T12:00+01:0",
                             "2026-03-01T12:00+01:000",
                             "2026-03-01T12:00+01-00",
                             "2026-03-01T12:00+ab:cd",
                             "2026-03-01T12:00-",
                             "2026-03-01T12:0a",
                             "2026-03-01X12:00Z",
                             "202a-03-01T12:00Z",
                             "2026-03-01 12:00:1",
                             "2026-02-30T12:00Z",
                             "2100-02-29T12:00Z",
                             "2026-03-01T12:00.5Z",
                             "1.3.26 12:00",
                             "01.03.2026T12:00",
                             "01.03.2026 12",
                             "01.03.2026 12:00Z",
                             "01.03.2026 12:00+01:00",
                             "001.03.2026 12:00",
                             "1.3.2026 123:00",
                             "1.3.2026 12:0",
                             "1.3.2026  12:00",
                             "29.02.2026 12:00",
                             "1.13.2026 12:00",
                             "0.3.2026 12:00",
                             "1.3.2026 24:00",
                             "1.3.2026 12:00:60",
                             "heute",
                             "2026-03-01\tT12:00Z"}) {
        try {
            (void)ReadSampleTime(text);
            ADD_FAILURE() << "'" << text << "' was read";
        } catch (const Exception& error) {
            EXPECT_EQ(std::string(error.what()), expected::InvalidTime(text));
        }
    }
}

// Central European time by its name in the time-zone database, which the C
// library and a browser (node, in the WebAssembly suite) both read.
constexpr const char* CentralEurope = "Europe/Berlin";

TEST(ReadSampleTime, ReadsLocalTimesAndRefusesThoseTheClockChangeSkipsOrRepeats) {
    const TimeZone zone(CentralEurope);
    EXPECT_EQ(ReadSampleTime("2026-03-01T13:00"), 1772366400);        // winter, +01:00
    EXPECT_EQ(ReadSampleTime("2026-07-01 12:00"), 1782900000);        // summer, +02:00
    EXPECT_EQ(ReadSampleTime("2026-03-29T03:30"), 1774747800);        // just after the gap
    EXPECT_EQ(ReadSampleTime("2026-10-25T03:30"), 1792895400);        // just after the repeat
    EXPECT_EQ(ReadSampleTime("2026-10-25T02:30+02:00"), 1792888200);  // an offset settles it
    // Dates as German spreadsheets write them, read by the same rules.
    EXPECT_EQ(ReadSampleTime("01.03.2026 13:00"), 1772366400);
    EXPECT_EQ(ReadSampleTime("1.3.2026 13:00:00"), 1772366400);
    EXPECT_EQ(ReadSampleTime("\u00A01.7.2026 12:00 "), 1782900000);
    EXPECT_EQ(ReadSampleTime("29.3.2026 3:30"), 1774747800);
    const struct {
        const char *text, *message;
    } refused[] = {
        {"2026-03-29T02:30",
         "'2026-03-29T02:30' gibt es in der Ortszeit nicht (Zeitumstellung); bitte mit "
         "Zeitzone angeben, z. B. +01:00"},
        {"2026-10-25T02:30",
         "'2026-10-25T02:30' ist in der Ortszeit mehrdeutig (Zeitumstellung); bitte mit "
         "Zeitzone angeben, z. B. +01:00"},
        {"29.03.2026 02:30",
         "'29.03.2026 02:30' gibt es in der Ortszeit nicht (Zeitumstellung); bitte mit "
         "Zeitzone angeben, z. B. +01:00"},
        {"25.10.2026 2:30:00",
         "'25.10.2026 2:30:00' ist in der Ortszeit mehrdeutig (Zeitumstellung); bitte mit "
         "Zeitzone angeben, z. B. +01:00"},
    };
    for (const auto& row : refused) {
        try {
            (void)ReadSampleTime(row.text);
            ADD_FAILURE() << row.text << " was read";
        } catch (const Exception& error) {
            EXPECT_EQ(std::string(error.what()), row.message);
        }
    }
}

// Local times are read against the zone's real offsets: a zone that changed
// its standard offset repeats or skips wall times as a summer-time change
// does, and every date a sheet may hold is read, before 1901 and after 2038
// too (Python's zoneinfo gave the instants).
TEST(ReadSampleTime, ReadsLocalTimesAgainstTheZonesRealOffsets) {
    const struct {
        const char *zone, *text;
        std::optional<std::int64_t> seconds;  // nothing: refused as ambiguous or skipped
    } rows[] = {
        {"Asia/Pyongyang", "2015-08-14 23:45", std::nullopt},  // +09:00 to +08:30, repeated
        {"Asia/Pyongyang", "2015-08-14 22:45", 1439559900},
        {"America/Caracas", "2007-12-09 02:45", std::nullopt},  // -04:00 to -04:30, repeated
        {"America/Caracas", "2007-12-09 04:00", 1197189000},
        {"UTC", "1969-12-31 23:59:59", -1},
        {"Europe/Berlin", "1900-06-01 12:00", -2195902800},
        {"Europe/Berlin", "2040-07-01 12:00", 2224749600},
        {"Europe/Berlin", "2040-03-25 02:30", std::nullopt},  // skipped
    };
    for (const auto& row : rows) {
        const TimeZone zone(row.zone);
        try {
            const std::int64_t seconds = ReadSampleTime(row.text);
            EXPECT_EQ(std::optional<std::int64_t>(seconds), row.seconds)
                << row.zone << " " << row.text;
        } catch (const Exception& error) {
            EXPECT_FALSE(row.seconds) << row.zone << " " << row.text << ": " << error.what();
            EXPECT_NE(std::string(error.what()).find("(Zeitumstellung)"), std::string::npos);
        }
    }
}

// The three outcomes of a wall time on the local clock, with the instants
// (Python's zoneinfo gave them; each wall time given as the seconds it would
// be in UTC).
TEST(LocalTimeOf, NamesUniqueNonexistentAndAmbiguousWallTimes) {
    const struct {
        const char *zone, *wall;
        std::int64_t wallAsUtc;
        LocalTimeResult result;
        std::int64_t first, second;
    } rows[] = {
        {CentralEurope, "2026-03-01 13:00", 1772370000, LocalTimeResult::Unique, 1772366400, 0},
        {CentralEurope, "2026-03-29 02:30", 1774751400, LocalTimeResult::Nonexistent, 0, 0},
        {CentralEurope, "2026-10-25 02:30", 1792895400, LocalTimeResult::Ambiguous, 1792888200,
         1792891800},
        // A change of the standard offset, +09:00 to +08:30, repeats half an hour.
        {"Asia/Pyongyang", "2015-08-14 23:45", 1439595900, LocalTimeResult::Ambiguous, 1439563500,
         1439565300},
    };
    for (const auto& row : rows) {
        const TimeZone zone(row.zone);
        const LocalTimeInfo local = LocalTimeOf(row.wallAsUtc);
        EXPECT_EQ(local.result, row.result) << row.zone << " " << row.wall;
        if (row.result == LocalTimeResult::Nonexistent) continue;
        EXPECT_EQ(local.first, row.first) << row.zone << " " << row.wall;
        if (row.result == LocalTimeResult::Ambiguous) {
            EXPECT_EQ(local.second, row.second) << row.zone << " " << row.wall;
        }
    }
}

// A sheet's zone remembers its offsets by the hour: every wall time and
// instant around changes on the hour, on the half hour (Lord Howe's summer
// time, +10:30 to +11:00) and at an odd second (Berlin leaving its local
// mean time in 1893, +00:53:28) reads as the C library reads it unremembered,
// the second time as the first.
TEST(LocalZone, ReadsAsTheZoneUnrememberedAroundEveryKindOfChange) {
    const struct {
        const char* zone;
        std::int64_t from;  // a wall time as UTC, two days before a change
    } rows[] = {
        {CentralEurope, 1774569600},          // 2026-03-27
        {CentralEurope, 1792713600},          // 2026-10-23
        {"Australia/Lord_Howe", 1775174400},  // 2026-04-03
        {"Australia/Lord_Howe", 1790899200},  // 2026-10-02
        {"Asia/Pyongyang", 1439424000},       // 2015-08-13
        {CentralEurope, -2422310400},         // 1893-03-30
    };
    constexpr std::int64_t Step = 7 * 60 + 13;  // through every minute of an hour in turn
    constexpr std::int64_t Span = std::int64_t{4} * 24 * 3600;
    for (const auto& row : rows) {
        const TimeZone zone(row.zone);
        LocalZone remembered;
        for (int pass = 0; pass < 2; ++pass) {
            for (std::int64_t at = row.from; at < row.from + Span; at += Step) {
                const LocalTimeInfo expected = LocalTimeOf(at), local = remembered.TimeOf(at);
                ASSERT_EQ(local.result, expected.result) << row.zone << " " << at;
                if (expected.result != LocalTimeResult::Nonexistent) {
                    ASSERT_EQ(local.first, expected.first) << row.zone << " " << at;
                }
                if (expected.result == LocalTimeResult::Ambiguous) {
                    ASSERT_EQ(local.second, expected.second) << row.zone << " " << at;
                }
                ASSERT_EQ(remembered.OffsetAt(at), LocalOffsetAt(at)) << row.zone << " " << at;
            }
        }
    }
}

TEST(LocalTimeText, WritesTheWallClockWithItsOffset) {
    const TimeZone zone(CentralEurope);
    EXPECT_EQ(LocalTimeText(1772366400), "2026-03-01 13:00:00 +01:00");
    EXPECT_EQ(LocalTimeText(1782900000), "2026-07-01 12:00:00 +02:00");
    EXPECT_EQ(LocalTimeText(-1), "1970-01-01 00:59:59 +01:00");
    EXPECT_EQ(LocalTimeText(4102444800), "2100-01-01 01:00:00 +01:00");
    const TimeZone west("America/New_York");
    EXPECT_EQ(LocalTimeText(1772366400), "2026-03-01 07:00:00 -05:00");
}

}  // namespace
}  // namespace radon
