// radon-in-water-cli: the sample-sheet evaluation and the configuration
// listing from the command line. It only parses arguments and moves bytes;
// reading the sheet, the evaluation, the results and the report are the
// core's.
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "arithmetic/number_text.h"
#include "cli/evaluate_arguments.h"
#include "cli/usage.h"
#include "configuration/configuration_file.h"
#include "files/regular_file.h"
#include "files/save_file.h"
#include "sheets/configuration_listing.h"
#include "sheets/lab_details.h"
#include "sheets/messages.h"
#include "sheets/report_date.h"
#include "sheets/sample_report.h"
#include "sheets/sample_sheet.h"
#include "sheets/sample_time.h"
#include "sheets/sha256.h"
#include "sheets/sheet_session.h"

namespace {

using cli::EvaluateArguments;
using cli::UsageError;

namespace fs = std::filesystem;

constexpr std::string_view ProgramName = "radon-in-water-cli";
constexpr std::size_t ReadPieceBytes = std::size_t{64} << 10;

// A command that runs to its end returns 0 or 1; 2 comes from the handlers in main.
constexpr int ExitEvaluated = 0;
constexpr int ExitRowFailed = 1;
constexpr int ExitUsage = 2;

// The synopsis and --help's text, generated from cli/options.txt.
using cli::Help;
using cli::Usage;

// A failure that ends the command, its message naming the file (and line).
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs a file operation, naming `name` in its failure.
template <typename Operation>
decltype(auto) OnFile(const std::string& name, Operation&& operation) {
    // Failure is neither of the types caught here, so with nested calls the innermost name stays:
    // an error named after the sheet passes unchanged through the call for the results. Other
    // exceptions pass as they are.
    try {
        return operation();
    } catch (const radon::ESheetError& error) {
        throw Failure(radon::SheetFailureMessage(name, error));
    } catch (const radon::EInOutError& error) {
        throw Failure(radon::SheetFailureMessage(name, error));
    }
}

// Writes to a descriptor whole, for standard output.
void WriteOut(int descriptor, std::string_view bytes) {
    // write may take fewer bytes than asked, to a pipe for example, so the loop goes on with the
    // rest; a call interrupted by a signal is repeated.
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throw radon::EInOutError(radon::InOutErrorCode(errno, "-"));
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// The file a name leads to, as the program would reach it: "-" is the
// descriptor `standard` (standard input for the sheet, standard output for
// the results; -1 where "-" is a file's name), and a name such as
// /dev/stdout is what its descriptor is open on. Nothing for a name that is
// not there yet.
std::optional<struct stat> FileBehind(const std::string& name, int standard) {
    struct stat status {};
    if (name == "-" && standard >= 0) {
        if (::fstat(standard, &status) == 0) return status;
        return std::nullopt;
    }
    if (::stat(name.c_str(), &status) == 0) return status;
    return std::nullopt;
}

// Whether two names lead to the same file (or, for one not there yet, the
// same place), each "-" standing for its descriptor as FileBehind reads it:
// a shell's redirection makes standard input or output the same file as a
// name (`evaluate a.csv >> a.csv`, `evaluate - < a.csv >> a.csv`). With
// `anyKind`, for two outputs, the same pipe or terminal counts too, since
// the two would run into one stream; otherwise only a regular file does, so
// that a sheet typed at the terminal whose results go to it is no clash.
bool SameFile(const std::string& first, int firstStandard, const std::string& second,
              int secondStandard, bool anyKind) {
    const std::optional<struct stat> one = FileBehind(first, firstStandard);
    const std::optional<struct stat> other = FileBehind(second, secondStandard);
    if (one && other) {
        return one->st_dev == other->st_dev && one->st_ino == other->st_ino &&
               (anyKind || S_ISREG(one->st_mode));
    }
    if ((first == "-" && firstStandard >= 0) || (second == "-" && secondStandard >= 0)) {
        return false;
    }
    std::error_code error;
    return fs::weakly_canonical(first, error) == fs::weakly_canonical(second, error) && !error;
}

// A sheet or lab file read in pieces through a descriptor, with failures thrown as EInOutError
// carrying its name. It owns the descriptor it opens but not standard input, and it cannot be
// copied, since two owners would close the same descriptor.
class SheetInput {
public:
    explicit SheetInput(const std::string& name) : name_(name) {
        if (name == "-") {
            descriptor_ = STDIN_FILENO;
            return;
        }
        // O_NOCTTY keeps a terminal given as the sheet from becoming the controlling terminal.
        do {
            descriptor_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        } while (descriptor_ < 0 && errno == EINTR);
        if (descriptor_ < 0) Fail(errno);
        struct stat status {};
        if (::fstat(descriptor_, &status) != 0) Fail(errno);
        // Opening a folder for reading succeeds and only read would fail. Refusing it here reports
        // the mistake before any results are begun.
        if (S_ISDIR(status.st_mode)) Fail(EISDIR);
    }
    ~SheetInput() {
        // Leaves standard input open, and skips the -1 of a descriptor that was not opened.
        if (descriptor_ > STDIN_FILENO) ::close(descriptor_);
    }
    SheetInput(const SheetInput&) = delete;
    SheetInput& operator=(const SheetInput&) = delete;

    // The next piece, empty at the end.
    std::string_view Read() {
        // The returned view points into this buffer, so it holds until the next Read or the end of
        // the object. The size is restored each time because read is given all of it.
        buffer_.resize(ReadPieceBytes);
        ssize_t got = -1;
        do {
            got = ::read(descriptor_, buffer_.data(), buffer_.size());
        } while (got < 0 && errno == EINTR);
        // Past this check `got` is 0 at the end of the input, which gives the empty piece that
        // ends the callers' loops.
        if (got < 0) Fail(errno);
        return {buffer_.data(), static_cast<std::size_t>(got)};
    }

private:
    [[noreturn]] void Fail(int errorNumber) {
        throw radon::EInOutError(radon::InOutErrorCode(errorNumber, name_));
    }
    std::string name_;
    int descriptor_ = -1;
    std::string buffer_;
};

// RADON_VERSION has to be a string when this is compiled; the same text goes to --version and into
// the report.
std::string VersionText() { return RADON_VERSION; }

// The processors this program may run on (its affinity, which a container
// or taskset narrows), at least 1.
unsigned ProcessorsAvailable() {
#ifdef __linux__
    cpu_set_t processors;
    CPU_ZERO(&processors);
    if (::sched_getaffinity(0, sizeof processors, &processors) == 0) {
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&processors)));
    }
#endif
    return std::max(1U, std::thread::hardware_concurrency());
}

std::string SheetName(const std::string& sheet) { return sheet == "-" ? "standard input" : sheet; }

// Refuses results or a report that would land in the sheet, before any file
// is touched: the run would read its own results back, growing the sheet
// until the disk is full, or overwrite it while it is read.
void CheckSheetIsNoOutput(const EvaluateArguments& parsed) {
    const std::string sheetName = SheetName(parsed.sheet);
    if (SameFile(parsed.sheet, STDIN_FILENO, parsed.results, STDOUT_FILENO, false)) {
        throw UsageError(parsed.results == "-"
                             ? "the results would be written into the sheet " + sheetName
                             : "the results would overwrite the sheet " + sheetName);
    }
    if (!parsed.report.empty() && SameFile(parsed.sheet, STDIN_FILENO, parsed.report, -1, false)) {
        throw UsageError("the report would overwrite the sheet " + sheetName);
    }
}

int Evaluate(const std::vector<std::string_view>& arguments) {
    const EvaluateArguments parsed = cli::ParseEvaluate(arguments);
    CheckSheetIsNoOutput(parsed);
    if (!parsed.report.empty() &&
        SameFile(parsed.results, STDOUT_FILENO, parsed.report, -1, true)) {
        throw UsageError("the results and the report name the same file");
    }
    radon::ReportSettings report = cli::ReadReportSettings(parsed);
    // SOURCE_DATE_EPOCH dates the report; a value that is no time is
    // reported before anything is written.
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr) {
        report.sourceDateEpoch = epoch;
        try {
            radon::ReportMadeAt(*report.sourceDateEpoch, 0);
        } catch (const radon::Exception& error) {
            throw Failure(error.what());
        }
    }
    // The lab's file is read before anything is written: a slip in it
    // leaves no results behind.
    radon::LabDetails lab;
    if (!parsed.lab.empty()) {
        try {
            lab = OnFile(parsed.lab, [&] {
                // Only a regular file: a FIFO without a writer would hang the run.
                radon::RegularFileReader file(parsed.lab);
                return radon::ReadLabFile([&file] { return file.Read(); });
            });
        } catch (const radon::Exception& error) {
            throw Failure(radon::FileMessage(parsed.lab, error.what()));
        }
    }
    // Both files are opened before the sheet is read, so that a refusal comes
    // before any work, and committed only once both are whole: a run writes
    // both files or neither, and a failure leaves existing ones as they were.
    const std::string resultsName = parsed.results == "-" ? "standard output" : parsed.results;
    radon::SaveFile results(parsed.results == "-" ? fs::path("/dev/stdout")
                                                  : fs::path(parsed.results));
    OnFile(resultsName, [&] { results.Open(); });
    std::optional<radon::SaveFile> reportFile;
    if (!parsed.report.empty()) {
        reportFile.emplace(parsed.report);
        OnFile(parsed.report, [&] { reportFile->Open(); });
    }

    const fs::path folder = parsed.sheet == "-" ? fs::path() : fs::path(parsed.sheet).parent_path();
    // The SHA-256 of each configuration file as it is read, for the
    // report's list of its inputs.
    std::map<std::string, std::string> configurationDigests;
    const radon::ConfigurationSource configurations = [&](const std::string& name) {
        radon::TConfigurationRecord record = radon::ReadSheetConfiguration(folder, name);
        if (!parsed.report.empty() && !configurationDigests.contains(name)) {
            configurationDigests[name] = radon::SheetConfigurationSha256(folder, name);
        }
        return record;
    };
    radon::SheetOptions options;
    options.decimalSeparator = parsed.decimalSeparator;
    options.keepRows = !parsed.report.empty();
    if (options.keepRows) options.reportColumns = parsed.reportColumns;
    options.jobs = parsed.jobs.value_or(ProcessorsAvailable());

    const std::string sheetName = SheetName(parsed.sheet);
    // A warning leaves the exit status as it is: the row is evaluated.
    options.eachWarning = [&sheetName](std::size_t line, const std::string& warning) {
        std::cerr << ProgramName << ": "
                  << radon::FileLineMessage(sheetName, line, "Warnung: " + warning) << "\n";
    };
    SheetInput input = OnFile(sheetName, [&] { return SheetInput(parsed.sheet); });
    radon::Sha256 sheetBytes;
    std::optional<radon::SheetEvaluator> evaluator;
    OnFile(sheetName, [&] {
        // A failure to write names the results, not the sheet being read.
        evaluator.emplace(options, configurations, [&](std::string_view bytes) {
            OnFile(resultsName, [&] { results.Write(bytes); });
        });
        for (std::string_view piece = input.Read(); !piece.empty(); piece = input.Read()) {
            // Only a report names the sheet's digest; the results alone need none.
            if (!parsed.report.empty()) sheetBytes.Add(piece);
            evaluator->Feed(piece);
        }
        evaluator->Finish();
    });

    const radon::SheetSummary& summary = evaluator->Summary();
    if (!parsed.report.empty() && summary.rows > radon::MaxReportSamples) {
        // The results are written; the report alone is refused.
        OnFile(resultsName, [&] { results.Commit(); });
        throw Failure(radon::FileMessage(
            parsed.report,
            radon::TooManySamplesForReportMessage(summary.rows, radon::MaxReportSamples)));
    }
    if (!parsed.report.empty()) {
        report.lab = lab;
        report.sheetSha256 = sheetBytes.HexDigest();
        std::vector<radon::FileDigest> digests;
        for (const std::string& name : radon::UsedConfigurations(evaluator->Rows())) {
            digests.push_back({name, configurationDigests[name]});
        }
        const std::string html = radon::MakeSheetReport(
            summary, evaluator->Rows(), report, sheetName,
            {std::string(ProgramName), VersionText()}, std::time(nullptr), digests);
        OnFile(parsed.report, [&] {
            reportFile->Write(html);
            reportFile->Commit();
        });
    }
    OnFile(resultsName, [&] { results.Commit(); });
    return summary.failedRows > 0 ? ExitRowFailed : ExitEvaluated;
}

// A file that cannot be read becomes a row with its message and the listing goes on; the status
// then tells that at least one failed. A row is appended only once it is complete, so a failure
// leaves no partial row.
int Show(const std::vector<std::string_view>& arguments) {
    if (arguments.empty()) throw UsageError("no configuration file given");
    std::string listing = radon::ConfigurationListingHeader();
    int status = ExitEvaluated;
    for (const std::string_view argument : arguments) {
        const std::string name(argument);
        try {
            listing += radon::ConfigurationListingRow(name, radon::ReadConfigurationFile(name));
        } catch (const radon::Exception& error) {
            listing += radon::ConfigurationListingFailure(name, error.what());
            status = ExitRowFailed;
        }
    }
    // Written in one go at the end, so the order of rows follows the arguments.
    WriteOut(STDOUT_FILENO, listing);
    return status;
}

// Picks the command by the first argument alone, so "--help" and "--version" count only there:
// "evaluate --help" is refused as an unknown option, and "show --help" looks for a file of that
// name.
int Run(const std::vector<std::string_view>& arguments) {
    if (arguments.empty()) throw UsageError("no command given");
    const std::string_view command = arguments[0];
    // The check for an empty list above makes this step past the first argument valid.
    const std::vector<std::string_view> rest(arguments.begin() + 1, arguments.end());
    if (command == "--help" || command == "-h") {
        WriteOut(STDOUT_FILENO, std::string(Usage) + "\n" + std::string(Help));
        return ExitEvaluated;
    }
    if (command == "--version") {
        WriteOut(STDOUT_FILENO, std::string(ProgramName) + " " + VersionText() + "\n");
        return ExitEvaluated;
    }
    if (command == "evaluate") return Evaluate(rest);
    if (command == "show") return Show(rest);
    throw UsageError("unknown command " + std::string(command));
}

}  // namespace

int main(int argc, char* argv[]) {
    // A file-size limit fails a write with EFBIG ("Zu wenig Speicherplatz")
    // instead of ending the program, which would leave the save's temporary
    // file behind.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    try {
        return Run(arguments);
    } catch (const UsageError& error) {
        std::cerr << ProgramName << ": " << error.what() << "\n" << Usage;
        return ExitUsage;
    } catch (const Failure& error) {
        std::cerr << ProgramName << ": " << error.what() << "\n";
        return ExitUsage;
    } catch (const radon::Exception& error) {
        std::cerr << ProgramName << ": " << error.what() << "\n";
        return ExitUsage;
    } catch (const std::exception& error) {
        std::cerr << ProgramName << ": " << error.what() << "\n";
        return ExitUsage;
    }
}
