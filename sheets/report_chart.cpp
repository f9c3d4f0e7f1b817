#include "sheets/report_chart.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "arithmetic/number_text.h"
#include "calculation/calculation.h"
#include "sheets/html_text.h"
#include "sheets/report_words.h"
#include "sheets/result_statement.h"

namespace radon {

namespace {

// The chart's geometry, in the SVG's own units (about a pixel on screen;
// the drawing scales to the page's width).
constexpr int ChartWidth = 720;
constexpr int LabelWidth = 170;
constexpr int PlotLeft = LabelWidth + 10;
constexpr int PlotRight = ChartWidth - 20;
constexpr int RowHeight = 16;
constexpr int AxisTop = 30;
constexpr int AxisBottom = 46;
// How near an end of the plot the level's label is drawn from that end
// rather than centred on the line, so that it stays within the chart.
constexpr int LevelLabelReach = 60;
constexpr int MarkRadius = 5;
constexpr int TickCount = 6;
constexpr std::size_t LabelCharacters = 24;

// A label that fits its column: long names are cut, with an ellipsis, at a
// character boundary.
std::string ShortLabel(const std::string& text) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
        if (++characters > LabelCharacters) return text.substr(0, at) + "…";
    }
    return text;
}

// The widest range the chart's scale spans: a value beyond it (a slip of a
// thousand orders of magnitude, an overflowing U) is drawn at the chart's
// edge, its number still in its mark's title, so that the scale and every
// position on it stay finite.
constexpr double ChartLimit = 1e300;
// The narrowest range, relative to the values: below it the ticks' powers
// of ten would underflow.
constexpr double ChartMinimumSpan = 1e-290;
constexpr double ChartRelativeSpan = 1e-9;
// More ticks than a scale of round steps over its range can have.
constexpr int TickLimit = 3 * TickCount;

double WithinChart(double value) {
    if (std::isnan(value)) return 0;
    return std::clamp(value, -ChartLimit, ChartLimit);
}

// Each standing has its own mark, so that the chart reads without its
// colours (forced colours, a grey print, a reader who cannot tell red from
// orange): above the level a triangle pointing up, below one pointing down,
// not distinguishable a diamond. The legend shows the same shapes as text.
std::string MarkShape(LevelComparison comparison, int x, int y) {
    const std::string r = IntegerText(MarkRadius), d = IntegerText(2LL * MarkRadius);
    switch (comparison) {
        case LevelComparison::Above:
            return "M" + IntegerText(x) + " " + IntegerText(y - MarkRadius) + "l" + r + " " + d +
                   "h-" + d + "z";
        case LevelComparison::Below:
            return "M" + IntegerText(x) + " " + IntegerText(y + MarkRadius) + "l" + r + " -" + d +
                   "h-" + d + "z";
        case LevelComparison::NotDistinguishable:
            break;
    }
    return "M" + IntegerText(x) + " " + IntegerText(y - MarkRadius) + "l" + r + " " + r + "l-" + r +
           " " + r + "l-" + r + " -" + r + "z";
}
const char* LegendSymbol(LevelComparison comparison) {
    switch (comparison) {
        case LevelComparison::Above:
            return "▲";
        case LevelComparison::Below:
            return "▼";
        case LevelComparison::NotDistinguishable:
            break;
    }
    return "◆";
}

// No detection's mark: a "<" whose point stands at the detection limit,
// as the statement "below it" reads.
std::string LessThanShape(int x, int y) {
    const std::string r = IntegerText(MarkRadius);
    return "M" + IntegerText(x) + " " + IntegerText(y) + "l" + IntegerText(2LL * MarkRadius) +
           " -" + r + "v3l-7 " + IntegerText(MarkRadius - 3LL) + " 7 " +
           IntegerText(MarkRadius - 3LL) + "v3z";
}

// A scale from `low` to `high` on round ticks (1, 2 or 5 times a power of
// ten); or, logarithmic, from 10^low to 10^high with a tick every `step`
// decades.
struct Scale {
    double low = 0, high = 1, step = 1;
    int decimals = 0;
    bool logarithmic = false;

    // The value of the tick `index` steps from the low end.
    double Tick(int index) const {
        const double at = low + index * step;
        return logarithmic ? std::pow(10.0, at) : at;
    }
    // The places the tick `index` is written with: on a logarithmic scale
    // each decade its own (0.01, 0.1, 1, 10), not the smallest one's.
    int TickDecimals(int index) const {
        if (!logarithmic) return decimals;
        return static_cast<int>(std::clamp(-(low + index * step), 0.0, 18.0));
    }
    // Where a value lies, drawn at the nearer edge when it lies beyond (on
    // a logarithmic scale zero and below lie beyond its low end).
    int X(double value) const {
        if (logarithmic) value = value > 0 ? std::log10(value) : -ChartLimit;
        double fraction = (value - low) / (high - low);
        if (!(fraction >= 0)) fraction = 0;  // NaN too
        fraction = std::min(fraction, 1.0);
        return PlotLeft + static_cast<int>(std::lround(fraction * (PlotRight - PlotLeft)));
    }
};

// `low` and `high` within ChartLimit.
Scale ScaleFor(double low, double high) {
    Scale scale;
    const double span = std::max(
        {ChartMinimumSpan, std::abs(low) * ChartRelativeSpan, std::abs(high) * ChartRelativeSpan});
    if (!(high - low >= span)) high = low + span;
    const double raw = (high - low) / (TickCount - 1);
    int power = static_cast<int>(std::floor(std::log10(raw)));
    const double unit = std::pow(10.0, power);
    double step = unit;
    for (const double multiple : {1.0, 2.0, 5.0, 10.0}) {
        step = multiple * unit;
        if (step >= raw) break;
    }
    if (step >= 10 * unit) ++power;
    scale.step = step;
    scale.decimals = std::max(0, -power);
    scale.low = std::floor(low / step) * step;
    scale.high = std::ceil(high / step) * step;
    return scale;
}

// More than this ratio between the largest and the smallest positive value
// (two decades) puts the smaller ones on the zero line of a linear scale:
// the chart then goes logarithmic.
constexpr double LogarithmicRatio = 100;

// Decades from the one below `smallest` to the one above `largest`, both
// positive and finite, on at most TickCount-odd ticks.
Scale LogarithmicScale(double smallest, double largest) {
    Scale scale;
    scale.logarithmic = true;
    scale.low = std::floor(std::log10(smallest));
    scale.high = std::max(scale.low + 1, std::ceil(std::log10(largest)));
    scale.step = std::max(1.0, std::ceil((scale.high - scale.low) / (TickCount - 1)));
    scale.high = scale.low + std::ceil((scale.high - scale.low) / scale.step) * scale.step;
    return scale;
}

std::string ChartPanel(const std::vector<ChartSample>& samples, std::size_t from, std::size_t to,
                       const Scale& scale, const ChartLevel& level, char separator,
                       ReportLanguage language) {
    const int plotTop = AxisTop;
    const int plotBottom = plotTop + static_cast<int>(to - from) * RowHeight;
    const int height = plotBottom + AxisBottom;
    std::string svg = "<svg class=\"chart\" role=\"img\" viewBox=\"0 0 " + IntegerText(ChartWidth) +
                      " " + IntegerText(height) + "\">\n";
    svg += "<title>" +
           Words(ReportWord::ChartTitle, language,
                 {IntegerText(static_cast<long long>(from) + 1),
                  IntegerText(static_cast<long long>(to)), Escaped(level.text)}) +
           "</title>\n";
    // Grid and ticks, at the top and the bottom so a tall panel reads at either end.
    for (int index = 0; index <= TickLimit; ++index) {
        if (scale.low + index * scale.step > scale.high + scale.step / 2) break;
        const double tick = scale.Tick(index);
        const std::string x = IntegerText(scale.X(tick));
        const std::string label =
            NumberToText(tick, ConcentrationPrecision, scale.TickDecimals(index), separator);
        Append(svg, {"<line class=\"grid\" x1=\"", x, "\" x2=\"", x, "\" y1=\"",
                     IntegerText(plotTop), "\" y2=\"", IntegerText(plotBottom), "\"/>"});
        Append(svg, {"<text class=\"tick\" x=\"", x, "\" y=\"", IntegerText(plotTop - 6), "\">",
                     label, "</text>"});
        Append(svg, {"<text class=\"tick\" x=\"", x, "\" y=\"", IntegerText(plotBottom + 14), "\">",
                     label, "</text>\n"});
    }
    svg += "<text class=\"unit\" x=\"" + IntegerText(PlotRight) + "\" y=\"" +
           IntegerText(plotBottom + 30) + "\">" +
           std::string(
               Words(scale.logarithmic ? ReportWord::ChartUnitLogarithmic : ReportWord::ChartUnit,
                     language)) +
           "</text>\n";
    for (std::size_t at = from; at < to; ++at) {
        const SheetRow& row = *samples[at].row;
        const int y = plotTop + static_cast<int>(at - from) * RowHeight + RowHeight / 2;
        const std::string yText = IntegerText(y);
        if ((at - from) % 2 == 1) {
            svg += "<rect class=\"band\" x=\"0\" y=\"" + IntegerText(y - RowHeight / 2) +
                   "\" width=\"" + IntegerText(ChartWidth) + "\" height=\"" +
                   IntegerText(RowHeight) + "\"/>";
        }
        svg += "<text class=\"label\" x=\"" + IntegerText(LabelWidth) + "\" y=\"" +
               IntegerText(y + 4) + "\">" + Isolated(ShortLabel(row.sample), false) + "</text>";
        const ResultStatement statement = StateResult(row, level.value, separator, language);
        svg += "<g class=\"mark " + std::string(ComparisonClass(samples[at].comparison)) +
               "\"><title>" + Isolated(row.sample, false) + ": " + Escaped(statement.result) +
               " Bq/L, " + ComparisonWord(samples[at].comparison, language) + "</title>";
        if (!statement.detected) {
            // No measured value, no bar: only where it lies below, if anywhere.
            if (row.detectionLimit) {
                svg += "<path class=\"point\" d=\"" +
                       LessThanShape(scale.X(*row.detectionLimit), y) + "\"/>";
            }
            svg += "</g>\n";
            continue;
        }
        if (row.expandedUncertainty > 0) {
            const std::string left =
                IntegerText(scale.X(row.concentration - row.expandedUncertainty));
            const std::string right =
                IntegerText(scale.X(row.concentration + row.expandedUncertainty));
            // The bar and its two ends in one path: a long report draws
            // thousands of them.
            const std::string top = IntegerText(y - 3);
            Append(svg, {"<path class=\"bar\" d=\"M", left, " ", yText, "H", right, "M", left, " ",
                         top, "v6M", right, " ", top, "v6\"/>"});
        }
        svg += "<path class=\"point\" d=\"" +
               MarkShape(samples[at].comparison, scale.X(row.concentration), y) + "\"/></g>\n";
    }
    const std::string levelX = IntegerText(scale.X(level.value));
    svg += "<line class=\"level\" x1=\"" + levelX + "\" x2=\"" + levelX + "\" y1=\"" +
           IntegerText(plotTop) + "\" y2=\"" + IntegerText(plotBottom) + "\"/>";
    // On a line of its own below the unit's, and drawn from the line towards
    // the middle where the line stands near an end.
    const int x = scale.X(level.value);
    const char* side = x > PlotRight - LevelLabelReach  ? " at-end"
                       : x < PlotLeft + LevelLabelReach ? " at-start"
                                                        : "";
    svg += "<text class=\"level-label" + std::string(side) + "\" x=\"" + levelX + "\" y=\"" +
           IntegerText(plotBottom + 42) + "\">" + Escaped(level.text) + " Bq/L</text>\n";
    svg += "</svg>\n";
    return svg;
}

}  // namespace

std::string ReportChart(const std::vector<ChartSample>& samples, const ChartLevel& level,
                        char separator, ReportLanguage language) {
    if (samples.empty()) return {};
    double low = 0, high = WithinChart(level.value);
    for (const ChartSample& sample : samples) {
        const SheetRow& row = *sample.row;
        if (NotDetected(row)) {
            if (row.detectionLimit) high = std::max(high, WithinChart(*row.detectionLimit));
            continue;
        }
        low = std::min(low, WithinChart(row.concentration - row.expandedUncertainty));
        high = std::max(high, WithinChart(row.concentration + row.expandedUncertainty));
    }
    // The positive values: the concentrations and the level.
    double smallest = ChartLimit, largest = 0;
    const auto consider = [&](double value) {
        value = WithinChart(value);
        if (!(value > 0)) return;
        smallest = std::min(smallest, value);
        largest = std::max(largest, value);
    };
    consider(level.value);
    for (const ChartSample& sample : samples) {
        const SheetRow& row = *sample.row;
        if (!NotDetected(row)) {
            consider(row.concentration);
        } else if (row.detectionLimit) {
            consider(*row.detectionLimit);
        }
    }
    const bool logarithmic = largest > 0 && largest / smallest > LogarithmicRatio;
    const Scale scale = logarithmic ? LogarithmicScale(smallest, largest) : ScaleFor(low, high);
    // The legend's symbols are text, drawn in the marks' shapes: they keep
    // their shape and stay visible where a theme forces its own colours.
    std::string html = "<h2>" + std::string(Words(ReportWord::ChartHeading, language)) +
                       "</h2>\n<p class=\"legend\">";
    for (const auto& [comparison, word] :
         {std::pair{LevelComparison::Above, ReportWord::AboveTheLevel},
          std::pair{LevelComparison::NotDistinguishable, ReportWord::NotDistinguishable},
          std::pair{LevelComparison::Below, ReportWord::BelowTheLevel}}) {
        Append(html, {"<span><i class=\"", ComparisonClass(comparison), "\" aria-hidden=\"true\">",
                      LegendSymbol(comparison), "</i>", Words(word, language), "</span>"});
    }
    Append(html, {"<span class=\"key\">", Words(ReportWord::ChartKey, language),
                  logarithmic ? Words(ReportWord::LogarithmicKey, language) : std::string_view(),
                  "</span></p>\n"});
    for (std::size_t from = 0; from < samples.size(); from += ChartRowsPerPanel) {
        html += ChartPanel(samples, from, std::min(samples.size(), from + ChartRowsPerPanel), scale,
                           level, separator, language);
    }
    return html;
}

}  // namespace radon
