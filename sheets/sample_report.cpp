#include "sheets/sample_report.h"

#include <optional>
#include <string_view>
#include <vector>

#include "arithmetic/extended.h"
#include "arithmetic/number_text.h"
#include "calculation/calculation.h"
#include "calculation/constants.h"
#include "sheets/cell_text.h"
#include "sheets/html_text.h"
#include "sheets/report_issuer.h"
#include "sheets/sample_time.h"

namespace radon {

namespace {

// The colours are named once, for light paper and screens; a dark
// preference swaps them on screen only (paper stays light), keeping every
// standing's colour at 4.5:1 or more against its background. Forced colours
// (a high-contrast theme) draw the chart in the theme's own colours, and the
// marks keep their shapes there.
constexpr std::string_view Style = R"(
:root { color-scheme: light dark; --text: #111; --quiet: #333; --note: #555; --page: #fff;
  --head: #eee; --rule: #bbb; --grid: #ddd; --band: #f5f5f5; --tick: #444;
  --above: #a50f15; --below: #08519c; --unclear: #8c4a00; --unclear-mark: #d06d00; --halo: #fff; }
@media screen and (prefers-color-scheme: dark) {
  :root { --text: #ececec; --quiet: #d0d0d0; --note: #c4c4c4; --page: #161616;
    --head: #2b2b2b; --rule: #5a5a5a; --grid: #3a3a3a; --band: #1f1f1f; --tick: #d0d0d0;
    --above: #ff8f8f; --below: #8fbaff; --unclear: #f0aa50; --unclear-mark: #f0aa50; --halo: #161616; }
}
@media print { :root { color-scheme: light; } }
/* The table keeps within the body's width, on a wide screen as on paper
   (186 mm between the margins): its cells wrap rather than run past the
   edge. (Selectors as specific as the rules below, which would win
   otherwise.) */
table.results { font-size: 8pt; }
table.results td.number { white-space: normal; }
table.results td.inputs { font-size: 7.5pt; }
/* A time may wrap between its date and its clock time, never inside the
   date. */
td.time span { white-space: nowrap; }
@media print {
  html body { margin: 0; max-width: none; font-size: 9pt; }
  table.results { font-size: 7.5pt; }
  table.results th, table.results td { padding: .2em .25em; }
  table.results td.inputs { font-size: 7pt; }
}
@page { size: A4; margin: 14mm 12mm; }
html { background: var(--page); color: var(--text); }
body { font: 10pt/1.35 "DejaVu Sans", "Liberation Sans", Arial, sans-serif; margin: 1.5em auto; max-width: 190mm; }
h1 { font-size: 16pt; margin: 0 0 .3em; }
h2 { font-size: 12pt; margin: 1.4em 0 .4em; break-after: avoid; }
.meta { margin: 0 0 1em; color: var(--quiet); }
.meta div { margin: .1em 0; }
table { border-collapse: collapse; width: 100%; }
thead { display: table-header-group; }
tr { break-inside: avoid; }
th, td { border-bottom: 1px solid var(--rule); padding: .25em .45em; text-align: left; vertical-align: top; }
th { background: var(--head); font-weight: 600; }
td.number { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
td.above { color: var(--above); font-weight: 600; }
td.below { color: var(--below); }
td.unclear { color: var(--unclear); font-weight: 600; }
td.inputs { color: var(--quiet); }
td.inputs span { white-space: nowrap; }
.note { color: var(--note); font-size: 9pt; }
svg.chart { display: block; width: 100%; height: auto; margin: .4em 0 1em; break-inside: avoid; }
svg .grid { stroke: var(--grid); stroke-width: 1; }
svg .band { fill: var(--band); }
svg .tick, svg .unit { font-size: 10px; text-anchor: middle; fill: var(--tick); }
svg .unit { text-anchor: end; }
svg .label { font-size: 11px; text-anchor: end; fill: var(--text); }
svg .mark .bar { stroke-width: 1.6; }
svg .mark .point { stroke: var(--halo); stroke-width: 1; }
svg .above .bar { stroke: var(--above); } svg .above .point { fill: var(--above); }
svg .below .bar { stroke: var(--below); } svg .below .point { fill: var(--below); }
svg .unclear .bar { stroke: var(--unclear-mark); } svg .unclear .point { fill: var(--unclear-mark); }
svg .level { stroke: var(--above); stroke-width: 1.5; stroke-dasharray: 5 3; }
svg .level-label { font-size: 10px; fill: var(--above); text-anchor: middle; font-weight: 600; }
svg .level-label.at-end { text-anchor: end; } svg .level-label.at-start { text-anchor: start; }
.legend { break-after: avoid; }  /* the legend stays with its chart */
.legend { display: flex; flex-wrap: wrap; gap: .2em 1.2em; }
.legend span { white-space: nowrap; }
.legend span.key { white-space: normal; }
.legend i { font-style: normal; margin-right: .3em; }
.legend i.above { color: var(--above); } .legend i.below { color: var(--below); }
.legend i.unclear { color: var(--unclear-mark); }
.issuer { margin: 0 0 .8em; color: var(--quiet); }
.issuer .lab { font-size: 12pt; font-weight: 600; color: var(--text); }
table.signatures { margin-top: 6em; break-inside: avoid; }
table.signatures td { border: 0; padding: 0; }
/* The line's colour twice: Qt's rich text, which lays the report out on the
   desktop, knows no custom properties and keeps the first. */
table.signatures td.sign { width: 45%; border-top: 1px solid #111; border-top-color: var(--text);
  padding-top: .3em; font-size: 9pt; }
footer { margin-top: 1.5em; font-size: 8.5pt; color: var(--quiet); border-top: 1px solid var(--rule); padding-top: .5em; }
footer h2 { font-size: 9pt; margin: 0 0 .3em; }
@media (forced-colors: active) {
  svg .tick, svg .unit, svg .label, svg .level-label { fill: CanvasText; }
  svg .grid { stroke: GrayText; }
  svg .band { fill: none; }
  svg .mark .bar, svg .level { stroke: CanvasText; }
  svg .mark .point { fill: CanvasText; stroke: Canvas; }
  .legend i { color: CanvasText; }
}
/* A screen narrower than the table: each sample becomes a block of labelled
   lines, so that nothing is cut off or needs sideways scrolling. Paper keeps
   the table. */
@media screen and (max-width: 50em) {
  body { margin: 1em .75em; }
  table.results, .results tbody, .results tr, .results td { display: block; }
  .results thead { display: none; }
  .results tr { border-bottom: 1px solid var(--rule); padding: .35em 0; }
  .results td { border: 0; padding: .1em 0; display: grid; grid-template-columns: minmax(7em, 45%) 1fr; gap: .6em; }
  .results td.number { text-align: left; white-space: normal; }
  .results td::before { content: attr(data-label); color: var(--quiet); font-weight: normal; }
  .results td:first-child { display: block; font-weight: 600; }
}
)";

// What the report writes after a detection limit above the required one.
constexpr std::string_view AboveRequiredText = "<br>above the required detection limit";

// The headings of the columns a sheet may not have.
constexpr std::size_t LimitsHeading = 7;
constexpr std::size_t LocationHeading = 8;
constexpr std::size_t InputsHeading = 9;
constexpr std::size_t DetailsHeading = 10;

// The inputs behind a result as the evaluation read them (a configuration's
// as OPEN shows them), in the order of the column's heading; each kept
// whole on a line.
std::string InputsText(const SheetRow& row) {
    const auto input = [](std::string_view symbol, const std::string& text) {
        return "<span>" + std::string(symbol) + " " + Isolated(text) + "</span>";
    };
    std::string reading = Isolated(row.airConcentration);
    if (!TrimmedCell(row.uAirConcentration).empty()) {
        reading += " ± " + Isolated(TrimmedCell(row.uAirConcentration));
    }
    return input("Vw", row.waterVolume) + " " + input("Va", row.airVolume) + " " +
           input("c", row.correction) + " " + input("T", row.waterTemperature) + " <span>Ca " +
           reading + "</span>";
}

// The further columns a lab has the report show, each a line of its name
// and the sample's cell.
std::string DetailsText(const std::vector<std::string>& columns, const SheetRow& row) {
    std::string text;
    for (std::size_t at = 0; at < columns.size() && at < row.reportCells.size(); ++at) {
        text += "<div>" + Escaped(columns[at]) + ": " + Isolated(row.reportCells[at]) + "</div>";
    }
    return text;
}

// A limit as the results write it, or a dash where the row gives none.
std::string LimitText(const std::optional<double>& limit, char separator) {
    if (!limit) return "–";
    return NumberToText(*limit, ConcentrationPrecision, ConcentrationDecimals, separator);
}

// The one offset from UTC the report writes its times in: that of the
// first time the sheet gives, so that a day's sheet reads as the lab wrote
// it; none when no evaluated row has times.
std::optional<std::int64_t> ReportZone(const std::vector<ChartSample>& evaluated) {
    for (const ChartSample& sample : evaluated) {
        for (const std::string* text : {&sample.row->sampledAt, &sample.row->analysedAt}) {
            if (TrimmedCell(*text).empty()) continue;
            try {
                return ReadSampleInstant(*text).offset;
            } catch (const Exception&) {
                // Evaluated rows' times have been read; this is not reached.
            }
        }
    }
    return std::nullopt;
}

// A time as the report writes it, in the report's zone, its date kept on
// one line: "<span>2026-03-02</span> 07:40".
std::string TimeText(const std::string& text, const std::optional<std::int64_t>& zone) {
    if (TrimmedCell(text).empty() || !zone) return {};
    try {
        const std::string shown = WallTimeText(ReadSampleInstant(text).seconds, *zone);
        const std::size_t space = shown.find(' ');
        return "<span>" + shown.substr(0, space) + "</span> " + shown.substr(space + 1);
    } catch (const Exception&) {
        return Isolated(text);
    }
}

std::string UncertainInputsText(const std::vector<std::string>& columns) {
    std::string text;
    for (const std::string& column : columns) {
        if (!text.empty()) text += ", ";
        text += "<code>" + Escaped(column) + "</code>";
    }
    return text;
}

}  // namespace

bool NotDetected(const SheetRow& row) {
    return row.decisionThreshold && row.concentration < *row.decisionThreshold;
}

std::string SheetReport(const SheetSummary& summary, const std::vector<SheetRow>& rows,
                        const ReportOptions& options) {
    const char separator = summary.decimalSeparator;
    std::vector<ChartSample> evaluated;
    std::vector<const SheetRow*> failed;
    bool anyAtAnalysis = false, anyAtSampling = false;
    for (const SheetRow& row : rows) {
        if (!row.error.empty()) {
            failed.push_back(&row);
            continue;
        }
        evaluated.push_back({&row, CompareWithLevel(row.concentration, row.expandedUncertainty,
                                                    options.referenceLevel)});
        (row.decayCorrected ? anyAtSampling : anyAtAnalysis) = true;
    }
    const std::string when = anyAtSampling && !anyAtAnalysis   ? "at sampling"
                             : anyAtAnalysis && !anyAtSampling ? "at analysis"
                                                               : "at sampling (*: at analysis)";

    const std::optional<std::int64_t> zone = ReportZone(evaluated);

    const ReportIssue issue{options.lab, options.reportNumber, options.client,
                            options.madeAt.substr(0, options.madeAt.find(' '))};
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
        "'unsafe-inline'\">\n<meta name=\"viewport\" content=\"width=device-width, "
        "initial-scale=1\">\n<title>Radon in water: " +
        Escaped(options.sheetName) + "</title>\n<style>" + std::string(Style) + "</style>\n" +
        PrintedPageStyle(issue) + "</head>\n<body>\n";
    // One main part a reader can jump to, its headings in order; the
    // footnote is the page's footer.
    html += "<main>\n" + IssuerHeading(options.lab) +
            "<h1>Radon in water: sample results</h1>\n<div class=\"meta\">\n" + IssueLines(issue);
    html += "<div>Sheet: <strong>" + Isolated(options.sheetName) + "</strong></div>\n";
    html += "<div>Made: " + Escaped(options.madeAt) + " by " + Escaped(options.maker) + " " +
            Escaped(options.programVersion) + "</div>\n";
    html += "<div>Samples: " + IntegerText(static_cast<long long>(evaluated.size())) +
            " evaluated, " + IntegerText(static_cast<long long>(failed.size())) +
            " failed. Reference level: <strong>" + Escaped(options.referenceLevelText) +
            " Bq/L</strong>.</div>\n";
    html +=
        "<div>Concentrations " +
        std::string(anyAtSampling ? "decay-corrected to the time of sampling"
                                  : "at the time of analysis (no decay correction)") +
        "; uncertainties " +
        (summary.uncertainInputs.empty() ? std::string("not given")
                                         : "from " + UncertainInputsText(summary.uncertainInputs)) +
        ".</div>\n";
    if (zone) html += "<div>Times in " + OffsetText(*zone) + ".</div>\n";
    if (summary.limitColumns) {
        html += "<div>Required detection limit: <strong>" +
                Escaped(options.requiredDetectionLimitText) + " Bq/L</strong> (" +
                Escaped(options.requiredDetectionLimitSource) + ").</div>\n";
    }
    html += "</div>\n";

    // Each cell but the sample's names its column too: a narrow screen shows
    // a sample as its name over labelled lines instead of columns.
    const std::string headings[] = {"Sample",
                                    "Sampled at",
                                    "Analysed at",
                                    "Concentration at analysis (Bq/L)",
                                    "Concentration " + when + " ± U (k = 2), Bq/L",
                                    "pCi/L",
                                    "Against " + Escaped(options.referenceLevelText) + " Bq/L",
                                    "DT / DL, Bq/L",
                                    "Location",
                                    "Inputs: Vw, Va (ml), c, T (°C), Ca ± u (Bq/m³)",
                                    "Details"};
    // The columns in the order they stand: where and from what a result
    // comes next to its sample, so a printed report traces each one alone.
    // The location and the limits only where the sheet has them.
    std::vector<std::size_t> order = {0};
    if (summary.locationColumn) order.push_back(LocationHeading);
    if (!summary.reportColumns.empty()) order.push_back(DetailsHeading);
    // One at a time: GCC 12 at -O3 misreports an insert of a list here as
    // writing out of bounds (-Warray-bounds).
    for (const std::size_t column :
         {std::size_t{InputsHeading}, std::size_t{1}, std::size_t{2}, std::size_t{3},
          std::size_t{4}, std::size_t{5}, std::size_t{6}}) {
        order.push_back(column);
    }
    if (summary.limitColumns) order.push_back(LimitsHeading);
    html += "<h2>Results</h2>\n<table class=\"results\">\n<thead><tr>";
    for (const std::size_t column : order) html += "<th>" + headings[column] + "</th>";
    html += "</tr></thead>\n<tbody>\n";
    const auto cell = [&headings](std::size_t column, const std::string& cls,
                                  const std::string& text) {
        return "<td" + (cls.empty() ? std::string() : " class=\"" + cls + "\"") + " data-label=\"" +
               headings[column] + "\">" + text + "</td>";
    };
    for (const ChartSample& sample : evaluated) {
        const SheetRow& row = *sample.row;
        const RoundedResult rounded =
            GumRounded(row.concentration, row.expandedUncertainty, separator);
        const Extended picocurieUncertainty =
            CheckedDivide(row.expandedUncertainty, BecquerelsPerPicocurie);
        const RoundedResult picocuries =
            GumRounded(row.picocuriesPerLitre, picocurieUncertainty.ToDouble(), separator);
        const std::string mark = row.decayCorrected || !anyAtSampling ? "" : " *";
        const bool detected = !summary.limitColumns || !NotDetected(row);
        html += "<tr class=\"sample\"><td>" + Isolated(row.sample) + "</td>";
        if (summary.locationColumn) html += cell(LocationHeading, "", Isolated(row.location));
        if (!summary.reportColumns.empty()) {
            html += cell(DetailsHeading, "details", DetailsText(summary.reportColumns, row));
        }
        html += cell(InputsHeading, "inputs", InputsText(row)) +
                cell(1, "time", TimeText(row.sampledAt, zone)) +
                cell(2, "time", TimeText(row.analysedAt, zone)) +
                cell(3, "number", Escaped(row.waterConcentration)) +
                cell(4, "number",
                     (detected ? rounded.value + " ± " + rounded.uncertainty
                               : Escaped(NotDetectedWords)) +
                         mark) +
                cell(5, "number", picocuries.value + " ± " + picocuries.uncertainty) +
                cell(6, ComparisonClass(sample.comparison), ComparisonWord(sample.comparison));
        if (summary.limitColumns) {
            const bool aboveRequired =
                row.detectionLimit && *row.detectionLimit > options.requiredDetectionLimit;
            html += cell(LimitsHeading, aboveRequired ? "number above" : "number",
                         LimitText(row.decisionThreshold, separator) + " / " +
                             LimitText(row.detectionLimit, separator) +
                             (aboveRequired ? std::string(AboveRequiredText) : std::string()));
        }
        html += "</tr>\n";
    }
    html += "</tbody>\n</table>\n";

    html += ReportChart(evaluated, {options.referenceLevel, options.referenceLevelText}, separator);

    if (!failed.empty()) {
        html += "<h2>Rows that failed</h2>\n<ul class=\"failed\">\n";
        for (const SheetRow* row : failed) {
            html += "<li>Line " + IntegerText(static_cast<long long>(row->line)) + ", sample " +
                    Isolated(row->sample) + ": " + Isolated(row->error) + "</li>\n";
        }
        html += "</ul>\n";
    }
    html += SignatureLines(issue) + "</main>\n";

    html +=
        "<footer>\n<h2>How the results are calculated</h2>\n<p>Method: emanometry, the "
        "water sample degassed into a radon monitor's closed air loop, whose reading gives the "
        "water's concentration by the model below.</p>\n<p>Model: Cw = Ca · F / (" +
        std::string(LitresPerCubicMetreDecimal) +
        " · c) with F = k + Va/Vw and the distribution coefficient k = " +
        std::string(CoefficientAmplitudeDecimal) + " · e^(−T/" +
        std::string(TemperatureScaleDecimal) + " °C) + " + std::string(CoefficientFloorDecimal) +
        " (Ca the monitor's concentration in Bq/m³, Va and Vw the air and water volumes, c the "
        "correction, T the water temperature). Decay to the time of sampling: Cs = Cw · "
        "e^(λ·Δt), λ = ln 2 / T½, T½ = " +
        std::string(HalfLifeDaysDecimal) +
        " d (radon-222), Δt from sampling to analysis. 1 pCi = " +
        std::string(BecquerelsPerPicocurieDecimal) + " Bq.</p>\n" +
        std::string(summary.configurationsUsed
                        ? "<p>Volumes and corrections a configuration file supplied are used as "
                          "the calculator's OPEN shows them: the volumes in whole millilitres, "
                          "the correction to two decimals.</p>\n"
                        : "") +
        "<p>Uncertainty: first-order propagation for uncorrelated inputs (GUM), standard "
        "uncertainties (k = 1) of the inputs as given in the sheet, a missing one counted as "
        "0; U = 2 · u (k = 2, a coverage probability of about 95 %), rounded to two significant "
        "digits, the result to the same "
        "decimal place. The uncertainties of the times and of the half-life are neglected. A "
        "result is above or below the reference level when the whole interval ± U lies on "
        "that side, otherwise not distinguishable from it.</p>\n";
    if (summary.limitColumns) {
        html +=
            "<p>Characteristic limits (ISO 11929): the decision threshold (DT) and the detection "
            "limit (DL) of the monitor's reading, as the sheet gives them in Bq/m³, become the "
            "water's with w = F · D / (" +
            std::string(LitresPerCubicMetreDecimal) +
            " · c) (D = 1 without the times) and u_rel²(w) = u_rel²(F) + u_rel²(c): DT = DT* · w, "
            "DL = DL* · w / (1 − k² · u_rel²(w)), k = 1.645 (α = β = 5 %); where k · u_rel(w) ≥ 1 "
            "there is no DL. A result below its DT "
            "reads not detected; a DL above the required " +
            Escaped(options.requiredDetectionLimitText) + " Bq/L is marked.</p>\n";
    }
    html += "</footer>\n</body>\n</html>\n";
    return html;
}

}  // namespace radon
