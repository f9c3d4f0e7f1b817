#include "sheets/sample_time.h"

#include <algorithm>
#include <optional>

#include "arithmetic/number_text.h"
#include "sheets/cell_text.h"
#include "sheets/civil_calendar.h"
#include "sheets/local_zone.h"
#include "sheets/messages.h"

namespace radon {

namespace {

constexpr std::int64_t SecondsPerMinute = 60;
constexpr std::int64_t SecondsPerHour = 3600;
constexpr std::int64_t SecondsPerDay = 86400;
constexpr int HoursPerDay = 24;
constexpr int MinutesPerHour = 60;
constexpr std::size_t OffsetLength = 6;  // "+01:00"

// A calendar date and wall-clock time as written, before any time zone.
struct WallTime {
    // Scanned fields may hold values no calendar has, such as month 13, until Exists has accepted
    // them.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Scans digits at `at`, exactly `count` of them.
class Scanner {
public:
    explicit Scanner(std::string_view text, std::size_t at = 0) : text_(text), at_(at) {}
    std::optional<int> Digits(std::size_t count) {
        if (text_.size() - at_ < count) return std::nullopt;
        int value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const char digit = text_[at_ + i];
            if (digit < '0' || digit > '9') return std::nullopt;
            value = value * 10 + (digit - '0');
        }
        at_ += count;
        return value;
    }
    // One digit, or two: a German date's day, month and hour.
    std::optional<int> OneOrTwoDigits() {
        const auto first = Digits(1);
        if (!first) return std::nullopt;
        if (const auto second = Digits(1)) return *first * 10 + *second;
        return first;
    }
    bool Take(char wanted) {
        if (at_ < text_.size() && text_[at_] == wanted) {
            ++at_;
            return true;
        }
        return false;
    }
    bool AtEnd() const { return at_ == text_.size(); }
    std::size_t At() const { return at_; }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// A month's first day, counted from 1970-01-01, and its length in days:
// those of the month asked last on this thread, which a sheet's times,
// falling in a few months, mostly ask again. (`month` is 1 to 12.)
struct MonthDays {
    int year = 1970, month = 1;
    std::int64_t first = 0;
    int length = 31;
};
const MonthDays& DaysOfMonth(int year, int month) {
    thread_local MonthDays last;
    if (last.year != year || last.month != month) {
        last = {year, month, DaysFromCivil({year, month, 1}), DaysInMonth(year, month)};
    }
    return last;
}

// (Of a wall time that exists.)
std::int64_t SecondsOf(const WallTime& time) {
    return (DaysOfMonth(time.year, time.month).first + time.day - 1) * SecondsPerDay +
           time.hour * SecondsPerHour + time.minute * SecondsPerMinute + time.second;
}

// The date of a day counted from 1970-01-01, at midnight.
WallTime WallDateOf(std::int64_t days) {
    const CalendarDate date = CivilFromDays(days);
    WallTime wall;
    wall.year = date.year;
    wall.month = date.month;
    wall.day = date.day;
    return wall;
}

// The wall time `seconds` shows when read as UTC.
WallTime WallTimeOf(std::int64_t seconds) {
    const std::int64_t days =
        (seconds >= 0 ? seconds : seconds - (SecondsPerDay - 1)) / SecondsPerDay;
    const std::int64_t rest = seconds - days * SecondsPerDay;
    WallTime wall = WallDateOf(days);
    wall.hour = static_cast<int>(rest / SecondsPerHour);
    wall.minute = static_cast<int>(rest % SecondsPerHour / SecondsPerMinute);
    wall.second = static_cast<int>(rest % SecondsPerMinute);
    return wall;
}

// A field of a time, zero-padded to `width` digits: (7, 2) -> "07".
void AppendDigits(std::string& text, std::int64_t value, int width) {
    const std::string digits = IntegerText(value);
    // A value longer than `width` is written in full. Without the max, its negative padding would
    // become a huge size_t.
    text.append(static_cast<std::size_t>(std::max(0, width - static_cast<int>(digits.size()))),
                '0');
    text += digits;
}

// "2026-03-02 07:40"
std::string DateAndMinuteText(const WallTime& wall) {
    std::string text;
    AppendDigits(text, wall.year, 4);
    text += '-';
    AppendDigits(text, wall.month, 2);
    text += '-';
    AppendDigits(text, wall.day, 2);
    text += ' ';
    AppendDigits(text, wall.hour, 2);
    text += ':';
    AppendDigits(text, wall.minute, 2);
    return text;
}

// "+01:00", "-04:30"
void AppendOffset(std::string& text, std::int64_t offset) {
    // The sign is split off first, as dividing a negative offset would give negative fields:
    // -16200 becomes '-', then 16200 / 3600 = 4 and 1800 / 60 = 30.
    const std::int64_t magnitude = offset < 0 ? -offset : offset;
    text += offset < 0 ? '-' : '+';
    AppendDigits(text, magnitude / SecondsPerHour, 2);
    text += ':';
    AppendDigits(text, magnitude % SecondsPerHour / SecondsPerMinute, 2);
}

bool Exists(const WallTime& wall) {
    constexpr int MonthsPerYear = 12;
    return wall.month >= 1 && wall.month <= MonthsPerYear && wall.day >= 1 &&
           wall.day <= DaysOfMonth(wall.year, wall.month).length && wall.hour < HoursPerDay &&
           wall.minute < MinutesPerHour && wall.second < MinutesPerHour;
}

// The one instant the machine's local clock shows `wall` at (`zone`'s,
// where there is one), with the offset it has then; or why there is none.
SampleTimeReading LocalInstant(const WallTime& wall, std::string_view text, LocalZone* zone) {
    const LocalTimeInfo local =
        zone != nullptr ? zone->TimeOf(SecondsOf(wall)) : LocalTimeOf(SecondsOf(wall));
    switch (local.result) {
        case LocalTimeResult::Unique: {
            // A local time is written in the offset its zone has at that instant.
            const std::optional<std::int64_t> offset =
                zone != nullptr ? zone->OffsetAt(local.first) : LocalOffsetAt(local.first);
            return {{local.first, offset.value_or(0)}, {}};
        }
        case LocalTimeResult::Nonexistent:
            break;
        case LocalTimeResult::Ambiguous:
            return {{}, AmbiguousLocalTimeMessage(text)};
    }
    return {{}, NonexistentLocalTimeMessage(text)};
}

// "D.M.YYYY H:MM" or "D.M.YYYY H:MM:SS", as German spreadsheets write a
// date and time (with or without leading zeros); nothing when the text is
// not of that form.
std::optional<WallTime> GermanWallTime(std::string_view text) {
    // A mismatch returns nothing instead of throwing, so that the ISO form can be tried:
    // "2026-03-01" gives 20 as the day and then lacks the dot.
    Scanner scan(text);
    const auto day = scan.OneOrTwoDigits();
    if (!day || !scan.Take('.')) return std::nullopt;
    const auto month = scan.OneOrTwoDigits();
    if (!month || !scan.Take('.')) return std::nullopt;
    const auto year = scan.Digits(4);
    if (!year || !scan.Take(' ')) return std::nullopt;
    const auto hour = scan.OneOrTwoDigits();
    if (!hour || !scan.Take(':')) return std::nullopt;
    const auto minute = scan.Digits(2);
    if (!minute) return std::nullopt;
    // Starts at 0 for a text without seconds. A colon without two digits after it empties the
    // optional, and the text is refused.
    std::optional<int> second = 0;
    if (scan.Take(':')) second = scan.Digits(2);
    if (!second || !scan.AtEnd()) return std::nullopt;
    return WallTime{*year, *month, *day, *hour, *minute, *second};
}

// The two digits at `at` as a number, or -1 where either is no digit.
int TwoDigitsAt(std::string_view text, std::size_t at) {
    const auto tens = static_cast<unsigned>(text[at] - '0');
    const auto ones = static_cast<unsigned>(text[at + 1] - '0');
    return tens <= 9 && ones <= 9 ? static_cast<int>(tens * 10 + ones) : -1;
}

// "YYYY-MM-DDTHH:MM" (or a space for the "T") at the start of `text`, each
// field where the form puts it, and `end` after it: the form sheets write
// by the thousand, read without the scanner's steps. Nothing for any other
// text, which the scanner then reads (or refuses) as before.
std::optional<WallTime> FixedIsoWallTime(std::string_view text, std::size_t& end) {
    constexpr std::size_t Length = 16;  // "2026-03-02T07:40"
    if (text.size() < Length || text[4] != '-' || text[7] != '-' ||
        (text[10] != 'T' && text[10] != ' ') || text[13] != ':') {
        return std::nullopt;
    }
    const int century = TwoDigitsAt(text, 0), yearOfCentury = TwoDigitsAt(text, 2);
    const int month = TwoDigitsAt(text, 5), day = TwoDigitsAt(text, 8);
    const int hour = TwoDigitsAt(text, 11), minute = TwoDigitsAt(text, 14);
    if ((century | yearOfCentury | month | day | hour | minute) < 0) return std::nullopt;
    end = Length;
    return WallTime{century * 100 + yearOfCentury, month, day, hour, minute, 0};
}

// The ISO form's date and time as the scanner reads them, seconds included,
// and `end` after them; nothing where the text is not of that form.
std::optional<WallTime> ScannedIsoWallTime(std::string_view text, std::size_t& end) {
    Scanner scan(text);
    const auto year = scan.Digits(4);
    if (!year || !scan.Take('-')) return std::nullopt;
    const auto month = scan.Digits(2);
    if (!month || !scan.Take('-')) return std::nullopt;
    const auto day = scan.Digits(2);
    if (!day || !(scan.Take('T') || scan.Take(' '))) return std::nullopt;
    const auto hour = scan.Digits(2);
    if (!hour || !scan.Take(':')) return std::nullopt;
    const auto minute = scan.Digits(2);
    if (!minute) return std::nullopt;
    end = scan.At();
    return WallTime{*year, *month, *day, *hour, *minute, 0};
}

// The instant of `wall` written with `offsetText`, "+HH:MM" or "-HH:MM"
// (each field where the form puts it, the offset below a day), or the
// message for `text`.
SampleTimeReading OffsetInstant(const WallTime& wall, std::string_view offsetText,
                                std::string_view text) {
    const int hours =
        offsetText.size() == OffsetLength && offsetText[3] == ':' ? TwoDigitsAt(offsetText, 1) : -1;
    const int minutes = hours >= 0 ? TwoDigitsAt(offsetText, 4) : -1;
    if (hours < 0 || minutes < 0 || hours >= HoursPerDay || minutes >= MinutesPerHour) {
        return {{}, InvalidTimeMessage(text)};
    }
    const std::int64_t magnitude = hours * SecondsPerHour + minutes * SecondsPerMinute;
    const std::int64_t offset = offsetText[0] == '+' ? magnitude : -magnitude;
    return {{SecondsOf(wall) - offset, offset}, {}};
}

}  // namespace

SampleTimeReading ReadSampleTimeText(std::string_view text, LocalZone* zone) {
    const auto invalid = [text] { return SampleTimeReading{{}, InvalidTimeMessage(text)}; };
    const std::string_view trimmed = TrimmedCell(text);
    // (A text of the fixed ISO form has digits where a German date has its
    // first full stop: it is never one.)
    std::size_t end = 0;
    std::optional<WallTime> iso = FixedIsoWallTime(trimmed, end);
    if (!iso) {
        // A German date carries no zone: it is local time, by the same rules
        // as the ISO form without one.
        if (const std::optional<WallTime> german = GermanWallTime(trimmed)) {
            if (!Exists(*german)) return invalid();
            return LocalInstant(*german, text, zone);
        }
        iso = ScannedIsoWallTime(trimmed, end);
        if (!iso) return invalid();
    }
    Scanner scan(trimmed, end);
    WallTime wall = *iso;
    if (scan.Take(':')) {
        const auto second = scan.Digits(2);
        if (!second) return invalid();
        wall.second = *second;
    }
    if (!Exists(wall)) return invalid();

    if (scan.Take('Z')) {
        if (!scan.AtEnd()) return invalid();
        return {{SecondsOf(wall), 0}, {}};
    }
    if (const std::string_view offsetText = trimmed.substr(scan.At());
        offsetText.starts_with('+') || offsetText.starts_with('-')) {
        return OffsetInstant(wall, offsetText, text);
    }
    if (!scan.AtEnd()) return invalid();
    return LocalInstant(wall, text, zone);
}

SampleInstant ReadSampleInstant(std::string_view text, LocalZone* zone) {
    const SampleTimeReading reading = ReadSampleTimeText(text, zone);
    if (!reading.failure.empty()) throw Exception(reading.failure);
    return reading.instant;
}

SampleInstant ReadSampleInstant(std::string_view text) { return ReadSampleInstant(text, nullptr); }

std::int64_t ReadSampleTime(std::string_view text) { return ReadSampleInstant(text).seconds; }

std::string WallTimeText(std::int64_t secondsSinceEpoch, std::int64_t offset) {
    // Adding the offset before splitting as UTC gives the zone's own date too, which can differ
    // from the UTC date near midnight.
    const WallTime shown = WallTimeOf(secondsSinceEpoch + offset);
    std::string text = DateAndMinuteText(shown);
    if (shown.second != 0) {
        text += ':';
        AppendDigits(text, shown.second, 2);
    }
    return text;
}

std::string OffsetText(std::int64_t offset) {
    if (offset == 0) return "UTC";
    std::string text = "UTC";
    AppendOffset(text, offset);
    return text;
}

std::string LocalTimeText(std::int64_t secondsSinceEpoch) {
    const std::optional<std::int64_t> offset = LocalOffsetAt(secondsSinceEpoch);
    // Empty when the local offset is unknown, so no time is shown under a wrong zone.
    if (!offset) return {};
    const WallTime shown = WallTimeOf(secondsSinceEpoch + *offset);
    std::string text = DateAndMinuteText(shown);
    text += ':';
    AppendDigits(text, shown.second, 2);
    text += ' ';
    AppendOffset(text, *offset);
    return text;
}

}  // namespace radon
