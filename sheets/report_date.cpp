/*
 * Turns dates and instants into report text and back. Text goes through a small digit scanner into
 * a CalendarDate, which must match one of two written forms and then exist in the calendar.
 * Instants are seconds since 1970 with an offset in seconds: the offset is added first, then floor
 * division splits the sum into a day and a time of day. The report's own instant comes from the
 * clock or from a source date epoch, and the issue date falls back on that instant when none is
 * given.
 */
#include "sheets/report_date.h"

#include "arithmetic/errors.h"
#include "arithmetic/number_text.h"
#include "sheets/cell_text.h"
#include "sheets/local_zone.h"
#include "sheets/messages.h"

namespace radon {

namespace {

constexpr std::int64_t SecondsPerMinute = 60;
constexpr std::int64_t SecondsPerHour = 3600;
constexpr std::int64_t SecondsPerDay = 86400;

// Reads digits from the front of a text.
class DigitScanner {
public:
    explicit DigitScanner(std::string_view text) : text_(text) {}
    // Between `fewest` and `most` digits, as many as there are.
    std::optional<int> Digits(std::size_t fewest, std::size_t most) {
        std::size_t count = 0;
        int value = 0;
        // Takes digits greedily but stops at `most`, so a fifth digit of a year stays in the text
        // and makes the following Take or AtEnd fail. With at most four digits asked for here, the
        // int cannot overflow.
        while (count < most && count < text_.size() && text_[count] >= '0' && text_[count] <= '9') {
            value = value * 10 + (text_[count] - '0');
            ++count;
        }
        // Too few digits leave the text as it was; only a successful read moves on.
        if (count < fewest) return std::nullopt;
        text_.remove_prefix(count);
        return value;
    }
    bool Take(char wanted) {
        if (text_.empty() || text_.front() != wanted) return false;
        text_.remove_prefix(1);
        return true;
    }
    bool AtEnd() const { return text_.empty(); }

private:
    std::string_view text_;
};

// "YYYY-MM-DD", or nothing when the text is not of that form.
std::optional<CalendarDate> IsoDate(std::string_view text) {
    DigitScanner scan(text);
    const auto year = scan.Digits(4, 4);
    if (!year || !scan.Take('-')) return std::nullopt;
    const auto month = scan.Digits(2, 2);
    if (!month || !scan.Take('-')) return std::nullopt;
    const auto day = scan.Digits(2, 2);
    if (!day || !scan.AtEnd()) return std::nullopt;
    return CalendarDate{*year, *month, *day};
}

// "D.M.YYYY" with one or two digits for the day and the month, or nothing.
std::optional<CalendarDate> GermanDate(std::string_view text) {
    DigitScanner scan(text);
    const auto day = scan.Digits(1, 2);
    if (!day || !scan.Take('.')) return std::nullopt;
    const auto month = scan.Digits(1, 2);
    if (!month || !scan.Take('.')) return std::nullopt;
    const auto year = scan.Digits(4, 4);
    if (!year || !scan.AtEnd()) return std::nullopt;
    return CalendarDate{*year, *month, *day};
}

// A field of a date or time, zero-padded to `width` digits: (7, 2) -> "07".
void AppendDigits(std::string& text, std::int64_t value, std::size_t width) {
    // Expects a value of zero or more, since a minus sign would count towards the width. A longer
    // number is written whole, never cut.
    const std::string digits = IntegerText(value);
    if (digits.size() < width) text.append(width - digits.size(), '0');
    text += digits;
}

// Floor division, so that an instant before 1970 falls on the day it is in.
std::int64_t DaysOf(std::int64_t seconds) {
    // Division truncates towards zero, so negative seconds are first moved down by a day less one
    // second: -1 gives -86400 / 86400 = -1, and -86400 gives -172799 / 86400 = -1 too.
    return (seconds >= 0 ? seconds : seconds - (SecondsPerDay - 1)) / SecondsPerDay;
}

}  // namespace

CalendarDate ReadReportDate(std::string_view text) {
    const std::string_view trimmed = TrimmedCell(text);
    std::optional<CalendarDate> date = IsoDate(trimmed);
    // No text fits both forms, as one needs four digits before its first separator and the other
    // takes at most two, so the order of trying does not matter.
    if (!date) date = GermanDate(trimmed);
    // The scanners check only digit counts and separators: 2024-13-45 passes them and has to be
    // stopped here.
    if (!date || !Exists(*date)) throw Exception(InvalidReportDateMessage(text));
    return *date;
}

std::string DateText(const CalendarDate& date, ReportLanguage language) {
    std::string text;
    if (language == ReportLanguage::German) {
        AppendDigits(text, date.day, 2);
        text += '.';
        AppendDigits(text, date.month, 2);
        text += '.';
        AppendDigits(text, date.year, 4);
    } else {
        AppendDigits(text, date.year, 4);
        text += '-';
        AppendDigits(text, date.month, 2);
        text += '-';
        AppendDigits(text, date.day, 2);
    }
    return text;
}

std::string DateTimeText(std::int64_t secondsSinceEpoch, std::int64_t offset,
                         ReportLanguage language) {
    const std::int64_t wall = secondsSinceEpoch + offset;
    // Floored days keep this within 0 to 86399 even before 1970: a wall time of -1 lies on day -1
    // and leaves 86399, written 23:59:59.
    const std::int64_t sinceMidnight = wall - DaysOf(wall) * SecondsPerDay;
    std::string text = DateText(CivilFromDays(DaysOf(wall)), language);
    text += ' ';
    AppendDigits(text, sinceMidnight / SecondsPerHour, 2);
    text += ':';
    AppendDigits(text, sinceMidnight % SecondsPerHour / SecondsPerMinute, 2);
    // Seconds are written only when they are not zero, so a whole minute reads as hours and
    // minutes alone.
    if (const std::int64_t seconds = sinceMidnight % SecondsPerMinute; seconds != 0) {
        text += ':';
        AppendDigits(text, seconds, 2);
    }
    return text;
}

CalendarDate DateAt(std::int64_t secondsSinceEpoch, std::int64_t offset) {
    return CivilFromDays(DaysOf(secondsSinceEpoch + offset));
}

ReportInstant ReportMadeAt(std::optional<std::string_view> sourceDateEpoch, std::int64_t now) {
    // Where no local offset is found, the instant is given in UTC.
    if (!sourceDateEpoch) return {now, LocalOffsetAt(now).value_or(0)};
    const std::string_view text = *sourceDateEpoch;
    // Digits only: no sign, no spaces, no fraction, as `date +%s` writes the
    // seconds. The count stops past MaxSourceDateEpoch, long before it could
    // overflow.
    std::int64_t seconds = 0;
    // An epoch that is present but empty is an error, not a reason to use the clock.
    bool valid = !text.empty();
    for (const char digit : text) {
        valid = valid && digit >= '0' && digit <= '9';
        if (!valid) break;
        seconds = seconds * 10 + (digit - '0');
        valid = seconds <= MaxSourceDateEpoch;
    }
    if (!valid) throw Exception(InvalidSourceDateEpochMessage(text, MaxSourceDateEpoch));
    // Offset 0 keeps the machine's time zone out of the result, so the same epoch gives the same
    // text everywhere.
    return {seconds, 0};
}

std::string MadeAtText(const ReportInstant& made, ReportLanguage language) {
    const std::int64_t wall = made.seconds + made.offset;
    const std::int64_t sinceMidnight = wall - DaysOf(wall) * SecondsPerDay;
    std::string text = DateText(CivilFromDays(DaysOf(wall)), language);
    text += ' ';
    AppendDigits(text, sinceMidnight / SecondsPerHour, 2);
    text += ':';
    AppendDigits(text, sinceMidnight % SecondsPerHour / SecondsPerMinute, 2);
    text += ':';
    AppendDigits(text, sinceMidnight % SecondsPerMinute, 2);
    // The sign is written apart, because dividing a negative offset would give negative parts:
    // -12600 becomes 12600, then 3 hours and 30 minutes, written -03:30. Zero gives +00:00.
    const std::int64_t magnitude = made.offset < 0 ? -made.offset : made.offset;
    text += made.offset < 0 ? " -" : " +";
    AppendDigits(text, magnitude / SecondsPerHour, 2);
    text += ':';
    AppendDigits(text, magnitude % SecondsPerHour / SecondsPerMinute, 2);
    return text;
}

CalendarDate IssueDate(std::string_view issued, std::optional<std::string_view> sourceDateEpoch,
                       std::int64_t now) {
    // A date that is given but unreadable throws instead of falling back, and the epoch is then
    // not looked at.
    if (!TrimmedCell(issued).empty()) return ReadReportDate(issued);
    const ReportInstant made = ReportMadeAt(sourceDateEpoch, now);
    return DateAt(made.seconds, made.offset);
}

}  // namespace radon
