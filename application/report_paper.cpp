#include "application/report_paper.h"

#include <QAbstractTextDocumentLayout>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The gap between the legend's entries: about the 1.2em of the report's
// flex gap, with a place to break after it.
const QString LegendGap = QStringLiteral("\u00a0\u00a0 ");

// A text between tags with its numbers' spaces made unbreakable, and all of
// its spaces where the element it stands in is kept whole.
QString UnbrokenText(QString text, bool whole) {
    if (whole) return text.replace(u' ', QChar::Nbsp);
    // A result with its uncertainty ("325 ± 26", or an isolated sheet value
    // "⁨107500⁩ ± ⁨4 %⁩"), a percentage ("12 %").
    static const QRegularExpression PlusMinus(
        QStringLiteral("(?<=[\\d%\\x{2069}]) ± (?=[\\d\\x{2068}])"));
    static const QRegularExpression Percent(QStringLiteral("(?<=\\d) %"));
    // A unit ("Bq/L"), which Qt would break after its slash; a word joiner
    // holds it together.
    static const QRegularExpression Per(QStringLiteral("(?<=\\w)/(?=\\w)"));
    text.replace(PlusMinus, QStringLiteral("\u00a0±\u00a0"));
    text.replace(Per, QStringLiteral("/\u2060"));
    return text.replace(Percent, QStringLiteral("\u00a0%"));
}

// The page a point of the laid-out document lies on.
int PageOf(double y, double pageHeight) { return static_cast<int>(std::floor(y / pageHeight)); }

// Where a block's first and last lines lie in the document.
double FirstLineTop(const QTextBlock& block, const QAbstractTextDocumentLayout& layout) {
    const double top = layout.blockBoundingRect(block).top();
    const QTextLayout* lines = block.layout();
    return lines && lines->lineCount() > 0 ? top + lines->lineAt(0).y() : top;
}

double LastLineTop(const QTextBlock& block, const QAbstractTextDocumentLayout& layout) {
    const double top = layout.blockBoundingRect(block).top();
    const QTextLayout* lines = block.layout();
    return lines && lines->lineCount() > 0 ? top + lines->lineAt(lines->lineCount() - 1).y() : top;
}

// A block that holds one of the chart's panels (see SetReportHtml).
bool IsChartPanel(const QTextBlock& block) {
    for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
        const QTextCharFormat format = fragment.fragment().charFormat();
        if (format.isImageFormat() &&
            format.toImageFormat().name().startsWith(QStringLiteral("radon-chart:"))) {
            return true;
        }
    }
    return false;
}

bool KeptWithNext(const QTextBlock& block) {
    return block.blockFormat().headingLevel() > 0 ||
           (block.next().isValid() && IsChartPanel(block.next()));
}

// The CSS string whose quote is at `at`, its escapes read (`\2013 ` is
// "–", `\"` a quote); `at` is left after its closing quote.
QString CssString(const QString& css, qsizetype& at) {
    const QChar quote = css[at++];
    QString text;
    while (at < css.size() && css[at] != quote) {
        const QChar character = css[at++];
        if (character != u'\\') {
            text += character;
            continue;
        }
        if (at == css.size()) break;
        // Up to six hex digits and one white space ending them, or any other
        // character as itself (an escaped line break continues the string).
        qsizetype digits = 0;
        while (digits < 6 && at + digits < css.size() &&
               QStringLiteral("0123456789abcdefABCDEF").contains(css[at + digits])) {
            ++digits;
        }
        if (digits == 0) {
            if (css[at] != u'\n') text += css[at];
            ++at;
            continue;
        }
        char32_t code = css.mid(at, digits).toUInt(nullptr, 16);
        at += digits;
        if (at < css.size() && css[at].isSpace()) ++at;
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
        text += QString::fromUcs4(&code, 1);
    }
    ++at;
    return text;
}

// One declaration of a margin box as MarginBox reads it into `box`: its
// value with its strings taken out (`bare`) and those strings.
void ReadDeclaration(const QString& bare, const QString& strings, PageMarginBox& box) {
    const qsizetype colon = bare.indexOf(u':');
    if (colon < 0) return;
    const QString property = bare.left(colon).trimmed().toLower();
    const QString value = bare.mid(colon + 1).trimmed();
    if (property == u"content") {
        box.text = strings;
    } else if (property == u"color") {
        box.colour = QColor::fromString(value);
    } else if (property == u"font") {
        static const QRegularExpression Bold(QStringLiteral("\\b(bold|bolder|[6-9]00)\\b"));
        static const QRegularExpression Points(QStringLiteral("(?<![\\w.])(\\d+(\\.\\d+)?)pt\\b"));
        box.bold = Bold.match(value).hasMatch();
        const QRegularExpressionMatch points = Points.match(value);
        if (points.hasMatch()) box.points = points.captured(1).toDouble();
    }
}

}  // namespace

PageMarginBox MarginBox(const QString& style, QStringView name) {
    PageMarginBox box;
    const QRegularExpression open(
        QStringLiteral("@%1\\s*\\{").arg(QRegularExpression::escape(name)));
    const QRegularExpressionMatch found = open.match(style);
    if (!found.hasMatch()) return box;
    // The declarations up to the box's closing brace, read outside their
    // strings, which may hold any of ":;{}".
    QString bare, strings;
    for (qsizetype at = found.capturedEnd(); at < style.size();) {
        const QChar character = style[at];
        if (character == u'"' || character == u'\'') {
            strings += CssString(style, at);
            bare += u' ';
            continue;
        }
        ++at;
        if (character == u';' || character == u'}') {
            ReadDeclaration(bare, strings, box);
            bare.clear();
            strings.clear();
            if (character == u'}') break;
        } else {
            bare += character;
        }
    }
    return box;
}

QString UnbrokenReportHtml(const QString& html) {
    static const QRegularExpression Tag(QStringLiteral("<(/?)([a-zA-Z0-9]+)([^>]*)>"));
    // The head, its style sheets and title included, stays as it is.
    const qsizetype bodyStart = html.indexOf(QStringLiteral("<body"));
    QString result = html.left(bodyStart < 0 ? 0 : bodyStart);
    // One entry per open <span>: whether it is kept whole.
    std::vector<bool> spans;
    bool legend = false;
    qsizetype copied = result.size();
    auto tags = Tag.globalMatch(html, copied);
    while (tags.hasNext()) {
        const QRegularExpressionMatch tag = tags.next();
        const bool whole = !spans.empty() && spans.back();
        result += UnbrokenText(html.mid(copied, tag.capturedStart() - copied), whole);
        copied = tag.capturedEnd();
        const bool closing = !tag.capturedView(1).isEmpty();
        const QStringView name = tag.capturedView(2);
        if (name == u"span") {
            if (closing) {
                if (!spans.empty()) spans.pop_back();
            } else {
                if (legend && result.endsWith(QStringLiteral("</span>"))) result += LegendGap;
                spans.push_back(tag.capturedView(3).trimmed().isEmpty());
            }
        } else if (name == u"p") {
            legend = !closing && tag.capturedView(3).contains(u"legend");
        }
        result += tag.captured();
        // The symbol's right margin in the browser.
        if (legend && closing && name == u"i") result += QChar::Nbsp;
    }
    result += html.mid(copied);
    return result;
}

void KeepWithNext(QTextDocument& document, double pageHeight) {
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    // Each pass gives one more block a page break before it, and none twice,
    // so the passes end.
    for (bool moved = true; moved;) {
        moved = false;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const QTextBlock next = block.next();
            if (!next.isValid() || !KeptWithNext(block)) continue;
            // The whole block on the page of the next one: a legend of two
            // lines, of which only the last reached the chart's page, ends
            // the page before as surely as a heading alone at its foot.
            if (PageOf(FirstLineTop(next, *layout), pageHeight) <=
                PageOf(FirstLineTop(block, *layout), pageHeight)) {
                continue;
            }
            QTextBlock first = block;
            while (first.previous().isValid() && KeptWithNext(first.previous())) {
                first = first.previous();
            }
            QTextBlockFormat format = first.blockFormat();
            if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) continue;
            // Already the first on its page: the run is longer than a page.
            if (first.previous().isValid() &&
                PageOf(LastLineTop(first.previous(), *layout), pageHeight) <
                    PageOf(FirstLineTop(first, *layout), pageHeight)) {
                continue;
            }
            format.setPageBreakPolicy(format.pageBreakPolicy() |
                                      QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(first).setBlockFormat(format);
            moved = true;
            break;
        }
    }
}

bool FitsThePaper(const QTextDocument& document) {
    const QAbstractTextDocumentLayout* layout = document.documentLayout();
    // A table a little wider than the text, into the right margin, is as
    // Qt lays out a full-width table with its cells' padding; one past the
    // paper's edge loses what lies there.
    const double paperRight = document.pageSize().width();
    const QList<QTextFrame*> frames = document.rootFrame()->childFrames();
    return std::all_of(frames.begin(), frames.end(), [&](QTextFrame* frame) {
        return layout->frameBoundingRect(frame).right() <= paperRight;
    });
}

namespace {

// How far ShrinkTablesToFit shrinks a table's type: in steps of 5 %, to no
// less than 75 %, where a reader still reads its numbers easily.
constexpr double ShrinkStep = 0.05;
constexpr int ShrinkSteps = 5;

// One run of text of a table, at the size the report gives it.
struct TypeRun {
    int start, end;
    double points;
};

std::vector<TypeRun> TypeRuns(const QTextFrame& table, double defaultPoints) {
    std::vector<TypeRun> runs;
    const QTextDocument& document = *table.document();
    for (QTextBlock block = document.findBlock(table.firstPosition());
         block.isValid() && block.position() <= table.lastPosition(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment run = fragment.fragment();
            const double points = run.charFormat().fontPointSize();
            runs.push_back({run.position(), run.position() + run.length(),
                            points > 0 ? points : defaultPoints});
        }
    }
    return runs;
}

void SetTypeSize(QTextDocument& document, const std::vector<TypeRun>& runs, double scale) {
    // One edit, laid out again once rather than after every run.
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (const TypeRun& run : runs) {
        cursor.setPosition(run.start);
        cursor.setPosition(run.end, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setFontPointSize(run.points * scale);
        cursor.mergeCharFormat(format);
    }
    cursor.endEditBlock();
}

bool FrameFits(const QTextDocument& document, QTextFrame* frame) {
    return document.documentLayout()->frameBoundingRect(frame).right() <=
           document.pageSize().width();
}

}  // namespace

void ShrinkTablesToFit(QTextDocument& document) {
    for (QTextFrame* table : document.rootFrame()->childFrames()) {
        if (FrameFits(document, table)) continue;
        const std::vector<TypeRun> runs = TypeRuns(*table, document.defaultFont().pointSizeF());
        bool fits = false;
        for (int step = 1; step <= ShrinkSteps && !fits; ++step) {
            SetTypeSize(document, runs, 1 - step * ShrinkStep);
            fits = FrameFits(document, table);
        }
        // Too wide even so: at the report's own sizes, for
        // BreakWordsThatCannotFit.
        if (!fits) SetTypeSize(document, runs, 1);
    }
}

void BreakWordsThatCannotFit(QTextDocument& document) {
    if (FitsThePaper(document)) return;
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
}
