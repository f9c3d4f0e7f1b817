#pragma once

#include <string_view>

namespace radon {

// The one rule by which every cell of a sheet is trimmed before it is read:
// spaces, tabs, no-break spaces (U+00A0) and narrow no-break spaces (U+202F)
// at either end are left out, whatever mix of them a spreadsheet wrote. A
// Windows-1252 sheet's no-break space (byte A0) has been read as U+00A0 by
// then. Spaces inside the text stay.
//   " 5 %\t" -> "5 %"     "\u00A06\u00A0%" -> "6\u00A0%"     "a b" -> "a b"
std::string_view TrimmedCell(std::string_view text);

}  // namespace radon
