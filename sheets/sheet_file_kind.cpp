#include "sheets/sheet_file_kind.h"

#include "sheets/messages.h"

namespace radon {

namespace {

bool StartsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

// A byte no text file has: a control character other than tab, line feed,
// carriage return and form feed.
bool IsControl(unsigned char byte) {
    return (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f') ||
           byte == 0x7F;
}

}  // namespace

SheetFileKind SheetFileKindOf(std::string_view firstLine) {
    if (StartsWith(firstLine, std::string_view("PK\x03\x04", 4))) return SheetFileKind::Workbook;
    // The marks as they come, or as the reader has them once it took a line
    // that is no UTF-8 for Windows-1252 and made it UTF-8.
    for (const std::string_view mark : {"\xD0\xCF\x11\xE0", "\xC3\x90\xC3\x8F\x11\xC3\xA0"}) {
        if (StartsWith(firstLine, mark)) return SheetFileKind::OldWorkbook;
    }
    for (const std::string_view mark :
         {"\xFF\xFE", "\xFE\xFF", "\xC3\xBF\xC3\xBE", "\xC3\xBE\xC3\xBF"}) {
        if (StartsWith(firstLine, mark)) return SheetFileKind::Utf16;
    }
    std::size_t nuls = 0, controls = 0, tabs = 0, separators = 0;
    for (const char c : firstLine) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0) ++nuls;
        if (IsControl(byte)) ++controls;
        if (c == '\t') ++tabs;
        if (c == ',' || c == ';') ++separators;
    }
    // ASCII in UTF-16 without its mark: every other byte is a NUL.
    if (nuls > 0 && nuls * 3 >= firstLine.size()) return SheetFileKind::Utf16;
    if (controls > 0) return SheetFileKind::Binary;
    // The reader's cells are joined by commas: a tab-separated header is one
    // cell, so no comma or semicolon, and has tabs.
    if (tabs > 0 && separators == 0) return SheetFileKind::TabSeparated;
    return SheetFileKind::Csv;
}

std::string SheetFileKindMessage(SheetFileKind kind) {
    switch (kind) {
        case SheetFileKind::Workbook:
            return NotACsvSheetMessage("eine Arbeitsmappe (.xlsx oder .ods)");
        case SheetFileKind::OldWorkbook:
            return NotACsvSheetMessage("eine Arbeitsmappe (.xls)");
        case SheetFileKind::Utf16:
            return NotACsvSheetMessage("Text in UTF-16 („Unicode-Text“)");
        case SheetFileKind::TabSeparated:
            return NotACsvSheetMessage("durch Tabulatoren getrennter Text");
        case SheetFileKind::Binary:
            return NotACsvSheetMessage("keine Textdatei");
        case SheetFileKind::Csv:
            break;
    }
    return {};
}

}  // namespace radon
