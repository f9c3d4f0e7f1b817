// A file given as a sheet that is no CSV sheet: what it is, told from its
// first bytes, and the one message every front end gives for it.
#include "sheets/sheet_file_kind.h"

#include <gtest/gtest.h>

#include <string>

#include "sheet_test_support.h"
#include "sheets/csv_reader.h"
#include "sheets/sample_sheet.h"

namespace radon {
namespace {

constexpr const char* Header =
    "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
    "displayed_concentration_bq_m3";

// The header as UTF-16 little-endian, as "Unicode text" saves it.
std::string Utf16(const std::string& text, bool withMark) {
    std::string bytes = withMark ? "\xFF\xFE" : "";
    for (const char c : text) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

std::string Tabbed(std::string text) {
    for (char& c : text) {
        if (c == ',') c = '\t';
    }
    return text;
}

// What each front end says of the file, as the command line does.
std::string FailureOf(const std::string& file) {
    try {
        SheetEvaluator evaluator({}, NoConfigurations, [](std::string_view) {});
        evaluator.Feed(file);
        evaluator.Finish();
    } catch (const std::exception& error) {
        return SheetFailureMessage("sheet.csv", error);
    }
    return "evaluated";
}

TEST(SheetFileKind, NamesWhatAFileIsAndHowToSaveItAsCsv) {
    const std::string howTo =
        ", keine CSV-Tabelle; bitte im Tabellenprogramm als CSV speichern (Komma oder Semikolon "
        "als Trennzeichen, UTF-8)";
    const struct {
        const char* what;
        std::string file;
        SheetFileKind kind;
        std::string message;  // after "sheet.csv:1: "
    } cases[] = {
        // The start of an .xlsx as LibreOffice and Excel write it (a ZIP
        // archive's local file header), and of an .ods the same.
        {"xlsx",
         std::string("PK\x03\x04\x14\x00\x06\x00\x08\x00\x00\x00!\x00", 14) +
             "[Content_Types].xml\n",
         SheetFileKind::Workbook, "Die Datei ist eine Arbeitsmappe (.xlsx oder .ods)" + howTo},
        {"ods",
         std::string("PK\x03\x04\x14\x00\x00\x08\x00\x00", 10) +
             "mimetypeapplication/vnd.oasis.opendocument.spreadsheet\n",
         SheetFileKind::Workbook, "Die Datei ist eine Arbeitsmappe (.xlsx oder .ods)" + howTo},
        {"xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00\x00\n", 11),
         SheetFileKind::OldWorkbook, "Die Datei ist eine Arbeitsmappe (.xls)" + howTo},
        {"UTF-16 with its mark", Utf16(std::string(Header) + "\n", true), SheetFileKind::Utf16,
         "Die Datei ist Text in UTF-16 („Unicode-Text“)" + howTo},
        {"UTF-16 without it", Utf16(std::string(Header) + "\n", false), SheetFileKind::Utf16,
         "Die Datei ist Text in UTF-16 („Unicode-Text“)" + howTo},
        {"tab-separated", Tabbed(std::string(Header)) + "\nW1\t100\t130\t1\t22\t1000\n",
         SheetFileKind::TabSeparated, "Die Datei ist durch Tabulatoren getrennter Text" + howTo},
        {"a program",
         std::string("\x7F"
                     "ELF\x02\x01\x01\x00\x00\x00\n",
                     11),
         SheetFileKind::Binary, "Die Datei ist keine Textdatei" + howTo},
        // A CSV sheet that lacks columns keeps its own message.
        {"a CSV sheet", "sample,correction\nW1,1\n", SheetFileKind::Csv,
         "Es fehlen die Spalten 'water_volume_ml', 'air_volume_ml', 'water_temperature_c', "
         "'displayed_concentration_bq_m3'"},
        {"a CSV sheet with a tab in a name", "sample\tname,correction\n", SheetFileKind::Csv,
         "Es fehlen die Spalten 'sample', 'water_volume_ml', 'air_volume_ml', "
         "'water_temperature_c', "
         "'displayed_concentration_bq_m3'"},
    };
    for (const auto& c : cases) {
        const std::string firstLine = c.file.substr(0, c.file.find('\n'));
        EXPECT_EQ(SheetFileKindOf(firstLine), c.kind) << c.what;
        EXPECT_EQ(FailureOf(c.file), "sheet.csv:1: " + c.message) << c.what;
    }
    // A good sheet is none of them.
    EXPECT_EQ(FailureOf(std::string(Header) + "\nW1,100,130,1,22,1000\n"), "evaluated");
    EXPECT_EQ(SheetFileKindMessage(SheetFileKind::Csv), "");
}

}  // namespace
}  // namespace radon
