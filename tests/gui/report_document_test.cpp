// The report as the toolkit prints it: the core's chart panels, which
// QTextDocument cannot draw, become images in the document, drawn in the
// colours the report gives paper.
#include "application/report_document.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "application/report_paper.h"
#include "sheets/sample_report.h"
#include "sheets/sample_sheet.h"

namespace {

// A sheet of `samples` rows, every other one far above 100 Bq/L and the rest
// far below it.
std::string Sheet(int samples) {
    std::string sheet =
        "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
        "displayed_concentration_bq_m3,u_displayed_concentration_bq_m3\n";
    for (int sample = 0; sample < samples; ++sample) {
        sheet += "S" + std::to_string(sample) + ",250,640,1,11.5," +
                 (sample % 2 == 0 ? "400000,4000\n" : "20000,200\n");
    }
    return sheet;
}

std::string Report(int samples) {
    radon::SheetOptions options;
    options.keepRows = true;
    const radon::SheetResults results = radon::EvaluateSheet(
        Sheet(samples), options,
        [](const std::string&) -> radon::TConfigurationRecord { throw std::logic_error("none"); });
    return radon::SheetReport(results.summary, results.rows, radon::ReportOptions{});
}

QImage Panel(QTextDocument& document, int number) {
    return document
        .resource(QTextDocument::ImageResource, QUrl(QStringLiteral("radon-chart:%1").arg(number)))
        .value<QImage>();
}

// How many pixels are within a small distance of `colour`.
int PixelsOf(const QImage& image, QColor colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                    std::abs(pixel.blue() - colour.blue()) <
                12) {
                ++count;
            }
        }
    }
    return count;
}

TEST(ReportDocumentTest, EachChartPanelIsAnImageInThePapersColours) {
    const struct {
        int samples;
        int panels;
    } cases[] = {{2, 1}, {static_cast<int>(radon::ChartRowsPerPanel) + 1, 2}};
    for (const auto& row : cases) {
        QTextDocument document;
        SetReportHtml(document, Report(row.samples), QImage(800, 1100, QImage::Format_RGB32));
        int below = 0;
        for (int panel = 1; panel <= row.panels; ++panel) {
            const QImage image = Panel(document, panel);
            ASSERT_FALSE(image.isNull()) << row.samples << " samples, panel " << panel;
            // The level's line and the marks above it in the report's red,
            // those below in its blue: the chart's rules reached the renderer
            // with their colours, not as black defaults.
            EXPECT_GT(PixelsOf(image, QColor(0xa5, 0x0f, 0x15)), 50) << panel;
            below += PixelsOf(image, QColor(0x08, 0x51, 0x9c));
            // Nothing of the dark screen's colours.
            EXPECT_EQ(PixelsOf(image, QColor(0xff, 0x8f, 0x8f)), 0) << panel;
            EXPECT_EQ(PixelsOf(image, QColor(0x8f, 0xba, 0xff)), 0) << panel;
        }
        EXPECT_GT(below, 50) << row.samples;
        EXPECT_TRUE(Panel(document, row.panels + 1).isNull()) << row.samples;
        // The table and the chart's heading stay text.
        EXPECT_TRUE(document.toPlainText().contains(QStringLiteral("S1"))) << row.samples;
        EXPECT_TRUE(document.toPlainText().contains(QStringLiteral("Chart"))) << row.samples;
    }
}

// The report's own style sheet reaches the toolkit's layout: a standing in
// its colour and weight, as on paper from a browser. (Qt's parser drops
// every rule after one it cannot read, such as the colours' ":root".)
TEST(ReportDocumentTest, TheTextIsStyledAsTheReportsStyleSheetSays) {
    QTextDocument document;
    SetReportHtml(document, Report(2), QImage(800, 1100, QImage::Format_RGB32));
    const struct {
        const char* word;
        QColor colour;
        bool bold;
    } standings[] = {{"above", QColor(0xa5, 0x0f, 0x15), true},
                     {"below", QColor(0x08, 0x51, 0x9c), false}};
    for (const auto& standing : standings) {
        const QTextCursor found =
            document.find(QString::fromLatin1(standing.word), 0, QTextDocument::FindWholeWords);
        ASSERT_FALSE(found.isNull()) << standing.word;
        const QTextCharFormat format = found.charFormat();
        EXPECT_EQ(format.foreground().color(), standing.colour) << standing.word;
        EXPECT_EQ(format.fontWeight() >= QFont::DemiBold, standing.bold) << standing.word;
    }
}

// Whether the characters from `from` to `to` of a laid-out text run left
// to right on the page, as Qt's own bidirectional algorithm places them: a
// right-to-left override that escaped from a sample's name would reverse
// them.
bool RunsLeftToRight(const QTextLayout& layout, int from, int to) {
    for (int at = from; at + 1 < to; ++at) {
        const QTextLine line = layout.lineForTextPosition(at);
        const QTextLine next = layout.lineForTextPosition(at + 1);
        if (!line.isValid() || !next.isValid()) return false;
        if (line.lineNumber() != next.lineNumber()) continue;
        if (!(line.cursorToX(at) < next.cursorToX(at + 1))) return false;
    }
    return true;
}

// A sample name that tries to end its own isolation and reverse what
// follows: the value beside it in the chart mark's title, and a failed
// row's message in the document the desktop prints, keep their order.
TEST(ReportDocumentTest, ASampleNameCannotTurnTheTextAfterIt) {
    radon::SheetRow sample;
    sample.sample = "W-07\u2069\u202E";
    sample.decayCorrected = true;
    sample.withUncertainty = true;
    sample.concentration = 81.176;
    sample.expandedUncertainty = 8.1;
    sample.picocuriesPerLitre = 81.176 / 0.037;
    radon::SheetRow failed;
    failed.line = 3;
    failed.sample = "W\u202E1";
    failed.error = "'abc' ist kein gültiger Gleitkommawert.";
    radon::ReportOptions options;
    options.referenceLevel = 10;
    const std::string html = radon::SheetReport(radon::SheetSummary{}, {sample, failed}, options);

    // The chart mark's title, as a browser shows it on pointing at the mark.
    const std::size_t titleOpen = html.find("<title>", html.find("<g class=\"mark"));
    ASSERT_NE(titleOpen, std::string::npos);
    const std::size_t titleClose = html.find("</title>", titleOpen);
    const QString title =
        QString::fromStdString(html.substr(titleOpen + 7, titleClose - titleOpen - 7));
    const qsizetype value = title.indexOf(QStringLiteral(": 81"));
    ASSERT_GE(value, 0) << title.toStdString();
    QTextLayout titleLayout(title, QFont());
    QTextOption leftToRight;
    leftToRight.setTextDirection(Qt::LeftToRight);
    titleLayout.setTextOption(leftToRight);
    titleLayout.beginLayout();
    titleLayout.createLine().setLineWidth(100000);
    titleLayout.endLayout();
    EXPECT_TRUE(
        RunsLeftToRight(titleLayout, static_cast<int>(value), static_cast<int>(title.size())))
        << title.toStdString();

    QTextDocument document;
    SetReportHtml(document, html, QImage(800, 1100, QImage::Format_RGB32));
    document.setTextWidth(700);
    document.size();  // lays the document out, so that each block has its lines
    const QTextCursor found = document.find(QStringLiteral("ist kein"));
    ASSERT_FALSE(found.isNull());
    const QTextBlock block = found.block();
    const QString message = QString::fromUtf8(failed.error.c_str());
    const auto from = static_cast<int>(block.text().indexOf(message));
    ASSERT_GE(from, 0) << block.text().toStdString();
    ASSERT_NE(block.layout(), nullptr);
    EXPECT_TRUE(RunsLeftToRight(*block.layout(), from, from + static_cast<int>(message.size())))
        << block.text().toStdString();

    // A <bdi> isolates in the toolkit's document as it does in a browser,
    // even round an override left open inside it.
    QTextDocument isolated;
    SetReportHtml(isolated, "<p>Sample <bdi>\u202EW1</bdi>: ist kein Wert</p>",
                  QImage(800, 1100, QImage::Format_RGB32));
    isolated.setTextWidth(700);
    isolated.size();
    const QTextBlock paragraph = isolated.find(QStringLiteral("ist kein")).block();
    const auto after = static_cast<int>(paragraph.text().indexOf(QStringLiteral(": ist kein")));
    ASSERT_GE(after, 0) << paragraph.text().toStdString();
    ASSERT_NE(paragraph.layout(), nullptr);
    EXPECT_TRUE(
        RunsLeftToRight(*paragraph.layout(), after, static_cast<int>(paragraph.length()) - 1))
        << paragraph.text().toStdString();
}

// A margin box of the report's @page rules read as a browser reads CSS: its
// strings' escapes, and its text kept whole where it holds what ends a
// declaration or a rule.
TEST(ReportDocumentTest, APageMarginBoxIsReadAsCssReadsIt) {
    struct Case {
        const char* style;
        const char* text;
        bool bold;
        double points;
        const char* colour;
    };
    const Case cases[] = {
        {R"(@page { @top-center { content: "ENTWURF \2013  nicht"; font: bold 11pt "DejaVu Sans"; color: #a50f15; } })",
         "ENTWURF – nicht", true, 11, "#a50f15"},
        {R"(@page{@top-center{content:"a;b}c" '\22 d\\'})", "a;b}c\"d\\", false, 0, ""},
        {R"(@page { @bottom-right { content: "page" } })", "", false, 0, ""},
    };
    for (const Case& test : cases) {
        const PageMarginBox box = MarginBox(QString::fromUtf8(test.style), u"top-center");
        EXPECT_EQ(box.text, QString::fromUtf8(test.text)) << test.style;
        EXPECT_EQ(box.bold, test.bold) << test.style;
        EXPECT_EQ(box.points, test.points) << test.style;
        EXPECT_EQ(box.colour, QColor::fromString(test.colour)) << test.style;
    }
}

}  // namespace
