#include "application/report_document.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QImage>
#include <QMap>
#include <QPagedPaintDevice>
#include <QPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>
#include <QSvgRenderer>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextFrameFormat>
#include <QTextOption>
#include <QUrl>

#include "application/report_paper.h"
#include "sheets/report_words.h"
#include "sheets/sheet_session.h"

namespace {

// The margin PrintReport keeps on every side of the page's paintable area.
constexpr double MarginInches = 2 / 2.54;

// What SetReportHtml keeps of the report for PrintReport, beside the text:
// its head with the @page rules, and its language as its <html> names it.
constexpr char HeadProperty[] = "radonReportHead";
constexpr char LanguageProperty[] = "radonReportLanguage";

// Device pixels per SVG unit: a panel 720 units wide, printed about 18 cm
// wide, then has about 300 dots per inch.
constexpr double ImageScale = 3;

// The colours of the report's first ":root" block, the ones it gives paper:
// "--above" -> "#a50f15".
QMap<QString, QString> PaperColours(const QString& style) {
    QMap<QString, QString> colours;
    const qsizetype root = style.indexOf(QStringLiteral(":root"));
    if (root < 0) return colours;
    const qsizetype open = style.indexOf(u'{', root);
    const qsizetype close = style.indexOf(u'}', open);
    if (open < 0 || close < 0) return colours;
    static const QRegularExpression Declaration(QStringLiteral(R"((--[\w-]+)\s*:\s*([^;}]+))"));
    auto matches = Declaration.globalMatch(style.mid(open + 1, close - open - 1));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        colours.insert(match.captured(1), match.captured(2).trimmed());
    }
    return colours;
}

// The report's rules that `keep` takes, from the top level of its style
// sheet and its "@media print" blocks only: the rules inside other @media
// blocks are for dark screens and forced colours, not paper. Their colours
// (`colours`, from PaperColours) are written out, since neither Qt's rich
// text nor its SVG renderer knows custom properties.
template <typename Keep>
QString PaperRules(const QString& style, Keep keep, const QMap<QString, QString>& colours) {
    static const QRegularExpression Variable(QStringLiteral(R"(var\((--[\w-]+)\))"));
    QString rules;
    int depth = 0;
    qsizetype ruleStart = 0;
    for (qsizetype at = 0; at < style.size(); ++at) {
        if (style[at] == u'{') {
            ++depth;
        } else if (style[at] == u'}') {
            --depth;
            if (depth != 0) continue;
            QString rule = style.mid(ruleStart, at + 1 - ruleStart).trimmed();
            ruleStart = at + 1;
            // Comments before a rule belong to no rule.
            while (rule.startsWith(QStringLiteral("/*"))) {
                const qsizetype end = rule.indexOf(QStringLiteral("*/"));
                rule = end < 0 ? QString() : rule.mid(end + 2).trimmed();
            }
            // Paper's own rules, which a browser applies when it prints.
            if (rule.startsWith(QStringLiteral("@media print"))) {
                const qsizetype open = rule.indexOf(u'{');
                rules += PaperRules(rule.mid(open + 1, rule.size() - open - 2), keep, colours);
                continue;
            }
            if (rule.startsWith(u'@') || !keep(rule)) continue;
            QString resolved;
            qsizetype copied = 0;
            auto matches = Variable.globalMatch(rule);
            while (matches.hasNext()) {
                const QRegularExpressionMatch match = matches.next();
                resolved += rule.mid(copied, match.capturedStart() - copied);
                resolved += colours.value(match.captured(1), QStringLiteral("black"));
                copied = match.capturedEnd();
            }
            resolved += rule.mid(copied);
            rules += resolved + u'\n';
        }
    }
    return rules;
}

// The rules for what lies inside a chart panel ("svg .grid {...}").
QString ChartStyle(const QString& style) {
    return PaperRules(
        style, [](const QString& rule) { return rule.startsWith(u"svg "); }, PaperColours(style));
}

// The rules for the rest of the report, for Qt's rich text: without the
// colours' own ":root" rule, which its parser cannot read and then drops
// every rule after it.
QString DocumentStyle(const QString& style) {
    return PaperRules(
        style,
        [](const QString& rule) { return !rule.startsWith(u":root") && !rule.startsWith(u"svg "); },
        PaperColours(style));
}

// `html` without the elements the report's rules for paper hide
// ("p.draft { display: none; }": a draft's mark for the screen, which the
// page's head gives on paper), since Qt's rich text knows no `display`.
// Selectors of the form "tag.class", each element holding no element of its
// own tag.
QString WithoutHiddenOnPaper(QString html, const QString& style) {
    static const QRegularExpression Hidden(QStringLiteral(R"(display\s*:\s*none)"));
    static const QRegularExpression Selector(QStringLiteral(R"(^\s*([a-z0-9]+)\.([\w-]+)\s*$)"));
    QStringList rules;
    PaperRules(style,
               [&rules](const QString& rule) {
                   if (Hidden.match(rule).hasMatch()) rules += rule;
                   return false;
               },
               {});
    for (const QString& rule : rules) {
        for (const QString& selector : rule.left(rule.indexOf(u'{')).split(u',')) {
            const QRegularExpressionMatch simple = Selector.match(selector);
            if (!simple.hasMatch()) continue;
            const QString tag = simple.captured(1);
            html.remove(QRegularExpression(
                QStringLiteral(R"(<%1\b[^>]*\bclass="(?:[^"]*\s)?%2(?:\s[^"]*)?"[^>]*>.*?</%1>)")
                    .arg(tag, QRegularExpression::escape(simple.captured(2))),
                QRegularExpression::DotMatchesEverythingOption));
        }
    }
    return html;
}

// One panel as a standalone SVG document the renderer reads: the SVG
// namespace and the chart's rules added to the core's markup.
QByteArray StandalonePanel(const QString& panel, const QString& chartStyle) {
    QString svg = panel;
    const qsizetype tagEnd = svg.indexOf(u'>');
    if (!svg.left(tagEnd).contains(QStringLiteral("xmlns="))) {
        svg.insert(4, QStringLiteral(" xmlns=\"http://www.w3.org/2000/svg\""));
    }
    svg.insert(svg.indexOf(u'>') + 1, QStringLiteral("<style type=\"text/css\">") + chartStyle +
                                          QStringLiteral("</style>"));
    return svg.toUtf8();
}

QImage PanelImage(const QByteArray& svg) {
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) return {};
    const QSizeF size = renderer.viewBoxF().size() * ImageScale;
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

// The width of the text PrintReport lays out on `device`, in the units of an
// image's width in the document: the layout draws on the device, which
// scales image widths from 96 dots per inch to its own.
int PrintedTextWidth(const QPaintDevice& device) {
    constexpr double ImageDotsPerInch = 96;
    const double inches =
        static_cast<double>(device.width()) / device.logicalDpiX() - 2 * MarginInches;
    return static_cast<int>(inches * ImageDotsPerInch);
}

// What PrintReport draws in every page's margins, besides the page's foot.
struct PageMargins {
    double margin;  // in the device's units
    QFont font;
    PageMarginBox head;
    radon::ReportLanguage language;
};

// The margins' texts of one page, as the browser prints the report's @page
// rules: the head (a draft's mark) in the middle of the top margin, the
// foot at the right of the bottom one.
void DrawPageMargins(QPainter& painter, const QSizeF& page, const PageMargins& margins,
                     const QString& foot) {
    const double margin = margins.margin;
    if (!margins.head.text.isEmpty()) {
        QFont font = margins.font;
        font.setPointSizeF(margins.head.points > 0 ? margins.head.points : 8);
        font.setBold(margins.head.bold);
        painter.setFont(font);
        painter.setPen(margins.head.colour.isValid() ? margins.head.colour : QColor(Qt::black));
        painter.drawText(QRectF(margin, margin / 2, page.width() - 2 * margin, margin / 2),
                         Qt::AlignHCenter | Qt::AlignVCenter, margins.head.text);
    }
    QFont font = margins.font;
    font.setPointSizeF(8);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(margin, page.height() - margin, page.width() - 2 * margin, margin / 2),
                     Qt::AlignRight | Qt::AlignVCenter, foot);
}

}  // namespace

void SetReportHtml(QTextDocument& document, const std::string& html,
                   const QPaintDevice& printedOn) {
    const QString text = QString::fromStdString(html);
    const qsizetype styleOpen = text.indexOf(QStringLiteral("<style>"));
    const qsizetype styleClose = text.indexOf(QStringLiteral("</style>"), styleOpen);
    const QString style = styleOpen < 0 || styleClose < 0
                              ? QString()
                              : text.mid(styleOpen + 7, styleClose - styleOpen - 7);
    const QString chartStyle = ChartStyle(style);
    const QString shown = WithoutHiddenOnPaper(text, style);

    static const QRegularExpression Panel(QStringLiteral("<svg\\b.*?</svg>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    QString laidOut;
    qsizetype copied = 0;
    int panels = 0;
    auto matches = Panel.globalMatch(shown);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        laidOut += shown.mid(copied, match.capturedStart() - copied);
        copied = match.capturedEnd();
        const QImage image = PanelImage(StandalonePanel(match.captured(), chartStyle));
        if (image.isNull()) continue;
        const QString name = QStringLiteral("radon-chart:%1").arg(++panels);
        document.addResource(QTextDocument::ImageResource, QUrl(name), image);
        laidOut += QStringLiteral("<p><img src=\"%1\" width=\"%2\"></p>")
                       .arg(name)
                       .arg(PrintedTextWidth(printedOn));
    }
    laidOut += shown.mid(copied);
    // Qt's rich text knows no <bdi> and would drop the isolation with the
    // tag: the Unicode isolate marks it stands for keep each text from the
    // sheet apart (the core has balanced the direction controls inside it).
    laidOut.replace(QStringLiteral("<bdi>"), QStringLiteral("\u2068"));
    laidOut.replace(QStringLiteral("</bdi>"), QStringLiteral("\u2069"));
    if (!style.isEmpty()) {
        const qsizetype open = laidOut.indexOf(QStringLiteral("<style>")) + 7;
        laidOut.replace(open, laidOut.indexOf(QStringLiteral("</style>"), open) - open,
                        DocumentStyle(style));
    }
    // A browser breaks a line between words only, never inside one.
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    document.setDefaultTextOption(option);
    document.setHtml(UnbrokenReportHtml(laidOut));
    const qsizetype bodyStart = text.indexOf(QStringLiteral("<body"));
    document.setProperty(HeadProperty, text.left(bodyStart < 0 ? 0 : bodyStart));
    static const QRegularExpression Language(QStringLiteral("<html\\b[^>]*\\blang=\"([^\"]*)\""));
    document.setProperty(LanguageProperty, Language.match(text).captured(1));
}

void PrintReport(QTextDocument& document, QPagedPaintDevice& device,
                 const std::string& reportNumber) {
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    layout->setPaintDevice(&device);
    // The frame's margin is in the document's own units (96 per inch), which
    // the layout scales to the device; the margins' texts are drawn in the
    // device's.
    constexpr double DocumentDotsPerInch = 96;
    QTextFrameFormat frame = document.rootFrame()->frameFormat();
    frame.setMargin(MarginInches * DocumentDotsPerInch);
    document.rootFrame()->setFrameFormat(frame);
    const QSizeF page(device.width(), device.height());
    document.setPageSize(page);
    ShrinkTablesToFit(document);
    BreakWordsThatCannotFit(document);
    KeepWithNext(document, page.height());
    const int pages = document.pageCount();

    const PageMargins margins{
        MarginInches * device.logicalDpiY(), document.defaultFont(),
        MarginBox(document.property(HeadProperty).toString(), u"top-center"),
        radon::ReportLanguageNamed(document.property(LanguageProperty).toString().toStdString())
            .value_or(radon::ReportLanguage::English)};
    QPainter painter(&device);
    for (int at = 0; at < pages; ++at) {
        if (at > 0) device.newPage();
        painter.save();
        // The document is one long strip of pages: this page's part of it.
        const QRectF shown(0, at * page.height(), page.width(), page.height());
        painter.translate(0, -shown.top());
        painter.setClipRect(shown);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = shown;
        // Paper is white whatever the desktop's palette: text without a
        // colour of its own is black on it.
        context.palette.setColor(QPalette::Text, Qt::black);
        layout->draw(&painter, context);
        painter.restore();
        DrawPageMargins(painter, page, margins,
                        QString::fromStdString(radon::PageFootText(
                            reportNumber, static_cast<std::size_t>(at) + 1,
                            static_cast<std::size_t>(pages), margins.language)));
    }
}

void PrintReportOn(const PrintedReport& report, QPagedPaintDevice& device) {
    QTextDocument document;
    SetReportHtml(document, report.html, device);
    PrintReport(document, device, report.reportNumber);
}
