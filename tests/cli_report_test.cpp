// The report radon-in-water-cli writes for a lab to sign: who issues it and
// for whom, and the detection limit it checks the sheet's limits against.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli_test_support.h"
#include "file_test_support.h"

namespace radon {
namespace {

namespace fs = std::filesystem;

constexpr const char* LimitSheet =
    "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
    "displayed_concentration_bq_m3,decision_threshold_bq_m3,detection_limit_bq_m3\n"
    "W1,100,130,1,22,1000,2000,5000\n";

TEST(CliReport, NamesTheLabTheReportsNumberAndClientAndLeavesRoomToSign) {
    const TemporaryFolder folder;
    WriteText(folder.Path() / "sheet.csv", LimitSheet);
    // As a lab keeps it: a byte-order mark, CR LF, a comment, two address lines.
    WriteText(folder.Path() / "lab.txt",
              "\xEF\xBB\xBF# our details\r\nName: Wasserlabor Süd & Co\r\nAddress: Brunnenweg "
              "3\r\naddress: 12345 Musterstadt\r\n\r\nAccreditation: D-PL-12345-01-00\r\n");
    const Outcome outcome =
        RunCli({"evaluate", "sheet.csv", "-o", "results.csv", "--report", "report.html", "--lab",
                "lab.txt", "--report-number", "2026-0042", "--client", "Gemeinde <Nord>"},
               "", {}, folder.Path());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string report = FileText(folder.Path() / "report.html");
    const std::string parts[] = {"<div class=\"lab\"><bdi>Wasserlabor Süd &amp; Co</bdi></div>",
                                 std::string("<div><bdi>Brunnenweg 3</bdi></div>\n") +
                                     "<div><bdi>12345 Musterstadt</bdi></div>",
                                 "Accreditation: <bdi>D-PL-12345-01-00</bdi>",
                                 "Report number: <strong><bdi>2026-0042</bdi></strong>",
                                 "Client: <bdi>Gemeinde &lt;Nord&gt;</bdi>",
                                 "Date of issue: 20",
                                 "Analysed by",
                                 "Approved by",
                                 std::string(" by radon-in-water-cli ") + RADON_VERSION + "</div>"};
    for (const std::string& part : parts) {
        EXPECT_NE(report.find(part), std::string::npos) << part;
    }

    // One of them alone is an issued report; none of them, the plain one.
    ASSERT_EQ(RunCli({"evaluate", "sheet.csv", "-o", "results.csv", "--report", "plain.html"}, "",
                     {}, folder.Path())
                  .status,
              0);
    const std::string plain = FileText(folder.Path() / "plain.html");
    for (const char* absent :
         {"Report number", "Date of issue", "Analysed by", "class=\"issuer\""}) {
        EXPECT_EQ(plain.find(absent), std::string::npos) << absent;
    }
    ASSERT_EQ(RunCli({"evaluate", "sheet.csv", "-o", "results.csv", "--report", "client.html",
                      "--client", "Gemeinde"},
                     "", {}, folder.Path())
                  .status,
              0);
    const std::string client = FileText(folder.Path() / "client.html");
    EXPECT_NE(client.find("Analysed by"), std::string::npos);
    EXPECT_EQ(client.find("Report number"), std::string::npos);
    EXPECT_EQ(client.find("class=\"issuer\""), std::string::npos);
}

// A lab file that cannot be read fails the run before anything is written.
TEST(CliReport, RefusesALabFileItCannotRead) {
    const TemporaryFolder folder;
    WriteText(folder.Path() / "sheet.csv", LimitSheet);
    const struct {
        const char* lab;  // nullptr: no such file
        const char* message;
    } rows[] = {
        {"Name: Labor\nPhone: 123\n",
         "radon-in-water-cli: lab.txt: Zeile 2: unbekannter Schlüssel 'Phone'; möglich sind Name, "
         "Address, Accreditation und Method\n"},
        {"Name Labor\n",
         "radon-in-water-cli: lab.txt: Zeile 1: 'Name Labor' ist keine Zeile der Form Schlüssel: "
         "Wert\n"},
        {"Name: A\nNAME: B\n",
         "radon-in-water-cli: lab.txt: Zeile 2: 'name' kommt mehr als einmal vor\n"},
        {nullptr, "radon-in-water-cli: lab.txt: Datei nicht gefunden\n"},
    };
    for (const auto& row : rows) {
        fs::remove(folder.Path() / "lab.txt");
        if (row.lab != nullptr) WriteText(folder.Path() / "lab.txt", row.lab);
        const Outcome outcome = RunCli({"evaluate", "sheet.csv", "-o", "results.csv", "--report",
                                        "report.html", "--lab", "lab.txt"},
                                       "", {}, folder.Path());
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err, row.message);
        EXPECT_FALSE(fs::exists(folder.Path() / "results.csv"));
        EXPECT_FALSE(fs::exists(folder.Path() / "report.html"));
    }
}

// The columns a lab names come into the report; one the sheet lacks fails
// the run as a missing column does, and nothing is written.
TEST(CliReport, ShowsTheColumnsTheLabNamesOrRefusesTheSheet) {
    const TemporaryFolder folder;
    WriteText(folder.Path() / "sheet.csv",
              "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
              "displayed_concentration_bq_m3,tap\nW1,100,130,1,22,1000,kitchen\n");
    Outcome outcome = RunCli({"evaluate", "sheet.csv", "-o", "results.csv", "--report",
                              "report.html", "--report-column=TAP"},
                             "", {}, folder.Path());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(FileText(folder.Path() / "report.html").find("<div>tap: <bdi>kitchen</bdi></div>"),
              std::string::npos);
    fs::remove(folder.Path() / "results.csv");
    fs::remove(folder.Path() / "report.html");
    outcome = RunCli({"evaluate", "sheet.csv", "-o", "results.csv", "--report", "report.html",
                      "--report-column", "tap", "--report-column", "well"},
                     "", {}, folder.Path());
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "radon-in-water-cli: sheet.csv:1: Es fehlt die Spalte 'well'\n");
    EXPECT_FALSE(fs::exists(folder.Path() / "results.csv"));
    EXPECT_FALSE(fs::exists(folder.Path() / "report.html"));
}

// The required detection limit is the directive's unless the lab names its
// own, which the report then states as the lab's.
TEST(CliReport, ChecksTheLimitsAgainstTheRequiredDetectionLimit) {
    const TemporaryFolder folder;
    WriteText(folder.Path() / "sheet.csv", LimitSheet);  // DL 7.707 Bq/L
    const struct {
        std::vector<std::string> option;
        const char* stated;
        bool marked;
    } rows[] = {
        {{},
         "Required detection limit: <strong>10 Bq/L</strong> (Council Directive 2013/51/Euratom, "
         "Annex III)",
         false},
        {{"--required-detection-limit", "7,5"},
         "Required detection limit: <strong>7.5 Bq/L</strong> (as the lab requires)",
         true},
    };
    for (const auto& row : rows) {
        std::vector<std::string> arguments = {"evaluate",    "sheet.csv", "-o",
                                              "results.csv", "--report",  "report.html"};
        arguments.insert(arguments.end(), row.option.begin(), row.option.end());
        const Outcome outcome = RunCli(arguments, "", {}, folder.Path());
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const std::string report = FileText(folder.Path() / "report.html");
        EXPECT_NE(report.find(row.stated), std::string::npos) << report;
        EXPECT_EQ(report.find("<br>above the required detection limit") != std::string::npos,
                  row.marked);
    }
    const Outcome refused =
        RunCli({"evaluate", "sheet.csv", "--required-detection-limit", "0"}, "", {}, folder.Path());
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err.substr(0, refused.err.find('\n')),
              "radon-in-water-cli: --required-detection-limit takes a number of Bq/L above 0, such "
              "as 100 or 11.1");
}

}  // namespace
}  // namespace radon
