#pragma once

#include <array>
#include <string_view>

namespace radon {

// The bytes a cell's space (below) starts with (" ", tab, the lead bytes of
// U+00A0 and U+202F) and ends with, as two bits of a table by byte: every
// cell's two ends are looked up, which costs less than comparing each.
inline constexpr unsigned char StartsSpace = 1, EndsSpace = 2;
inline constexpr std::array<unsigned char, 256> SpaceEdges = [] {
    std::array<unsigned char, 256> edges{};
    for (const char byte : {' ', '\t', '\xC2', '\xE2'}) {
        edges[static_cast<unsigned char>(byte)] |= StartsSpace;
    }
    for (const char byte : {' ', '\t', '\xA0', '\xAF'}) {
        edges[static_cast<unsigned char>(byte)] |= EndsSpace;
    }
    return edges;
}();
constexpr bool MayStartSpace(char byte) {
    return (SpaceEdges[static_cast<unsigned char>(byte)] & StartsSpace) != 0;
}
constexpr bool MayEndSpace(char byte) {
    return (SpaceEdges[static_cast<unsigned char>(byte)] & EndsSpace) != 0;
}

// TrimmedCell's work, for a text that may start or end with a space.
std::string_view TrimmedCellEnds(std::string_view text);

// The one rule by which every cell of a sheet is trimmed before it is read:
// spaces, tabs, no-break spaces (U+00A0) and narrow no-break spaces (U+202F)
// at either end are left out, whatever mix of them a spreadsheet wrote. A
// Windows-1252 sheet's no-break space (byte A0) has been read as U+00A0 by
// then. Spaces inside the text stay.
//   " 5 %\t" -> "5 %"     "\u00A06\u00A0%" -> "6\u00A0%"     "a b" -> "a b"
// Most cells have no space at either end: their first and last bytes show
// it, without a call.
inline std::string_view TrimmedCell(std::string_view text) {
    if (text.empty() || (!MayStartSpace(text.front()) && !MayEndSpace(text.back()))) return text;
    return TrimmedCellEnds(text);
}

}  // namespace radon
