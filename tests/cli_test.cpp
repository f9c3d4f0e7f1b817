// radon-in-water-cli end to end: the installed program's own binary, run as a
// child process with real files, pipes, folders and FIFOs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli_test_support.h"
#include "file_test_support.h"
#include "sheets/messages.h"

namespace radon {
namespace {

namespace fs = std::filesystem;

// Runs the built program the way a user does and checks its exit status, both output streams and
// the files it leaves behind. Most tests go through RunCli, which forks the binary with pipes on
// its three standard streams and can set its folder and environment. Those that need shell
// redirections or a memory limit go through InShell and read the files afterwards. Status 0 stands
// for complete success, 1 for output in which single rows or files failed, and 2 for a refusal or
// something that could not be written. Sheet and Results are a matching pair of input and expected
// output shared by many tests.
const fs::path Sheets = fs::path(RADON_TEST_DATA_DIR) / "sheets";

constexpr const char* Sheet =
    "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
    "displayed_concentration_bq_m3\nW1,100,130,1,22,1000\n";
constexpr const char* Results =
    "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
    "displayed_concentration_bq_m3,conversion_factor,water_concentration_bq_l,decay_factor,"
    "water_concentration_at_sampling_bq_l,standard_uncertainty_bq_l,expanded_uncertainty_bq_l,"
    "water_concentration_at_sampling_pci_l,warnings,error\nW1,100,130,1,22,1000,1.541,1.541,,,,,,,"
    "\n";

// Splits at '\n' and drops it, so text that ends in a line feed yields no empty last entry: a
// header and four rows give five lines. A carriage return would stay in the line, and empty text
// gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

TEST(Cli, ReadsConfigurationsBesideTheSheetAndReportsTheRowsThatFail) {
    const Outcome outcome = RunCli({"evaluate", (Sheets / "configurations.csv").string()});
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    // W1 is analysed five half-lives after sampling, the most a row may be:
    // evaluated, with a warning on standard error naming its line.
    EXPECT_EQ(outcome.err, "radon-in-water-cli: " + (Sheets / "configurations.csv").string() +
                               ":2: Warnung: die Analyse liegt mehr als 96 h nach der Probenahme "
                               "(Einwachsen aus Radium-226 und die Hebelwirkung des Zerfalls)\n");
    const std::vector<std::string> lines = Lines(outcome.out);
    ASSERT_EQ(lines.size(), 5U) << outcome.out;
    // startup.wsa: 100, 130, 1; five half-lives: D = 32.
    EXPECT_EQ(lines[1],
              "W1,../startup.wsa,,,,22,1000,2026-03-01T08:00Z,2026-03-20T10:49:12Z,10 %,\"Brunnen, "
              "Nord\",1.541,1.541,32.00000,49.327,4.933,9.865,1333.163,die Analyse liegt mehr als "
              "96 h nach der Probenahme (Einwachsen aus Radium-226 und die Hebelwirkung des "
              "Zerfalls),");
    // long.wsa: 100.5 shows as "101", 0.987 as "0.99", as OPEN shows them.
    EXPECT_EQ(lines[2],
              "W2,../long.wsa,,,,22,1000,2026-03-01T08:00+01:00,2026-03-01T08:00+01:00,10 %,Süd,"
              "1.529,1.544,1.00000,1.544,0.154,0.309,41.731,,");
    EXPECT_EQ(lines[3], "W3,missing.wsa,,,,22,1000,,,,,,,,,,,,,missing.wsa: Datei nicht gefunden.");
    EXPECT_EQ(lines[4],
              "W4,../short.wsa,100,130,1,22,1000,,,,,,,,,,,,,../short.wsa: Versuch hinter dem "
              "Dateiende zu lesen.");
}

TEST(Cli, ReadsAWindows1252SemicolonSheetWithDecimalCommas) {
    // The results in the sheet's own code page, byte for byte as the
    // fixture written by hand.
    const Outcome outcome = RunCli({"evaluate", (Sheets / "windows1252.csv").string()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // FileText opens the file in binary mode, so code page, separators and line endings all count
    // in the comparison.
    EXPECT_EQ(outcome.out, FileText(Sheets / "windows1252-results.csv"));
}

// The reference level is read with either separator and printed with the
// sheet's.
TEST(Cli, TakesTheReferenceLevelWithTheSheetsSeparator) {
    const TemporaryFolder folder;
    for (const char* level : {"11,1", "11.1"}) {
        const Outcome outcome =
            RunCli({"evaluate", (Sheets / "windows1252.csv").string(), "-o",
                    (folder.Path() / "r.csv").string(), "--report",
                    (folder.Path() / "r.html").string(), "--reference-level", level});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_NE(FileText(folder.Path() / "r.html").find("Reference level: <strong>11,1 Bq/L"),
                  std::string::npos)
            << level;
    }
}

// A sheet as German LibreOffice exports it (";", decimal commas, a no-break
// space before "%", 02.03.2026 07:40) gives the numbers of its English twin.
TEST(Cli, ReadsAGermanLibreOfficeSheetAsItsEnglishTwin) {
    // Dates without an offset are read as local time, so both runs get the same zone. RunCli sets
    // it in the child after the fork, and the test's own environment stays unchanged.
    const std::vector<std::string> environment = {"TZ=Europe/Berlin"};
    const Outcome german =
        RunCli({"evaluate", (Sheets / "libreoffice-de.csv").string()}, "", environment);
    const Outcome english =
        RunCli({"evaluate", (Sheets / "libreoffice-en.csv").string()}, "", environment);
    EXPECT_EQ(german.status, 0) << german.out;
    EXPECT_EQ(english.status, 0) << english.out;
    const std::vector<std::string> germanLines = Lines(german.out);
    const std::vector<std::string> englishLines = Lines(english.out);
    ASSERT_EQ(germanLines.size(), 5U);
    ASSERT_EQ(englishLines.size(), 5U);
    const auto computed = [](const std::string& line, char delimiter) {
        // The eight result cells at the end, with "." as the separator.
        std::string cells = line;
        // Starting at the full length lets the first search find a delimiter in the very last
        // position, which is where it stands when the error cell is empty. Each further search
        // begins one character before the last hit. After eight steps `at` is the delimiter before
        // the conversion factor. The line needs at least eight delimiters and none inside these
        // cells.
        std::size_t at = cells.size();
        for (int cell = 0; cell < 8; ++cell) at = cells.rfind(delimiter, at - 1);
        cells = cells.substr(at + 1);
        if (delimiter == ';') {
            // Both characters are exchanged in one pass: "1,541;1,541" becomes "1.541,1.541".
            // Replacing ';' first and ',' afterwards would turn the new delimiters into dots as
            // well.
            for (char& c : cells) c = c == ',' ? '.' : c == ';' ? ',' : c;
        }
        return cells;
    };
    for (std::size_t line = 1; line < 5; ++line) {
        EXPECT_EQ(computed(germanLines[line], ';'), computed(englishLines[line], ','))
            << germanLines[line];
        // The comparison above would also pass if the German results were printed with dots, since
        // `computed` leaves dots alone. This looks for a cell such as 1,541 in the untouched line.
        EXPECT_NE(germanLines[line].find(";1,"), std::string::npos);
    }
}

TEST(Cli, ReadsStandardInputAndWritesStandardOutput) {
    // The first element names its type because a range-for cannot deduce one from nested braces
    // alone. The three forms are no -o at all, "-" and the device path, and all must give the same
    // bytes.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"evaluate", "-"},
                                                      {"evaluate", "-", "-o", "-"},
                                                      {"evaluate", "-", "-o", "/dev/stdout"}}) {
        const Outcome outcome = RunCli(arguments, Sheet);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out, Results);
    }
}

TEST(Cli, WritesTheResultsFileWholeAndLeavesTheSheetAlone) {
    const TemporaryFolder folder;
    WriteText(folder.Path() / "sheet.csv", Sheet);
    WriteText(folder.Path() / "results.csv", "old results\n");
    // RunCli changes to the folder in the child before it starts the program, so these relative
    // names resolve there and not where the tests run.
    const Outcome written =
        RunCli({"evaluate", "sheet.csv", "-o", "results.csv", "--report", "report.html"}, "", {},
               folder.Path());
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(FileText(folder.Path() / "results.csv"), Results);
    EXPECT_EQ(FileText(folder.Path() / "sheet.csv"), Sheet);
    const std::string report = FileText(folder.Path() / "report.html");
    EXPECT_NE(report.find("<tr class=\"sample\"><td><bdi>W1</bdi></td>"), std::string::npos);

    // A sheet that cannot be evaluated leaves the old results as they were,
    // and no temporary file.
    WriteText(folder.Path() / "broken.csv", "sample,correction\nW1,1\n");
    const Outcome refused =
        RunCli({"evaluate", "broken.csv", "-o", "results.csv"}, "", {}, folder.Path());
    EXPECT_EQ(refused.status, 2);
    // The ":1" is the header's line. Only the four absent columns are listed, as the broken sheet
    // does have 'sample' and 'correction'.
    EXPECT_EQ(refused.err,
              "radon-in-water-cli: broken.csv:1: Es fehlen die Spalten 'water_volume_ml', "
              "'air_volume_ml', 'water_temperature_c', 'displayed_concentration_bq_m3'\n");
    EXPECT_EQ(FileText(folder.Path() / "results.csv"), Results);
    // A temporary file left by either run would be counted as a fifth entry.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Path())) ++files;
    EXPECT_EQ(files, 4U);  // sheet, results, report, broken
}

TEST(Cli, RefusesWhatItCannotDo) {
    const TemporaryFolder folder;
    WriteText(folder.Path() / "sheet.csv", Sheet);
    fs::create_directory(folder.Path() / "sub");
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* message;  // the first line on standard error
    } rows[] = {
        {"no command", {}, "radon-in-water-cli: no command given"},
        {"an unknown command", {"calculate"}, "radon-in-water-cli: unknown command calculate"},
        {"no sheet", {"evaluate"}, "radon-in-water-cli: no sheet given"},
        {"two sheets",
         {"evaluate", "a.csv", "b.csv"},
         "radon-in-water-cli: more than one sheet given"},
        {"an unknown option",
         {"evaluate", "sheet.csv", "--fast"},
         "radon-in-water-cli: unknown option --fast"},
        {"an option without its value",
         {"evaluate", "sheet.csv", "-o"},
         "radon-in-water-cli: -o needs a value"},
        {"a separator that is none",
         {"evaluate", "sheet.csv", "--decimal-separator", ";"},
         "radon-in-water-cli: --decimal-separator takes '.' or ','"},
        {"no jobs",
         {"evaluate", "sheet.csv", "--jobs", "0"},
         "radon-in-water-cli: --jobs takes a number of threads from 1 to 1024"},
        {"jobs that are no number",
         {"evaluate", "sheet.csv", "--jobs=4x"},
         "radon-in-water-cli: --jobs takes a number of threads from 1 to 1024"},
        {"more jobs than it takes",
         {"evaluate", "sheet.csv", "--jobs", "99999999999999999999"},
         "radon-in-water-cli: --jobs takes a number of threads from 1 to 1024"},
        {"a level that is no number",
         {"evaluate", "sheet.csv", "--reference-level", "hoch"},
         "radon-in-water-cli: --reference-level takes a number in Bq/L, such as 100 or 11.1"},
        {"results over the sheet",
         {"evaluate", "sheet.csv", "-o", "sub/../sheet.csv"},
         "radon-in-water-cli: the results would overwrite the sheet sheet.csv"},
        {"a report over the sheet",
         {"evaluate", "sheet.csv", "--report", "./sheet.csv"},
         "radon-in-water-cli: the report would overwrite the sheet sheet.csv"},
        {"a level of zero",
         {"evaluate", "sheet.csv", "--reference-level", "0"},
         "radon-in-water-cli: --reference-level takes a number of Bq/L above 0, such as 100 or "
         "11.1"},
        {"a negative level",
         {"evaluate", "sheet.csv", "--reference-level=-5"},
         "radon-in-water-cli: --reference-level takes a number of Bq/L above 0, such as 100 or "
         "11.1"},
        {"a level beyond a double",
         {"evaluate", "sheet.csv", "--reference-level", "1e309"},
         "radon-in-water-cli: --reference-level takes a number in Bq/L, such as 100 or 11.1"},
        {"an option after --, which is a file name",
         {"evaluate", "--", "--fast"},
         "radon-in-water-cli: --fast: Datei nicht gefunden"},
        {"an empty --output=",
         {"evaluate", "sheet.csv", "--output="},
         "radon-in-water-cli: an empty file name"},
        {"an empty report name (an unset $REPORT)",
         {"evaluate", "sheet.csv", "-o", "new.csv", "--report", ""},
         "radon-in-water-cli: an empty file name"},
        {"an empty --report=",
         {"evaluate", "sheet.csv", "-o", "new.csv", "--report="},
         "radon-in-water-cli: an empty file name"},
        {"an empty lab file name",
         {"evaluate", "sheet.csv", "-o", "new.csv", "--report", "report.html", "--lab", ""},
         "radon-in-water-cli: an empty file name"},
        {"an unknown --name=value",
         {"evaluate", "sheet.csv", "--fast=yes"},
         "radon-in-water-cli: unknown option --fast=yes"},
        {"a report into a missing folder, found before the results are written",
         {"evaluate", "sheet.csv", "-o", "new.csv", "--report", "nowhere/report.html"},
         "radon-in-water-cli: nowhere/report.html: Ungültiger Dateiname"},
        {"results that cannot be written, named as they are",
         {"evaluate", "sheet.csv", "-o", "/dev/full"},
         "radon-in-water-cli: /dev/full: Zu wenig Speicherplatz"},
        {"a missing sheet",
         {"evaluate", "missing.csv"},
         "radon-in-water-cli: missing.csv: Datei nicht gefunden"},
        {"a folder as the sheet", {"evaluate", "sub"}, "radon-in-water-cli: sub: E/A-Fehler 21"},
        {"results into a missing folder",
         {"evaluate", "sheet.csv", "-o", "nowhere/results.csv"},
         "radon-in-water-cli: nowhere/results.csv: Ungültiger Dateiname"},
        {"show without files", {"show"}, "radon-in-water-cli: no configuration file given"},
    };
    for (const auto& row : rows) {
        const Outcome outcome = RunCli(row.arguments, "", {}, folder.Path());
        EXPECT_EQ(outcome.status, 2) << row.name;
        EXPECT_EQ(Lines(outcome.err).at(0), row.message) << row.name;
        EXPECT_EQ(outcome.out, "") << row.name;
    }
    EXPECT_EQ(FileText(folder.Path() / "sheet.csv"), Sheet);
    EXPECT_FALSE(fs::exists(folder.Path() / "new.csv"));
}

// Runs a shell command line in `folder`, with the program's path as $CLI,
// for the redirections a user's shell makes; its exit status.
int InShell(const fs::path& folder, const std::string& command) {
    // The && keeps the command from running in the wrong folder if cd fails. Both paths stand in
    // single quotes, so neither may contain one itself. CLI is a variable of this shell, and
    // commands use it as "$CLI".
    const std::string line =
        "cd '" + folder.string() + "' && CLI='" + RADON_CLI + "' && " + command;
    // std::system returns a wait status, not an exit code, so it is decoded as RunCli decodes its
    // child's. The -1 for a shell that did not exit normally matches no status the tests expect.
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Cli, WritesThroughTheDescriptorsTheShellGaveIt) {
    const TemporaryFolder folder;
    WriteText(folder.Path() / "sheet.csv", Sheet);
    const struct {
        const char* name;
        const char* command;
        const char* file;  // what the shell appends to
    } rows[] = {
        {"/dev/stdout appended", "\"$CLI\" evaluate sheet.csv -o /dev/stdout >> all.csv",
         "all.csv"},
        {"/proc/self/fd/1 appended", "\"$CLI\" evaluate sheet.csv -o /proc/self/fd/1 >> all2.csv",
         "all2.csv"},
        {"a report to /dev/fd/3 appended",
         "\"$CLI\" evaluate sheet.csv -o results.csv --report /dev/fd/3 3>> report.html",
         "report.html"},
    };
    for (const auto& row : rows) {
        WriteText(folder.Path() / row.file, "kept\n");
        EXPECT_EQ(InShell(folder.Path(), row.command), 0) << row.name;
        const std::string text = FileText(folder.Path() / row.file);
        EXPECT_EQ(text.substr(0, 5), "kept\n") << row.name;
        EXPECT_GT(text.size(), 100U) << row.name;
    }
    EXPECT_EQ(FileText(folder.Path() / "all.csv"), "kept\n" + std::string(Results));

    // The sheet on standard input is never the results' file.
    EXPECT_EQ(InShell(folder.Path(), "\"$CLI\" evaluate - -o sheet.csv < sheet.csv 2>/dev/null"),
              2);
    EXPECT_EQ(FileText(folder.Path() / "sheet.csv"), Sheet);
}

// The sheet is never its own output, however the shell hands it over: a run
// that read its own results back would grow the sheet until the disk is
// full, and one that wrote over it would lose it while it is read. Each run
// is refused at once (a time limit catches one that is not) and leaves the
// sheet byte for byte as it was; the results and the report never share
// one stream either.
TEST(Cli, NeverWritesIntoTheSheetItReads) {
    const TemporaryFolder folder;
    const struct {
        const char* name;
        const char* command;
        const char* message;
    } rows[] = {
        {"standard output appended to the sheet", "\"$CLI\" evaluate sheet.csv >> sheet.csv",
         "radon-in-water-cli: the results would be written into the sheet sheet.csv"},
        {"the sheet on standard input, standard output appended to it",
         "\"$CLI\" evaluate - < sheet.csv >> sheet.csv",
         "radon-in-water-cli: the results would be written into the sheet standard input"},
        {"standard output open on the sheet for reading and writing",
         "\"$CLI\" evaluate sheet.csv 1<> sheet.csv",
         "radon-in-water-cli: the results would be written into the sheet sheet.csv"},
        {"the report through standard output appended to the sheet",
         "\"$CLI\" evaluate sheet.csv -o results.csv --report /dev/stdout >> sheet.csv",
         "radon-in-water-cli: the report would overwrite the sheet sheet.csv"},
        {"the results and the report into one appended file",
         "\"$CLI\" evaluate sheet.csv -o - --report /dev/stdout >> both.txt",
         "radon-in-water-cli: the results and the report name the same file"},
    };
    for (const auto& row : rows) {
        WriteText(folder.Path() / "sheet.csv", Sheet);
        const int status =
            InShell(folder.Path(), std::string("timeout 10 ") + row.command + " 2> errors.txt");
        EXPECT_EQ(status, 2) << row.name;
        EXPECT_EQ(FileText(folder.Path() / "sheet.csv"), Sheet) << row.name;
        EXPECT_EQ(Lines(FileText(folder.Path() / "errors.txt")).at(0), row.message) << row.name;
    }
    EXPECT_FALSE(fs::exists(folder.Path() / "results.csv"));
    EXPECT_EQ(FileText(folder.Path() / "both.txt"), "");
    // Standard output a pipe, as RunCli gives it.
    const Outcome piped = RunCli({"evaluate", "sheet.csv", "-o", "-", "--report", "/dev/stdout"},
                                 "", {}, folder.Path());
    EXPECT_EQ(piped.status, 2);
    EXPECT_EQ(Lines(piped.err).at(0),
              "radon-in-water-cli: the results and the report name the same file");
    EXPECT_EQ(piped.out, "");

    // The sheet on standard input and its results in another file are no clash.
    EXPECT_EQ(InShell(folder.Path(), "\"$CLI\" evaluate - < sheet.csv > out.csv"), 0);
    EXPECT_EQ(FileText(folder.Path() / "out.csv"), Results);
}

// The lab's file is opened as a configuration file is: without blocking, and
// refused unless it is a regular file, so that a FIFO nobody writes to ends
// the run at once instead of hanging it (a time limit catches a hang).
TEST(Cli, RefusesALabFileThatIsNoRegularFile) {
    const TemporaryFolder folder;
    WriteText(folder.Path() / "sheet.csv", Sheet);
    ASSERT_EQ(::mkfifo((folder.Path() / "lab.fifo").c_str(), 0600), 0);
    for (const char* lab : {"lab.fifo", "/dev/null", "."}) {
        const std::string command =
            std::string(
                "timeout 10 \"$CLI\" evaluate sheet.csv -o results.csv --report "
                "report.html --lab ") +
            lab + " 2> errors.txt";
        EXPECT_EQ(InShell(folder.Path(), command), 2) << lab;
        EXPECT_EQ(FileText(folder.Path() / "errors.txt"),
                  std::string("radon-in-water-cli: ") + lab + ": Keine reguläre Datei\n")
            << lab;
    }
    EXPECT_FALSE(fs::exists(folder.Path() / "results.csv"));
    EXPECT_FALSE(fs::exists(folder.Path() / "report.html"));
}

// A run writes both files or neither: the results are committed only once
// the report is written, so a report that fails (a full disk, here
// /dev/full) leaves an existing results file as it was and makes no new one.
TEST(Cli, WritesTheResultsOnlyWithTheReport) {
    const TemporaryFolder folder;
    WriteText(folder.Path() / "sheet.csv", Sheet);
    WriteText(folder.Path() / "results.csv", "kept\n");
    for (const char* results : {"results.csv", "new.csv"}) {
        const Outcome outcome =
            RunCli({"evaluate", "sheet.csv", "-o", results, "--report", "/dev/full"}, "", {},
                   folder.Path());
        EXPECT_EQ(outcome.status, 2) << results;
        EXPECT_EQ(outcome.err, "radon-in-water-cli: /dev/full: Zu wenig Speicherplatz\n");
    }
    EXPECT_EQ(FileText(folder.Path() / "results.csv"), "kept\n");
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        entries.push_back(entry.path().filename());
    }
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<fs::path>{"results.csv", "sheet.csv"}));

    ASSERT_EQ(RunCli({"evaluate", "sheet.csv", "-o", "results.csv", "--report", "report.html"}, "",
                     {}, folder.Path())
                  .status,
              0);
    EXPECT_EQ(FileText(folder.Path() / "results.csv"), Results);
    EXPECT_TRUE(fs::exists(folder.Path() / "report.html"));
}

// Under a file-size limit the results fail as on a full disk: the old file
// stays as it was and no temporary file is left behind.
TEST(Cli, AFileSizeLimitKeepsTheOldResults) {
    const TemporaryFolder folder;
    std::string sheet(std::string(Sheet).substr(0, std::string(Sheet).find('\n') + 1));
    for (int row = 0; row < 2000; ++row) {
        sheet += "W" + std::to_string(row) + ",100,130,1,22,1000\n";
    }
    WriteText(folder.Path() / "sheet.csv", sheet);
    WriteText(folder.Path() / "results.csv", "kept\n");
    EXPECT_EQ(InShell(folder.Path(),
                      "ulimit -f 16 && \"$CLI\" evaluate sheet.csv -o results.csv 2> errors.txt"),
              2);
    EXPECT_EQ(FileText(folder.Path() / "errors.txt"),
              "radon-in-water-cli: results.csv: Zu wenig Speicherplatz\n");
    EXPECT_EQ(FileText(folder.Path() / "results.csv"), "kept\n");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Path())) ++files;
    EXPECT_EQ(files, 3U);  // the sheet, the results, the errors
}

// In a sticky folder everyone may write to, a link another user planted is
// not followed, whatever it points to: a FIFO of theirs gets neither the
// results nor the report, and a device is never overwritten (/dev/null
// stands in for a block device). A FIFO they planted there is refused too.
TEST(Cli, WritesNothingThroughWhatAnotherUserPlantedInASharedFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand links to another user";
    const TemporaryFolder folder;
    WriteText(folder.Path() / "sheet.csv", Sheet);
    const fs::path shared = folder.Path() / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms(01777));
    const fs::path fifo = folder.Path() / "theirs.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    // A reader is there, so that only the rule can keep the bytes from it.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    fs::create_symlink(fifo, shared / "to-fifo");
    fs::create_symlink("/dev/null", shared / "to-device");
    ASSERT_EQ(::lchown((shared / "to-fifo").c_str(), UnprivilegedId, UnprivilegedId), 0);
    ASSERT_EQ(::lchown((shared / "to-device").c_str(), UnprivilegedId, UnprivilegedId), 0);
    ASSERT_EQ(::mkfifo((shared / "planted.fifo").c_str(), 0666), 0);
    ASSERT_EQ(::chown((shared / "planted.fifo").c_str(), UnprivilegedId, UnprivilegedId), 0);
    const int plantedReader = ::open((shared / "planted.fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(plantedReader, 0);

    for (const char* name : {"to-fifo", "to-device", "planted.fifo"}) {
        const std::string target = (shared / name).string();
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"evaluate", "sheet.csv", "-o", target},
              std::vector<std::string>{"evaluate", "sheet.csv", "-o", "results.csv", "--report",
                                       target}}) {
            const Outcome outcome = RunCli(arguments, "", {}, folder.Path());
            EXPECT_EQ(outcome.status, 2) << target;
            EXPECT_EQ(outcome.err, "radon-in-water-cli: " + target + ": Dateizugriff verweigert\n");
        }
    }
    char byte = 0;
    EXPECT_LE(::read(reader, &byte, 1), 0) << "the FIFO got bytes";
    EXPECT_LE(::read(plantedReader, &byte, 1), 0) << "the planted FIFO got bytes";
    EXPECT_FALSE(fs::exists(folder.Path() / "results.csv"));

    // A link of the user's own there is followed to the FIFO.
    fs::create_symlink(fifo, shared / "own");
    const Outcome own =
        RunCli({"evaluate", "sheet.csv", "-o", (shared / "own").string()}, "", {}, folder.Path());
    EXPECT_EQ(own.status, 0) << own.err;
    EXPECT_EQ(ReadAll(reader), Results);
    ::close(reader);
    ::close(plantedReader);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;  // the sanitizer's shadow memory needs the address space
#else
constexpr bool Sanitized = false;
#endif

// Hostile sheets end in bounded memory: a record of 60 million delimiters
// keeps a few cells, not 60 million, and a header of 200,000 names is
// refused, not padded into every row.
TEST(Cli, AHostileSheetTakesLittleMemory) {
    const TemporaryFolder folder;
    std::string commas(std::string(Sheet).substr(0, std::string(Sheet).find('\n') + 1));
    // Kept as one string per cell, at 32 bytes for an empty std::string in 64-bit libstdc++, these
    // would need about 1.9 GB, far above the limit set below. The file itself is only about 60 MB.
    constexpr std::size_t Commas = 60'000'000;
    commas += "W1,100,130,1,22,1000";
    commas.append(Commas, ',');
    commas += "\n";
    WriteText(folder.Path() / "commas.csv", commas);
    // clear() alone keeps the capacity, so shrink_to_fit() asks for the 60 MB back before the next
    // sheet is built.
    commas.clear();
    commas.shrink_to_fit();
    std::string wide = std::string(200'000, ',') + "\n";
    // With 200,001 names in the header, padding 2000 short rows to full width would make about 400
    // million cells.
    for (int row = 0; row < 2000; ++row) wide += "x\n";
    WriteText(folder.Path() / "wide.csv", wide);

    // ulimit -v counts in KiB, so this is roughly 614 MB of address space. It holds for the shell
    // and the program it starts, not for the test process.
    const std::string limit = Sanitized ? "" : "ulimit -v 600000 && ";
    // Status 1: the overlong row counts as a failed row, and the results file is written all the
    // same.
    EXPECT_EQ(InShell(folder.Path(), limit + "\"$CLI\" evaluate commas.csv -o commas-results.csv"),
              1);
    const std::string results = FileText(folder.Path() / "commas-results.csv");
    // The surplus cells must not be copied into the results, which would otherwise be as large as
    // the sheet.
    EXPECT_LT(results.size(), 2000U);
    EXPECT_NE(results.find("Die Zeile hat mehr Zellen als die Kopfzeile."), std::string::npos);

    // InShell returns only a status, so standard error goes to a file for the exact comparison. An
    // unusable header refuses the whole sheet, hence 2 and no results file.
    EXPECT_EQ(InShell(folder.Path(), limit + "\"$CLI\" evaluate wide.csv -o wide-results.csv 2> "
                                             "wide-errors.txt"),
              2);
    EXPECT_EQ(FileText(folder.Path() / "wide-errors.txt"),
              "radon-in-water-cli: wide.csv:1: Die Kopfzeile hat mehr als 1024 Spalten\n");
    EXPECT_FALSE(fs::exists(folder.Path() / "wide-results.csv"));
}

// A report of more samples than a browser lays out is refused; the results
// are written all the same, and the exit status says that not all was done.
TEST(Cli, RefusesAReportNoBrowserCouldShow) {
    const TemporaryFolder folder;
    std::string sheet(std::string(Sheet).substr(0, std::string(Sheet).find('\n') + 1));
    for (int row = 0; row < 10001; ++row) {
        sheet += "W" + std::to_string(row) + ",100,130,1,22,1000\n";
    }
    WriteText(folder.Path() / "sheet.csv", sheet);
    const Outcome outcome =
        RunCli({"evaluate", "sheet.csv", "-o", "results.csv", "--report", "report.html"}, "", {},
               folder.Path());
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err,
              "radon-in-water-cli: report.html: Ein Bericht zeigt höchstens 10000 Proben; die "
              "Tabelle hat 10001\n");
    EXPECT_EQ(Lines(FileText(folder.Path() / "results.csv")).size(), 10002U);
    EXPECT_FALSE(fs::exists(folder.Path() / "report.html"));
}

TEST(Cli, AConfigurationCellNamesAFileNeverAStream) {
    const TemporaryFolder folder;
    ASSERT_EQ(::mkfifo((folder.Path() / "fifo.wsa").c_str(), 0600), 0);
    fs::create_directory(folder.Path() / "folder.wsa");
    const std::string sheet =
        "sample,configuration,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
        "displayed_concentration_bq_m3\n"
        "W1,fifo.wsa,,,,22,1000\n"
        "W2,/dev/stdin,,,,22,1000\n"
        "W3,folder.wsa,,,,22,1000\n"
        "W4,,100,130,1,22,1000\n";
    WriteText(folder.Path() / "sheet.csv", sheet);
    // Standard input holds the sheet a second time: nothing of it may be read
    // as a configuration.
    const Outcome outcome = RunCli({"evaluate", "sheet.csv"}, sheet, {}, folder.Path());
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    const std::vector<std::string> lines = Lines(outcome.out);
    ASSERT_EQ(lines.size(), 5U) << outcome.out;
    EXPECT_EQ(lines[1], "W1,fifo.wsa,,,,22,1000,,,,,,,,,fifo.wsa: Keine reguläre Datei.");
    EXPECT_EQ(lines[2], "W2,/dev/stdin,,,,22,1000,,,,,,,,,/dev/stdin: Keine reguläre Datei.");
    EXPECT_EQ(lines[3], "W3,folder.wsa,,,,22,1000,,,,,,,,,folder.wsa: Keine reguläre Datei.");
    EXPECT_NE(lines[4].find(",1.541,1.541,"), std::string::npos) << lines[4];
}

TEST(Cli, ReadsASheetFromAFifo) {
    const TemporaryFolder folder;
    const fs::path fifo = folder.Path() / "sheet.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing blocks until someone opens it for reading. Done on this thread
    // before RunCli, it would wait forever for a program not yet started.
    std::thread writer([&] { WriteText(fifo, Sheet); });
    const Outcome outcome = RunCli({"evaluate", fifo.string()});
    // Needed before the thread object is destroyed, since destroying a joinable thread ends the
    // process. It returns only once the FIFO has been opened for reading.
    writer.join();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, Results);
}

TEST(Cli, AskForAnOffsetForALocalTimeTheClockChangeSkips) {
    const std::string sheet =
        "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
        "displayed_concentration_bq_m3,sampled_at,analysed_at\n"
        "W1,100,130,1,22,1000,2026-03-29T02:30,2026-03-30T08:00\n"
        "W2,100,130,1,22,1000,2026-03-29T03:30,2026-03-29T03:30\n";
    // The zone is spelled out as a rule: summer time starts on the last Sunday of March at 02:00,
    // which is 29 March in 2026. Clocks jump from 02:00 to 03:00, so W1's 02:30 does not exist
    // while W2's 03:30 does.
    const Outcome outcome = RunCli({"evaluate", "-"}, sheet, {"TZ=CET-1CEST,M3.5.0,M10.5.0/3"});
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    const std::vector<std::string> lines = Lines(outcome.out);
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_NE(lines[1].find(",\"sampled_at: '2026-03-29T02:30' gibt es in der Ortszeit nicht"),
              std::string::npos)
        << lines[1];
    // Sampled and analysed at the same moment, so the decay factor is 1.00000 and the
    // concentration at sampling equals the measured 1.541.
    EXPECT_NE(lines[2].find(",1.541,1.541,1.00000,1.541,"), std::string::npos) << lines[2];
}

TEST(Cli, ReadsASheetAsAGermanSpreadsheetWritesIt) {
    // Dates as German LibreOffice and Excel write them, in local time, a
    // no-break space before "%": the same numbers as the ISO twin.
    const std::string header =
        "sample;water_volume_ml;air_volume_ml;correction;water_temperature_c;"
        "displayed_concentration_bq_m3;sampled_at;analysed_at;u_displayed_concentration_bq_m3\n";
    const std::vector<std::string> environment = {"TZ=CET-1CEST,M3.5.0,M10.5.0/3"};
    const Outcome german =
        RunCli({"evaluate", "-"},
               header + "W1;100;130;1;22;1000,0;01.03.2026 09:00;20.3.2026 11:49:12;10\u00A0%\n",
               environment);
    const Outcome iso =
        RunCli({"evaluate", "-"},
               header + "W1;100;130;1;22;1000,0;2026-03-01T08:00Z;2026-03-20T10:49:12Z;10 %\n",
               environment);
    EXPECT_EQ(german.status, 0) << german.out;
    EXPECT_EQ(iso.status, 0) << iso.out;
    ASSERT_EQ(Lines(german.out).size(), 2U);
    ASSERT_EQ(Lines(iso.out).size(), 2U);
    // Five half-lives, the most a row may have, with its warning.
    const std::string results = ";1,541;1,541;32,00000;49,327;4,933;9,865;1333,163;" +
                                std::string(LongHoldingWarning) + ";";
    EXPECT_TRUE(Lines(german.out)[1].ends_with(results)) << german.out;
    EXPECT_TRUE(Lines(iso.out)[1].ends_with(results)) << iso.out;
}

TEST(Cli, ShowsConfigurationFilesAsOpenShowsThem) {
    // Used as the child's working folder, so the files can be given, and are printed, by their
    // bare names.
    const std::string data = RADON_TEST_DATA_DIR;
    const Outcome outcome = RunCli({"show", "long.wsa", "short.wsa", "infinite.wsa"}, "", {}, data);
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    // Each file gets a row in the order given, and one that fails leaves the others alone. The
    // window's OPEN does load infinite.wsa and shows INF and NAN, while this command rejects such
    // values.
    EXPECT_EQ(outcome.out,
              "file,water_volume_ml,air_volume_ml,correction,description,error\n"
              "long.wsa,101,130,0.99,Brunnen Süd,\n"
              "short.wsa,,,,,Versuch hinter dem Dateiende zu lesen.\n"
              "infinite.wsa,,,,,Keine Konfigurationsdatei (Volumen oder Korrektur "
              "unmöglich)\n");
}

TEST(Cli, SaysWhatItIs) {
    const Outcome version = RunCli({"--version"});
    EXPECT_EQ(version.status, 0);
    // The version is joined to the text at compile time, so RADON_VERSION has to be a string
    // literal.
    EXPECT_EQ(version.out, "radon-in-water-cli " RADON_VERSION "\n");
    const Outcome help = RunCli({"--help"});
    EXPECT_EQ(help.status, 0);
    // Only the usage line is looked for, so the rest of the help can change without breaking the
    // test.
    EXPECT_NE(help.out.find("radon-in-water-cli evaluate SHEET.csv"), std::string::npos);
}

// Four jobs print what one job prints: the results, every warning on
// standard error in the sheet's order (a sample name repeated across the
// pieces of 4,096 rows among them), and the exit status of failed rows.
TEST(Cli, FourJobsPrintWhatOneJobPrints) {
    const TemporaryFolder folder;
    std::string sheet =
        "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
        "displayed_concentration_bq_m3,u_displayed_concentration_bq_m3,u_water_volume_ml,"
        "sampled_at,analysed_at,decision_threshold_bq_m3,detection_limit_bq_m3\n";
    const char* const rows[] = {
        "100,130,1,22,1000,10 %,1,2026-03-01T08:00Z,2026-03-06T08:00Z,50,100",
        "5,130,1,45,1000,10 %,1,,,50,100",
        "100,130,1,22,250,10 %,100,,,50,100",
        "100,130,1,warm,1000,10 %,1,,,50,100",
        "100,130,1,22,1000,10 %,1,,,50,100",
    };
    for (std::size_t row = 0; row < 10000; ++row) {
        sheet += "W" + std::to_string(row % 6000) + "," + rows[row % std::size(rows)] + "\n";
    }
    WriteText(folder.Path() / "sheet.csv", sheet);
    const Outcome one = RunCli({"evaluate", "sheet.csv", "--jobs", "1"}, "", {}, folder.Path());
    EXPECT_EQ(one.status, 1);
    EXPECT_NE(
        one.err.find("radon-in-water-cli: sheet.csv:6003: Warnung: " + RepeatedSampleWarning("W1")),
        std::string::npos);
    const Outcome four = RunCli({"evaluate", "sheet.csv", "--jobs", "4"}, "", {}, folder.Path());
    EXPECT_EQ(four.status, one.status);
    EXPECT_TRUE(four.out == one.out);
    EXPECT_TRUE(four.err == one.err);
}

}  // namespace
}  // namespace radon
