#include "sheets/report_issuer.h"

#include <string_view>

#include "sheets/html_text.h"
#include "sheets/report_words.h"

namespace radon {

namespace {

// Each line of a text its own <div>, as the user wrote them.
std::string LinesOf(const std::string& text) {
    std::string html;
    for (std::size_t from = 0; !text.empty();) {
        const std::size_t end = text.find('\n', from);
        html += "<div>" + Isolated(text.substr(from, end - from)) + "</div>\n";
        if (end == std::string::npos) break;
        from = end + 1;
    }
    return html;
}

}  // namespace

std::string IssuerHeading(const LabDetails& lab, ReportLanguage language) {
    if (lab.Empty()) return {};
    std::string html = "<header class=\"issuer\">\n";
    if (!lab.name.empty()) html += "<div class=\"lab\">" + Isolated(lab.name) + "</div>\n";
    // Each address line its own, as the lab wrote them.
    html += LinesOf(lab.address);
    if (!lab.accreditation.empty()) {
        html += "<div>" +
                Words(ReportWord::AccreditationLine, language, {Isolated(lab.accreditation)}) +
                "</div>\n";
    }
    return html + "</header>\n";
}

std::string IssueLines(const ReportIssue& issue) {
    if (issue.Empty()) return {};
    std::string html;
    if (!issue.reportNumber.empty()) {
        html += "<div>" +
                Words(ReportWord::ReportNumberLine, issue.language,
                      {"<strong>" + Isolated(issue.reportNumber) + "</strong>"}) +
                "</div>\n";
    }
    if (!issue.client.empty()) {
        html += "<div>" + Words(ReportWord::ClientLine, issue.language, {Isolated(issue.client)}) +
                "</div>\n";
    }
    if (!issue.clientAddress.empty()) {
        // The address's first line after its label, the others under it.
        const std::size_t end = issue.clientAddress.find('\n');
        html += "<div class=\"address\">" +
                Words(ReportWord::ClientAddressLine, issue.language,
                      {Isolated(issue.clientAddress.substr(0, end))}) +
                (end == std::string::npos ? std::string()
                                          : LinesOf(issue.clientAddress.substr(end + 1))) +
                "</div>\n";
    }
    if (!issue.receivedOn.empty()) {
        html += "<div>" +
                Words(ReportWord::ReceivedLine, issue.language, {Escaped(issue.receivedOn)}) +
                "</div>\n";
    }
    html += "<div>" +
            Words(ReportWord::DateOfIssueLine, issue.language, {Escaped(issue.issuedOn)}) +
            "</div>\n";
    return html;
}

namespace {

// A text as a CSS string's content: quotes, backslashes, controls and "<"
// (which could close the style element) as hexadecimal escapes.
std::string CssStringContent(std::string_view text) {
    constexpr char Hex[] = "0123456789ABCDEF";
    std::string escaped;
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte < 0x20 || byte == 0x7F || character == '"' || character == '\\' ||
            character == '<') {
            escaped += '\\';
            if (byte >= 0x10) escaped += Hex[byte >> 4];
            escaped += Hex[byte & 0xF];
            escaped += ' ';
        } else {
            escaped += character;
        }
    }
    return escaped;
}

}  // namespace

std::string PrintedPageStyle(const ReportIssue& issue) {
    // A draft says so at the head of every page, in the page's margin,
    // where no content of the page can push it off.
    std::string draft =
        issue.draft ? "<style>@page { @top-center { content: \"" +
                          CssStringContent(Words(ReportWord::DraftMark, issue.language)) +
                          "\"; font: bold 11pt \"DejaVu Sans\", \"Liberation Sans\", Arial, "
                          "sans-serif; color: #a50f15; } }</style>\n"
                    : std::string();
    if (issue.Empty()) return draft;
    // The foot's words and number as CSS strings, the page counters between
    // them: `content: "page " counter(page) " of " counter(pages)`. An empty
    // string the words end in is left out.
    const std::string number =
        issue.reportNumber.empty()
            ? ""
            : Filled(CssStringContent(Words(ReportWord::PageFootNumber, issue.language)),
                     {CssStringContent(issue.reportNumber)});
    std::string content = "\"" + number +
                          Filled(CssStringContent(Words(ReportWord::PageFootPages, issue.language)),
                                 {"\" counter(page) \"", "\" counter(pages) \""}) +
                          "\"";
    if (content.ends_with(" \"\"")) content.resize(content.size() - 3);
    return "<style>@page { @bottom-right { content: " + content +
           "; font: 8pt \"DejaVu Sans\", "
           "\"Liberation Sans\", Arial, sans-serif; color: #333; } }</style>\n" +
           draft;
}

std::string PrintedPageFooter(const std::string& reportNumber, std::size_t page, std::size_t pages,
                              ReportLanguage language) {
    const std::string number =
        reportNumber.empty() ? "" : Words(ReportWord::PageFootNumber, language, {reportNumber});
    return number + Words(ReportWord::PageFootPages, language,
                          {std::to_string(page), std::to_string(pages)});
}

std::string SignatureLines(const ReportIssue& issue) {
    if (issue.Empty() || issue.draft) return {};
    // Lines a pen can use, with blank paper above them. A table's cell
    // borders, not a flex row's, and its widths as attributes too: the
    // desktop program lays the report out with Qt's rich text, which draws
    // those and no border of a <div>, and takes a table's width only so.
    const ReportLanguage language = issue.language;
    return "<section aria-label=\"" + std::string(Words(ReportWord::SignaturesLabel, language)) +
           "\">\n<table class=\"signatures\" role=\"presentation\" width=\"100%\"><tr><td "
           "class=\"sign\" width=\"45%\">" +
           std::string(Words(ReportWord::AnalysedBy, language)) +
           "</td><td></td><td class=\"sign\" width=\"45%\">" +
           std::string(Words(ReportWord::ApprovedBy, language)) +
           "</td></tr></table>\n</section>\n";
}

}  // namespace radon
