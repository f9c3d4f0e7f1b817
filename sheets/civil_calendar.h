#pragma once

#include <cstdint>

namespace radon {

// Days of the proleptic Gregorian calendar, as the sheet's times and the
// report's dates both count them: one calendar for both, so that a date a
// report states and the instant a sheet's time names can never disagree.

// A day of the calendar.
struct CalendarDate {
    int year = 1970, month = 1, day = 1;

    bool operator==(const CalendarDate&) const = default;
};

bool IsLeapYear(int year);
// The days of `month` (1 to 12) in `year`: 28 to 31.
int DaysInMonth(int year, int month);
// Whether the date is a day of the calendar: {2026, 2, 29} is not.
bool Exists(const CalendarDate& date);

// Days from 1970-01-01 to a date, and back: {1970, 1, 1} <-> 0,
// {2026, 3, 2} <-> 20514, {1969, 12, 31} <-> -1.
std::int64_t DaysFromCivil(const CalendarDate& date);
CalendarDate CivilFromDays(std::int64_t days);

}  // namespace radon
