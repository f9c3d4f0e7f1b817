#pragma once

// The arguments of "radon-in-water-cli evaluate", read before any file is
// touched, so that a usage error leaves everything as it was.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sheets/sheet_session.h"

namespace cli {

// A command line the program cannot run: reported with the usage, exit 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct EvaluateArguments {
    std::string sheet, results = "-", report;
    std::string referenceLevel = "100";
    std::optional<char> decimalSeparator;
    // For the report: the detection limit a result must reach, where the
    // user names one; the lab's file; the report's number and its client.
    std::optional<std::string> requiredDetectionLimit;
    std::string lab, reportNumber, client;
    // The report's language ("en", "de"), the client's address, the days
    // the samples were received and the report is issued, as typed, and
    // its remarks, one an option.
    std::optional<std::string> reportLanguage;
    std::string clientAddress, received, issued;
    std::vector<std::string> remarks;
    // Further columns of the sheet the report shows for each sample.
    std::vector<std::string> reportColumns;
    // --jobs: the threads that evaluate the sheet; none given: the
    // processors the program may run on.
    std::optional<unsigned> jobs;
};

EvaluateArguments ParseEvaluate(const std::vector<std::string_view>& arguments);

// The report's levels, number and client as the options give them (the
// levels with either decimal separator: "11.1" and "11,1" alike, as a sheet
// with decimal commas has it), read as every front end reads its fields
// (ReadReportFields). Throws UsageError, naming the option, for a level that
// is no number of Bq/L above 0, a date that is none and a language the
// report is not written in. The lab's details are the caller's to add.
radon::ReportSettings ReadReportSettings(const EvaluateArguments& parsed);

}  // namespace cli
