#pragma once

// What a file given as a sample sheet is when it is no CSV sheet, told from
// the first line the CSV reader read of it (its cells joined by commas): a
// workbook, UTF-16 text, a tab-separated file or no text at all. Every front
// end gives the same message, from where the sheet's header is refused.

#include <string>
#include <string_view>

namespace radon {

enum class SheetFileKind {
    Csv,           // text that may be a CSV sheet: its header decides
    Workbook,      // a ZIP container: .xlsx, .ods ("PK\x03\x04")
    OldWorkbook,   // an OLE compound file: .xls ("\xD0\xCF\x11\xE0")
    Utf16,         // UTF-16 text ("Unicode text"): a byte-order mark FF FE or FE FF, or NULs
                   // between the letters of an ASCII header
    TabSeparated,  // text whose header's cells are separated by tabs only
    Binary,        // other bytes no text has (NUL and control characters)
};

//   "sample,water_volume_ml"            -> Csv
//   "PK\x03\x04\x14\x00..."             -> Workbook
//   "\xFF\xFEs\0a\0m\0"                 -> Utf16
//   "sample\twater_volume_ml\tcorrection" -> TabSeparated
//   "\x7F" "ELF\x02\x01\x01"           -> Binary
SheetFileKind SheetFileKindOf(std::string_view firstLine);

// The message for a file of `kind`, saying what it is and how to save it as
// a CSV sheet; "" for Csv (NotACsvSheetMessage in sheets/messages.h).
std::string SheetFileKindMessage(SheetFileKind kind);

}  // namespace radon
