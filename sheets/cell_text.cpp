#include "sheets/cell_text.h"

namespace radon {

namespace {

// The spaces a spreadsheet puts around a cell's text, in UTF-8.
constexpr std::string_view CellSpaces[] = {" ", "\t", "\u00A0", "\u202F"};

// TrimmedCell calls here only for a text whose first or last byte may be a
// space's.
constexpr bool EdgesKnown() {
    for (const std::string_view space : CellSpaces) {
        if (!MayStartSpace(space.front()) || !MayEndSpace(space.back())) return false;
    }
    return true;
}
static_assert(EdgesKnown());

// The length of the space `text` starts (or, with `atEnd`, ends) with, or 0.
std::size_t SpaceLength(std::string_view text, bool atEnd) {
    for (const std::string_view space : CellSpaces) {
        if (atEnd ? text.ends_with(space) : text.starts_with(space)) return space.size();
    }
    return 0;
}

}  // namespace

std::string_view TrimmedCellEnds(std::string_view text) {
    while (const std::size_t length = SpaceLength(text, false)) text.remove_prefix(length);
    while (const std::size_t length = SpaceLength(text, true)) text.remove_suffix(length);
    return text;
}

}  // namespace radon
