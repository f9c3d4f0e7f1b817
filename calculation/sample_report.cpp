/*
 * Turns evaluated sample rows into one self-contained HTML page: a results table, a chart drawn as
 * inline SVG, a list of failed rows and a footer that states the model. SheetReport first splits
 * the rows by whether they carry an error and has each good row compared with the reference level.
 * Table and chart then draw on that one list and round through GumRounded, so they show the same
 * figures and verdicts. The chart is cut into panels that share a single scale, computed over all
 * good rows before the first panel is drawn. Text taken from the sheet or the options passes
 * through Escaped on its way into the page.
 */
#include "calculation/sample_report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "calculation/calculation.h"
#include "calculation/constants.h"
#include "calculation/extended.h"
#include "calculation/number_text.h"
#include "calculation/sample_evaluation.h"

namespace radon {

// How the report names a comparison, in words and as the class its colour
// hangs on.
namespace {
// Both pointers refer to string literals, so they stay valid for the whole run and nobody frees
// them.
struct ComparisonNames {
    const char *word, *cssClass;
};
// The class names are also selectors in Style, for table cells and chart marks alike, so renaming
// one means changing both places. The switch has no default, which lets a compiler warn when an
// enumerator is added; a value it does not handle reads as not distinguishable.
ComparisonNames NamesOf(LevelComparison comparison) {
    switch (comparison) {
        case LevelComparison::Above:
            return {"above", "above"};
        case LevelComparison::Below:
            return {"below", "below"};
        case LevelComparison::NotDistinguishable:
            break;
    }
    return {"not distinguishable", "unclear"};
}
}  // namespace

const char* ComparisonWord(LevelComparison comparison) { return NamesOf(comparison).word; }
const char* ComparisonClass(LevelComparison comparison) { return NamesOf(comparison).cssClass; }

namespace {

// The footer of the report says "two significant digits" in words, so a change here needs a change
// there.
constexpr int UncertaintyDigits = 2;

// The chart's geometry, in the SVG's own units (about a pixel on screen;
// the drawing scales to the page's width).
constexpr int ChartWidth = 720;
// Right edge of the sample names, which the style sheet anchors at their end; the plot starts 10
// units further right.
constexpr int LabelWidth = 170;
constexpr int PlotLeft = LabelWidth + 10;
// With PlotLeft at 180 this makes the plot 520 units wide. The margin on the right leaves room for
// half of the last tick's centred label.
constexpr int PlotRight = ChartWidth - 20;
constexpr int RowHeight = 16;
constexpr int AxisTop = 30;
// Has to hold what ChartPanel writes below the plot: tick labels 14 units down, the level's label
// 28 down and the unit 30 down.
constexpr int AxisBottom = 34;
constexpr int MarkRadius = 4;
// A target for ScaleFor, not a cap: widening the ends to whole steps can add a tick. From -1 to 99
// the step is 20 and the axis runs from -20 to 120 - 20 = 100, which is 7 ticks.
constexpr int TickCount = 6;
constexpr std::size_t LabelCharacters = 24;

// A long long needs at most 20 characters with its sign, so the buffer cannot run out and the
// error code is not looked at. std::to_chars ignores the locale, which keeps grouping marks out of
// the SVG coordinates.
std::string IntegerText(long long value) {
    char buffer[24];
    const auto end = std::to_chars(std::begin(buffer), std::end(buffer), value).ptr;
    return {buffer, end};
}

// Appends the parts in order, without the temporaries a chain of + makes.
void Append(std::string& to, std::initializer_list<std::string_view> parts) {
    // The parts may view temporaries of the calling expression, which live until the call returns,
    // so they must not be kept. None may view `to` itself, because growing it can move its
    // characters.
    for (const std::string_view part : parts) to += part;
}

// Builds a new string in one pass, so the ampersand of a replacement is not escaped again. Call it
// once per text: a second call would escape the first one's output.
std::string Escaped(std::string_view text) {
    std::string escaped;
    for (const char character : text) {
        switch (character) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            default:
                escaped += character;
        }
    }
    return escaped;
}

// Rounds a normal double's magnitude half-up at `decimals` places (negative:
// to tens, hundreds, ...), on its 18-digit expansion, and writes it in fixed
// form. Returns the text and the number of significant digits it kept.
std::pair<std::string, int> RoundedAt(double value, int decimals, char decimalSeparator) {
    // The expansion is of the magnitude; the sign is put back at the very end from `value`.
    const DecimalExpansion expansion = DecimalExpansionOf(value);
    std::string digits = expansion.digits;
    int exponent = expansion.exponent;  // |value| = 0.digits * 10^exponent
    // Number of leading digits that survive. 12.345 at 1 decimal has exponent 2, so 3 digits stay:
    // "123". 0.004 at 1 decimal has exponent -2, giving -1: even its first digit lies beyond the
    // one that decides the rounding, so the result is zero.
    const int kept = exponent + decimals;
    if (kept < 0) {
        digits.clear();
    } else {
        // With `kept` at or past the end of the expansion there is no digit to round on, and the
        // test on the size keeps the index in range.
        const bool up = static_cast<std::size_t>(kept) < digits.size() &&
                        digits[static_cast<std::size_t>(kept)] >= '5';
        digits.resize(std::min(digits.size(), static_cast<std::size_t>(kept)));
        if (up) {
            std::size_t at = digits.size();
            while (at > 0 && digits[at - 1] == '9') digits[--at] = '0';
            // Every kept digit was a 9, or none was kept. 0.996 at 2 decimals goes from "99" to
            // "00" and then "100" with exponent 1; 0.6 at 0 decimals goes from "" to "1".
            if (at == 0) {
                digits.insert(digits.begin(), '1');
                ++exponent;
            } else {
                ++digits[at - 1];
            }
        }
    }
    // The integer the kept digits make, scaled by 10^-decimals.
    std::string integer = digits;
    // Leading zeros do not count, and a value rounded away gives 0. A carry shows up here as one
    // digit more than was asked for, which is how GumRounded notices it.
    const int significant =
        static_cast<int>(integer.size() - std::min(integer.size(), integer.find_first_not_of('0')));
    // Uses the exponent after a possible carry. Zeros are needed only where the value reaches
    // further than the 18 digits of the expansion.
    const int integerDigits = exponent + decimals;  // digits left of the scaled point
    while (static_cast<int>(integer.size()) < integerDigits) integer += '0';
    if (integer.find_first_not_of('0') == std::string::npos) integer = "0";
    std::string text;
    if (decimals <= 0) {
        // Puts back the places that were rounded off: 347 at -1 decimals is "35" here and becomes
        // "350". A zero stays a single "0".
        for (int i = 0; i < -decimals && integer != "0"; ++i) integer += '0';
        text = integer;
    } else {
        while (integer.size() <= static_cast<std::size_t>(decimals)) integer.insert(0, "0");
        // The integer has been padded to more than `decimals` digits, so at least one stands
        // before the separator: "35" at 3 decimals is padded to "0035" and split into 0 and 035.
        text = integer.substr(0, integer.size() - static_cast<std::size_t>(decimals)) +
               decimalSeparator +
               integer.substr(integer.size() - static_cast<std::size_t>(decimals));
    }
    // A small negative value can round to nothing but zeros; this keeps it from being written as
    // "-0.0".
    const bool zero =
        text.find_first_not_of(std::string("0") + decimalSeparator) == std::string::npos;
    if (value < 0 && !zero) text.insert(0, "-");
    return {text, significant};
}

// A label that fits its column: long names are cut, with an ellipsis, at a
// character boundary.
std::string ShortLabel(const std::string& text) {
    // Counts UTF-8 characters, not bytes: a byte of the form 10xxxxxx continues a character and is
    // skipped. The cut falls just before the first byte of character 25, so no character is split.
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
        if (++characters > LabelCharacters) return text.substr(0, at) + "…";
    }
    return text;
}

// A scale from `low` to `high` on round ticks (1, 2 or 5 times a power of ten).
struct Scale {
    // `high` must differ from `low`, since X divides by their distance; ScaleFor sees to that for
    // an empty range.
    double low = 0, high = 1, step = 1;
    int decimals = 0;

    // Maps a value linearly to a whole x coordinate. On a scale from 0 to 100, the value 50 gives
    // 180 + 260 = 440. Values outside the scale are not clamped and would land outside the plot.
    int X(double value) const {
        const double fraction = (value - low) / (high - low);
        return PlotLeft + static_cast<int>(std::lround(fraction * (PlotRight - PlotLeft)));
    }
};

// Takes the smallest round step that is at least a fifth of the range, then moves both ends
// outward to multiples of it. From -3 to 130 a fifth is 26.6, so the step is 50 and the axis runs
// from -50 to 150.
Scale ScaleFor(double low, double high) {
    Scale scale;
    // An empty range would make the logarithm below minus infinity and X divide by zero.
    if (!(high > low)) high = low + 1;
    const double raw = (high - low) / (TickCount - 1);
    int power = static_cast<int>(std::floor(std::log10(raw)));
    const double unit = std::pow(10.0, power);
    double step = unit;
    for (const double multiple : {1.0, 2.0, 5.0, 10.0}) {
        step = multiple * unit;
        if (step >= raw) break;
    }
    // The multiple 10 moves the step up one power of ten, so it needs one decimal less: a raw step
    // of 0.08 has power -2, becomes 0.1 and is labelled with 1 decimal.
    if (step >= 10 * unit) ++power;
    scale.step = step;
    scale.decimals = std::max(0, -power);
    scale.low = std::floor(low / step) * step;
    scale.high = std::ceil(high / step) * step;
    return scale;
}

// `row` points into the vector handed to SheetReport and owns nothing, so that vector must stay
// unchanged while the report is built.
struct Evaluated {
    const SheetRow* row;
    LevelComparison comparison;
};

// Draws the samples from `from` up to but not including `to`. SVG paints in document order, so the
// grid lies behind the marks and the dashed level line, written last, lies over them.
std::string ChartPanel(const std::vector<Evaluated>& samples, std::size_t from, std::size_t to,
                       const Scale& scale, const ReportOptions& options, char separator) {
    const int plotTop = AxisTop;
    const int plotBottom = plotTop + static_cast<int>(to - from) * RowHeight;
    const int height = plotBottom + AxisBottom;
    std::string svg = "<svg class=\"chart\" role=\"img\" viewBox=\"0 0 " + IntegerText(ChartWidth) +
                      " " + IntegerText(height) + "\">\n";
    // Positions count from 0 but the title counts from 1; as `to` is exclusive, it is already the
    // number of the last sample shown.
    svg += "<title>Concentration of samples " + IntegerText(static_cast<long long>(from) + 1) +
           " to " + IntegerText(static_cast<long long>(to)) + " with ± U (k = 2) against " +
           Escaped(options.referenceLevelText) + " Bq/L</title>\n";
    // Grid and ticks, at the top and the bottom so a tall panel reads at either end.
    for (double tick = scale.low; tick <= scale.high + scale.step / 2; tick += scale.step) {
        const std::string x = IntegerText(scale.X(tick));
        const std::string label =
            NumberToText(tick, ConcentrationPrecision, scale.decimals, separator);
        Append(svg, {"<line class=\"grid\" x1=\"", x, "\" x2=\"", x, "\" y1=\"",
                     IntegerText(plotTop), "\" y2=\"", IntegerText(plotBottom), "\"/>"});
        Append(svg, {"<text class=\"tick\" x=\"", x, "\" y=\"", IntegerText(plotTop - 6), "\">",
                     label, "</text>"});
        Append(svg, {"<text class=\"tick\" x=\"", x, "\" y=\"", IntegerText(plotBottom + 14), "\">",
                     label, "</text>\n"});
    }
    svg += "<text class=\"unit\" x=\"" + IntegerText(PlotRight) + "\" y=\"" +
           IntegerText(plotBottom + 30) + "\">Bq/L</text>\n";
    for (std::size_t at = from; at < to; ++at) {
        const SheetRow& row = *samples[at].row;
        const int y = plotTop + static_cast<int>(at - from) * RowHeight + RowHeight / 2;
        const std::string yText = IntegerText(y);
        // Shades every second row, counted within the panel, so each panel starts with an unshaded
        // one.
        if ((at - from) % 2 == 1) {
            svg += "<rect class=\"band\" x=\"0\" y=\"" + IntegerText(y - RowHeight / 2) +
                   "\" width=\"" + IntegerText(ChartWidth) + "\" height=\"" +
                   IntegerText(RowHeight) + "\"/>";
        }
        // The name is cut before it is escaped; the other way round, the cut could fall inside an
        // escape sequence and its characters would count as part of the name.
        svg += "<text class=\"label\" x=\"" + IntegerText(LabelWidth) + "\" y=\"" +
               IntegerText(y + 4) + "\">" + Escaped(ShortLabel(row.sample)) + "</text>";
        const RoundedResult rounded =
            GumRounded(row.concentration, row.expandedUncertainty, separator);
        // The group's class colours the bar and the circle, and its title gives the uncut name and
        // the same rounded figures as the table.
        svg += "<g class=\"mark " + std::string(ComparisonClass(samples[at].comparison)) +
               "\"><title>" + Escaped(row.sample) + ": " + rounded.value + " ± " +
               rounded.uncertainty + " Bq/L, " + ComparisonWord(samples[at].comparison) +
               "</title>";
        // Without an uncertainty the bar would have no length, so only the circle is drawn.
        if (row.expandedUncertainty > 0) {
            const std::string left =
                IntegerText(scale.X(row.concentration - row.expandedUncertainty));
            const std::string right =
                IntegerText(scale.X(row.concentration + row.expandedUncertainty));
            Append(svg, {"<line class=\"bar\" x1=\"", left, "\" x2=\"", right, "\" y1=\"", yText,
                         "\" y2=\"", yText, "\"/>"});
            for (const std::string& end : {left, right}) {
                Append(svg, {"<line class=\"bar\" x1=\"", end, "\" x2=\"", end, "\" y1=\"",
                             IntegerText(y - 3), "\" y2=\"", IntegerText(y + 3), "\"/>"});
            }
        }
        svg += "<circle cx=\"" + IntegerText(scale.X(row.concentration)) + "\" cy=\"" + yText +
               "\" r=\"" + IntegerText(MarkRadius) + "\"/></g>\n";
    }
    // SheetReport makes the level part of the range it scales, so this line falls inside the plot
    // in each panel.
    const std::string levelX = IntegerText(scale.X(options.referenceLevel));
    svg += "<line class=\"level\" x1=\"" + levelX + "\" x2=\"" + levelX + "\" y1=\"" +
           IntegerText(plotTop) + "\" y2=\"" + IntegerText(plotBottom) + "\"/>";
    svg += "<text class=\"level-label\" x=\"" + levelX + "\" y=\"" + IntegerText(plotBottom + 28) +
           "\">" + Escaped(options.referenceLevelText) + " Bq/L</text>\n";
    svg += "</svg>\n";
    return svg;
}

// Goes into the page's style element unchanged. The mark colours are repeated by hand in the
// legend that SheetReport writes, so change them together. The header group setting makes a
// printed table repeat its head on each page.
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

// Returns finished markup with the names already escaped, so the caller must not escape it again.
std::string UncertainInputsText(const std::vector<std::string>& columns) {
    std::string text;
    for (const std::string& column : columns) {
        if (!text.empty()) text += ", ";
        text += "<code>" + Escaped(column) + "</code>";
    }
    return text;
}

}  // namespace

// The uncertainty fixes the decimal place and the value follows it: 1234 with 347 gives 1230 and
// 350, and 5.678 with 0.996 gives 5.7 and 1.0.
RoundedResult GumRounded(double value, double expandedUncertainty, char decimalSeparator) {
    // Written as a negated comparison so that NaN is caught together with zero and negative
    // values. With no usable uncertainty there is no place to round to, so the value gets the
    // fixed concentration format.
    if (!(expandedUncertainty > 0) || !std::isfinite(expandedUncertainty) ||
        !std::isnormal(expandedUncertainty) || !std::isfinite(value)) {
        return {
            NumberToText(value, ConcentrationPrecision, ConcentrationDecimals, decimalSeparator),
            "0"};
    }
    const DecimalExpansion expansion = DecimalExpansionOf(expandedUncertainty);
    // The place of the second significant digit. 0.0347 has exponent -1, so 3 decimals and
    // "0.035"; 347 has exponent 3, so -1, which rounds to tens.
    int decimals = UncertaintyDigits - expansion.exponent;
    auto [uncertainty, significant] = RoundedAt(expandedUncertainty, decimals, decimalSeparator);
    // The first pass gives "1.00" here, one digit too many. The second starts again from the
    // unrounded number, so nothing is rounded twice, and the reduced `decimals` then holds for the
    // value as well.
    if (significant > UncertaintyDigits) {  // rounding carried into a new digit: 0.996 -> 1.0
        --decimals;
        uncertainty = RoundedAt(expandedUncertainty, decimals, decimalSeparator).first;
    }
    // RoundedAt expects a normal number, which zero is not, so a 1 stands in to get the layout and
    // its digits are overwritten with zeros below: "1.0" becomes "0.0".
    std::string text = std::isnormal(value) ? RoundedAt(value, decimals, decimalSeparator).first
                                            : RoundedAt(1, decimals, decimalSeparator).first;
    if (!std::isnormal(value)) {  // zero: the same places, all zero
        for (char& character : text) {
            if (character != decimalSeparator) character = '0';
        }
        if (text.size() > 1 && text[0] == '0' && text[1] == '0') text = "0";
    }
    return {text, uncertainty};
}

LevelComparison CompareWithLevel(double value, double expandedUncertainty, double level) {
    const Extended low = CheckedAdd(value, -Extended{expandedUncertainty});
    const Extended high = CheckedAdd(value, expandedUncertainty);
    if (low > Extended{level}) return LevelComparison::Above;
    if (high < Extended{level}) return LevelComparison::Below;
    return LevelComparison::NotDistinguishable;
}

// The page prints referenceLevelText but compares and draws with referenceLevel, so the caller has
// to keep the two in agreement.
std::string SheetReport(const SheetSummary& summary, const std::vector<SheetRow>& rows,
                        const ReportOptions& options) {
    const char separator = summary.decimalSeparator;
    std::vector<Evaluated> evaluated;
    std::vector<const SheetRow*> failed;
    bool anyAtAnalysis = false, anyAtSampling = false;
    for (const SheetRow& row : rows) {
        // An empty error text is the only sign of a successful row; the numbers of a failed one
        // are not used. Both lists keep the order of the sheet.
        if (!row.error.empty()) {
            failed.push_back(&row);
            continue;
        }
        evaluated.push_back({&row, CompareWithLevel(row.concentration, row.expandedUncertainty,
                                                    options.referenceLevel)});
        (row.decayCorrected ? anyAtSampling : anyAtAnalysis) = true;
    }
    // With both kinds of rows in one table the heading names sampling and explains the star that
    // uncorrected rows get.
    const std::string when = anyAtSampling && !anyAtAnalysis   ? "at sampling"
                             : anyAtAnalysis && !anyAtSampling ? "at analysis"
                                                               : "at sampling (*: at analysis)";

    // The security policy forbids loading anything and permits inline styles only, which covers
    // the style element and the style attributes of the legend. A script, image or font added to
    // the page would not work under it.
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
    for (const Evaluated& sample : evaluated) {
        const SheetRow& row = *sample.row;
        const RoundedResult rounded =
            GumRounded(row.concentration, row.expandedUncertainty, separator);
        // Converted and rounded separately, so the pCi/L column has two significant digits of its
        // own: 3.7 Bq/L becomes 100 pCi/L.
        const Extended picocurieUncertainty =
            CheckedDivide(row.expandedUncertainty, BecquerelsPerPicocurie);
        const RoundedResult picocuries =
            GumRounded(row.picocuriesPerLitre, picocurieUncertainty.ToDouble(), separator);
        // The star appears only in a mixed table; if no row is corrected, the heading already says
        // "at analysis".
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

    if (!evaluated.empty()) {
        // Starting from zero and the level keeps both on the axis even when all samples lie far
        // from them. The axis goes below zero only if an interval does.
        double low = 0, high = options.referenceLevel;
        for (const Evaluated& sample : evaluated) {
            low = std::min(low, sample.row->concentration - sample.row->expandedUncertainty);
            high = std::max(high, sample.row->concentration + sample.row->expandedUncertainty);
        }
        const Scale scale = ScaleFor(low, high);
        html +=
            "<h2>Chart</h2>\n<p class=\"legend\"><span><i style=\"background:#a50f15\"></i>"
            "above the level</span><span><i style=\"background:#d06d00\"></i>not "
            "distinguishable</span><span><i style=\"background:#08519c\"></i>below the "
            "level</span><span>bars: ± U (k = 2); dashed line: reference level</span></p>\n";
        // One scale for all panels makes equal positions mean equal concentrations across them.
        // The last panel takes what is left and is simply shorter.
        for (std::size_t from = 0; from < evaluated.size(); from += ChartRowsPerPanel) {
            html +=
                ChartPanel(evaluated, from, std::min(evaluated.size(), from + ChartRowsPerPanel),
                           scale, options, separator);
        }
    }

    // The section is left out when no row failed. The line number comes from the row itself, so it
    // still points to the right place when rows before it succeeded.
    if (!failed.empty()) {
        html += "<h2>Rows that failed</h2>\n<ul class=\"failed\">\n";
        for (const SheetRow* row : failed) {
            html += "<li>Line " + IntegerText(static_cast<long long>(row->line)) + ", sample " +
                    Escaped(row->sample) + ": " + Escaped(row->error) + "</li>\n";
        }
        html += "</ul>\n";
    }

    // Fixed prose, not built from the constants the program calculates with. A change to the
    // model, the half-life, the coverage factor, the rounding or the comparison rule has to be
    // repeated here by hand.
    html +=
        "<footer>\n<p>Model: Cw = Ca · F / (1000 · c) with F = k + Va/Vw and the distribution "
        "coefficient k = 0.425 · e^(−T/20 °C) + 0.1 (Ca the monitor's concentration in Bq/m³, "
        "Va and Vw the air and water volumes, c the correction, T the water temperature). "
        "Decay to the time of sampling: Cs = Cw · e^(λ·Δt), λ = ln 2 / T½, T½ = 3.8235 d "
        "(radon-222), Δt from sampling to analysis. 1 pCi = 0.037 Bq.</p>\n"
        "<p>Uncertainty: first-order propagation for uncorrelated inputs (GUM), standard "
        "uncertainties (k = 1) of the inputs as given in the sheet, a missing one counted as "
        "0; U = 2 · u (k = 2), rounded to two significant digits, the result to the same "
        "decimal place. The uncertainties of the times and of the half-life are neglected. A "
        "result is above or below the reference level when the whole interval ± U lies on "
        "that side, otherwise not distinguishable from it.</p>\n</footer>\n</body>\n</html>\n";
    return html;
}

}  // namespace radon
