/*
 * Converts between calendar dates and day numbers with integer arithmetic alone, and checks dates.
 * Both conversions count years from March and split the count into 400-year eras, so a change to
 * one needs its counterpart in the other.
 */
#include "sheets/civil_calendar.h"

namespace radon {

namespace {

constexpr int MonthsPerYear = 12;
// Days from 0000-03-01, where the count of eras starts, to 1970-01-01.
constexpr std::int64_t DaysToEpoch = 719468;
constexpr std::int64_t DaysPerEra = 146097;  // 400 years

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : Days[month - 1];
}

bool Exists(const CalendarDate& date) {
    // The month is tested first because DaysInMonth indexes its table with it.
    return date.month >= 1 && date.month <= MonthsPerYear && date.day >= 1 &&
           date.day <= DaysInMonth(date.year, date.month);
}

std::int64_t DaysFromCivil(const CalendarDate& date) {
    // Counted in whole 400-year eras from 0000-03-01, so that the leap day is
    // the last day of a year of the count.
    const int shifted = date.month <= 2 ? date.year - 1 : date.year;
    // Rounds down, where plain division rounds towards zero: year -1 is in era -1, as year 399 of
    // it.
    const int era = (shifted >= 0 ? shifted : shifted - 399) / 400;
    const int yearOfEra = shifted - era * 400;
    // With March as month 0, (153 m + 2) / 5 is the days before month m: 0, 31, 61.
    const int dayOfYear = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return std::int64_t{era} * DaysPerEra + dayOfEra - DaysToEpoch;
}

CalendarDate CivilFromDays(std::int64_t days) {
    const std::int64_t shiftedDays = days + DaysToEpoch;
    const std::int64_t era =
        (shiftedDays >= 0 ? shiftedDays : shiftedDays - (DaysPerEra - 1)) / DaysPerEra;
    const std::int64_t dayOfEra = shiftedDays - era * DaysPerEra;
    // Takes out the leap days passed, so that 365 divides evenly. On an era's last day, 146096 -
    // 100 + 4 - 1 = 145999 gives year 399; without the last term it would be 400.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverts the month formula: day 30 gives 0 (March), day 31 gives 1 (April).
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    CalendarDate date;
    date.day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    date.month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    date.year = static_cast<int>(yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0));
    return date;
}

}  // namespace radon
