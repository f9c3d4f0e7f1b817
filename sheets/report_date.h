#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sheets/civil_calendar.h"
#include "sheets/report_language.h"

namespace radon {

// The dates a report states (the samples' receipt, its issue) and the time
// it was made, read as a user writes them and written in the report's
// language.

// Reads a date the user gives for a report. Spaces around the text
// (TrimmedCell) are ignored. Accepted:
//   "YYYY-MM-DD" (ISO 8601)                    "2026-03-04" -> {2026, 3, 4}
//   "D.M.YYYY", day and month with one digit or two, as Germans write it
//                                              "04.03.2026", "4.3.2026" -> {2026, 3, 4}
// Throws Exception "'<text>' ist kein gültiges Datum; möglich sind z. B.
// 2026-03-04 und 04.03.2026" (the text as given) for any other form, and
// for a day the calendar does not have (2026-02-29, 31.04.2026, month 13).
CalendarDate ReadReportDate(std::string_view text);

// A date as the report writes it:
//   {2026, 3, 4}, English -> "2026-03-04"     German -> "04.03.2026"
std::string DateText(const CalendarDate& date, ReportLanguage language);

// An instant as the report writes it: the wall time at `offset` seconds
// from UTC, to the minute, the seconds only where there are some (the zone
// is stated apart, by OffsetText):
//   (1772433600, 3600), English -> "2026-03-02 07:40"   German -> "02.03.2026 07:40"
//   (1772433630, 3600), German -> "02.03.2026 07:40:30"
std::string DateTimeText(std::int64_t secondsSinceEpoch, std::int64_t offset,
                         ReportLanguage language);

// The day the wall clock at `offset` shows at an instant:
//   (1772406000, 3600) -> {2026, 3, 2}     (1772406000, 0) -> {2026, 3, 1}
CalendarDate DateAt(std::int64_t secondsSinceEpoch, std::int64_t offset);

// The instant a report is made, with the offset from UTC it is written in.
struct ReportInstant {
    std::int64_t seconds = 0;
    std::int64_t offset = 0;

    bool operator==(const ReportInstant&) const = default;
};

// The largest SOURCE_DATE_EPOCH read: 9999-12-31 23:59:59 UTC, the last
// second a four-digit year holds.
inline constexpr std::int64_t MaxSourceDateEpoch = 253402300799;

// When a report is made: with `sourceDateEpoch` (the text of the
// environment variable SOURCE_DATE_EPOCH, which the front end reads; nothing
// when it is not set) that instant, in UTC, so that the same inputs give the
// same report on any machine, whatever its zone; without it `now` (seconds
// since the epoch, the machine's clock) in the local zone (LocalOffsetAt).
//   "1767225600", any now -> {1767225600, 0}    nothing, 1772433600 in CET -> {1772433600, 3600}
// The variable holds the seconds since 1970-01-01 00:00 UTC as decimal
// digits, nothing else, as `date +%s` writes them. Throws Exception
// "SOURCE_DATE_EPOCH: '<text>' ist keine gültige Zeitangabe; ..." for any
// other text (empty, a sign, spaces, a fraction, letters) and for a value
// above MaxSourceDateEpoch: a variable that is set but wrong is a mistake
// to report, never a reason to fall back to the clock.
ReportInstant ReportMadeAt(std::optional<std::string_view> sourceDateEpoch, std::int64_t now);

// The time of making as the report's "made" line writes it, to the second,
// with its offset from UTC (LocalTimeText's form in English):
//   {1772366400, 3600}, English -> "2026-03-01 13:00:00 +01:00"
//   {1767225600, 0}, German -> "01.01.2026 00:00:00 +00:00"
std::string MadeAtText(const ReportInstant& made, ReportLanguage language);

// The report's date of issue: `issued` as ReadReportDate reads it where the
// user gave one (text that is not empty after trimming), otherwise the day
// of ReportMadeAt(sourceDateEpoch, now). Throws what those two throw (a
// given date leaves SOURCE_DATE_EPOCH to ReportMadeAt, which the report
// calls for its time of making).
//   "", "1767225600", any now -> {2026, 1, 1}     "04.03.2026", ... -> {2026, 3, 4}
CalendarDate IssueDate(std::string_view issued, std::optional<std::string_view> sourceDateEpoch,
                       std::int64_t now);

}  // namespace radon
