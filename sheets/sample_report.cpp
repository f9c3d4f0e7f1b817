#include "sheets/sample_report.h"

#include <string_view>

#include "arithmetic/extended.h"
#include "arithmetic/number_text.h"
#include "calculation/constants.h"
#include "sheets/html_text.h"

namespace radon {

namespace {

constexpr std::string_view Style = R"(
@page { size: A4; margin: 14mm 12mm; }
body { font: 10pt/1.35 "DejaVu Sans", "Liberation Sans", Arial, sans-serif; color: #111; margin: 1.5em auto; max-width: 190mm; }
h1 { font-size: 16pt; margin: 0 0 .3em; }
h2 { font-size: 12pt; margin: 1.4em 0 .4em; break-after: avoid; }
.meta { margin: 0 0 1em; color: #333; }
.meta div { margin: .1em 0; }
table { border-collapse: collapse; width: 100%; }
thead { display: table-header-group; }
tr { break-inside: avoid; }
th, td { border-bottom: 1px solid #bbb; padding: .25em .45em; text-align: left; vertical-align: top; }
th { background: #eee; font-weight: 600; }
td.number { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
td.above { color: #a50f15; font-weight: 600; }
td.below { color: #08519c; }
td.unclear { color: #8c4a00; font-weight: 600; }
.note { color: #555; font-size: 9pt; }
svg.chart { display: block; width: 100%; height: auto; margin: .4em 0 1em; break-inside: avoid; }
svg .grid { stroke: #ddd; stroke-width: 1; }
svg .band { fill: #f5f5f5; }
svg .tick, svg .unit { font-size: 10px; text-anchor: middle; fill: #444; }
svg .unit { text-anchor: end; }
svg .label { font-size: 11px; text-anchor: end; fill: #111; }
svg .mark .bar { stroke-width: 1.6; }
svg .mark circle { stroke: #fff; stroke-width: 1; }
svg .above .bar { stroke: #a50f15; } svg .above circle { fill: #a50f15; }
svg .below .bar { stroke: #08519c; } svg .below circle { fill: #08519c; }
svg .unclear .bar { stroke: #d06d00; } svg .unclear circle { fill: #d06d00; }
svg .level { stroke: #a50f15; stroke-width: 1.5; stroke-dasharray: 5 3; }
svg .level-label { font-size: 10px; fill: #a50f15; text-anchor: middle; font-weight: 600; }
.legend span { margin-right: 1.2em; white-space: nowrap; }
.legend i { display: inline-block; width: .8em; height: .8em; border-radius: 50%; margin-right: .3em; vertical-align: -0.05em; }
footer { margin-top: 1.5em; font-size: 8.5pt; color: #333; border-top: 1px solid #bbb; padding-top: .5em; }
)";

std::string UncertainInputsText(const std::vector<std::string>& columns) {
    std::string text;
    for (const std::string& column : columns) {
        if (!text.empty()) text += ", ";
        text += "<code>" + Escaped(column) + "</code>";
    }
    return text;
}

}  // namespace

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

    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
        "'unsafe-inline'\">\n<meta name=\"viewport\" content=\"width=device-width, "
        "initial-scale=1\">\n<title>Radon in water: " +
        Escaped(options.sheetName) + "</title>\n<style>" + std::string(Style) +
        "</style>\n</head>\n<body>\n";
    html += "<h1>Radon in water: sample results</h1>\n<div class=\"meta\">\n";
    html += "<div>Sheet: <strong>" + Escaped(options.sheetName) + "</strong></div>\n";
    html += "<div>Made: " + Escaped(options.madeAt) + " by radon-in-water-cli " +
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
        ".</div>\n</div>\n";

    html +=
        "<h2>Results</h2>\n<table>\n<thead><tr><th>Sample</th><th>Sampled at</th>"
        "<th>Analysed at</th><th>Window's concentration (Bq/L, at analysis)</th>"
        "<th>Concentration " +
        when + " ± U (k = 2), Bq/L</th><th>pCi/L</th><th>Against " +
        Escaped(options.referenceLevelText) + " Bq/L</th></tr></thead>\n<tbody>\n";
    for (const ChartSample& sample : evaluated) {
        const SheetRow& row = *sample.row;
        const RoundedResult rounded =
            GumRounded(row.concentration, row.expandedUncertainty, separator);
        const Extended picocurieUncertainty =
            CheckedDivide(row.expandedUncertainty, BecquerelsPerPicocurie);
        const RoundedResult picocuries =
            GumRounded(row.picocuriesPerLitre, picocurieUncertainty.ToDouble(), separator);
        const std::string mark = row.decayCorrected || !anyAtSampling ? "" : " *";
        html += "<tr class=\"sample\"><td>" + Escaped(row.sample) + "</td><td>" +
                Escaped(row.sampledAt) + "</td><td>" + Escaped(row.analysedAt) +
                "</td><td class=\"number\">" + Escaped(row.waterConcentration) +
                "</td><td class=\"number\">" + rounded.value + " ± " + rounded.uncertainty + mark +
                "</td><td class=\"number\">" + picocuries.value + " ± " + picocuries.uncertainty +
                "</td><td class=\"" + ComparisonClass(sample.comparison) + "\">" +
                ComparisonWord(sample.comparison) + "</td></tr>\n";
    }
    html += "</tbody>\n</table>\n";

    html += ReportChart(evaluated, {options.referenceLevel, options.referenceLevelText}, separator);

    if (!failed.empty()) {
        html += "<h2>Rows that failed</h2>\n<ul class=\"failed\">\n";
        for (const SheetRow* row : failed) {
            html += "<li>Line " + IntegerText(static_cast<long long>(row->line)) + ", sample " +
                    Escaped(row->sample) + ": " + Escaped(row->error) + "</li>\n";
        }
        html += "</ul>\n";
    }

    html += "<footer>\n<p>Model: Cw = Ca · F / (" + std::string(LitresPerCubicMetreDecimal) +
            " · c) with F = k + Va/Vw and the distribution coefficient k = " +
            std::string(CoefficientAmplitudeDecimal) + " · e^(−T/" +
            std::string(TemperatureScaleDecimal) + " °C) + " +
            std::string(CoefficientFloorDecimal) +
            " (Ca the monitor's concentration in Bq/m³, Va and Vw the air and water volumes, c the "
            "correction, T the water temperature). Decay to the time of sampling: Cs = Cw · "
            "e^(λ·Δt), λ = ln 2 / T½, T½ = " +
            std::string(HalfLifeDaysDecimal) +
            " d (radon-222), Δt from sampling to analysis. 1 pCi = " +
            std::string(BecquerelsPerPicocurieDecimal) +
            " Bq.</p>\n"
            "<p>Uncertainty: first-order propagation for uncorrelated inputs (GUM), standard "
            "uncertainties (k = 1) of the inputs as given in the sheet, a missing one counted as "
            "0; U = 2 · u (k = 2), rounded to two significant digits, the result to the same "
            "decimal place. The uncertainties of the times and of the half-life are neglected. A "
            "result is above or below the reference level when the whole interval ± U lies on "
            "that side, otherwise not distinguishable from it.</p>\n</footer>\n</body>\n</html>\n";
    return html;
}

}  // namespace radon
