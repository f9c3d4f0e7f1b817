// The sample-sheet page's interface to the core: a sheet goes in as bytes, in
// pieces (so the page can show progress and stay responsive between them),
// and the results file, the rows' texts and the report come out of the
// core's sheet session, as the command line and the desktop have them.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <exception>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "arithmetic/errors.h"
#include "configuration/configuration_file.h"
#include "configuration/configuration_record.h"
#include "sheets/lab_details.h"
#include "sheets/messages.h"
#include "sheets/report_words.h"
#include "sheets/sample_sheet.h"
#include "sheets/sha256.h"
#include "sheets/sheet_session.h"

namespace {

using emscripten::val;

// The report's fields as the page's controls hold them (one value_object):
// the levels as typed, in either decimal separator; the lab's file as its
// bytes (a Uint8Array) or null, and its name for its messages; the
// report's language ("de", "en"), the client's address, the days received
// and issued, and the remarks, one a line.
struct PageFields {
    std::string level, requiredDetectionLimit, reportNumber, client, labName;
    val lab = val::null();
    std::string language, clientAddress, received, issued, remarks;
};

// The remarks field's lines, each one remark.
std::vector<std::string> RemarksOf(const std::string& text) {
    std::vector<std::string> remarks;
    for (std::size_t from = 0; from <= text.size();) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        remarks.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return remarks;
}

radon::ReportFields FieldsOf(const PageFields& page) {
    radon::ReportFields fields;
    fields.referenceLevel = page.level;
    fields.requiredDetectionLimit = page.requiredDetectionLimit;
    fields.reportNumber = page.reportNumber;
    fields.client = page.client;
    fields.language = page.language;
    fields.clientAddress = page.clientAddress;
    fields.received = page.received;
    fields.issued = page.issued;
    fields.remarks = RemarksOf(page.remarks);
    if (!page.lab.isNull() && !page.lab.isUndefined()) {
        const std::vector<std::uint8_t> bytes =
            emscripten::convertJSArrayToNumberVector<std::uint8_t>(page.lab);
        fields.labFile.emplace(bytes.begin(), bytes.end());
        fields.labFileName = page.labName;
    }
    return fields;
}

// The file name a sheet's configuration cell names, without its folders:
// the page is given files, not a folder tree.
std::string FileNameOf(const std::string& name) {
    const std::size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

val ErrorResult(const std::string& message) {
    val result = val::object();
    result.set("error", message);
    return result;
}

val FieldErrorResult(const radon::FieldError& error) {
    val result = ErrorResult(error.what());
    result.set("field", std::string(radon::ReportFieldName(error.Field())));
    return result;
}

// What the page's table shows of each row, in this order, named as the
// page addresses them: the line, the sample, the concentration at analysis,
// the concentration ± U (or that it is not detected), the standing in words
// and its class ("above", "below" or "unclear"), the row's warnings and its
// error, each empty where it has none. All of them the session's RowTexts.
constexpr const char* RowFieldNames[] = {"line",          "sample",   "windowConcentration",
                                         "concentration", "standing", "standingClass",
                                         "warnings",      "error"};
constexpr std::size_t RowFields = std::size(RowFieldNames);

val BytesOf(const std::string& bytes) {
    return val(emscripten::typed_memory_view(bytes.size(),
                                             reinterpret_cast<const std::uint8_t*>(bytes.data())))
        .call<val>("slice");
}

// One sheet being evaluated: feed() its bytes in pieces, finish(), then
// rows() and report() for the fields as often as they change.
class PageSession {
public:
    // `configurationFiles`: {fileName: Uint8Array} of the .wsa files given.
    // `reportColumns`: the further columns of the sheet the report shows,
    // as the page's field holds them.
    PageSession(const std::string& sheetName, const val& configurationFiles,
                const std::string& reportColumns) {
        const val names = val::global("Object").call<val>("keys", configurationFiles);
        const auto count = names["length"].as<std::size_t>();
        for (std::size_t at = 0; at < count; ++at) {
            const auto name = names[at].as<std::string>();
            configurations_[name] =
                emscripten::convertJSArrayToNumberVector<std::uint8_t>(configurationFiles[name]);
        }
        radon::SessionSheet sheet;
        sheet.name = sheetName;
        sheet.reportColumns = radon::ReportColumnNames(reportColumns);
        sheet.configurationSha256 = [this](const std::string& name) {
            const auto found = configurations_.find(FileNameOf(name));
            if (found == configurations_.end()) return std::string();
            return radon::Sha256Hex(std::string_view(
                reinterpret_cast<const char*>(found->second.data()), found->second.size()));
        };
        // The table shows every row, the report up to MaxReportSamples.
        sheet.keepTableRows = true;
        session_.emplace(std::move(sheet),
                         [this](const std::string& name) { return Configuration(name); });
    }

    // -> null, or {error} when the sheet cannot be evaluated (then nothing
    // of it is to be shown).
    val feed(const val& piece) {
        const std::vector<std::uint8_t> bytes =
            emscripten::convertJSArrayToNumberVector<std::uint8_t>(piece);
        return Guarded([&] {
            session_->Feed(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        });
    }

    // -> {results: Uint8Array, rows, failedRows} or {error}
    val finish() {
        val failure = Guarded([&] { session_->Finish(); });
        if (!failure.isNull()) return failure;
        const radon::SheetSummary& summary = session_->Summary();
        val result = val::object();
        result.set("results", BytesOf(session_->TakeResults()));
        result.set("rows", summary.rows);
        result.set("failedRows", summary.failedRows);
        return result;
    }

    // The table's rows against the reference level the fields give.
    // -> {texts, ends, fields, standingHeading, atAnalysisHeading} or
    //    {error, field: "level"}
    // The rows come as one block, however long the sheet: `texts` is the
    // UTF-8 of every row's RowFields texts one after another, `ends` the
    // offset in `texts` where each ends, so the page decodes only the rows
    // it shows and builds no object per row; `fields` names them in order.
    // Every failure comes back as its message, never as an exception that
    // JavaScript would see as a bare number.
    val rows(const PageFields& fields) const {
        try {
            val result =
                Rows(radon::ReadLevelField(radon::ReportField::ReferenceLevel, fields.level));
            // The standing's heading as the report's, with the level as typed.
            result.set("standingHeading",
                       radon::Words(radon::ReportWord::StandingHeading, {fields.level}));
            // The window's concentration named as the report names it.
            result.set("atAnalysisHeading",
                       std::string(radon::Words(radon::ReportWord::AtAnalysisHeading)));
            return result;
        } catch (const radon::FieldError& error) {
            return FieldErrorResult(error);
        } catch (const std::exception& error) {
            return ErrorResult(radon::WithFullStop(error.what()));
        }
    }

    // The report for the fields, made now in the browser's time zone.
    // -> {report: its UTF-8} or {error, field} with field "level", "lab" or
    //    "requiredDetectionLimit", the control whose content is at fault; or
    //    {left: PageSampleCountMessage} for a sheet whose report is left to
    //    the command line.
    val report(const PageFields& fields) const {
        if (const std::string left =
                radon::PageSampleCountMessage(session_->SheetName(), session_->Summary().rows);
            !left.empty()) {
            val result = val::object();
            result.set("left", radon::WithFullStop(left));
            return result;
        }
        try {
            const radon::ReportSettings settings = radon::ReadReportFields(FieldsOf(fields));
            val result = val::object();
            // The page made this report, not the command line that shares
            // its core.
            result.set("report",
                       BytesOf(session_->Report(settings, {"the Sample sheets page", RADON_VERSION},
                                                static_cast<std::int64_t>(std::time(nullptr)))));
            return result;
        } catch (const radon::FieldError& error) {
            return FieldErrorResult(error);
        } catch (const std::exception& error) {
            return ErrorResult(radon::WithFullStop(error.what()));
        }
    }

private:
    val Rows(double referenceLevel) const {
        std::string texts;
        std::vector<std::uint32_t> ends;
        ends.reserve(session_->Rows().size() * RowFields);
        for (const radon::RowTexts& row : session_->TableRows(referenceLevel)) {
            for (const std::string* text :
                 {&row.line, &row.sample, &row.atAnalysis, &row.result, &row.standing,
                  &row.standingClass, &row.warnings, &row.message}) {
                texts += *text;
                ends.push_back(static_cast<std::uint32_t>(texts.size()));
            }
        }
        val names = val::array();
        for (const char* name : RowFieldNames) names.call<void>("push", std::string(name));
        val result = val::object();
        result.set("texts", BytesOf(texts));
        result.set("ends",
                   val(emscripten::typed_memory_view(ends.size(), ends.data())).call<val>("slice"));
        result.set("fields", names);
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
            return ErrorResult(radon::SheetFailureMessage(session_->SheetName(), error));
        }
        return val::null();
    }

    std::map<std::string, std::vector<std::uint8_t>> configurations_;
    std::optional<radon::SheetSession> session_;
};

// The message for a sheet too large for the page, or "" (falsy in the page).
std::string SheetSizeError(const std::string& sheetName, double bytes) {
    return radon::PageSheetSizeMessage(sheetName, bytes);
}

}  // namespace

EMSCRIPTEN_BINDINGS(radon_sheet) {
    emscripten::value_object<PageFields>("ReportFields")
        .field("level", &PageFields::level)
        .field("requiredDetectionLimit", &PageFields::requiredDetectionLimit)
        .field("reportNumber", &PageFields::reportNumber)
        .field("client", &PageFields::client)
        .field("labName", &PageFields::labName)
        .field("lab", &PageFields::lab)
        .field("language", &PageFields::language)
        .field("clientAddress", &PageFields::clientAddress)
        .field("received", &PageFields::received)
        .field("issued", &PageFields::issued)
        .field("remarks", &PageFields::remarks);
    emscripten::class_<PageSession>("SheetSession")
        .constructor<const std::string&, const val&, const std::string&>()
        .function("feed", &PageSession::feed)
        .function("finish", &PageSession::finish)
        .function("rows", &PageSession::rows)
        .function("report", &PageSession::report);
    emscripten::function("sheetSizeError", &SheetSizeError);
    emscripten::constant("maxLabFileBytes", static_cast<double>(radon::MaxLabFileBytes));
}
