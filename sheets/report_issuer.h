#pragma once

#include <cstddef>
#include <string>

#include "sheets/lab_details.h"
#include "sheets/report_language.h"

namespace radon {

// Who issues a report and for whom: the lab's details, the report's number
// and client, the date of issue, and the lines the lab signs it on. A report
// without any of them shows none of these parts, not even empty ones.
struct ReportIssue {
    LabDetails lab;
    std::string reportNumber, client;
    std::string issuedOn;  // the date of issue, as the report writes dates
    ReportLanguage language = ReportLanguage::English;
    // The client's address (lines joined by "\n") and the day the samples
    // were received, as the report writes dates (empty: not stated).
    std::string clientAddress, receivedOn;
    // A report of a sheet with a failed row is a draft: marked so on every
    // printed page, and without lines to sign.
    bool draft = false;

    bool Empty() const {
        return lab.Empty() && reportNumber.empty() && client.empty() && clientAddress.empty() &&
               receivedOn.empty();
    }
};

// The lab's heading above the report's title, or nothing without a lab.
std::string IssuerHeading(const LabDetails& lab, ReportLanguage language = ReportLanguage::English);
// The report's number, its client and the date of issue, as lines of the
// report's details (<div>s), or nothing when the report has no issue.
std::string IssueLines(const ReportIssue& issue);
// A style sheet that prints "Report <number> · page x of y" (without a
// number, "page x of y") at the foot of every page, or nothing when the
// report has no issue. A draft's style also prints DraftMark at the head of
// every page (the words as text), issue or not. The number is written as a CSS string, so that no
// text of it ends the string or the style element.
//   {reportNumber "2026-0042"} -> "<style>@page { @bottom-right { content:
//     \"Report 2026-0042 · page \" counter(page) ... } }</style>\n"
std::string PrintedPageStyle(const ReportIssue& issue);
// The same foot as text, for a front end that lays out the pages itself:
// the report's number (where it has one) and "page x of y".
//   ("2026-0042", 1, 3) -> "Report 2026-0042 · page 1 of 3"     ("", 2, 3) -> "page 2 of 3"
std::string PrintedPageFooter(const std::string& reportNumber, std::size_t page, std::size_t pages,
                              ReportLanguage language = ReportLanguage::English);
// "Analysed by" and "Approved by", each over a line with room to sign, or
// nothing when the report has no issue or is a draft.
std::string SignatureLines(const ReportIssue& issue);

}  // namespace radon
