/*
 * Turns the texts a front end collects for a report into checked settings, runs one sheet through
 * an evaluator, and makes the report and the table's texts from the rows that were kept. A
 * session's bytes come in through Feed, which gives them both to a digest and to the evaluator;
 * Finish ends the sheet, and Report and TableRows then read the evaluator's summary and rows. A
 * field that cannot be read leaves as a FieldError with the field and the kind of fault, so that a
 * caller can place the message. The callbacks given to the evaluator hold a plain pointer to the
 * session's State, which lies on the heap so that moving the session leaves them valid.
 */
#include "sheets/sheet_session.h"

#include <utility>

#include "arithmetic/number_text.h"
#include "sheets/cell_text.h"
#include "sheets/messages.h"
#include "sheets/report_date.h"
#include "sheets/report_issuer.h"
#include "sheets/report_words.h"
#include "sheets/result_statement.h"
#include "sheets/sample_time.h"
#include "sheets/sha256.h"

namespace radon {

namespace {

// A sheet the page does not take, and why: the command line takes it.
std::string LeftToTheCommandLine(const std::string& sheetName, const std::string& reason) {
    return FileMessage(sheetName, reason + "; bitte mit radon-in-water-cli auswerten");
}

// Every field other than the required detection limit gets the reference level's wording.
LevelMessage NotAboveZeroMessageOf(ReportField field) {
    return field == ReportField::RequiredDetectionLimit ? DetectionLimitNotAboveZeroMessage
                                                        : ReferenceLevelNotAboveZeroMessage;
}

}  // namespace

const char* ReportFieldName(ReportField field) {
    switch (field) {
        case ReportField::ReferenceLevel:
            return "level";
        case ReportField::RequiredDetectionLimit:
            return "requiredDetectionLimit";
        case ReportField::Received:
            return "received";
        case ReportField::Issued:
            return "issued";
        case ReportField::Language:
            return "language";
        // Lab leaves the switch for the return below it. There is no default label, so a compiler
        // that checks switches over enumerations can point out a field added later.
        case ReportField::Lab:
            break;
    }
    return "lab";
}

// The two number failures are caught first and become NotANumber; every other Exception from the
// reader counts as a level not above zero. A new kind of failure in the reader would be reported
// as NotAboveZero too, unless it gets a catch of its own above the last one.
double ReadLevelField(ReportField field, std::string_view text) {
    try {
        return ReadLevelEitherSeparator(text, NotAboveZeroMessageOf(field));
    } catch (const EConvertError& error) {
        throw FieldError(field, FieldFault::NotANumber, WithFullStop(error.what()));
    } catch (const EMathError& error) {
        throw FieldError(field, FieldFault::NotANumber, WithFullStop(error.what()));
    } catch (const Exception& error) {
        throw FieldError(field, FieldFault::NotAboveZero, WithFullStop(error.what()));
    }
}

// ReadLabFile pulls its bytes through a callback. The first call hands over the whole file, each
// later one an empty view, so the same bytes are not delivered twice.
LabDetails ReadLabField(const std::string& fileName, std::string_view bytes) {
    bool read = false;
    try {
        return ReadLabFile([&]() -> std::string_view {
            if (read) return {};
            read = true;
            return bytes;
        });
    } catch (const Exception& error) {
        throw FieldError(ReportField::Lab, FieldFault::BadFile,
                         WithFullStop(FileMessage(fileName, error.what())));
    }
}

// A field left empty or blank is no date rather than a fault. For the day of issue,
// MakeSheetReport then fills in the day of making.
std::optional<CalendarDate> ReadDateField(ReportField field, std::string_view text) {
    if (TrimmedCell(text).empty()) return std::nullopt;
    try {
        return ReadReportDate(text);
    } catch (const Exception& error) {
        throw FieldError(field, FieldFault::NotADate, WithFullStop(error.what()));
    }
}

namespace {

// A text typed on a system that ends its lines with CR LF, read with LF.
std::string WithLineFeeds(std::string_view text) {
    std::string lines;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Only a CR directly before an LF is dropped: "a", CR, LF, "b" becomes "a", LF, "b", while
        // a CR alone stays. The bound on at + 1 keeps a CR at the very end from reading past the
        // text.
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') continue;
        lines += text[at];
    }
    return lines;
}

}  // namespace

// The fields are read in turn and the first fault ends the reading, so a caller learns of one
// field at a time. The reference level is always read; the other fields may be left empty.
ReportSettings ReadReportFields(const ReportFields& fields) {
    ReportSettings settings;
    settings.referenceLevel = ReadLevelField(ReportField::ReferenceLevel, fields.referenceLevel);
    // The typed text is kept beside the number because MakeReportOptions makes the printed level
    // from the text, with the sheet's decimal separator.
    settings.referenceLevelText = fields.referenceLevel;
    if (!fields.requiredDetectionLimit.empty()) {
        settings.requiredDetectionLimit =
            ReadLevelField(ReportField::RequiredDetectionLimit, fields.requiredDetectionLimit);
        settings.requiredDetectionLimitText = fields.requiredDetectionLimit;
    }
    if (fields.labFile) settings.lab = ReadLabField(fields.labFileName, *fields.labFile);
    // A blank language leaves the one ReportSettings starts with; a name that is not known is
    // refused rather than replaced by it.
    if (!TrimmedCell(fields.language).empty()) {
        const std::optional<ReportLanguage> language = ReportLanguageNamed(fields.language);
        if (!language) {
            throw FieldError(ReportField::Language, FieldFault::UnknownLanguage,
                             UnknownReportLanguageMessage(fields.language));
        }
        settings.language = *language;
    }
    settings.received = ReadDateField(ReportField::Received, fields.received);
    settings.issued = ReadDateField(ReportField::Issued, fields.issued);
    settings.reportNumber = fields.reportNumber;
    settings.client = fields.client;
    settings.clientAddress = WithLineFeeds(fields.clientAddress);
    for (const std::string& remark : fields.remarks) {
        if (!TrimmedCell(remark).empty()) settings.remarks.push_back(WithLineFeeds(remark));
    }
    return settings;
}

// The assignment through ReportIssuer copies that whole base at once, so a field added there
// reaches the options without a line of its own here. Fields outside it have to be copied one by
// one.
ReportOptions MakeReportOptions(const ReportSettings& settings, const SheetSummary& summary,
                                const std::string& sheetName, const ReportMaker& maker,
                                const std::string& madeAt) {
    // The report prints its levels with the sheet's decimal separator, as it
    // prints everything else.
    const char separator = summary.decimalSeparator;
    ReportOptions options;
    options.referenceLevel = settings.referenceLevel;
    options.referenceLevelText = LevelText(settings.referenceLevelText, separator);
    options.sheetName = sheetName;
    options.madeAt = madeAt;
    options.programVersion = maker.version;
    options.maker = maker.program;
    if (settings.requiredDetectionLimit) {
        options.requiredDetectionLimit = *settings.requiredDetectionLimit;
        options.requiredDetectionLimitText =
            LevelText(settings.requiredDetectionLimitText, separator);
        options.requiredDetectionLimitSource = LabRequiredDetectionLimitSource;
    }
    // Who issues the report and for whom, whole.
    static_cast<ReportIssuer&>(options) = settings;
    options.sheetSha256 = settings.sheetSha256;
    return options;
}

std::string MakeSheetReport(const SheetSummary& summary, const std::vector<SheetRow>& rows,
                            const ReportSettings& settings, const std::string& sheetName,
                            const ReportMaker& maker, std::int64_t now,
                            const std::vector<FileDigest>& configurations) {
    // The count is the summary's, not rows.size(): the evaluator stops keeping rows at
    // MaxReportSamples but goes on counting, so one sample too many shows only in summary.rows.
    // Checked first, it keeps a report from being made of just the first rows.
    if (const std::string tooMany = ReportSampleCountMessage(summary.rows); !tooMany.empty()) {
        throw Exception(tooMany);
    }
    const std::optional<std::string_view> sourceDateEpoch =
        settings.sourceDateEpoch ? std::optional<std::string_view>(*settings.sourceDateEpoch)
                                 : std::nullopt;
    // The text of when the report was made and the default day of issue both come from this one
    // instant, so the two agree.
    const ReportInstant made = ReportMadeAt(sourceDateEpoch, now);
    ReportOptions options =
        MakeReportOptions(settings, summary, sheetName, maker, MadeAtText(made, settings.language));
    // The day of issue is the day of making unless the user set one.
    if (!options.issued) options.issued = DateAt(made.seconds, made.offset);
    options.configurationDigests = configurations;
    return SheetReport(summary, rows, options);
}

RowTexts TableRowTexts(const SheetRow& row, double referenceLevel, char decimalSeparator) {
    RowTexts texts;
    texts.line = IntegerText(static_cast<long long>(row.line));
    texts.sample = row.sample;
    texts.location = row.location;
    // A failed row shows its line, sample, location and message; the result texts stay as RowTexts
    // starts them, and no statement is made of numbers the row does not have.
    if (!row.error.empty()) {
        texts.message = row.error;
        return texts;
    }
    texts.evaluated = true;
    texts.sampledAt = row.sampledAt;
    texts.analysedAt = row.analysedAt;
    // The report's statement of the result: no detection shows no
    // measured value, not even at analysis.
    ResultStatement statement = StateResult(row, referenceLevel, decimalSeparator);
    texts.atAnalysis = std::move(statement.atAnalysis);
    texts.value = std::move(statement.value);
    texts.uncertainty = std::move(statement.uncertainty);
    texts.result = std::move(statement.result);
    texts.picocuries = std::move(statement.picocuries);
    texts.detected = statement.detected;
    texts.warnings = WarningsText(row);
    // Set before the next two lines, which take the word and the class from it.
    texts.comparison = statement.comparison;
    texts.standing = ComparisonWord(texts.comparison);
    texts.standingClass = ComparisonClass(texts.comparison);
    return texts;
}

std::string PageFootText(const std::string& reportNumber, std::size_t page, std::size_t pages,
                         ReportLanguage language) {
    return PrintedPageFooter(reportNumber, page, pages, language);
}

std::string PageSheetSizeMessage(const std::string& sheetName, double bytes) {
    // An empty message means the sheet is taken; a size of exactly the limit still is.
    if (bytes <= MaxPageSheetBytes) return {};
    return LeftToTheCommandLine(sheetName, "Die Datei ist zu groß für diese Seite (höchstens " +
                                               std::to_string(MaxPageSheetMegabytes) + " MB)");
}

// Empty when the count fits, exactly MaxReportSamples included. MakeSheetReport throws what this
// returns and PageSampleCountMessage adds to it, so both keep the same limit.
std::string ReportSampleCountMessage(std::size_t samples) {
    if (samples <= MaxReportSamples) return {};
    return TooManySamplesForReportMessage(samples, MaxReportSamples);
}

std::string PageSampleCountMessage(const std::string& sheetName, std::size_t samples) {
    const std::string tooMany = ReportSampleCountMessage(samples);
    return tooMany.empty() ? tooMany
                           : FileMessage(sheetName, tooMany +
                                                        "; den Bericht bitte mit "
                                                        "radon-in-water-cli erstellen");
}

namespace {

// What a table shows of a row beyond those kept for the report: no more,
// so that a long sheet's rows take a fraction of their size.
SheetRow TableRowOf(const SheetRow& row) {
    // A field not copied here keeps its SheetRow default in the rows beyond the limit.
    SheetRow kept;
    kept.line = row.line;
    kept.sample = row.sample;
    kept.waterConcentration = row.waterConcentration;
    kept.concentration = row.concentration;
    kept.expandedUncertainty = row.expandedUncertainty;
    kept.decisionThreshold = row.decisionThreshold;
    // What StateResult states: no detection, its limit, a best estimate,
    // and the row's warnings.
    kept.detectionLimit = row.detectionLimit;
    kept.detected = row.detected;
    kept.withUncertainty = row.withUncertainty;
    kept.picocuriesPerLitre = row.picocuriesPerLitre;
    kept.bestEstimate = row.bestEstimate;
    kept.warnings = row.warnings;
    kept.error = row.error;
    return kept;
}

}  // namespace

struct SheetSession::State {
    std::string name;
    // Filled only when the session was given no sink; TakeResults empties it.
    std::string results;
    Sha256 sheetBytes;
    // May be empty; Report then lists no configuration digests.
    std::function<std::string(const std::string& name)> configurationSha256;
    // Optional because its callbacks need the State's address, so the State has to exist before
    // the evaluator can be made.
    std::optional<SheetEvaluator> evaluator;
    // The rows beyond those the evaluator keeps, as TableRowOf keeps them.
    std::vector<SheetRow> beyond;
};

SheetSession::SheetSession(SessionSheet sheet, ConfigurationSource configurations, ResultSink sink)
    : state_(std::make_unique<State>()) {
    state_->name = std::move(sheet.name);
    state_->configurationSha256 = std::move(sheet.configurationSha256);
    SheetOptions options;
    options.decimalSeparator = sheet.decimalSeparator;
    options.keepRows = sheet.keepRows;
    if (sheet.keepRows) options.reportColumns = std::move(sheet.reportColumns);
    options.eachRow = std::move(sheet.eachRow);
    // The front end's own callback is moved into the new one, which calls it first, so setting
    // keepTableRows does not silence it.
    if (sheet.keepTableRows) {
        // A row is handed on before it is kept: the evaluator keeps it
        // while it has fewer than MaxReportSamples.
        options.eachRow = [state = state_.get(),
                           each = std::move(options.eachRow)](const SheetRow& row) {
            if (each) each(row);
            // EvaluateRow calls this before it keeps the row. With MaxReportSamples - 1 rows held,
            // the current one will still be kept there and is skipped here; the next finds the
            // count full and goes to beyond. So no row lands in both.
            if (state->evaluator->Rows().size() >= MaxReportSamples) {
                state->beyond.push_back(TableRowOf(row));
            }
        };
    }
    // Without a sink the results gather in the State until TakeResults is called; with one,
    // TakeResults returns an empty string.
    if (!sink) {
        sink = [state = state_.get()](std::string_view bytes) { state->results.append(bytes); };
    }
    // Made last, once the options and the sink are complete, as both are moved into it.
    state_->evaluator.emplace(std::move(options), std::move(configurations), std::move(sink));
}

// Defaulted here and not in the class, since unique_ptr needs the complete State to destroy it. A
// session that was moved from has no State: it may only be destroyed or assigned to.
SheetSession::~SheetSession() = default;
SheetSession::SheetSession(SheetSession&&) noexcept = default;
SheetSession& SheetSession::operator=(SheetSession&&) noexcept = default;

void SheetSession::Feed(std::string_view bytes) {
    // The digest takes the bytes as they came, so it is that of the sheet as fed, however the
    // bytes were divided among the calls.
    state_->sheetBytes.Add(bytes);
    state_->evaluator->Feed(bytes);
}
void SheetSession::Finish() { state_->evaluator->Finish(); }
const std::string& SheetSession::SheetName() const { return state_->name; }
const SheetSummary& SheetSession::Summary() const { return state_->evaluator->Summary(); }
const std::vector<SheetRow>& SheetSession::Rows() const { return state_->evaluator->Rows(); }

// Gives what has gathered since the last call, so a long sheet's results can be taken in parts
// between calls of Feed. A string moved from holds an unspecified value, hence the clear before
// more is appended.
std::string SheetSession::TakeResults() {
    std::string results = std::move(state_->results);
    state_->results.clear();
    state_->results.shrink_to_fit();
    return results;
}

std::string SheetSession::Report(const ReportSettings& settings, const ReportMaker& maker,
                                 std::int64_t now) const {
    // A copy, because the digest is the session's to state: it replaces whatever sheetSha256 the
    // caller's settings hold.
    ReportSettings stated = settings;
    stated.sheetSha256 = state_->sheetBytes.HexDigest();
    std::vector<FileDigest> configurations;
    if (state_->configurationSha256) {
        // Only the kept rows are searched for names. Where the sheet has more samples than are
        // kept, MakeSheetReport refuses the report anyway.
        for (const std::string& name : UsedConfigurations(Rows())) {
            configurations.push_back({name, state_->configurationSha256(name)});
        }
    }
    return MakeSheetReport(Summary(), Rows(), stated, state_->name, maker, now, configurations);
}

// The texts are made afresh on each call from the stored rows, so another reference level needs no
// new evaluation of the sheet.
std::vector<RowTexts> SheetSession::TableRows(double referenceLevel) const {
    std::vector<RowTexts> texts;
    texts.reserve(Rows().size() + state_->beyond.size());
    // The evaluator's rows come first, then those beyond: as beyond starts only once the
    // evaluator's rows are full, this is the sheet's order.
    const std::vector<SheetRow>* const parts[] = {&Rows(), &state_->beyond};
    for (const std::vector<SheetRow>* rows : parts) {
        for (const SheetRow& row : *rows) {
            texts.push_back(TableRowTexts(row, referenceLevel, Summary().decimalSeparator));
        }
    }
    return texts;
}

}  // namespace radon
