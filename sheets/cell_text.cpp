#include "sheets/cell_text.h"

namespace radon {

namespace {

// The spaces a spreadsheet puts around a cell's text, in UTF-8.
constexpr std::string_view CellSpaces[] = {" ", "\t", "\u00A0", "\u202F"};

// The length of the space `text` starts (or, with `atEnd`, ends) with, or 0.
std::size_t SpaceLength(std::string_view text, bool atEnd) {
    for (const std::string_view space : CellSpaces) {
        if (atEnd ? text.ends_with(space) : text.starts_with(space)) return space.size();
    }
    return 0;
}

}  // namespace

std::string_view TrimmedCell(std::string_view text) {
    // Most cells have no space at either end: their first and last bytes
    // show it without trying each space at each end.
    const auto mayBeSpace = [](char byte, bool atEnd) {
        for (const std::string_view space : CellSpaces) {
            if ((atEnd ? space.back() : space.front()) == byte) return true;
        }
        return false;
    };
    if (text.empty() || (!mayBeSpace(text.front(), false) && !mayBeSpace(text.back(), true))) {
        return text;
    }
    while (const std::size_t length = SpaceLength(text, false)) text.remove_prefix(length);
    while (const std::size_t length = SpaceLength(text, true)) text.remove_suffix(length);
    return text;
}

}  // namespace radon
