#pragma once

#include <string>

class QPagedPaintDevice;
class QPaintDevice;
class QTextDocument;

// The core's report HTML as a document the toolkit prints and exports: the
// text laid out by QTextDocument, and each chart panel (inline SVG, which
// QTextDocument does not draw) drawn by Qt SVG into an image of the document
// at the panel's place. The panel is styled by the report's own rules for
// its chart, with the colours it gives paper, so the printed chart is the
// one a browser prints; nothing of the report is written here a second time.
//
// `document` gets the HTML and one image resource per panel, named
// "radon-chart:N" (N from 1), as wide as the text PrintReport lays out on
// `printedOn` (its paintable width less 2 cm on either side), as the report
// makes a panel as wide as its text. A panel the SVG renderer cannot
// read is left out (its heading and legend, which are HTML, stay). Lines
// break where a browser printing the report breaks them, never inside a
// word, a date, a "value ± U" or an input of a row (UnbrokenReportHtml), and
// the style sheet's rules for print apply. Throws nothing beyond
// std::bad_alloc.
void SetReportHtml(QTextDocument& document, const std::string& html, const QPaintDevice& printedOn);

// Prints `document` (made by SetReportHtml for `device`) page by page with
// 2 cm margins, each page's margins as the report's own style prints them
// in a browser, which Qt's rich text does not: at the foot the report's
// number, where it has one, and "page x of y" in the report's language (as
// its <html> names it); at the head what the style's `@page` puts there (a
// draft's mark, MarginBox). A heading, and the chart's legend, never end a
// page (KeepWithNext). A table too wide for the paper with its words whole
// (a German report's long headings) gets smaller type, to at most 75 % of
// its size (ShrinkTablesToFit); only a table still too wide then breaks its
// lines inside words (BreakWordsThatCannotFit).
void PrintReport(QTextDocument& document, QPagedPaintDevice& device,
                 const std::string& reportNumber);

// A report as it goes to paper: the core's HTML, and its number for the
// pages' feet (empty: the report has none).
struct PrintedReport {
    std::string html;
    std::string reportNumber;
};

// `report` laid out afresh for `device` (SetReportHtml) and printed on it
// (PrintReport): what Print, each page of its preview and Export PDF do
// once they have set up their device.
void PrintReportOn(const PrintedReport& report, QPagedPaintDevice& device);
