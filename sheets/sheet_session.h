#pragma once

// A sheet as every front end works with it: what its report fields hold, as
// texts, read once by one rule; the sheet evaluated; and what a front end
// shows of it (the results, the report, a table row's texts, the page foot,
// the page's size policy), made here so that the command line, the desktop
// and the page show the same words and numbers. A front end reads files,
// shows and saves; nothing more.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arithmetic/errors.h"
#include "sheets/lab_details.h"
#include "sheets/report_date.h"
#include "sheets/report_values.h"
#include "sheets/sample_report.h"
#include "sheets/sample_sheet.h"

namespace radon {

// The report's fields a front end has, each one control or option.
enum class ReportField { ReferenceLevel, RequiredDetectionLimit, Lab, Received, Issued, Language };

// The page's name of a field ("level", "requiredDetectionLimit", "lab",
// "received", "issued", "language"), the name its errors come back with.
const char* ReportFieldName(ReportField field);

// What is wrong with a field's text: no number (or none within the double
// range), a number that is no level (zero or below), or a file that cannot
// be read as what the field takes, a text that is no date (ReadReportDate),
// a language the report is not written in.
enum class FieldFault { NotANumber, NotAboveZero, BadFile, NotADate, UnknownLanguage };

// A field whose text is no value for it: which field, what is wrong, and
// its own message (with its full stop), as the front end shows it beside
// the field.
class FieldError : public Exception {
public:
    FieldError(ReportField field, FieldFault fault, const std::string& message)
        : Exception(message), field_(field), fault_(fault) {}
    ReportField Field() const { return field_; }
    FieldFault Fault() const { return fault_; }

private:
    ReportField field_;
    FieldFault fault_;
};

// What a front end's report fields hold, as typed.
struct ReportFields {
    std::string referenceLevel = "100";  // Bq/L, either decimal separator
    // Bq/L, either decimal separator; empty for the directive's limit.
    std::string requiredDetectionLimit;
    std::string reportNumber, client;  // trimmed by the front end, or as given
    // The lab's file as its bytes (a front end needs to hand in no more than
    // MaxLabFileBytes + 1 of them), and its name for its messages; none for
    // a report without a lab.
    std::optional<std::string> labFile;
    std::string labFileName;
    // The report's language as its name ("en", "de"; empty: English).
    std::string language;
    // The client's address (its lines separated by "\n"), the days the
    // samples were received and the report is issued ("2026-03-04" or
    // "04.03.2026"; empty: not stated, and for the issue the day it is
    // made), and the remarks, each one paragraph (empty ones left out).
    std::string clientAddress, received, issued;
    std::vector<std::string> remarks;
};

// The fields read: the levels as numbers and as typed; the lab's details
// and the rest of who issues the report, as the report takes them.
struct ReportSettings : ReportIssuer {
    double referenceLevel = 100;
    std::string referenceLevelText = "100";
    // None: the directive's (RequiredDetectionLimitText of the report words).
    std::optional<double> requiredDetectionLimit;
    std::string requiredDetectionLimitText;
    // SOURCE_DATE_EPOCH as the command line finds it in its environment
    // (the page and the desktop leave it none): the report is then made at
    // that instant, in UTC, and the same inputs give the same bytes.
    std::optional<std::string> sourceDateEpoch;
    // The SHA-256 of the sheet's bytes, for a front end that evaluates
    // with its own SheetEvaluator (SheetSession::Report states its own).
    std::string sheetSha256;
};

// A level a field gives, in Bq/L, with either decimal separator ("11.1" and
// "11,1" alike; a level has no group separators), finite and above 0.
//   (ReferenceLevel, "11,1") -> 11.1
// Throws FieldError(field) with the core's message for a text that is no
// number ("'abc' ist kein gültiger Gleitkommawert."), one beyond the double
// range, or zero or below ("'0' ist kein Referenzwert über 0 Bq/L." for the
// reference level, the detection limit's own message for it).
double ReadLevelField(ReportField field, std::string_view text);

// The lab's file as its bytes: its details, or FieldError(Lab) with
// "<fileName>: <reason>." for a file that is too long or has a line that is
// no detail.
LabDetails ReadLabField(const std::string& fileName, std::string_view bytes);

// A date a field gives (ReadReportDate), or nothing for an empty one.
// Throws FieldError(field, NotADate) with ReadReportDate's message.
std::optional<CalendarDate> ReadDateField(ReportField field, std::string_view text);

// Every field read, in the order reference level, required detection limit,
// lab, language, received, issued: the first at fault throws its
// FieldError. The client's address and the remarks are taken as given
// (CR LF line ends read as LF, blank remarks left out).
ReportSettings ReadReportFields(const ReportFields& fields);

// Who makes a report, as its "Made:" line names them: each front end its
// own program name, and the version.
struct ReportMaker {
    std::string program;  // "radon-in-water-cli", "radon-in-water", "the Sample sheets page"
    std::string version;
};

// The report's options for an evaluated sheet: the levels printed with the
// sheet's decimal separator, a required limit the user set named as the
// lab's, `madeAt` (MadeAtText) the time it is made.
ReportOptions MakeReportOptions(const ReportSettings& settings, const SheetSummary& summary,
                                const std::string& sheetName, const ReportMaker& maker,
                                const std::string& madeAt);

// The report of an evaluated sheet for `settings`, made at `now` (seconds
// since the epoch, written in the local zone), or at settings'
// sourceDateEpoch where it has one: what SheetSession::Report makes, for a
// front end that evaluates with its own SheetEvaluator. `configurations`
// are the digests of the configuration files the rows used. Throws
// Exception ReportSampleCountMessage for a sheet beyond MaxReportSamples,
// and ReportMadeAt's Exception for a sourceDateEpoch that is no time.
std::string MakeSheetReport(const SheetSummary& summary, const std::vector<SheetRow>& rows,
                            const ReportSettings& settings, const std::string& sheetName,
                            const ReportMaker& maker, std::int64_t now,
                            const std::vector<FileDigest>& configurations = {});

// What a front end's table shows of one row, as plain text (not HTML): the
// same words and rounding as the report's cells (StateResult).
//   line         where the row starts in the sheet ("12")
//   sample, sampledAt, analysedAt   as the sheet wrote them
//   atAnalysis   the window's concentration at analysis; empty for no
//                detection, which shows no measured value
//   value, uncertainty   GumRounded (the report's value and its U), or the
//                best estimate's where y ± U reaches below zero; for no
//                detection value is "not detected (< y#)" (or "not
//                detected") and uncertainty empty
//   result       the report's cell: "value ± uncertainty", the best
//                estimate with its interval, or the not-detected words
//   picocuries   the report's pCi/L cell, alike
//   standing, standingClass   ComparisonWord and ComparisonClass: never
//                "above" for no detection
//   warnings     an evaluated row's warnings (German), joined by "; "
//   message      the row's error; every other text but line and sample is
//                then empty
struct RowTexts {
    // The sheet's location cell as written, empty where the sheet has no
    // location column; kept for a failed row too, as its sample is.
    std::string location;
    std::string line, sample, sampledAt, analysedAt, atAnalysis, value, uncertainty, result,
        picocuries, standing, standingClass, warnings, message;
    bool evaluated = false, detected = true;
    LevelComparison comparison = LevelComparison::NotDistinguishable;
};
RowTexts TableRowTexts(const SheetRow& row, double referenceLevel, char decimalSeparator);

// The foot of each printed page of a report, in the report's `language`:
// "Report <number> · page x of y", or "page x of y" without a number;
// "Prüfbericht <number> · Seite x von y" in German (PrintedPageFooter; the
// report's own CSS for a browser prints the same words).
std::string PageFootText(const std::string& reportNumber, std::size_t page, std::size_t pages,
                         ReportLanguage language);

// The page's size policy: it holds the file and every row's table texts at
// once, so a file beyond MaxPageSheetMegabytes is left to the command line;
// a sheet of more than MaxReportSamples samples gets its table and results
// file there, and its report is left to the command line.
inline constexpr int MaxPageSheetMegabytes = 32;
inline constexpr double MaxPageSheetBytes = MaxPageSheetMegabytes * 1024.0 * 1024.0;
// The message for a sheet file too large for the page, or "" when it is not.
std::string PageSheetSizeMessage(const std::string& sheetName, double bytes);
// The message for a sheet with more samples than a report shows (every
// front end gives the results and refuses the report), or "".
std::string ReportSampleCountMessage(std::size_t samples);
// The same for the page, naming the sheet and the command line, which makes
// the report; or "":
//   ("long.csv", 20000) -> "long.csv: Ein Bericht zeigt höchstens 10000 Proben; die Tabelle hat
//   20000; den Bericht bitte mit radon-in-water-cli erstellen"
std::string PageSampleCountMessage(const std::string& sheetName, std::size_t samples);

// One sheet: Feed its bytes in pieces, Finish, then Report and the rows'
// texts for the fields as often as they change.
struct SessionSheet {
    std::string name;  // as the user knows it: the file's name, "standard input"
    std::optional<char> decimalSeparator;  // overrides the one the delimiter implies
    // The further columns the report shows (ReportColumnNames of a typed
    // field).
    std::vector<std::string> reportColumns;
    // Keeps the rows for Report (up to MaxReportSamples).
    bool keepRows = true;
    // The SHA-256 of the configuration file a row's cell names, for the
    // report's list of its inputs; none: the report lists the sheet alone.
    std::function<std::string(const std::string& name)> configurationSha256;
    // Keeps too, of every row beyond MaxReportSamples, what TableRows shows
    // of it (its line, sample, the window's concentration, the result and
    // its limits, its error), for a front end that shows every row.
    bool keepTableRows = false;
    // Called with every row as it is evaluated (SheetOptions::eachRow).
    std::function<void(const SheetRow& row)> eachRow;
};

class SheetSession {
public:
    // `sink` takes the results as they are made; without one the session
    // keeps them for TakeResults.
    SheetSession(SessionSheet sheet, ConfigurationSource configurations, ResultSink sink = {});
    ~SheetSession();
    SheetSession(const SheetSession&) = delete;
    SheetSession& operator=(const SheetSession&) = delete;
    SheetSession(SheetSession&&) noexcept;
    SheetSession& operator=(SheetSession&&) noexcept;

    // As SheetEvaluator's: throws ESheetError for a sheet that cannot be
    // evaluated, and whatever the sink throws.
    void Feed(std::string_view bytes);
    void Finish();

    const std::string& SheetName() const;
    const SheetSummary& Summary() const;
    const std::vector<SheetRow>& Rows() const;
    // The results kept without a sink, handed over once.
    std::string TakeResults();

    // The report for `settings`, made at `now` (seconds since the epoch,
    // written in the local zone), with the SHA-256 of the bytes fed and of
    // each configuration file a row used. Throws as MakeSheetReport.
    std::string Report(const ReportSettings& settings, const ReportMaker& maker,
                       std::int64_t now) const;
    // Every kept row's table texts against `referenceLevel` (with
    // keepTableRows every row's, in the sheet's order).
    std::vector<RowTexts> TableRows(double referenceLevel) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace radon
