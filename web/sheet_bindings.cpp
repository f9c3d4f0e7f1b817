// The sample-sheet page's interface to the core: a sheet goes in as bytes, in
// pieces (so the page can show progress and stay responsive between them),
// and the results file, the rows' texts and the report come out as the
// command line makes them.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <ctime>
#include <exception>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "arithmetic/errors.h"
#include "arithmetic/number_text.h"
#include "configuration/configuration_file.h"
#include "configuration/configuration_record.h"
#include "sheets/lab_details.h"
#include "sheets/messages.h"
#include "sheets/report_values.h"
#include "sheets/sample_report.h"
#include "sheets/sample_sheet.h"
#include "sheets/sample_time.h"

namespace {

using emscripten::val;

// Sheets beyond this are left to the command line, which reads them piece by
// piece: the page holds the file, every row for the report and a table row
// per sample at once. Its message states it in whole MB.
constexpr int MaxSheetMegabytes = 32;
constexpr double MaxSheetBytes = MaxSheetMegabytes * 1024.0 * 1024.0;

// The file name a sheet's configuration cell names, without its folders:
// the page is given files, not a folder tree.
std::string FileNameOf(const std::string& name) {
    const std::size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// A sheet the page does not take, and why: the command line takes it.
std::string LeftToTheCommandLine(const std::string& sheetName, const std::string& reason) {
    return radon::FileMessage(sheetName, reason + "; bitte mit radon-in-water-cli auswerten");
}

val ErrorResult(const std::string& message) {
    val result = val::object();
    result.set("error", message);
    return result;
}

// What the page's table shows of each row, in this order: the line, the
// sample, the concentration at analysis, the concentration ± U (or that it
// is not detected), the standing in words and its class ("above", "below"
// or "unclear"), and the row's error, empty when it was evaluated.
constexpr std::size_t RowFields = 7;

val BytesOf(const std::string& bytes) {
    return val(emscripten::typed_memory_view(bytes.size(),
                                             reinterpret_cast<const std::uint8_t*>(bytes.data())))
        .call<val>("slice");
}

// One sheet being evaluated: feed() its bytes in pieces, finish(), then
// rows() and report() for a reference level as often as it changes.
class SheetSession {
public:
    // `configurationFiles`: {fileName: Uint8Array} of the .wsa files given.
    // `reportColumns`: the further columns of the sheet the report shows,
    // as the page's field holds them.
    SheetSession(const std::string& sheetName, const val& configurationFiles,
                 const std::string& reportColumns)
        : sheetName_(sheetName) {
        const val names = val::global("Object").call<val>("keys", configurationFiles);
        const auto count = names["length"].as<std::size_t>();
        for (std::size_t at = 0; at < count; ++at) {
            const auto name = names[at].as<std::string>();
            configurations_[name] =
                emscripten::convertJSArrayToNumberVector<std::uint8_t>(configurationFiles[name]);
        }
        radon::SheetOptions options;
        options.keepRows = true;
        options.reportColumns = radon::ReportColumnNames(reportColumns);
        evaluator_.emplace(
            options, [this](const std::string& name) { return Configuration(name); },
            [this](std::string_view bytes) { results_.append(bytes); });
    }

    // -> null, or {error} when the sheet cannot be evaluated (then nothing
    // of it is to be shown).
    val feed(const val& piece) {
        const std::vector<std::uint8_t> bytes =
            emscripten::convertJSArrayToNumberVector<std::uint8_t>(piece);
        return Guarded([&] {
            evaluator_->Feed(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        });
    }

    // -> {results: Uint8Array, rows, failedRows} or {error}
    val finish() {
        val failure = Guarded([&] { evaluator_->Finish(); });
        if (!failure.isNull()) return failure;
        // The page shows every sample in its table and its report: a longer
        // sheet is left to the command line, as a larger file is.
        if (const std::size_t samples = evaluator_->Summary().rows;
            samples > radon::MaxReportSamples) {
            return ErrorResult(LeftToTheCommandLine(
                sheetName_,
                radon::TooManySamplesForReportMessage(samples, radon::MaxReportSamples)));
        }
        val result = val::object();
        result.set("results", BytesOf(results_));
        result.set("rows", evaluator_->Summary().rows);
        result.set("failedRows", evaluator_->Summary().failedRows);
        results_.clear();
        results_.shrink_to_fit();
        return result;
    }

    // The table's rows against the reference level `levelText` (read with
    // `separator`).
    // -> {texts, ends} or {error, field: "level"}
    // The rows come as one block, however long the sheet: `texts` is the
    // UTF-8 of every row's RowFields texts one after another, and `ends` the
    // offset in `texts` where each ends, so the page decodes only the rows
    // it shows and builds no object per row.
    // Every failure comes back as its message, never as an exception that
    // JavaScript would see as a bare number.
    val rows(const std::string& levelText, const std::string& separator) const {
        radon::ReportOptions options;
        if (val failure = ReadLevel(levelText, separator, options); !failure.isNull()) {
            return failure;
        }
        try {
            return Rows(options.referenceLevel);
        } catch (const std::exception& error) {
            return ErrorResult(radon::WithFullStop(error.what()));
        }
    }

    // The report against the reference level as rows() reads it, made now in
    // the browser's time zone, with its issuer details: `details` is
    // {labName, lab (the lab file's bytes, or null), reportNumber, client,
    // requiredDetectionLimit (empty for the default)}.
    // -> {report: its UTF-8} or {error, field} with field "level", "lab" or
    //    "requiredDetectionLimit", the control whose content is at fault.
    val report(const std::string& levelText, const std::string& separator,
               const val& details) const {
        radon::ReportOptions options;
        if (val failure = ReadLevel(levelText, separator, options); !failure.isNull()) {
            return failure;
        }
        // The report prints its levels with the sheet's decimal separator, as
        // everything else; the limit reads with either, as the command line's.
        const char sheetSeparator = evaluator_->Summary().decimalSeparator;
        options.referenceLevelText = radon::LevelText(levelText, sheetSeparator);
        const std::string limitText = details["requiredDetectionLimit"].as<std::string>();
        if (!limitText.empty()) {
            try {
                options.requiredDetectionLimit = radon::ReadLevelEitherSeparator(
                    limitText, radon::DetectionLimitNotAboveZeroMessage);
            } catch (const std::exception& error) {
                return FieldError("requiredDetectionLimit", radon::WithFullStop(error.what()));
            }
            options.requiredDetectionLimitText = radon::LevelText(limitText, sheetSeparator);
            options.requiredDetectionLimitSource = radon::LabRequiredDetectionLimitSource;
        }
        if (const val lab = details["lab"]; !lab.isNull() && !lab.isUndefined()) {
            const std::vector<std::uint8_t> bytes =
                emscripten::convertJSArrayToNumberVector<std::uint8_t>(lab);
            bool read = false;
            try {
                options.lab = radon::ReadLabFile([&]() -> std::string_view {
                    if (read) return {};
                    read = true;
                    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
                });
            } catch (const std::exception& error) {
                return FieldError("lab", radon::WithFullStop(radon::FileMessage(
                                             details["labName"].as<std::string>(), error.what())));
            }
        }
        options.reportNumber = details["reportNumber"].as<std::string>();
        options.client = details["client"].as<std::string>();
        options.sheetName = sheetName_;
        options.madeAt = radon::LocalTimeText(static_cast<std::int64_t>(std::time(nullptr)));
        options.programVersion = RADON_VERSION;
        // The page made this report, not the command line that shares its core.
        options.maker = "the Sample sheets page";
        try {
            val result = val::object();
            result.set("report", BytesOf(radon::SheetReport(evaluator_->Summary(),
                                                            evaluator_->Rows(), options)));
            return result;
        } catch (const std::exception& error) {
            return ErrorResult(radon::WithFullStop(error.what()));
        }
    }

private:
    static char DecimalSeparator(const std::string& separator) {
        return separator.empty() ? '.' : separator[0];
    }

    static val FieldError(const char* field, const std::string& message) {
        val result = ErrorResult(message);
        result.set("field", std::string(field));
        return result;
    }

    // Reads the reference level into `options`: null, or the level's error.
    static val ReadLevel(const std::string& levelText, const std::string& separator,
                         radon::ReportOptions& options) {
        try {
            options.referenceLevel =
                radon::ReadReferenceLevel(levelText, DecimalSeparator(separator));
        } catch (const std::exception& error) {
            return FieldError("level", radon::WithFullStop(error.what()));
        }
        options.referenceLevelText = levelText;
        return val::null();
    }

    val Rows(double referenceLevel) const {
        const radon::SheetSummary& summary = evaluator_->Summary();
        std::string texts;
        std::vector<std::uint32_t> ends;
        ends.reserve(evaluator_->Rows().size() * RowFields);
        const auto add = [&](std::string_view text) {
            texts += text;
            ends.push_back(static_cast<std::uint32_t>(texts.size()));
        };
        for (const radon::SheetRow& row : evaluator_->Rows()) {
            std::array<char, 24> line{};
            const auto written = std::to_chars(line.data(), line.data() + line.size(), row.line);
            add(std::string_view(line.data(), static_cast<std::size_t>(written.ptr - line.data())));
            add(row.sample);
            if (!row.error.empty()) {
                for (int field = 0; field < 4; ++field) add({});
                add(row.error);
                continue;
            }
            const radon::RoundedResult rounded = radon::GumRounded(
                row.concentration, row.expandedUncertainty, summary.decimalSeparator);
            const radon::LevelComparison comparison =
                radon::CompareWithLevel(row.concentration, row.expandedUncertainty, referenceLevel);
            add(row.waterConcentration);
            // Below its decision threshold a result is no detection: the
            // page says so in the report's words.
            add(radon::NotDetected(row) ? std::string(radon::NotDetectedWords)
                                        : rounded.value + " ± " + rounded.uncertainty);
            add(radon::ComparisonWord(comparison));
            add(radon::ComparisonClass(comparison));
            add({});
        }
        val result = val::object();
        result.set("texts", BytesOf(texts));
        result.set("ends",
                   val(emscripten::typed_memory_view(ends.size(), ends.data())).call<val>("slice"));
        return result;
    }

    radon::TConfigurationRecord Configuration(const std::string& name) const {
        const auto found = configurations_.find(FileNameOf(name));
        if (found == configurations_.end()) throw radon::EInOutError(radon::FileNotFoundCode);
        if (found->second.size() < radon::ConfigurationRecordSize) {
            throw radon::EInOutError(radon::ReadPastEndCode);
        }
        return radon::DecodeConfigurationRecord(
            std::span<const std::uint8_t, radon::ConfigurationRecordSize>(
                found->second.data(), radon::ConfigurationRecordSize));
    }

    // Runs a step of the evaluation; a sheet that cannot be evaluated gives
    // the command line's message, naming the sheet and the line.
    template <typename Step>
    val Guarded(Step&& step) {
        try {
            step();
        } catch (const std::exception& error) {
            return ErrorResult(radon::SheetFailureMessage(sheetName_, error));
        }
        return val::null();
    }

    std::string sheetName_;
    std::map<std::string, std::vector<std::uint8_t>> configurations_;
    std::string results_;
    std::optional<radon::SheetEvaluator> evaluator_;
};

// The message for a sheet too large for the page, or null.
val SheetSizeError(const std::string& sheetName, double bytes) {
    if (bytes <= MaxSheetBytes) return val::null();
    return val(radon::FileMessage(sheetName, "Die Datei ist zu groß für diese Seite (höchstens " +
                                                 std::to_string(MaxSheetMegabytes) +
                                                 " MB); bitte mit radon-in-water-cli auswerten"));
}

}  // namespace

EMSCRIPTEN_BINDINGS(radon_sheet) {
    emscripten::class_<SheetSession>("SheetSession")
        .constructor<const std::string&, const val&, const std::string&>()
        .function("feed", &SheetSession::feed)
        .function("finish", &SheetSession::finish)
        .function("rows", &SheetSession::rows)
        .function("report", &SheetSession::report);
    emscripten::function("sheetSizeError", &SheetSizeError);
    emscripten::constant("rowFields", static_cast<int>(RowFields));
    emscripten::constant("maxLabFileBytes", static_cast<double>(radon::MaxLabFileBytes));
}
