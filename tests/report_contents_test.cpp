// What a printed report must show to be traced on its own: where each
// sample was taken and the inputs behind its result; and the lab's details
// as its file gives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arithmetic/errors.h"
#include "configuration/configuration_record.h"
#include "sheets/lab_details.h"
#include "sheets/report_issuer.h"
#include "sheets/sample_report.h"
#include "sheets/sample_sheet.h"

namespace radon {
namespace {

TConfigurationRecord Startup(const std::string& name) {
    EXPECT_EQ(name, "a.wsa");
    TConfigurationRecord record{};
    record.WaterVolume = 100.5;
    record.AirVolume = 130;
    record.Correction = 0.987;
    return record;
}

std::string Report(const std::string& sheet, std::vector<std::string> reportColumns = {}) {
    SheetOptions options;
    options.keepRows = true;
    options.reportColumns = std::move(reportColumns);
    const SheetResults results = EvaluateSheet(sheet, options, Startup);
    return SheetReport(results.summary, results.rows, ReportOptions{});
}

// The inputs as the evaluation read them: a configuration's as OPEN shows
// them (whole millilitres, the correction to two decimals), the reading
// with its uncertainty as the sheet wrote it.
TEST(ReportContents, NamesEachSamplesLocationAndInputs) {
    const std::string html = Report(
        "sample,location,configuration,water_volume_ml,air_volume_ml,correction,"
        "water_temperature_c,displayed_concentration_bq_m3,u_displayed_concentration_bq_m3\n"
        "W1,\"Brunnen <Nord>\",,100,130,1,22,1000, 10 %\n"
        "W2,Süd,a.wsa,,,,12.5,2000,\n");
    EXPECT_NE(html.find("<th>Location</th>"), std::string::npos);
    EXPECT_NE(html.find("<td><bdi>Brunnen &lt;Nord&gt;</bdi></td>"), std::string::npos);
    // Each input kept whole on its line by no-break spaces, a line breaking
    // only between two.
    EXPECT_NE(html.find("<td class=\"inputs\">Vw\u00a0100 Va\u00a0130 c\u00a01 T\u00a022 "
                        "Ca\u00a01000\u00a0±\u00a010\u00a0%</td>"),
              std::string::npos);
    EXPECT_NE(html.find("<td class=\"inputs\">Vw\u00a0101 Va\u00a0130 c\u00a00.99 T\u00a012.5 "
                        "Ca\u00a02000</td>"),
              std::string::npos);
    // A narrow screen labels each of a sample's lines with its column's
    // heading: the sample's own cell first, unlabelled, then the location's
    // and the inputs'.
    const std::string heading = "Inputs: Vw, Va (ml), c, T (°C), Ca ± u (Bq/m³)";
    EXPECT_NE(html.find(".results td:nth-child(2)::before { content: \"Location\"; }\n"
                        ".results td:nth-child(3)::before { content: \"" +
                        heading + "\"; }"),
              std::string::npos);
    // The report says how a configuration's volumes were taken.
    EXPECT_NE(html.find("a configuration file supplied are used as the calculator's OPEN shows "
                        "them: the volumes in whole millilitres, the correction to two decimals."),
              std::string::npos);
    // The sample's own cell stays its name alone.
    EXPECT_NE(html.find("<tr class=\"sample\"><td><bdi>W1</bdi></td><td><bdi>Brunnen"),
              std::string::npos);
}

TEST(ReportContents, WithoutALocationColumnThereIsNoLocationColumn) {
    const std::string html = Report(
        "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
        "displayed_concentration_bq_m3\nW1,100,130,1,22,1000\n");
    EXPECT_EQ(html.find("Location"), std::string::npos);
    EXPECT_EQ(html.find("configuration file supplied"), std::string::npos);
    EXPECT_NE(html.find("<tr class=\"sample\"><td><bdi>W1</bdi></td><td class=\"inputs\""),
              std::string::npos);
}

// The times as a reader writes them, in one zone stated once: that of the
// sheet's first time, the others brought to it; a date never broken.
TEST(ReportContents, WritesEveryTimeInOneZoneStatedOnce) {
    const std::string head =
        "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
        "displayed_concentration_bq_m3,sampled_at,analysed_at\n";
    const struct {
        std::string rows, zone, sampled, analysed;
    } cases[] = {
        {"W1,100,130,1,22,1000,2026-03-02T07:40Z,2026-03-03 09:15:30Z\n", "UTC",
         "<span>2026-03-02</span> 07:40", "<span>2026-03-03</span> 09:15:30"},
        {"W1,100,130,1,22,1000,2026-03-02 07:40+01:00,2026-03-02T10:00+01:00\n"
         "W2,100,130,1,22,1000,2026-03-29T08:00+02:00,2026-03-29T09:00Z\n",
         "UTC+01:00", "<span>2026-03-29</span> 07:00", "<span>2026-03-29</span> 10:00"},
        {"W1,100,130,1,22,1000,,\nW2,100,130,1,22,1000,2026-03-02T07:40-04:30,"
         "2026-03-02T09:00-04:30\n",
         "UTC-04:30", "<span>2026-03-02</span> 07:40", "<span>2026-03-02</span> 09:00"},
    };
    for (const auto& example : cases) {
        const std::string html = Report(head + example.rows);
        EXPECT_NE(html.find("<div>Times in " + example.zone + ".</div>"), std::string::npos)
            << example.rows;
        EXPECT_EQ(html.find("Times in", html.find("Times in") + 1), std::string::npos);
        EXPECT_NE(html.find("<td class=\"time\">" + example.sampled + "</td><td class=\"time\">" +
                            example.analysed + "</td>"),
                  std::string::npos)
            << example.rows;
    }
    // Without times the report states no zone.
    EXPECT_EQ(Report(head + "W1,100,130,1,22,1000,,\n").find("Times in"), std::string::npos);
}

// The columns a lab names are shown for each sample under "Details", as
// the header names them; one the sheet lacks fails it as a missing column.
TEST(ReportContents, ShowsTheColumnsTheLabNames) {
    const std::string sheet =
        "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
        "displayed_concentration_bq_m3, Tap ,Depth_m\nW1,100,130,1,22,1000,<kitchen>,12\n"
        "W2,100,130,1,22,1000\n";
    const std::string html = Report(sheet, {"tap", "DEPTH_M"});
    EXPECT_NE(html.find("<th>Details</th>"), std::string::npos);
    EXPECT_NE(html.find("<td class=\"details\"><div>Tap: "
                        "<bdi>&lt;kitchen&gt;</bdi></div><div>Depth_m: <bdi>12</bdi></div></td>"),
              std::string::npos);
    EXPECT_NE(html.find("<div>Tap: <bdi></bdi></div><div>Depth_m: <bdi></bdi></div>"),
              std::string::npos);
    EXPECT_NE(html.find(".results td:nth-child(2)::before { content: \"Details\"; }"),
              std::string::npos);
    EXPECT_EQ(Report(sheet).find("Details"), std::string::npos);
    try {
        (void)Report(sheet, {"tap", "well"});
        ADD_FAILURE() << "a missing column was reported";
    } catch (const ESheetError& error) {
        EXPECT_EQ(std::string(error.what()), "Es fehlt die Spalte 'well'");
    }
}

// The foot of a page a front end lays out itself: the same words as the
// browser's.
TEST(ReportContents, APrintedPagesFootNamesTheReportAndThePage) {
    EXPECT_EQ(PrintedPageFooter("2026-0042", 1, 3), "Report 2026-0042 · page 1 of 3");
    EXPECT_EQ(PrintedPageFooter("", 12, 12), "page 12 of 12");
}

// The columns as a front end's field holds them, read once for the page and
// the desktop alike.
TEST(ReportContents, ReadsTheColumnNamesAsTyped) {
    const struct {
        const char* typed;
        std::vector<std::string> names;
    } cases[] = {{"", {}},
                 {" , ,", {}},
                 {"tap", {"tap"}},
                 {" tap, ,Sampler\u00A0", {"tap", "Sampler"}},
                 {"a,b,", {"a", "b"}}};
    for (const auto& example : cases) {
        EXPECT_EQ(ReportColumnNames(example.typed), example.names) << example.typed;
    }
}

// Every printed page of an issued report carries its number and "page x of
// y"; a number that holds CSS's or HTML's own characters stays text.
TEST(ReportContents, AnIssuedReportNumbersEveryPrintedPage) {
    SheetRow row;
    row.sample = "W1";
    const struct {
        const char *number, *client, *footer;  // footer: nullptr, none
    } cases[] = {
        {"", "", nullptr},
        {"2026-0042", "",
         "content: \"Report 2026-0042 · page \" counter(page) \" of \" counter(pages);"},
        {"", "Gemeinde", "content: \"page \" counter(page) \" of \" counter(pages);"},
        {"7\"</style><script>", "", "content: \"Report 7\\22 \\3C /style>\\3C script> · page \""},
        {"a\\b\nc", "", "content: \"Report a\\5C b\\A c · page \""},
    };
    for (const auto& issued : cases) {
        ReportOptions options;
        options.reportNumber = issued.number;
        options.client = issued.client;
        const std::string html = SheetReport(SheetSummary{}, {row}, options);
        if (issued.footer == nullptr) {
            EXPECT_EQ(html.find("counter(pages)"), std::string::npos);
            continue;
        }
        EXPECT_NE(html.find(issued.footer), std::string::npos) << issued.number << "\n" << html;
        EXPECT_EQ(html.find("<script"), std::string::npos);
    }
}

TEST(LabDetails, ReadsKeyValueLines) {
    const struct {
        const char* text;
        LabDetails details;
    } cases[] = {
        {"Name: Labor\nAddress: Weg 1\nAddress: 12345 Stadt\n",
         {"Labor", "Weg 1\n12345 Stadt", "", ""}},
        {"\xEF\xBB\xBFNAME :  Labor: Wasser \r\n\r\n# Kommentar\r\naccreditation:D-PL-1",
         {"Labor: Wasser", "", "D-PL-1", ""}},  // only the first colon parts key and value
        {"", {}},
        {"Name:\n", {}},  // an empty value is none
        {"method: DIN EN ISO 13164-3:2013 (Emanometrie)\n",
         {"", "", "", "DIN EN ISO 13164-3:2013 (Emanometrie)"}},
    };
    for (const auto& row : cases) {
        const LabDetails read = ReadLabDetails(row.text);
        EXPECT_EQ(read.name, row.details.name) << row.text;
        EXPECT_EQ(read.address, row.details.address) << row.text;
        EXPECT_EQ(read.accreditation, row.details.accreditation) << row.text;
        EXPECT_EQ(read.method, row.details.method) << row.text;
    }
    EXPECT_TRUE(ReadLabDetails("# nothing yet\n").Empty());
}

TEST(LabDetails, RefusesALineItCannotRead) {
    const struct {
        const char *text, *message;
    } cases[] = {
        {"Name: A\nTelefon 123\n",
         "Zeile 2: 'Telefon 123' ist keine Zeile der Form Schlüssel: Wert"},
        {"Fax: 1\n",
         "Zeile 1: unbekannter Schlüssel 'Fax'; möglich sind Name, Address, Accreditation und "
         "Method"},
        {"Accreditation: A\r\naccreditation: B\r\n",
         "Zeile 2: 'accreditation' kommt mehr als einmal vor"},
        {"Method: DIN EN ISO 13164-3\nMethod: SOP 12\n",
         "Zeile 2: 'method' kommt mehr als einmal vor"},
        // A line of a Windows-1252 file is quoted in UTF-8.
        {"Name: Labor\nStra\xDF"
         "e 1\n",
         "Zeile 2: 'Stra\u00DFe 1' ist keine Zeile der Form Schlüssel: Wert"},
    };
    for (const auto& row : cases) {
        try {
            (void)ReadLabDetails(row.text);
            ADD_FAILURE() << "read " << row.text;
        } catch (const Exception& error) {
            EXPECT_STREQ(error.what(), row.message);
        }
    }
}

// A lab's file in the encodings lab editors save in; the details are UTF-8
// whichever it was.
TEST(LabDetails, ReadsTheFileInTheEncodingItWasSavedIn) {
    constexpr char BonnSued[] = "53175 Bonn-S\u00FCd";
    const struct {
        const char *encoding, *text, *address;
    } cases[] = {
        {"Windows-1252, as Notepad saves it",
         "Name: Labor\r\nAddress: 53175 Bonn-S\xFC"
         "d\r\n",
         BonnSued},
        {"UTF-8",
         "Name: Labor\nAddress: 53175 Bonn-S\xC3\xBC"
         "d\n",
         BonnSued},
        {"UTF-8 with a byte-order mark",
         "\xEF\xBB\xBFName: Labor\nAddress: 53175 Bonn-S\xC3\xBC"
         "d\n",
         BonnSued},
        // Bytes 0x80 to 0x9F are Windows-1252's own characters, not Latin-1's
        // control characters.
        {"Windows-1252 beyond Latin-1",
         "Name: Labor\nAddress: \x84"
         "Am Br\xFCnnchen\x93 \x96 Tor 2\n",
         "\u201EAm Br\u00FCnnchen\u201C \u2013 Tor 2"},
    };
    for (const auto& row : cases) {
        const LabDetails read = ReadLabDetails(row.text);
        EXPECT_EQ(read.name, "Labor") << row.encoding;
        EXPECT_EQ(read.address, row.address) << row.encoding;
    }
    // One editor saved the whole file: a byte that is not UTF-8 on the last
    // line makes every line Windows-1252, the method included.
    const LabDetails lab = ReadLabDetails(
        "Name: Wasserlabor M\xFCnster\nMethod: DIN EN ISO 13164-3:2013 (Emanometrie) \xB7 SOP 7\n");
    EXPECT_EQ(lab.name, "Wasserlabor M\u00FCnster");
    EXPECT_EQ(lab.method, "DIN EN ISO 13164-3:2013 (Emanometrie) \u00B7 SOP 7");

    // The file is decoded once it is whole: a character cut between two of
    // the pieces a front end reads stays one character.
    const std::string_view pieces[] = {"Address: 53175 Bonn-S\xC3", "\xBC", "d\n", ""};
    std::size_t next = 0;
    EXPECT_EQ(ReadLabFile([&] { return pieces[next++]; }).address, BonnSued);
}

}  // namespace
}  // namespace radon
