// The sheet reader: any bytes either evaluate or fail with ESheetError, never
// anything else; the results are valid UTF-8 whenever the sheet is;
// feeding the sheet in two pieces, cut where the fuzzer's first byte says,
// gives the same results as feeding it whole; the reader's state machine
// for every record gives the same results as its one pass over a record
// that lies whole in a piece; and the report of what was
// evaluated is made, against a level from tiny to the largest a double
// holds, and ends as an HTML page ends (a hang is the fuzzer's timeout).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "configuration/configuration_file.h"
#include "sheets/sample_report.h"
#include "sheets/sample_sheet.h"

namespace {

radon::TConfigurationRecord Configuration(const std::string& name) {
    if (name.size() % 2 == 0) return {100, 130, 1, "fuzz"};
    throw radon::EInOutError(radon::FileNotFoundCode);
}

bool IsUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
        } else if (!radon::Utf8CodePointAt(text, at)) {
            return false;
        }
    }
    return true;
}

constexpr double Levels[] = {100, 11.1, 1e-300, 1.6e308};

// The results, or "!" and the message of the sheet's refusal; with
// `keepRows` the report is made as well.
std::string Evaluate(std::string_view sheet, std::size_t cut, bool keepRows, double level,
                     radon::CsvRoute route = radon::CsvRoute::WholeRecords) {
    std::string results;
    radon::SheetOptions options;
    options.keepRows = keepRows;
    options.csvRoute = route;
    radon::SheetEvaluator evaluator(options, Configuration,
                                    [&](std::string_view bytes) { results += bytes; });
    try {
        evaluator.Feed(sheet.substr(0, cut));
        evaluator.Feed(sheet.substr(cut));
        evaluator.Finish();
    } catch (const radon::ESheetError& error) {
        return std::string("!") + error.what();
    }
    if (keepRows) {
        radon::ReportOptions report;
        report.referenceLevel = level;
        const std::string html = radon::SheetReport(evaluator.Summary(), evaluator.Rows(), report);
        if (!html.ends_with("</html>\n")) std::abort();
    }
    return results;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view sheet(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t cut = data[0] % (sheet.size() + 1);
    const double level = Levels[data[0] % std::size(Levels)];
    const std::string whole = Evaluate(sheet, sheet.size(), false, level);
    if (Evaluate(sheet, cut, true, level) != whole) std::abort();
    if (Evaluate(sheet, sheet.size(), false, level, radon::CsvRoute::StateMachine) != whole) {
        std::abort();
    }
    // Results keep the sheet's encoding: a sheet in UTF-8 (or ASCII) gives
    // UTF-8; only one with a record in Windows-1252 may give other bytes.
    if (!whole.starts_with("!") && !IsUtf8(whole) && IsUtf8(sheet)) std::abort();
    return 0;
}
