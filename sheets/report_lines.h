#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sheets/report_table.h"
#include "sheets/sample_report.h"
#include "sheets/sample_sheet.h"

namespace radon {

// The results of a long report as lines of text in columns of fixed width
// instead of a table: a browser lays out and prints a table's every cell as
// a box of its own, and 10,000 samples of a box a value take gigabytes to
// print, where a block of text lines costs it almost nothing. Each sample is
// two lines, its result and standing on the first, where it came from on the
// second, indented:
//   Sample  Location  Concentration   Concentration at    pCi/L  Against 100 Bq/L
//                     at analysis     sampling ± U (k =
//                     (Bq/L)          2), Bq/L
//       Sampled at        Analysed at       Inputs: Vw, Va (ml), c, T (°C), Ca ± u (Bq/m³)
//   W1      Well 3            81 ± 11          120 ± 16    3240  not distinguishable
//       2026-03-01 08:00  2026-03-02 09:30  Vw 100 Va 130 c 1 T 12 Ca 1000 ± 10 %
// with the headings over every group of LinesPerGroup samples, a group in a
// <pre> of its own (one box), kept on one printed page; the first group, on
// the page under the report's details, of FirstLinesGroup. The numbers stand
// right-aligned; a detection limit above the required one and a row's
// warnings are said after its first line. Texts
// from the sheet are escaped and each held apart from its neighbours'
// writing direction by the isolate marks U+2068 and U+2069 (an element
// each would cost a box each), so that a right-to-left name never reorders
// the columns.
inline constexpr std::size_t LinesPerGroup = 36;
inline constexpr std::size_t FirstLinesGroup = LinesPerGroup / 2;

// The width a line of escaped text takes in a fixed-width font: a character
// or an entity a column, none for the marks of writing direction and the
// combining marks (U+0300-U+036F).
//   "W1" -> 2     "&lt;Nord&gt;" -> 6     "\u2068\u05d0\u2069" -> 1     "Süd" -> 3
std::size_t LineWidth(std::string_view html);

// The results' heading, the lines and the statement under them, the times
// in `zone` (ReportZone).
std::string ResultsLines(const SheetSummary& summary, const ReportOptions& options,
                         const ReportRows& rows, const std::optional<std::int64_t>& zone);

}  // namespace radon
