#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arithmetic/errors.h"
#include "configuration/configuration_record.h"
#include "sheets/csv_reader.h"

namespace radon {

// A sample sheet, as labs' spreadsheets write it, evaluated row by row into
// a results sheet.
//
// The sheet: CSV as CsvReader reads it (RFC 4180, UTF-8 or Windows-1252,
// ";" or "," as delimiter); with ";" the decimal separator is ",", otherwise
// "." (SheetOptions overrides it). Each cell the evaluation reads is trimmed
// by TrimmedCell, then read by the window's rules with that separator.
//
// Columns are found by their header name, in any order, case and
// surrounding spaces ignored:
//   required  sample, water_volume_ml, air_volume_ml, correction,
//             water_temperature_c, displayed_concentration_bq_m3
//   optional  configuration (a .wsa file whose water volume, air volume and
//             correction, as OPEN shows them, fill those cells where they
//             are empty; a file whose volumes or correction no water
//             sample has fails the rows naming it), sampled_at,
//             analysed_at (ReadSampleTime), u_displayed_concentration_bq_m3,
//             u_water_volume_ml, u_air_volume_ml, u_water_temperature_c,
//             u_correction, decision_threshold_bq_m3, detection_limit_bq_m3
//             (the reading's characteristic limits, ISO 11929: both or
//             neither, the threshold 0 or more, the detection limit above
//             it), background_concentration_bq_m3 (the monitor's empty
//             loop, 0 or more, subtracted from the reading: the result is
//             the net one, the window's column stays CALCULATE's) and
//             u_background_concentration_bq_m3, location (carried, and named
//             in the report), kind (empty or "sample" for a client's sample,
//             any other word, such as blank or control, for a
//             quality-control sample: evaluated as any row, left out of
//             the client's report)
// Every other column is carried to the results unchanged, but for a cell a
// spreadsheet would run as a formula: one that starts with "=", "+", "-",
// "@", a tab or a CR and is not a number (by the sheet's separator) gets a
// leading "'" there, as does such an error message; the report shows the
// cell as typed.
//
// The results: the sheet's columns in their order, then ResultColumns (a
// column of the sheet named as one of those is left out where it stands and
// written afresh: evaluating a results file gives the same results); the
// same delimiter, decimal separator, line ending (CR LF when the header line
// ended so, LF otherwise) and byte-order mark as the sheet, always UTF-8.
// Each row gets EvaluateSample's texts, or, when it fails, only its message
// (with its full stop, as the window shows it) in `error`; a failure about
// one cell comes after its column's header name, as the sheet wrote it
// (trimmed): "water_volume_ml: '' ist kein gültiger Gleitkommawert.". A row
// whose values no water sample can have (sheets/plausibility.h) fails,
// naming the column and the range; a negative displayed concentration is
// evaluated, as measured. A row gives both times or neither (one alone
// fails the row); without them the decay and at-sampling cells stay empty;
// without any u_ column the uncertainty cells do, and where some are given
// a missing one counts as 0. A row with more cells than the header fails,
// its extra cells carried after `error`; a row with fewer has the missing
// ones empty. Rows whose cells are all empty are left out. A sheet with
// either limit column has LimitResultColumns before `error`, each limit as
// the water's (EvaluateSample), empty where the row gives none or no
// detection limit exists, then the best estimate, its uncertainty and the
// coverage interval (γ = 0.05) of every evaluated row; a sheet without them
// has the results it had before there were limits. `warnings` holds an
// evaluated row's warnings (SheetRow::warnings, SheetOptions::eachWarning),
// joined by "; ": an analysis more than 96 h after the sampling, a water
// volume under 10 ml, a water temperature above 40 °C, a sample name an
// earlier row has (trimmed, case kept), no detection limit.

inline constexpr const char* ResultColumns[] = {
    "conversion_factor",
    "water_concentration_bq_l",
    "decay_factor",
    "water_concentration_at_sampling_bq_l",
    "standard_uncertainty_bq_l",
    "expanded_uncertainty_bq_l",
    "water_concentration_at_sampling_pci_l",
    "warnings",
    "error",
};
inline constexpr const char* LimitResultColumns[] = {
    "decision_threshold_bq_l", "detection_limit_bq_l", "best_estimate_bq_l",
    "u_best_estimate_bq_l",    "coverage_lower_bq_l",  "coverage_upper_bq_l",
};

// The most samples a report shows: beyond it no browser lays out the page,
// and keeping the rows for it would take memory that grows with the sheet.
// A front end asked for a report of a longer sheet refuses it with
// TooManySamplesForReportMessage (and still gives the results).
inline constexpr std::size_t MaxReportSamples = 10000;

struct SheetRow;

struct SheetOptions {
    // Overrides the separator the delimiter implies.
    std::optional<char> decimalSeparator;
    // Keeps the rows for SheetReport, up to MaxReportSamples of them (the
    // rows beyond are counted in the summary, not kept); otherwise memory
    // stays the same however long the sheet is.
    bool keepRows = false;
    // Further columns the report shows for each sample, named as the
    // sheet's header names them (matched as the known columns are); a name
    // the header lacks fails the sheet as a missing column does.
    std::vector<std::string> reportColumns;
    // Called with every row once it is evaluated, the rows beyond
    // MaxReportSamples too, for a front end that shows all of them and
    // keeps of each only what it shows. Whatever it throws ends the sheet.
    std::function<void(const SheetRow& row)> eachRow;
    // Called with each warning of an evaluated row (RowWarnings), with the
    // line the row starts on, as the row is evaluated.
    std::function<void(std::size_t line, const std::string& warning)> eachWarning;
    // The reader's route through each record (CsvRoute): the same results
    // either way.
    CsvRoute csvRoute = CsvRoute::WholeRecords;
    // Threads that evaluate pieces of the sheet side by side (1: the
    // caller's alone), the results written in the sheet's order, the same
    // bytes, summary and failures as with one; at most this many pieces of
    // some thousand rows wait at a time. Taken as 1 with keepRows or eachRow
    // (a report's sheet is short, and eachRow sees the rows in order) and in
    // a build without threads (WebAssembly).
    unsigned jobs = 1;
};

// One row as the report shows it.
struct SheetRow {
    std::size_t line = 0;  // where the row starts in the sheet
    std::string sample, sampledAt, analysedAt, location;
    // What the sample is, as written: empty or "sample" for a client's, any
    // other word (blank, control) for a quality-control sample.
    std::string kind;
    // The configuration file that filled a cell of the row, as its cell
    // names it; empty where none did.
    std::string configuration;
    // The inputs as evaluated (a configuration's filled in), as written.
    std::string waterVolume, airVolume, correction, waterTemperature, airConcentration,
        uAirConcentration, background, uBackground;
    std::string waterConcentration;  // the window's text
    bool decayCorrected = false, withUncertainty = false;
    double concentration = 0, expandedUncertainty = 0, picocuriesPerLitre = 0;  // Cs (or Cw), U
    // The limits as the water's, at the time `concentration` is for.
    std::optional<double> decisionThreshold, detectionLimit;
    // Whether the net reading lies above its decision threshold (detected
    // means y > y*, compared on the reading, x > x*, where no rounding of
    // the conversion blurs it); a row without limits is detected.
    bool detected = true;
    // The best estimate, its standard uncertainty and the coverage interval
    // (sheets/characteristic_limits.h), where the sheet has the limits.
    struct BestEstimate {
        double estimate = 0, uncertainty = 0, lower = 0, upper = 0;
    };
    std::optional<BestEstimate> bestEstimate;
    // The cells of SheetOptions::reportColumns, in that order, as written.
    std::vector<std::string> reportCells;
    std::string error;  // empty when the row was evaluated
    // What an evaluated row's numbers may hide (German, RowWarnings); none
    // for a failed row, whose error says it.
    std::vector<std::string> warnings;
    // A blank or control sample (its `kind` neither empty nor "sample"):
    // evaluated into the results as any row, left out of the client's
    // report (a failed one is listed with the rows that failed, and makes
    // the report a draft as any failed row does).
    bool qualityControl = false;
};

// What a report says of the sheet as a whole.
struct SheetSummary {
    std::size_t rows = 0, failedRows = 0;
    char decimalSeparator = '.';
    bool decayColumns = false;
    bool limitColumns = false, locationColumn = false, backgroundColumn = false;
    // Whether a configuration file filled a cell of some evaluated row.
    bool configurationsUsed = false;
    // The header names of the u_ columns that held a value in some row.
    std::vector<std::string> uncertainInputs;
    // SheetOptions::reportColumns as the header wrote them (trimmed).
    std::vector<std::string> reportColumns;
};

// Reads the configuration file a row names (relative to the sheet's folder);
// throws an Exception with the reason when it cannot.
using ConfigurationSource = std::function<TConfigurationRecord(const std::string& name)>;
// Takes the results as they are made, in pieces.
using ResultSink = std::function<void(std::string_view bytes)>;

// Evaluates a sheet handed in as pieces of any size (Feed, then Finish),
// writing the results to `sink` as rows are complete. Throws ESheetError
// for a sheet it cannot evaluate (what was written so far is then no results
// file and must be dropped), and whatever the sink throws.
class SheetEvaluator {
public:
    SheetEvaluator(SheetOptions options, ConfigurationSource configurations, ResultSink sink);
    ~SheetEvaluator();
    SheetEvaluator(const SheetEvaluator&) = delete;
    SheetEvaluator& operator=(const SheetEvaluator&) = delete;

    void Feed(std::string_view bytes);
    // Ends the sheet: an empty sheet throws ESheetError, line 1.
    void Finish();

    const SheetSummary& Summary() const;
    const std::vector<SheetRow>& Rows() const;  // with keepRows

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The whole sheet at once, for a front end that holds it in memory.
struct SheetResults {
    std::string results;
    SheetSummary summary;
    std::vector<SheetRow> rows;
};
SheetResults EvaluateSheet(std::string_view sheet, const SheetOptions& options,
                           const ConfigurationSource& configurations);

// Whether a `kind` cell names a quality-control sample: neither empty nor
// "sample", trimmed, in any case.
//   "" -> false   " Sample " -> false   "blank" -> true   "CONTROL" -> true
bool IsQualityControlKind(std::string_view kind);

// The configuration files the rows used, each once, in the order the rows
// first name them.
std::vector<std::string> UsedConfigurations(const std::vector<SheetRow>& rows);

// SheetOptions::reportColumns as a front end's field holds them: names
// separated by commas, each trimmed (TrimmedCell), empty ones left out.
//   " tap, ,Sampler " -> {"tap", "Sampler"}
std::vector<std::string> ReportColumnNames(std::string_view typed);

}  // namespace radon
