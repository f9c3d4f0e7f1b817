#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

class QTextDocument;

// What Qt's rich text needs to lay the core's report out on paper as a
// browser prints it. Qt's HTML subset has no inline `white-space: nowrap`,
// no flex gaps, no margins on inline elements and no `break-after: avoid`;
// these stand in for them, so that the report's own markup and style stay
// the browser's.

// The report's HTML with the places a browser never breaks a line made
// unbreakable with no-break spaces: every space inside a <span> without a
// class (the report keeps those whole: a time's date, each entry of the
// chart's legend), and the spaces of "value ± U" and of "12 %"; a word
// joiner after the slash of a unit ("Bq/L"). A row's inputs come with the
// no-break spaces that keep each whole already, and a long report's lines
// (<pre>) break nowhere but where they are too wide for the paper. The
// legend's entries get the gap the browser's flex layout puts between them,
// its symbols the space of their margin. Tags, attributes and the head (its
// style sheets) are left as they are.
//   "<span>2026-03-02 07:40</span>" -> "<span>2026-03-02\u00a007:40</span>"
//   "<td>325 ± 26</td>"             -> "<td>325\u00a0±\u00a026</td>"
//   "<p class=\"legend\"><span><i>▲</i>above the level</span><span>..."
//     -> "<p class=\"legend\"><span><i>▲</i>\u00a0above\u00a0the\u00a0level</span>
//         \u00a0\u00a0 <span>..."
QString UnbrokenReportHtml(const QString& html);

// Keeps each heading, and the paragraph before a chart panel (its legend),
// on the page of the block after it, as the report's `break-after: avoid`
// does in a browser: where that block starts on a later page than such a
// block does (it follows a heading, or the legend's last line, onto the
// next page), the run of such blocks before it starts a page of its own, so
// that none of them is broken from it or in two. `document` is laid out
// with its page size set; `pageHeight` is that size's height. A run taller
// than a page is left where it is.
void KeepWithNext(QTextDocument& document, double pageHeight);

// Each table of `document` (laid out with its page size set) that runs past
// the paper's right edge with its words, dates and results whole (a German
// report's long headings, "Aktivitätskonzentration") gets smaller type, in
// steps of 5 % down to 75 % of the report's sizes, till it fits, as a browser
// shrinks what is too wide for its paper; the rest of the report keeps its
// sizes. A table that does not fit even so keeps its own sizes, for
// BreakWordsThatCannotFit.
void ShrinkTablesToFit(QTextDocument& document);

// Where a word is wider than the text on the page can be (a sample's name
// of 80 letters without a space), a table holding it would run past the
// right edge of the paper and lose its other columns there: then every line
// of `document` may break inside a word too, as Qt's rich text breaks by
// default, and the text stays on the paper. `document` is laid out with its
// page size set.
void BreakWordsThatCannotFit(QTextDocument& document);

// Whether every table of `document` (laid out with its page size set) ends
// within the paper's right edge, as BreakWordsThatCannotFit and PrintReport's
// shrinking to fit judge it.
bool FitsThePaper(const QTextDocument& document);

// One margin box of the report's `@page` rules, which a browser prints on
// every page and Qt's rich text ignores: the text of its `content` (its CSS
// strings joined, their escapes read) and what its `font` and `color` say.
// The text is empty where the rules have no such box.
//   (".. @page { @top-center { content: \"DRAFT \\2013  x\"; font: bold 11pt Sans;
//     color: #a50f15; } }", u"top-center") -> {"DRAFT – x", bold, 11, #a50f15}
struct PageMarginBox {
    QString text;
    bool bold = false;
    double points = 0;  // the font's size, 0 where the box gives none
    QColor colour;      // invalid where the box gives none
};
PageMarginBox MarginBox(const QString& style, QStringView name);
