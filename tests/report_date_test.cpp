/*
 * Tests how dates are read from text, written in English and German and counted as days since
 * 1970, and how the instant and the issue day of a report are chosen. The tests run tables of
 * cases, comparing dates as strings and refusals by the text of the exception thrown. The clock is
 * passed in as a number of seconds, so results do not depend on the day the tests run; where the
 * local zone matters, a TimeZone for Berlin is set up first.
 */
#include "sheets/report_date.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "arithmetic/errors.h"
#include "time_zone.h"

namespace radon {
namespace {

// Fields are not padded, so 4 March 2026 becomes "2026-3-4"; a failed comparison then prints
// readable dates.
std::string DateString(const CalendarDate& date) {
    return std::to_string(date.year) + "-" + std::to_string(date.month) + "-" +
           std::to_string(date.day);
}

// The message a call throws, or "" when it throws none.
template <typename Call>
std::string MessageOf(Call call) {
    // Only Exception is turned into text; any other type escapes and fails the test. An input
    // accepted by mistake yields "", which matches no expected message.
    try {
        (void)call();
    } catch (const Exception& error) {
        return error.what();
    }
    return "";
}

TEST(ReportDate, ReadsBothFormsOfADay) {
    // The day-first form may drop leading zeros, while "2026-3-4" is among the refusals below.
    // Blanks, tabs and no-break spaces around a date are ignored. 2000 is divisible by 400, so it
    // has a 29 February.
    const struct {
        const char* text;
        CalendarDate date;
    } cases[] = {
        {"2026-03-04", {2026, 3, 4}},   {"04.03.2026", {2026, 3, 4}},
        {"4.3.2026", {2026, 3, 4}},     {" 2026-03-04\t", {2026, 3, 4}},
        {"31.12.2026", {2026, 12, 31}}, {"2024-02-29", {2024, 2, 29}},
        {"29.2.2000", {2000, 2, 29}},   {"\u00A004.03.2026\u00A0", {2026, 3, 4}},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(DateString(ReadReportDate(row.text)), DateString(row.date)) << row.text;
    }
}

TEST(ReportDate, RefusesWhatIsNoDayOfTheCalendar) {
    EXPECT_EQ(MessageOf([] { return ReadReportDate("2026-02-29"); }),
              "'2026-02-29' ist kein gültiges Datum; möglich sind z. B. 2026-03-04 und "
              "04.03.2026");
    // 1900 is divisible by 100 but not by 400, so it has no 29 February. A valid day followed by a
    // time or a stray letter is refused too.
    const char* const refused[] = {
        "2026-02-29",
        "29.02.1900",
        "31.04.2026",
        "2026-13-01",
        "00.03.2026",
        "04.00.2026",
        "2026-3-4",
        "04.03.26",
        "004.03.2026",
        "2026-03-04T10:00",
        "04.03.2026 10:00",
        "04/03/2026",
        "2026-03-04x",
        "",
        "   ",
        "heute",
    };
    for (const char* text : refused) {
        // The message quotes the input untrimmed: three blanks appear as three blanks between the
        // quotes.
        EXPECT_EQ(MessageOf([text] { return ReadReportDate(text); }),
                  "'" + std::string(text) +
                      "' ist kein gültiges Datum; möglich sind z. B. 2026-03-04 und 04.03.2026")
            << text;
    }
}

TEST(ReportDate, WritesDatesAndTimesInTheReportsLanguage) {
    const struct {
        CalendarDate date;
        const char *english, *german;
    } dates[] = {
        {{2026, 3, 4}, "2026-03-04", "04.03.2026"},
        {{2026, 12, 31}, "2026-12-31", "31.12.2026"},
        {{1, 1, 1}, "0001-01-01", "01.01.0001"},
    };
    for (const auto& row : dates) {
        EXPECT_EQ(DateText(row.date, ReportLanguage::English), row.english);
        EXPECT_EQ(DateText(row.date, ReportLanguage::German), row.german);
    }
    // Instants from `date -u -d @SECONDS`, shifted by the offset.
    const struct {
        // Both are in seconds: -16200 is 4 h 30 min behind UTC, which turns 23:00 into 18:30.
        // Seconds are written only when they are not zero, and -1 must fall on the last day of
        // 1969.
        std::int64_t seconds, offset;
        const char *english, *german;
    } times[] = {
        {1772433600, 3600, "2026-03-02 07:40", "02.03.2026 07:40"},
        {1772433630, 3600, "2026-03-02 07:40:30", "02.03.2026 07:40:30"},
        {1772406000, 3600, "2026-03-02 00:00", "02.03.2026 00:00"},  // midnight at the offset
        {1772406000, 0, "2026-03-01 23:00", "01.03.2026 23:00"},
        {1772406000, -16200, "2026-03-01 18:30", "01.03.2026 18:30"},
        {-1, 0, "1969-12-31 23:59:59", "31.12.1969 23:59:59"},
    };
    for (const auto& row : times) {
        EXPECT_EQ(DateTimeText(row.seconds, row.offset, ReportLanguage::English), row.english)
            << row.seconds << " at " << row.offset;
        EXPECT_EQ(DateTimeText(row.seconds, row.offset, ReportLanguage::German), row.german)
            << row.seconds << " at " << row.offset;
    }
}

// Days since 1970-01-01 by `date -u -d DATE +%s` / 86400.
TEST(ReportDate, CountsDaysFromTheEpoch) {
    const struct {
        CalendarDate date;
        std::int64_t days;
    } cases[] = {
        {{1970, 1, 1}, 0},         {{2026, 3, 2}, 20514}, {{1969, 12, 31}, -1},
        {{2000, 2, 29}, 11016},    {{2100, 3, 1}, 47541}, {{1600, 2, 29}, -135081},
        {{9999, 12, 31}, 2932896}, {{1, 1, 1}, -719162},
    };
    for (const auto& row : cases) {
        // Both directions are checked, so the two functions must be each other's inverse, also for
        // days before 1970.
        EXPECT_EQ(DaysFromCivil(row.date), row.days) << DateString(row.date);
        EXPECT_EQ(DateString(CivilFromDays(row.days)), DateString(row.date)) << row.days;
    }
}

// The instant a report is made: SOURCE_DATE_EPOCH's in UTC wherever the
// machine is, the clock's in the local zone otherwise.
TEST(ReportDate, IsMadeAtSourceDateEpochWhenItIsSet) {
    const TimeZone zone("Europe/Berlin");
    constexpr std::int64_t Now = 1772433600;  // 2026-03-02 06:40 UTC
    const struct {
        const char* text;
        // The largest value is the last second of 9999-12-31: (2932896 + 1) * 86400 - 1 =
        // 253402300799.
        std::int64_t seconds;
    } cases[] = {
        {"1767225600", 1767225600},
        {"0", 0},
        {"0001767225600", 1767225600},
        {"253402300799", MaxSourceDateEpoch},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(ReportMadeAt(row.text, Now), (ReportInstant{row.seconds, 0})) << row.text;
    }
    // Berlin's offset follows the instant, not the machine's current season: 3600 in March, 7200
    // for the one in July.
    EXPECT_EQ(ReportMadeAt(std::nullopt, Now), (ReportInstant{Now, 3600}));
    EXPECT_EQ(ReportMadeAt(std::nullopt, 1784000000), (ReportInstant{1784000000, 7200}));
}

TEST(ReportDate, RefusesASourceDateEpochThatIsNoCountOfSeconds) {
    EXPECT_EQ(MessageOf([] { return ReportMadeAt("1.5", 0); }),
              "SOURCE_DATE_EPOCH: '1.5' ist keine gültige Zeitangabe; erwartet wird eine ganze "
              "Zahl von Sekunden seit 1970-01-01 00:00 UTC, höchstens 253402300799");
    // One second past the maximum is refused, and so is a number too long for 64 bits, which must
    // not wrap round.
    const char* const refused[] = {
        "",
        " 1767225600",
        "1767225600\n",
        "+1767225600",
        "-1",
        "1767225600.0",
        "1.7e9",
        "0x10",
        "heute",
        "253402300800",
        "99999999999999999999999999",
    };
    for (const char* text : refused) {
        const std::string message = MessageOf([text] { return ReportMadeAt(text, 0); });
        EXPECT_TRUE(message.starts_with("SOURCE_DATE_EPOCH: '" + std::string(text) + "' ist "))
            << "'" << text << "' gave '" << message << "'";
    }
}

TEST(ReportDate, IssuesOnTheGivenDayOrTheDayTheReportIsMade) {
    const TimeZone zone("Europe/Berlin");
    constexpr std::int64_t LateEvening = 1772406000;  // 2026-03-01 23:00 UTC, 00:00 in Berlin
    const struct {
        const char* issued;
        std::optional<std::string_view> sourceDateEpoch;
        // 1772409599 is one second before 20514 * 86400; in Berlin it is already the 2nd, so the
        // expected 1st shows that UTC is used.
        CalendarDate date;
    } cases[] = {
        {"", std::nullopt, {2026, 3, 2}},            // today, in the local zone
        {"", "1767225600", {2026, 1, 1}},            // 2026-01-01 00:00 UTC
        {" ", "1772409599", {2026, 3, 1}},           // 23:59:59 UTC: still the 1st
        {"04.03.2026", std::nullopt, {2026, 3, 4}},  // the user's day wins
        {"2026-03-04", "1767225600", {2026, 3, 4}},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(DateString(IssueDate(row.issued, row.sourceDateEpoch, LateEvening)),
                  DateString(row.date))
            << "'" << row.issued << "'";
    }
    // An impossible day is reported, not replaced by today's.
    EXPECT_NE(MessageOf([] { return IssueDate("31.02.2026", std::nullopt, 0); }), "");
    EXPECT_NE(MessageOf([] { return IssueDate("", "gestern", 0); }), "");
}

}  // namespace
}  // namespace radon
