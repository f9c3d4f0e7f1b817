#include "sheets/report_footnote.h"

#include "calculation/constants.h"
#include "sheets/html_text.h"
#include "sheets/report_words.h"

namespace radon {

namespace {

std::string Paragraph(const std::string& text) { return "<p>" + text + "</p>\n"; }

// The files the report was made from, each by its file name with its
// SHA-256, or nothing when the front end states none.
std::string InputFiles(const ReportOptions& options) {
    if (options.sheetSha256.empty() && options.configurationDigests.empty()) return {};
    std::string html = "<h2>" +
                       std::string(Words(ReportWord::InputFilesHeading, options.language)) +
                       "</h2>\n<ul class=\"inputs\">\n";
    const auto file = [&](const std::string& name, const std::string& sha256) {
        html += "<li>" +
                Words(ReportWord::InputFileLine, options.language,
                      {Isolated(ReportFileName(name)), "<code>" + Escaped(sha256) + "</code>"}) +
                "</li>\n";
    };
    if (!options.sheetSha256.empty()) file(options.sheetName, options.sheetSha256);
    for (const FileDigest& digest : options.configurationDigests) file(digest.name, digest.sha256);
    return html + "</ul>\n";
}

}  // namespace

std::string ReportFileName(const std::string& name) {
    const std::size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The remarks and deviations from the method the lab adds, each a
// paragraph, or nothing without any.
std::string ReportRemarks(const ReportOptions& options) {
    if (options.remarks.empty()) return {};
    std::string html = "<section class=\"remarks\">\n<h2>" +
                       std::string(Words(ReportWord::RemarksHeading, options.language)) + "</h2>\n";
    for (const std::string& remark : options.remarks) html += Paragraph(Isolated(remark));
    return html + "</section>\n";
}

// The footnote: the method, the model with its constants, what it neglects.
std::string ReportFootnote(const SheetSummary& summary, const ReportOptions& options) {
    const ReportLanguage language = options.language;
    // The lab's method, where its file names one, with the method's
    // sentence.
    const std::string method =
        options.lab.method.empty()
            ? std::string()
            : Words(ReportWord::MethodReference, language, {Isolated(options.lab.method)});
    std::string html = "<footer>\n<h2>" +
                       std::string(Words(ReportWord::FootnoteHeading, language)) + "</h2>\n" +
                       Paragraph(std::string(Words(ReportWord::MethodNote, language)) + method);
    html += Paragraph(
        Words(ReportWord::ModelNote, language,
              {LitresPerCubicMetreDecimal, CoefficientAmplitudeDecimal, TemperatureScaleDecimal,
               CoefficientFloorDecimal, HalfLifeDaysDecimal, BecquerelsPerPicocurieDecimal}));
    if (summary.configurationsUsed) {
        html += Paragraph(std::string(Words(ReportWord::ConfigurationsNote, language)));
    }
    html += Paragraph(std::string(Words(ReportWord::UncertaintyNote, language)));
    if (summary.limitColumns) {
        html += Paragraph(
            Words(ReportWord::LimitsNote, language,
                  {LitresPerCubicMetreDecimal, Escaped(options.requiredDetectionLimitText)}));
        html += Paragraph(std::string(Words(ReportWord::BestEstimateNote, language)));
    }
    if (summary.backgroundColumn) {
        html +=
            Paragraph(Words(ReportWord::BackgroundNote, language, {LitresPerCubicMetreDecimal}));
    }
    // The end mark is the footer's last line, the report's last.
    return html + InputFiles(options) + "<p class=\"end\">" +
           std::string(Words(ReportWord::EndOfReport, language)) + "</p>\n</footer>\n";
}

}  // namespace radon
