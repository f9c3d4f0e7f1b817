// The plain anchor for `make bench`: the same sheet evaluated in one pass with
// hardware doubles, std::from_chars and std::to_chars, writing the same columns
// as bench/sheet_baseline.py. No checks, no exactness, no report: what a
// straightforward C++ program costs, the floor the command line is measured
// against.
// Usage: sheet_anchor SHEET.csv RESULTS.csv
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// Reads the whole sheet into one string and works on views into it, so number and date parsing
// copies nothing. The header line fixes where each input column sits. Each later line is then
// split, turned into doubles, put through the formula and its uncertainty, and copied out with the
// results appended. Column positions must be looked up before the first data line is split,
// because header and data share one cell vector.
constexpr double HalfLife = 330350.4;
constexpr std::string_view ResultHeader =
    ",conversion_factor,water_concentration_bq_l,decay_factor,"
    "water_concentration_at_sampling_bq_l,standard_uncertainty_bq_l,"
    "expanded_uncertainty_bq_l,water_concentration_at_sampling_pci_l,error\n";

// Returns a view into the caller's text, so that text must outlive it. Dropping '\r' at the end
// lets sheets with CRLF line ends work; text of blanks alone comes back empty.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

double Number(std::string_view text) {
    text = Trimmed(text);
    double value = 0;
    // from_chars leaves value untouched when it fails, so an empty or unreadable cell counts as 0.
    // It takes the longest numeric prefix and ignores what follows.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// An uncertainty is either absolute or a percentage of the value: "5%" on 200 gives 200 * 5 / 100
// = 10. An empty cell gives 0, which removes that term from the sum.
double Uncertainty(std::string_view text, double value) {
    text = Trimmed(text);
    if (text.empty()) return 0;
    if (text.back() == '%') return std::fabs(value) * Number(text.substr(0, text.size() - 1)) / 100;
    return Number(text);
}

// Reads a fixed-width field by position and stops early at the end of the text. The characters are
// taken to be digits without a check.
int Digits(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count && i < text.size(); ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(int year, int month, int day) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end.
    year -= month <= 2 ? 1 : 0;
    // Subtracting 399 first makes the division round down for negative years too, which keeps
    // yearOfEra within 0 to 399.
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = year - era * 400;
    // With March as month 0, (153 * m + 2) / 5 gives the days before each month: 0, 31, 61, 92 and
    // so on.
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 moves day zero to 1970-01-01. That date has era 4 and dayOfEra 135080, and 4 * 146097
    // + 135080 is exactly 719468, so the result is 0.
    return std::int64_t{era} * 146097 + dayOfEra - 719468;
}

// Seconds since 1970 of "YYYY-MM-DDTHH:MM[:SS][Z|+HH:MM|-HH:MM]".
std::int64_t Instant(std::string_view text) {
    text = Trimmed(text);
    const std::int64_t minutes = std::int64_t{Digits(text, 11, 2)} * 60 + Digits(text, 14, 2);
    std::int64_t seconds =
        DaysFromCivil(Digits(text, 0, 4), Digits(text, 5, 2), Digits(text, 8, 2)) * 86400 +
        minutes * 60;
    // Index 16 is just past "YYYY-MM-DDTHH:MM". Optional seconds move it on by three, so the zone
    // sign is found with or without them.
    std::size_t at = 16;
    if (at < text.size() && text[at] == ':') {
        seconds += Digits(text, at + 1, 2);
        at += 3;
    }
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        const int offset = Digits(text, at + 1, 2) * 3600 + Digits(text, at + 4, 2) * 60;
        // Local time ahead of UTC is a later clock reading, so a plus offset is subtracted:
        // 10:00+02:00 becomes 08:00 UTC. A "Z" or no zone leaves the time as UTC.
        seconds -= text[at] == '+' ? offset : -offset;
    }
    return seconds;
}

// The cells of one line, quotes removed from quoted cells (no doubled quotes
// in the benchmark's sheets).
void SplitCells(std::string_view line, std::vector<std::string_view>& cells) {
    // The vector is reused from line to line to save allocations, which also discards the previous
    // line's cells.
    cells.clear();
    std::size_t at = 0;
    while (true) {
        if (at < line.size() && line[at] == '"') {
            const std::size_t close = line.find('"', at + 1);
            cells.push_back(line.substr(at + 1, close - at - 1));
            at = line.find(',', close);
        } else {
            const std::size_t comma = line.find(',', at);
            cells.push_back(line.substr(at, comma == std::string_view::npos ? comma : comma - at));
            at = comma;
        }
        if (at == std::string_view::npos) return;
        // Steps over the comma. After a trailing comma this equals the line's length, and the next
        // round adds the final empty cell.
        ++at;
    }
}

void Append(std::string& out, double value, int decimals) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    out += ',';
    out.append(buffer.data(), result.ptr);
}

std::string Lowered(std::string_view text) {
    std::string lowered(Trimmed(text));
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return lowered;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: sheet_anchor SHEET.csv RESULTS.csv\n", stderr);
        return 2;
    }
    std::FILE* source = std::fopen(argv[1], "rb");
    std::FILE* target = std::fopen(argv[2], "wb");
    if (source == nullptr || target == nullptr) {
        std::fputs("sheet_anchor: cannot open the files\n", stderr);
        return 2;
    }
    std::string sheet;
    std::array<char, 1 << 16> chunk{};
    for (std::size_t read = 0; (read = std::fread(chunk.data(), 1, chunk.size(), source)) > 0;)
        sheet.append(chunk.data(), read);
    std::fclose(source);

    std::string_view rest = sheet;
    const auto nextLine = [&rest]() {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // A last line without a newline uses up everything left, which ends the main loop.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        return line;
    };
    std::vector<std::string_view> cells;
    const std::string_view headerLine = nextLine();
    SplitCells(headerLine, cells);
    // Matches names without regard to ASCII case or surrounding blanks, so the name passed in must
    // be lower case. A missing column ends the program with status 2.
    const auto column = [&cells](std::string_view name) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (Lowered(cells[i]) == name) return i;
        }
        std::fprintf(stderr, "sheet_anchor: no column %.*s\n", static_cast<int>(name.size()),
                     name.data());
        std::exit(2);
    };
    const std::size_t vwAt = column("water_volume_ml");
    const std::size_t vaAt = column("air_volume_ml");
    const std::size_t cAt = column("correction");
    const std::size_t tAt = column("water_temperature_c");
    const std::size_t caAt = column("displayed_concentration_bq_m3");
    const std::size_t sampledAt = column("sampled_at");
    const std::size_t analysedAt = column("analysed_at");
    const std::size_t uCaAt = column("u_displayed_concentration_bq_m3");
    const std::size_t uVwAt = column("u_water_volume_ml");
    const std::size_t uVaAt = column("u_air_volume_ml");
    const std::size_t uTAt = column("u_water_temperature_c");
    const std::size_t uCAt = column("u_correction");

    std::string out;
    // Trimming removes a trailing '\r', which would otherwise stand between the sheet's columns
    // and the added ones.
    out.append(Trimmed(headerLine));
    out += ResultHeader;
    const double ln2 = std::log(2.0);
    while (!rest.empty()) {
        const std::string_view line = Trimmed(nextLine());
        if (line.empty()) continue;
        SplitCells(line, cells);
        const double vw = Number(cells[vwAt]);
        const double va = Number(cells[vaAt]);
        const double c = Number(cells[cAt]);
        const double t = Number(cells[tAt]);
        const double ca = Number(cells[caAt]);
        const double window = std::exp(-t / 20);
        const double f = 0.425 * window + 0.1 + va / vw;
        const double cw = ca * f / (1000 * c);
        std::string_view sampled = Trimmed(cells[sampledAt]);
        std::string_view analysed = Trimmed(cells[analysedAt]);
        // Without both times there is no decay correction. Otherwise the factor doubles for each
        // HalfLife seconds between sampling and analysis, so a gap of 330350.4 s gives 2.
        double d = 1;
        if (!sampled.empty() && !analysed.empty())
            d = std::exp(ln2 * static_cast<double>(Instant(analysed) - Instant(sampled)) /
                         HalfLife);
        const double cs = cw * d;
        const double scale = 1000 * c;
        // Each term is the size of the partial derivative of cw by one input, times that input's
        // uncertainty. For temperature, 0.425 / 20 gives the 0.02125. Signs are dropped because
        // the terms are squared next.
        const std::array<double, 5> terms = {
            f / scale * Uncertainty(cells[uCaAt], ca),
            ca / (scale * vw) * Uncertainty(cells[uVaAt], va),
            ca * va / (scale * vw * vw) * Uncertainty(cells[uVwAt], vw),
            0.02125 * window * ca / scale * Uncertainty(cells[uTAt], t),
            cw / c * Uncertainty(cells[uCAt], c),
        };
        double sum = 0;
        for (const double term : terms) sum += term * term;
        // The decay factor scales the uncertainty as it scales the concentration; the times
        // themselves add no term.
        const double u = d * std::sqrt(sum);
        out.append(line);
        Append(out, f, 3);
        Append(out, cw, 3);
        Append(out, d, 5);
        Append(out, cs, 3);
        Append(out, u, 3);
        Append(out, 2 * u, 3);
        // One picocurie is 0.037 Bq, so 3.7 Bq/L is written as 100.000.
        Append(out, cs / 0.037, 3);
        // The comma opens the last column, error, which stays empty.
        out += ",\n";
        // Output is written in blocks of somewhat over 64 KiB, with the read buffer's size as the
        // threshold; the remainder follows after the loop.
        if (out.size() > chunk.size()) {
            std::fwrite(out.data(), 1, out.size(), target);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), target);
    return std::fclose(target) == 0 ? 0 : 1;
}
