#include "sheets/sample_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "expected_texts.h"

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

// Sets the process's time zone for one test and puts the old one back.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZone() {
        if (old_) {
            ::setenv("TZ", old_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    std::optional<std::string> old_;
};

// Central European time as a POSIX rule, which needs no time-zone files:
// summer time from the last Sunday of March, 02:00, to the last Sunday of
// October, 03:00.
constexpr const char* CentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

bool ZoneIsHonoured() {
    const std::time_t summer = 1782900000;  // 2026-07-01T10:00Z
    std::tm shown{};
    return ::localtime_r(&summer, &shown) != nullptr && shown.tm_hour == 12;
}

TEST(ReadSampleTime, ReadsLocalTimesAndRefusesThoseTheClockChangeSkipsOrRepeats) {
    const TimeZone zone(CentralEurope);
    if (!ZoneIsHonoured()) GTEST_SKIP() << "this C library ignores TZ";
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

TEST(LocalTimeText, WritesTheWallClockWithItsOffset) {
    const TimeZone zone(CentralEurope);
    if (!ZoneIsHonoured()) GTEST_SKIP() << "this C library ignores TZ";
    EXPECT_EQ(LocalTimeText(1772366400), "2026-03-01 13:00:00 +01:00");
    EXPECT_EQ(LocalTimeText(1782900000), "2026-07-01 12:00:00 +02:00");
    const TimeZone west("EST5");
    EXPECT_EQ(LocalTimeText(1772366400), "2026-03-01 07:00:00 -05:00");
}

}  // namespace
}  // namespace radon
