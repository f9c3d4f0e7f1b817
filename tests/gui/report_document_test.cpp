// The report as the toolkit prints it: the core's chart panels, which
// QTextDocument cannot draw, become images in the document, drawn in the
// colours the report gives paper.
#include "application/report_document.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <cstdlib>
#include <stdexcept>
#include <string>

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

}  // namespace
