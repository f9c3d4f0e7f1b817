// radon-in-water-cli: the sample-sheet evaluation and the configuration
// listing from the command line. It only parses arguments and moves bytes;
// reading the sheet, the evaluation, the results and the report are the
// core's.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "arithmetic/number_text.h"
#include "cli/evaluate_arguments.h"
#include "configuration/configuration_file.h"
#include "sheets/configuration_listing.h"
#include "sheets/lab_details.h"
#include "sheets/messages.h"
#include "sheets/sample_report.h"
#include "sheets/sample_sheet.h"
#include "sheets/sample_time.h"
#include "sheets/sheet_session.h"

namespace {

using cli::EvaluateArguments;
using cli::UsageError;

namespace fs = std::filesystem;

constexpr std::string_view ProgramName = "radon-in-water-cli";
constexpr std::size_t ReadPieceBytes = std::size_t{64} << 10;

constexpr int ExitEvaluated = 0;
constexpr int ExitRowFailed = 1;
constexpr int ExitUsage = 2;

constexpr std::string_view Usage =
    "Usage: radon-in-water-cli evaluate SHEET.csv [-o RESULTS.csv] [--report REPORT.html]\n"
    "                                  [--reference-level BQ_PER_L] [--decimal-separator C]\n"
    "                                  [--required-detection-limit BQ_PER_L] [--lab LAB.txt]\n"
    "                                  [--report-number NUMBER] [--client CLIENT]\n"
    "                                  [--report-column COLUMN]...\n"
    "       radon-in-water-cli show FILE.wsa...\n"
    "       radon-in-water-cli --help | --version\n";

constexpr std::string_view Help =
    "Evaluates a sheet of radon-in-water samples (CSV) as the window calculates them,\n"
    "with the decay back to the time of sampling, the measurement uncertainty and\n"
    "pCi/L, or lists configuration files.\n"
    "\n"
    "  evaluate SHEET.csv      SHEET '-' reads standard input\n"
    "    -o RESULTS.csv        the results sheet ('-' or none: standard output)\n"
    "    --report REPORT.html  also a report with a table and a chart\n"
    "    --reference-level N   the level in Bq/L the report compares with (100)\n"
    "    --decimal-separator C '.' or ',' instead of the one the delimiter implies\n"
    "    --required-detection-limit N\n"
    "                          the detection limit in Bq/L a sheet's limits must\n"
    "                          reach (10, Council Directive 2013/51/Euratom)\n"
    "    --lab LAB.txt         the lab's Name, Address, Accreditation for the report\n"
    "    --report-number N     the report's number\n"
    "    --client NAME         the client the report is for\n"
    "    --report-column NAME  also show this column of the sheet in the report\n"
    "  show FILE.wsa...        one CSV row per configuration file\n"
    "\n"
    "Exit status: 0 every row evaluated, 1 a row failed (see its error column),\n"
    "2 a usage error or a sheet that cannot be read. See radon-in-water-cli(1).\n";

// A failure that ends the command, its message naming the file (and line).
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs a file operation, naming `name` in its failure.
template <typename Operation>
decltype(auto) OnFile(const std::string& name, Operation&& operation) {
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
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throw radon::EInOutError(radon::InOutErrorCode(errno, "-"));
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Whether two names lead to the same file (or, for one not there yet, the
// same place). "-" is standard input as a sheet and standard output as
// results: standard input is the same file as a name when a shell has
// redirected that file into it.
bool SameFile(const std::string& first, const std::string& second) {
    if (first == "-" && second == "-") return false;
    if (first == "-" || second == "-") {
        const std::string& name = first == "-" ? second : first;
        struct stat input {};
        struct stat named {};
        return first == "-" && ::fstat(STDIN_FILENO, &input) == 0 && S_ISREG(input.st_mode) &&
               ::stat(name.c_str(), &named) == 0 && named.st_dev == input.st_dev &&
               named.st_ino == input.st_ino;
    }
    std::error_code error;
    if (fs::equivalent(first, second, error)) return true;
    return fs::weakly_canonical(first, error) == fs::weakly_canonical(second, error) && !error;
}

// A destination is checked before anything is written, so that a run
// writes both files or neither: its folder must be there.
void CheckDestination(const std::string& name) {
    if (name == "-") return;
    const fs::path path(name);
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        throw Failure(radon::FileMessage(
            name, radon::InOutErrorMessage(radon::InOutErrorCode(ENOENT, path))));
    }
}

class SheetInput {
public:
    explicit SheetInput(const std::string& name) : name_(name) {
        if (name == "-") {
            descriptor_ = STDIN_FILENO;
            return;
        }
        do {
            descriptor_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        } while (descriptor_ < 0 && errno == EINTR);
        if (descriptor_ < 0) Fail(errno);
        struct stat status {};
        if (::fstat(descriptor_, &status) != 0) Fail(errno);
        if (S_ISDIR(status.st_mode)) Fail(EISDIR);
    }
    ~SheetInput() {
        if (descriptor_ > STDIN_FILENO) ::close(descriptor_);
    }
    SheetInput(const SheetInput&) = delete;
    SheetInput& operator=(const SheetInput&) = delete;

    // The next piece, empty at the end.
    std::string_view Read() {
        buffer_.resize(ReadPieceBytes);
        ssize_t got = -1;
        do {
            got = ::read(descriptor_, buffer_.data(), buffer_.size());
        } while (got < 0 && errno == EINTR);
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

std::string VersionText() { return RADON_VERSION; }

std::string SheetName(const std::string& sheet) { return sheet == "-" ? "standard input" : sheet; }

int Evaluate(const std::vector<std::string_view>& arguments) {
    const EvaluateArguments parsed = cli::ParseEvaluate(arguments);
    if (SameFile(parsed.sheet, parsed.results)) {
        throw UsageError("the results would overwrite the sheet " + SheetName(parsed.sheet));
    }
    if (!parsed.report.empty() && SameFile(parsed.sheet, parsed.report)) {
        throw UsageError("the report would overwrite the sheet " + SheetName(parsed.sheet));
    }
    if (!parsed.report.empty() && SameFile(parsed.results, parsed.report)) {
        throw UsageError("the results and the report name the same file");
    }
    radon::ReportSettings report = cli::ReadReportSettings(parsed);
    // The lab's file is read before anything is written: a slip in it
    // leaves no results behind.
    radon::LabDetails lab;
    if (!parsed.lab.empty()) {
        try {
            lab = OnFile(parsed.lab, [&] {
                SheetInput file(parsed.lab);
                return radon::ReadLabFile([&file] { return file.Read(); });
            });
        } catch (const radon::Exception& error) {
            throw Failure(radon::FileMessage(parsed.lab, error.what()));
        }
    }
    CheckDestination(parsed.results);
    if (!parsed.report.empty()) CheckDestination(parsed.report);

    const fs::path folder = parsed.sheet == "-" ? fs::path() : fs::path(parsed.sheet).parent_path();
    const radon::ConfigurationSource configurations = [&folder](const std::string& name) {
        return radon::ReadSheetConfiguration(folder, name);
    };
    radon::SheetOptions options;
    options.decimalSeparator = parsed.decimalSeparator;
    options.keepRows = !parsed.report.empty();
    if (options.keepRows) options.reportColumns = parsed.reportColumns;

    const std::string sheetName = SheetName(parsed.sheet);
    SheetInput input = OnFile(sheetName, [&] { return SheetInput(parsed.sheet); });
    std::optional<radon::SheetEvaluator> evaluator;
    const auto run = [&](const radon::ResultSink& sink) {
        OnFile(sheetName, [&] {
            evaluator.emplace(options, configurations, sink);
            for (std::string_view piece = input.Read(); !piece.empty(); piece = input.Read()) {
                evaluator->Feed(piece);
            }
            evaluator->Finish();
        });
    };
    // A failure to write names the results, not the sheet being read.
    const auto namingResults = [&parsed](radon::ByteWriter write) {
        return [write = std::move(write), &parsed](std::string_view bytes) {
            try {
                write(bytes);
            } catch (const radon::EInOutError& error) {
                throw Failure(radon::FileMessage(
                    parsed.results == "-" ? "standard output" : parsed.results, error.what()));
            }
        };
    };
    if (parsed.results == "-") {
        run(namingResults([](std::string_view bytes) { WriteOut(STDOUT_FILENO, bytes); }));
    } else {
        OnFile(parsed.results, [&] {
            radon::WriteWholeFile(
                parsed.results, [&](const radon::ByteWriter& write) { run(namingResults(write)); });
        });
    }

    const radon::SheetSummary& summary = evaluator->Summary();
    if (!parsed.report.empty() && summary.rows > radon::MaxReportSamples) {
        // The results are written; the report alone is refused.
        throw Failure(radon::FileMessage(
            parsed.report,
            radon::TooManySamplesForReportMessage(summary.rows, radon::MaxReportSamples)));
    }
    if (!parsed.report.empty()) {
        report.lab = lab;
        const std::string html =
            radon::MakeSheetReport(summary, evaluator->Rows(), report, sheetName,
                                   {std::string(ProgramName), VersionText()}, std::time(nullptr));
        OnFile(parsed.report, [&] {
            radon::WriteWholeFile(parsed.report,
                                  [&](const radon::ByteWriter& write) { write(html); });
        });
    }
    return summary.failedRows > 0 ? ExitRowFailed : ExitEvaluated;
}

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
    WriteOut(STDOUT_FILENO, listing);
    return status;
}

int Run(const std::vector<std::string_view>& arguments) {
    if (arguments.empty()) throw UsageError("no command given");
    const std::string_view command = arguments[0];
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
