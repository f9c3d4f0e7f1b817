#pragma once

#include <string>

#include "sheets/sample_report.h"

namespace radon {

// The report's parts after its results: the lab's remarks, and the
// footnote with the method (and the lab's, where its file names one), the
// model and its constants, what it neglects, and the files the report was
// made from with their SHA-256.

// A file as the report names it: its name without the folders it lies in,
// which are the lab's business, not the client's.
//   "/home/lab/Probenblatt.csv" -> "Probenblatt.csv"   "C:\\Daten\\a.csv" -> "a.csv"
std::string ReportFileName(const std::string& name);

// The remarks and deviations from the method, each a paragraph under
// RemarksHeading, or nothing without any.
std::string ReportRemarks(const ReportOptions& options);

// The footnote (the page's <footer>), in the report's language.
std::string ReportFootnote(const SheetSummary& summary, const ReportOptions& options);

}  // namespace radon
