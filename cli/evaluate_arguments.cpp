/*
 * Turns a command line into an EvaluateArguments and, in a second step, its report options into
 * checked report settings. ParseEvaluate walks the arguments once and keeps most values as the
 * text that was typed, judging only the job count, the decimal separator and empty file names.
 * ReadReportSettings takes that result, so it runs after the parse, and leaves the judging of
 * levels, times and language mainly to radon::ReadReportFields. The mistakes both find leave as a
 * UsageError, usually worded with the option the user typed.
 */
#include "cli/evaluate_arguments.h"

#include <string>

#include "arithmetic/errors.h"
#include "sheets/cell_text.h"
#include "sheets/sheet_session.h"

namespace cli {

namespace {

// A count of jobs: 1 to MostJobs, in decimal digits.
unsigned JobCount(const std::string& text) {
    constexpr unsigned MostJobs = 1024;
    unsigned count = 0;
    for (const char digit : text) {
        // The size test comes before the multiplication, so count never passes 10249 and cannot
        // wrap, however long the text is. "99999" stops at its fifth digit, when count is already
        // 9999.
        if (digit < '0' || digit > '9' || count > MostJobs) {
            count = 0;
            break;
        }
        count = count * 10 + static_cast<unsigned>(digit - '0');
    }
    // Zero stands for empty text, a stray character and a typed 0 alike. The upper bound is tested
    // again because the last digit can cross it: "1025" leaves the loop normally with 1025.
    if (count < 1 || count > MostJobs) {
        throw UsageError("--jobs takes a number of threads from 1 to " + std::to_string(MostJobs));
    }
    return count;
}

}  // namespace

EvaluateArguments ParseEvaluate(const std::vector<std::string_view>& arguments) {
    EvaluateArguments parsed;
    bool sheetGiven = false;
    bool optionsEnded = false;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        std::string_view argument = arguments[at];
        // "--name=value" is "--name value", as getopt_long reads it.
        std::optional<std::string> attached;
        if (!optionsEnded && argument.starts_with("--")) {
            // Only the first '=' splits, so "--client=a=b" gives the value "a=b". Short options
            // are not split: "-o=x" ends as an unknown option.
            if (const std::size_t equals = argument.find('='); equals != std::string_view::npos) {
                attached = std::string(argument.substr(equals + 1));
                argument = argument.substr(0, equals);
            }
        }
        // Without an attached value this moves `at` onto the next argument, which the loop then
        // skips, so a branch must call it just once. The next argument is taken even if it starts
        // with '-'.
        const auto value = [&]() -> std::string {
            if (attached) return *attached;
            if (at + 1 >= arguments.size()) {
                throw UsageError(std::string(argument) + " needs a value");
            }
            return std::string(arguments[++at]);
        };
        // An empty name (an unset variable in a script) names no file; it
        // must not quietly mean "none".
        const auto fileName = [&]() -> std::string {
            std::string name = value();
            if (name.empty()) throw UsageError("an empty file name");
            return name;
        };
        // A lone "-" and an empty argument are too short to be options and count as the sheet's
        // name.
        const bool option = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (option && argument == "--" && !attached) {
            optionsEnded = true;  // every argument after it is a file name
        } else if (option && (argument == "-o" || argument == "--output")) {
            parsed.results = fileName();
        } else if (option && argument == "--report") {
            parsed.report = fileName();
        } else if (option && argument == "--reference-level") {
            parsed.referenceLevel = value();
        } else if (option && argument == "--required-detection-limit") {
            parsed.requiredDetectionLimit = value();
        } else if (option && argument == "--lab") {
            parsed.lab = fileName();
        } else if (option && argument == "--report-number") {
            parsed.reportNumber = value();
        } else if (option && argument == "--client") {
            parsed.client = value();
        } else if (option && argument == "--report-language") {
            parsed.reportLanguage = value();
        } else if (option && argument == "--client-address") {
            parsed.clientAddress = value();
        } else if (option && argument == "--received") {
            parsed.received = value();
        } else if (option && argument == "--issued") {
            parsed.issued = value();
        } else if (option && argument == "--remark") {
            // Remarks and report columns add up in the order given; for the other options a repeat
            // replaces the earlier value.
            parsed.remarks.push_back(value());
        } else if (option && argument == "--report-column") {
            parsed.reportColumns.push_back(value());
        } else if (option && argument == "--jobs") {
            parsed.jobs = JobCount(value());
        } else if (option && argument == "--decimal-separator") {
            const std::string separator = value();
            if (separator != "." && separator != ",") {
                throw UsageError("--decimal-separator takes '.' or ','");
            }
            parsed.decimalSeparator = separator[0];
        } else if (option) {
            // Quotes the argument as typed, with any "=value" that was cut from `argument` above.
            throw UsageError("unknown option " + std::string(arguments[at]));
        } else if (!sheetGiven) {
            parsed.sheet = argument;
            sheetGiven = true;
        } else {
            throw UsageError("more than one sheet given");
        }
    }
    if (!sheetGiven) throw UsageError("no sheet given");
    // The sheet's name did not pass through fileName(), so an empty one is caught here.
    if (parsed.sheet.empty() || parsed.results.empty()) throw UsageError("an empty file name");
    return parsed;
}

namespace {

std::string LevelOptionMessage(std::string_view option, radon::FieldFault fault) {
    return std::string(option) + (fault == radon::FieldFault::NotAboveZero
                                      ? " takes a number of Bq/L above 0, such as 100 or 11.1"
                                      : " takes a number in Bq/L, such as 100 or 11.1");
}

}  // namespace

radon::ReportSettings ReadReportSettings(const EvaluateArguments& parsed) {
    // An option given with nothing is no level; an empty field would be the
    // directive's limit.
    if (parsed.requiredDetectionLimit && parsed.requiredDetectionLimit->empty()) {
        throw UsageError(
            LevelOptionMessage("--required-detection-limit", radon::FieldFault::NotANumber));
    }
    radon::ReportFields fields;
    fields.referenceLevel = parsed.referenceLevel;
    // An absent option becomes an empty field here, which is why one given with empty text had to
    // be refused before this point.
    fields.requiredDetectionLimit = parsed.requiredDetectionLimit.value_or("");
    fields.reportNumber = parsed.reportNumber;
    fields.client = parsed.client;
    fields.clientAddress = parsed.clientAddress;
    fields.received = parsed.received;
    fields.issued = parsed.issued;
    fields.remarks = parsed.remarks;
    // An option given with nothing is no language, though an empty field
    // is English.
    if (parsed.reportLanguage && radon::TrimmedCell(*parsed.reportLanguage).empty()) {
        throw UsageError("--report-language takes de or en");
    }
    fields.language = parsed.reportLanguage.value_or("");
    try {
        return radon::ReadReportFields(fields);
    } catch (const radon::FieldError& error) {
        // Translates the field at fault back into its option. A field without a case of its own
        // falls through to the required detection limit's message below, so a new field that can
        // fail needs a case here.
        switch (error.Field()) {
            case radon::ReportField::Received:
                throw UsageError("--received: " + std::string(error.what()));
            case radon::ReportField::Issued:
                throw UsageError("--issued: " + std::string(error.what()));
            case radon::ReportField::Language:
                throw UsageError("--report-language takes de or en");
            case radon::ReportField::ReferenceLevel:
                throw UsageError(LevelOptionMessage("--reference-level", error.Fault()));
            default:
                break;
        }
        throw UsageError(LevelOptionMessage("--required-detection-limit", error.Fault()));
    }
}

}  // namespace cli
