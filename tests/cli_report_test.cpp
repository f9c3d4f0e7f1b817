// The report radon-in-water-cli writes for a lab to sign: who issues it and
// for whom, and the detection limit it checks the sheet's limits against.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "cli_test_support.h"
#include "file_test_support.h"

namespace radon {
namespace {

namespace fs = std::filesystem;

// One sample whose displayed 1000 Bq/m³ lies below its own decision threshold of 2000, with a
// detection limit of 5000. Every row ends in a line feed, so a test can append another row and
// keep a valid sheet, as the draft test does with its failing W2. The numbers also have to
// evaluate without error, because several tests expect exit status 0 from this sheet.
constexpr const char* LimitSheet =
    "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
    "displayed_concentration_bq_m3,decision_threshold_bq_m3,detection_limit_bq_m3\n"
    "W1,100,130,1,22,1000,2000,5000\n";

// Three runs over the same sheet separate an issued report from a plain one: the first names lab,
// number and client, the second none of them, the third the client alone. Each run writes its own
// HTML file, so no search can find text left by an earlier run.
TEST(CliReport, NamesTheLabTheReportsNumberAndClientAndLeavesRoomToSign) {
    const TemporaryFolder folder;
    WriteText(folder.Path() / "sheet.csv", LimitSheet);
    // As a lab keeps it: a byte-order mark, CR LF, a comment, two address lines.
    WriteText(folder.Path() / "lab.txt",
              "\xEF\xBB\xBF# our details\r\nName: Wasserlabor Süd & Co\r\nAddress: Brunnenweg "
              "3\r\naddress: 12345 Musterstadt\r\n\r\nAccreditation: D-PL-12345-01-00\r\n");
    // RunCli takes the arguments, the text for standard input, extra environment variables and the
    // working folder, which is why the file names here are relative. The client's name holds angle
    // brackets so that the report has to escape them.
    const Outcome outcome =
        RunCli({"evaluate", "sheet.csv", "-o", "results.csv", "--report", "report.html", "--lab",
                "lab.txt", "--report-number", "2026-0042", "--client", "Gemeinde <Nord>"},
               "", {}, folder.Path());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string report = FileText(folder.Path() / "report.html");
    // The expected text shows how the lab file is read. The byte-order mark and the CRs do not
    // reach the values, the comment and the empty line are skipped, "Address" and "address" are
    // one key, and its two values stay separate lines in their order. "&" and "<" must arrive
    // escaped. The date is matched only as far as "20", since this run fixes neither a date of
    // issue nor the clock.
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
    // The issuer block is sought by its whole class attribute, because a style rule for the class
    // would be written without the attribute and must not count as the block itself.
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
    // The client alone is enough to bring the lines for signing, but a number or lab that was not
    // given leaves no empty label behind.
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
        // The row before has left its lab.txt behind, and the nullptr row needs the file to be
        // absent. On the first pass there is nothing to remove, which fs::remove reports by
        // returning false instead of throwing.
        fs::remove(folder.Path() / "lab.txt");
        if (row.lab != nullptr) WriteText(folder.Path() / "lab.txt", row.lab);
        const Outcome outcome = RunCli({"evaluate", "sheet.csv", "-o", "results.csv", "--report",
                                        "report.html", "--lab", "lab.txt"},
                                       "", {}, folder.Path());
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err, row.message);
        // No row gets as far as writing, so a results file or report found here could only come
        // from a run that wrote before it had read the lab file.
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
    // The option is given in its "=" form and in capitals, while the sheet's heading is "tap". The
    // column is found whatever the case, and the report labels it as the sheet spells it.
    Outcome outcome = RunCli({"evaluate", "sheet.csv", "-o", "results.csv", "--report",
                              "report.html", "--report-column=TAP"},
                             "", {}, folder.Path());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(FileText(folder.Path() / "report.html").find("<div>tap: <bdi>kitchen</bdi></div>"),
              std::string::npos);
    // The first run's files must go, or the checks at the end would find them and could not tell
    // whether the refused run had written anything.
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
        // Arguments added to the common command line; an empty list leaves the directive's limit
        // in force.
        std::vector<std::string> option;
        const char* stated;
        // Whether the sample's own detection limit exceeds the required one. 7.707 is not above
        // 10, so the first row has no mark; 7.707 is above 7.5, so the second has one. The value
        // "7,5" is typed with a comma and printed as 7.5, the separator of this sheet.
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
        // Compares presence with expectation, so an unexpected mark fails as well as a missing
        // one. The "<br>" is part of what is sought, so the same words in running text without
        // that break before them do not count as a mark.
        EXPECT_EQ(report.find("<br>above the required detection limit") != std::string::npos,
                  row.marked);
    }
    // Zero is refused since the limit must be above 0. No output file is named here; the value
    // alone has to stop the run with status 2.
    const Outcome refused =
        RunCli({"evaluate", "sheet.csv", "--required-detection-limit", "0"}, "", {}, folder.Path());
    EXPECT_EQ(refused.status, 2);
    // Only the first line is compared, which leaves whatever follows the message on standard error
    // out of the check.
    EXPECT_EQ(refused.err.substr(0, refused.err.find('\n')),
              "radon-in-water-cli: --required-detection-limit takes a number of Bq/L above 0, such "
              "as 100 or 11.1");
}

// The visible words of a report (its text, the labels a narrow screen and a
// reader show, the chart's titles), without its style sheet and with what
// the user typed or the sheet holds left out, so that only the report's own
// words remain.
std::string ReportsOwnWords(std::string html, const std::vector<std::string>& typed) {
    // A narrow screen's labels are the style's strings, one a column.
    std::string labels;
    // Captures the string between the quotes of a rule such as ::before { content: "Sample"; }.
    // Only this exact spacing matches, so a change to how the style sheet is written has to be
    // made here too, or the labels drop out of the language check unnoticed.
    const std::regex label("::before \\{ content: \"([^\"]*)\"; \\}");
    // The labels are collected before the style sheet is cut out, since they exist nowhere but in
    // it. The spaces around each keep neighbouring labels from running into one word.
    for (auto found = std::sregex_iterator(html.begin(), html.end(), label);
         found != std::sregex_iterator(); ++found) {
        labels += " " + (*found)[1].str() + " ";
    }
    // [^] matches any character including a line feed, which "." does not, and the lazy *? stops
    // at the first closing tag, so text between two style elements would survive. The collected
    // labels take the place of the style sheet.
    html = std::regex_replace(html, std::regex("<style>[^]*?</style>"), labels);
    // Has to come before the tags are stripped: afterwards nothing would tell the content of <bdi>
    // and <code>, where names, cells and digests stand, from the report's own words. Content that
    // itself holds a tag is not matched by [^<]* and stays.
    html = std::regex_replace(html, std::regex("<bdi>[^<]*</bdi>|<code>[^<]*</code>"), " ");
    // Lifts the label out of its tag so that the next step does not delete it. <svg
    // aria-label="Chart" role="img"> becomes <svg > Chart < role="img">, and stripping both halves
    // leaves just the word.
    html = std::regex_replace(html, std::regex("aria-label=\"([^\"]*)\""), "> $1 <");
    // A space, not nothing, replaces each tag; otherwise <td>a</td><td>b</td> would become "ab"
    // and the search for whole words would miss both.
    html = std::regex_replace(html, std::regex("<[^>]*>"), " ");
    for (const std::string& text : typed) {
        // Each replacement starts the search again from the beginning. The loop ends only because
        // every pass removes one occurrence, so an entry of typed must be neither empty, which is
        // found at 0 forever, nor a single space, which would be replaced by itself.
        for (std::size_t at = html.find(text); at != std::string::npos; at = html.find(text)) {
            html.replace(at, text.size(), " ");
        }
    }
    return html;
}

// Words of the English report, each of which a German report must not
// have (whole words, any case).
constexpr const char* EnglishWords[] = {"report",
                                        "sheet",
                                        "made",
                                        "by",
                                        "samples",
                                        "sample",
                                        "evaluated",
                                        "failed",
                                        "reference",
                                        "level",
                                        "concentrations",
                                        "concentration",
                                        "uncertainties",
                                        "uncertainty",
                                        "decay",
                                        "corrected",
                                        "times",
                                        "required",
                                        "detection",
                                        "limit",
                                        "directive",
                                        "accreditation",
                                        "number",
                                        "client",
                                        "address",
                                        "received",
                                        "date",
                                        "issue",
                                        "signatures",
                                        "analysed",
                                        "approved",
                                        "signature",
                                        "page",
                                        "of",
                                        "results",
                                        "at",
                                        "sampling",
                                        "analysis",
                                        "location",
                                        "inputs",
                                        "details",
                                        "not",
                                        "detected",
                                        "above",
                                        "below",
                                        "distinguishable",
                                        "chart",
                                        "bars",
                                        "dashed",
                                        "line",
                                        "logarithmic",
                                        "scale",
                                        "rows",
                                        "how",
                                        "calculated",
                                        "method",
                                        "reference",
                                        "model",
                                        "with",
                                        "the",
                                        "and",
                                        "from",
                                        "to",
                                        "remarks",
                                        "relate",
                                        "only",
                                        "items",
                                        "tested",
                                        "end",
                                        "draft",
                                        "for",
                                        "quality",
                                        "control",
                                        "blanks",
                                        "controls",
                                        "input",
                                        "files",
                                        "lab",
                                        "requires",
                                        "characteristic",
                                        "limits",
                                        "threshold"};

// Fills in every part of the report this command line offers, so that as many of its words as
// possible are put to the test, then checks twice: that the expected German phrases are there, and
// that no word of EnglishWords is left once ReportsOwnWords has taken out names and data.
TEST(CliReport, AGermanReportHasGermanWordsOnly) {
    const TemporaryFolder folder;
    fs::copy(fs::path(RADON_TEST_DATA_DIR) / "sheets" / "quality-control-de.csv",
             folder.Path() / "Probenblatt.csv");
    fs::copy(fs::path(RADON_TEST_DATA_DIR) / "lab-windows1252.txt", folder.Path() / "lab.txt");
    // Names, units and abbreviations that are not German prose and may stand in the report outside
    // <bdi>. They are blanked before the English words are sought, and matched exactly, case
    // included.
    const std::vector<std::string> typed = {"radon-in-water-cli",
                                            RADON_VERSION,
                                            "Bq/L",
                                            "Bq/m³",
                                            "pCi/L",
                                            "SHA-256",
                                            "GUM",
                                            "ISO",
                                            "UTC"};
    // The two dates are typed in different forms, 2026-03-04 and 5.3.2026, and both must come out
    // as DD.MM.YYYY with leading zeros. The line feed in the client's address makes two lines of
    // it, and each --remark adds a remark of its own. The time zone is fixed so that the test does
    // not depend on the machine's.
    const Outcome outcome = RunCli({"evaluate",
                                    "Probenblatt.csv",
                                    "-o",
                                    "results.csv",
                                    "--report",
                                    "report.html",
                                    "--report-language",
                                    "de",
                                    "--lab",
                                    "lab.txt",
                                    "--report-number",
                                    "2026-0042",
                                    "--client",
                                    "Stadtwerke Bonn",
                                    "--client-address",
                                    "Sandkaule 2\n53111 Bonn",
                                    "--received",
                                    "2026-03-04",
                                    "--issued",
                                    "5.3.2026",
                                    "--remark",
                                    "Probe W2 leicht trüb.",
                                    "--remark",
                                    "Abweichung: Temperatur geschätzt."},
                                   "", {"TZ=Europe/Berlin"}, folder.Path());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string report = FileText(folder.Path() / "report.html");
    // Whole fragments with their markup, so that a phrase in the wrong place fails too. The page
    // number is sought as the style sheet's source text, with its counter() calls, because only a
    // browser turns it into a number.
    const std::string parts[] = {
        "<html lang=\"de\">",
        "<h1>Prüfbericht: Radon in Wasser</h1>",
        // The lab's file in Windows-1252, in UTF-8.
        "<div><bdi>53115 Bonn-Süd</bdi></div>",
        "<div><bdi>Königstraße 5</bdi></div>",
        "Prüfverfahren: <bdi>DIN EN ISO 13164-3:2013 (Emanometrie)</bdi>.",
        "Auftraggeber: <bdi>Stadtwerke Bonn</bdi>",
        "Anschrift des Auftraggebers: <bdi>Sandkaule 2</bdi><div><bdi>53111 Bonn</bdi></div>",
        "Probeneingang: 04.03.2026",
        "Ausstellungsdatum: 05.03.2026",
        "<p><bdi>Probe W2 leicht trüb.</bdi></p>",
        "<h2>Bemerkungen</h2>",
        "Die Ergebnisse beziehen sich ausschließlich auf die untersuchten Proben.",
        "<p class=\"end\">Ende des Prüfberichts</p>\n</footer>\n</body>",
        "Probenblatt: <strong><bdi>Probenblatt.csv</bdi></strong>",
        "<span>02.03.2026</span> 07:40",
        "Erkennungsgrenze (EG)",
        "Nachweisgrenze (NG)",
        "erweiterte Messunsicherheit U",
        "Entscheidungsregel",
        "Seite \" counter(page) \" von \" counter(pages)",
        "Prüfbericht 2026-0042 · Seite",
        "Qualitätskontrollproben (Blindwerte, Kontrollen), nicht in diesem Bericht: 2.",
        "Analyse durchgeführt von (Name, Datum, Unterschrift)",
    };
    for (const std::string& part : parts) {
        EXPECT_NE(report.find(part), std::string::npos) << part;
    }
    // The decimal comma of the sheet.
    EXPECT_NE(report.find("c\u00a01,02 "), std::string::npos);
    const std::string words = ReportsOwnWords(report, typed);
    for (const char* english : EnglishWords) {
        // A plain \b would not do, as it does not count an umlaut as part of a word. std::regex
        // works on single chars, so in UTF-8 the class holds the bytes of the umlauts and ß, and
        // one of these letters beside a match makes it part of a longer word. Thus "at" is not
        // found in "Datum", while "At" at the start of a sentence is, by icase.
        const std::regex word(
            std::string("(^|[^A-Za-zÄÖÜäöüß])") + english + "($|[^A-Za-zÄÖÜäöüß])",
            std::regex::icase);
        std::smatch found;
        const bool there = std::regex_search(words, found, word);
        // The prefix of a match has a meaning only if there was one. Its last 60 bytes go into the
        // failure message to show where in the report the word stands.
        const std::string before = there ? found.prefix().str() : std::string();
        EXPECT_FALSE(there) << "'" << english << "' in: …"
                            << before.substr(before.size() > 60 ? before.size() - 60 : 0)
                            << found.str() << "…";
    }
}

// The fixture has four rows: two samples and two quality-control rows. All four must be in the
// results, the report may show only the samples, and it must say how many rows it left out.
TEST(CliReport, LeavesQualityControlRowsOutOfTheReportButNotOutOfTheResults) {
    const TemporaryFolder folder;
    fs::copy(fs::path(RADON_TEST_DATA_DIR) / "sheets" / "quality-control-de.csv",
             folder.Path() / "sheet.csv");
    const Outcome outcome =
        RunCli({"evaluate", "sheet.csv", "-o", "results.csv", "--report", "report.html"}, "",
               {"TZ=Europe/Berlin"}, folder.Path());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string results = FileText(folder.Path() / "results.csv");
    // The line feed in front ties each match to the start of a row. The kind is echoed as typed,
    // with " Control " keeping its spaces and capital, yet the row still counts as a control
    // below. An empty kind, as in W1, means a sample.
    for (const char* row : {"\nW1;;", "\nB1;blank;", "\nK1;\" Control \";", "\nW2;Sample;"}) {
        EXPECT_NE(results.find(row), std::string::npos) << row;
    }
    const std::string report = FileText(folder.Path() / "report.html");
    EXPECT_NE(report.find("<td><bdi>W1</bdi></td>"), std::string::npos);
    EXPECT_NE(report.find("<td><bdi>W2</bdi></td>"), std::string::npos);
    // Each name is sought in two forms: inside <bdi>, and between the Unicode isolate characters
    // U+2068 and U+2069, which do the same work in text that can hold no markup. Both are needed
    // to show that the control rows appear nowhere.
    for (const char* controlRow : {"<bdi>B1</bdi>", "<bdi>K1</bdi>", "⁨B1⁩", "⁨K1⁩"}) {
        EXPECT_EQ(report.find(controlRow), std::string::npos) << controlRow;
    }
    // The count covers samples only: 2 and not 4, with the other two rows accounted for in the
    // next line of the report.
    EXPECT_NE(report.find("Samples: 2 evaluated, 0 failed."), std::string::npos);
    EXPECT_NE(report.find("Quality-control samples (blanks, controls) not in this report: 2."),
              std::string::npos);
}

// A control that fails is no result to leave out silently: it is listed,
// and the report is a draft.
TEST(CliReport, AFailedQualityControlRowIsListedAndMakesADraft) {
    const TemporaryFolder folder;
    WriteText(folder.Path() / "sheet.csv",
              "sample,kind,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
              "displayed_concentration_bq_m3\nW1,,100,130,1,22,1000\nK1,control,100,130,1,22,"
              "abc\nB1,blank,100,130,1,22,10\n");
    // Status 1 means that rows failed but the files were written, unlike status 2, after which the
    // refused runs above leave neither file.
    ASSERT_EQ(RunCli({"evaluate", "sheet.csv", "-o", "results.csv", "--report", "report.html"}, "",
                     {}, folder.Path())
                  .status,
              1);
    const std::string report = FileText(folder.Path() / "report.html");
    EXPECT_NE(report.find("<li>Line 3, sample <bdi>K1</bdi>: <bdi>displayed_concentration_bq_m3"),
              std::string::npos);
    EXPECT_NE(report.find("<p class=\"draft\">DRAFT – not for issue</p>"), std::string::npos);
    // One, not two: the failed K1 is listed among the failures, so only the blank B1 counts as
    // left out.
    EXPECT_NE(report.find("not in this report: 1."), std::string::npos);
    EXPECT_EQ(report.find("<bdi>B1</bdi>"), std::string::npos);
}

TEST(CliReport, AFailedRowMakesTheReportADraftWithoutLinesToSign) {
    const TemporaryFolder folder;
    WriteText(folder.Path() / "sheet.csv",
              std::string(LimitSheet) + "W2,100,130,1,22,abc,2000,5000\n");
    // The mark is text of the report and follows its language, so both are run. Each pass
    // overwrites the report of the one before.
    for (const char* language : {"de", "en"}) {
        const Outcome outcome =
            RunCli({"evaluate", "sheet.csv", "-o", "results.csv", "--report", "report.html",
                    "--report-language", language, "--client", "Gemeinde"},
                   "", {}, folder.Path());
        ASSERT_EQ(outcome.status, 1) << outcome.err;
        const std::string report = FileText(folder.Path() / "report.html");
        const std::string mark =
            std::string(language) == "de" ? "ENTWURF – nicht zur Ausgabe" : "DRAFT – not for issue";
        // On every printed page: in the page's head, as text.
        EXPECT_NE(report.find("@top-center { content: \"" + mark + "\""), std::string::npos)
            << language;
        EXPECT_NE(report.find("<p class=\"draft\">" + mark + "</p>"), std::string::npos)
            << language;
        // --client would bring the lines for signing, as the first test shows, so their absence
        // here is due to the failed row.
        EXPECT_EQ(report.find("class=\"signatures\""), std::string::npos) << language;
    }
    // The same sheet without its failed row is final: no mark, lines to sign.
    WriteText(folder.Path() / "sheet.csv", LimitSheet);
    ASSERT_EQ(RunCli({"evaluate", "sheet.csv", "-o", "results.csv", "--report", "report.html",
                      "--client", "Gemeinde"},
                     "", {}, folder.Path())
                  .status,
              0);
    const std::string final = FileText(folder.Path() / "report.html");
    // This run names no language and so gets the English report, which is why the English mark
    // alone is sought.
    EXPECT_EQ(final.find("DRAFT"), std::string::npos);
    EXPECT_NE(final.find("class=\"signatures\""), std::string::npos);
}

// The sha256sum of a file, as coreutils computes it.
std::string Sha256Sum(const fs::path& file) {
    // The single quotes keep spaces in the path together; a path that itself holds a single quote
    // would end them early, so callers must pass none.
    const std::string command = "sha256sum '" + file.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    std::string digest(64, '\0');
    // sha256sum prints 64 hexadecimal digits and then the file name; reading at most 64 bytes
    // leaves the name out. The string is cut to what was really read, so a command that fails
    // gives a shorter one, and an empty one stands for a failed popen. The caller checks for a
    // length of 64 before using it.
    digest.resize(std::fread(digest.data(), 1, digest.size(), pipe));
    ::pclose(pipe);
    return digest;
}

TEST(CliReport, NamesItsInputsByFileNameWithTheirSha256AndIsTheSameForTheSameInstant) {
    const TemporaryFolder folder;
    // The sheet lies one folder below the configuration files and reaches them by "../" paths.
    // This gives the report folder names that it could leak, which the last checks look for.
    fs::create_directory(folder.Path() / "day");
    for (const char* wsa : {"startup.wsa", "long.wsa", "short.wsa"}) {
        fs::copy(fs::path(RADON_TEST_DATA_DIR) / wsa, folder.Path() / wsa);
    }
    fs::copy(fs::path(RADON_TEST_DATA_DIR) / "sheets" / "configurations.csv",
             folder.Path() / "day" / "configurations.csv");
    const std::vector<std::string> arguments = {
        "evaluate", "day/configurations.csv", "-o", "results.csv", "--report", "report.html"};
    // SOURCE_DATE_EPOCH replaces the clock: 1767225600 is 2026-01-01 00:00:00 UTC, the time the
    // report must state below.
    const std::vector<std::string> epoch = {"SOURCE_DATE_EPOCH=1767225600", "TZ=Europe/Berlin"};
    // Status 1 is expected, because the sheet has rows whose configuration is missing or cannot be
    // read; the report is written all the same.
    ASSERT_EQ(RunCli(arguments, "", epoch, folder.Path()).status, 1);
    const std::string first = FileText(folder.Path() / "report.html");
    // Another second, another zone: the same bytes.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ASSERT_EQ(RunCli(arguments, "", {"SOURCE_DATE_EPOCH=1767225600", "TZ=America/New_York"},
                     folder.Path())
                  .status,
              1);
    EXPECT_EQ(FileText(folder.Path() / "report.html"), first);
    // Berlin is an hour ahead of UTC in January, but the time is printed with +00:00. Local time
    // here would make the two runs differ.
    EXPECT_NE(first.find("Made: 2026-01-01 00:00:00 +00:00 by"), std::string::npos);
    const std::string files[][2] = {
        {"configurations.csv", Sha256Sum(folder.Path() / "day" / "configurations.csv")},
        {"startup.wsa", Sha256Sum(folder.Path() / "startup.wsa")},
        {"long.wsa", Sha256Sum(folder.Path() / "long.wsa")}};
    for (const auto& [name, sha256] : files) {
        // Guards the search below: with an empty or cut digest, a failure of the sha256sum command
        // would look like a fault in the report.
        ASSERT_EQ(sha256.size(), 64U) << name;
        std::string line = "<li><bdi>";
        line += name;
        line += "</bdi>: SHA-256 <code>";
        line += sha256;
        line += "</code>";
        EXPECT_NE(first.find(line), std::string::npos) << name;
    }
    // short.wsa fills no cell (its row gives every input), missing.wsa is
    // none; the sheet's folder is named nowhere.
    EXPECT_EQ(first.find("short.wsa</bdi>: SHA"), std::string::npos);
    EXPECT_EQ(first.find("missing.wsa</bdi>: SHA"), std::string::npos);
    // Neither the relative folder as typed on the command line nor the absolute path of the
    // working folder may appear, so the report does not depend on where it was made.
    EXPECT_EQ(first.find("day/"), std::string::npos);
    EXPECT_EQ(first.find(folder.Path().string()), std::string::npos);
}

TEST(CliReport, TheDateOfIssueIsSourceDateEpochsDayOrAsGiven) {
    const TemporaryFolder folder;
    WriteText(folder.Path() / "sheet.csv", LimitSheet);
    // The epoch gives the day of issue unless --issued names another. The rows also show that the
    // language is taken in any case, that a date is printed in the form of the report's language
    // (2026-01-01 or 01.01.2026), and that spaces around a typed date are dropped.
    const struct {
        std::vector<std::string> options;
        const char* expected;
    } rows[] = {
        {{"--client", "G"}, "Date of issue: 2026-01-01"},
        {{"--client", "G", "--issued", "04.03.2026"}, "Date of issue: 2026-03-04"},
        {{"--client", "G", "--report-language", "DE"}, "Ausstellungsdatum: 01.01.2026"},
        {{"--received", " 2026-02-28 "}, "Samples received: 2026-02-28"},
    };
    for (const auto& row : rows) {
        std::vector<std::string> arguments = {"evaluate",    "sheet.csv", "-o",
                                              "results.csv", "--report",  "report.html"};
        arguments.insert(arguments.end(), row.options.begin(), row.options.end());
        ASSERT_EQ(RunCli(arguments, "", {"SOURCE_DATE_EPOCH=1767225600"}, folder.Path()).status, 0)
            << row.expected;
        // report.html is overwritten by each row, and the status check before this one stops the
        // test if a run fails, so an older report is never searched in place of a new one.
        EXPECT_NE(FileText(folder.Path() / "report.html").find(row.expected), std::string::npos)
            << row.expected;
    }
}

TEST(CliReport, RefusesADateOrLanguageItCannotRead) {
    const TemporaryFolder folder;
    WriteText(folder.Path() / "sheet.csv", LimitSheet);
    // An impossible day is refused, not carried over: April has 30 days, and 31.04.2026 does not
    // become 1 May. An empty language is an error as well, not a wish for the default. For
    // SOURCE_DATE_EPOCH, which comes from the environment, the largest value allowed is the last
    // second of the year 9999.
    const struct {
        std::vector<std::string> options;
        std::vector<std::string> environment;
        const char* message;
    } rows[] = {
        {{"--received", "31.04.2026"},
         {},
         "radon-in-water-cli: --received: '31.04.2026' ist kein gültiges Datum; möglich sind z. B. "
         "2026-03-04 und 04.03.2026.\n"},
        {{"--issued", "morgen"},
         {},
         "radon-in-water-cli: --issued: 'morgen' ist kein gültiges Datum; möglich sind z. B. "
         "2026-03-04 und 04.03.2026.\n"},
        {{"--report-language", "fr"}, {}, "radon-in-water-cli: --report-language takes de or en\n"},
        {{"--report-language", ""}, {}, "radon-in-water-cli: --report-language takes de or en\n"},
        {{},
         {"SOURCE_DATE_EPOCH=1.5"},
         "radon-in-water-cli: SOURCE_DATE_EPOCH: '1.5' ist keine gültige Zeitangabe; erwartet "
         "wird eine ganze Zahl von Sekunden seit 1970-01-01 00:00 UTC, höchstens "
         "253402300799\n"},
    };
    for (const auto& row : rows) {
        std::vector<std::string> arguments = {"evaluate",    "sheet.csv", "-o",
                                              "results.csv", "--report",  "report.html"};
        arguments.insert(arguments.end(), row.options.begin(), row.options.end());
        const Outcome outcome = RunCli(arguments, "", row.environment, folder.Path());
        EXPECT_EQ(outcome.status, 2) << row.message;
        // Brings two kinds of output to one form. With a usage text, "X\nusage…" is cut to "X" and
        // gets its line feed back. Without one nothing is cut, "X\n" becomes "X\n\n", and the
        // final substr trims it to the message's length. What follows the message is therefore not
        // compared.
        EXPECT_EQ(outcome.err.substr(0, outcome.err.find("\nusage"))
                      .append("\n")
                      .substr(0, std::string(row.message).size()),
                  row.message);
        // Nothing written.
        EXPECT_FALSE(fs::exists(folder.Path() / "results.csv")) << row.message;
        EXPECT_FALSE(fs::exists(folder.Path() / "report.html")) << row.message;
    }
}

}  // namespace
}  // namespace radon
