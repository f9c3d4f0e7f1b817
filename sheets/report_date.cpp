#include "sheets/report_date.h"

#include <array>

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
        while (count < most && count < text_.size() && text_[count] >= '0' && text_[count] <= '9') {
            value = value * 10 + (text_[count] - '0');
            ++count;
        }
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

// A field of a date or time, zero-padded to `width` digits: (7, 2) -> "07".
void AppendDigits(std::string& text, std::int64_t value, std::size_t width) {
    const std::string digits = IntegerText(value);
    if (digits.size() < width) text.append(width - digits.size(), '0');
    text += digits;
}

// One field of a written date: which of the date's numbers it holds and how
// many digits it may have (a written date has `most`).
struct DateField {
    int CalendarDate::*number;
    std::size_t fewest;
    std::size_t most;
};

// A way of writing a date: three fields of digits parted by one character.
struct DateForm {
    char separator;
    std::array<DateField, 3> fields;
};

// "YYYY-MM-DD" (ISO 8601).
constexpr DateForm IsoForm{
    '-', {{{&CalendarDate::year, 4, 4}, {&CalendarDate::month, 2, 2}, {&CalendarDate::day, 2, 2}}}};
// "D.M.YYYY", one or two digits for the day and the month, as Germans write
// it; written "DD.MM.YYYY".
constexpr DateForm GermanForm{
    '.', {{{&CalendarDate::day, 1, 2}, {&CalendarDate::month, 1, 2}, {&CalendarDate::year, 4, 4}}}};

// The date `text` is in `form`, or nothing when the text is not of that form.
std::optional<CalendarDate> DateIn(std::string_view text, const DateForm& form) {
    DigitScanner scan(text);
    CalendarDate date;
    for (std::size_t index = 0; index < form.fields.size(); ++index) {
        const DateField& field = form.fields[index];
        if (index > 0 && !scan.Take(form.separator)) return std::nullopt;
        const auto number = scan.Digits(field.fewest, field.most);
        if (!number) return std::nullopt;
        date.*field.number = *number;
    }
    if (!scan.AtEnd()) return std::nullopt;
    return date;
}

// Floor division, so that an instant before 1970 falls on the day it is in.
std::int64_t DaysOf(std::int64_t seconds) {
    return (seconds >= 0 ? seconds : seconds - (SecondsPerDay - 1)) / SecondsPerDay;
}

// The date and the wall clock's hour and minute at `wall` (seconds since
// the epoch, read as UTC), as the report writes them; answers the seconds
// past the minute, which the callers write or leave as they need.
std::int64_t AppendDateAndMinute(std::string& text, std::int64_t wall, ReportLanguage language) {
    const std::int64_t sinceMidnight = wall - DaysOf(wall) * SecondsPerDay;
    text += DateText(CivilFromDays(DaysOf(wall)), language);
    text += ' ';
    AppendDigits(text, sinceMidnight / SecondsPerHour, 2);
    text += ':';
    AppendDigits(text, sinceMidnight % SecondsPerHour / SecondsPerMinute, 2);
    return sinceMidnight % SecondsPerMinute;
}

}  // namespace

CalendarDate ReadReportDate(std::string_view text) {
    const std::string_view trimmed = TrimmedCell(text);
    std::optional<CalendarDate> date = DateIn(trimmed, IsoForm);
    if (!date) date = DateIn(trimmed, GermanForm);
    if (!date || !Exists(*date)) throw Exception(InvalidReportDateMessage(text));
    return *date;
}

std::string DateText(const CalendarDate& date, ReportLanguage language) {
    const DateForm& form = language == ReportLanguage::German ? GermanForm : IsoForm;
    std::string text;
    for (std::size_t index = 0; index < form.fields.size(); ++index) {
        const DateField& field = form.fields[index];
        if (index > 0) text += form.separator;
        AppendDigits(text, date.*field.number, field.most);
    }
    return text;
}

std::string DateTimeText(std::int64_t secondsSinceEpoch, std::int64_t offset,
                         ReportLanguage language) {
    std::string text;
    if (const std::int64_t seconds =
            AppendDateAndMinute(text, secondsSinceEpoch + offset, language);
        seconds != 0) {
        text += ':';
        AppendDigits(text, seconds, 2);
    }
    return text;
}

CalendarDate DateAt(std::int64_t secondsSinceEpoch, std::int64_t offset) {
    return CivilFromDays(DaysOf(secondsSinceEpoch + offset));
}

ReportInstant ReportMadeAt(std::optional<std::string_view> sourceDateEpoch, std::int64_t now) {
    if (!sourceDateEpoch) return {now, LocalOffsetAt(now).value_or(0)};
    const std::string_view text = *sourceDateEpoch;
    // Digits only: no sign, no spaces, no fraction, as `date +%s` writes the
    // seconds. The count stops past MaxSourceDateEpoch, long before it could
    // overflow.
    std::int64_t seconds = 0;
    bool valid = !text.empty();
    for (const char digit : text) {
        valid = valid && digit >= '0' && digit <= '9';
        if (!valid) break;
        seconds = seconds * 10 + (digit - '0');
        valid = seconds <= MaxSourceDateEpoch;
    }
    if (!valid) throw Exception(InvalidSourceDateEpochMessage(text, MaxSourceDateEpoch));
    return {seconds, 0};
}

std::string MadeAtText(const ReportInstant& made, ReportLanguage language) {
    std::string text;
    const std::int64_t seconds = AppendDateAndMinute(text, made.seconds + made.offset, language);
    text += ':';
    AppendDigits(text, seconds, 2);
    const std::int64_t magnitude = made.offset < 0 ? -made.offset : made.offset;
    text += made.offset < 0 ? " -" : " +";
    AppendDigits(text, magnitude / SecondsPerHour, 2);
    text += ':';
    AppendDigits(text, magnitude % SecondsPerHour / SecondsPerMinute, 2);
    return text;
}

CalendarDate IssueDate(std::string_view issued, std::optional<std::string_view> sourceDateEpoch,
                       std::int64_t now) {
    if (!TrimmedCell(issued).empty()) return ReadReportDate(issued);
    const ReportInstant made = ReportMadeAt(sourceDateEpoch, now);
    return DateAt(made.seconds, made.offset);
}

}  // namespace radon
