// The report on paper from the desktop, read back from its PDF as a reader
// meets it: line by line, as `pdftotext -bbox-layout` finds the lines. A
// browser prints the core's HTML with every date, time and "value ± U" on
// one line, no word broken, the legend's entries apart and each heading
// with what follows it; the desktop's PDF must read the same.
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QXmlStreamReader>
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "application/report_document.h"
#include "sheets/html_text.h"
#include "sheets/sample_report.h"
#include "sheets/sample_sheet.h"

namespace {

// `samples` rows with what breaks badly when a line is too narrow: long
// locations, times to the second, monitor readings with their uncertainty
// in percent, every other one far above 100 Bq/L.
std::string Sheet(int samples) {
    std::string sheet =
        "sample,location,sampled_at,analysed_at,water_volume_ml,air_volume_ml,correction,"
        "water_temperature_c,displayed_concentration_bq_m3,u_displayed_concentration_bq_m3\n";
    const char* locations[] = {"Brunnen Nord", "Quelle unter der Kapelle",
                               "\"Schule, Wasserhahn im Keller\"", "Hochbehälter Ost"};
    for (int sample = 0; sample < samples; ++sample) {
        const std::string day = std::to_string(10 + sample % 18);
        radon::Append(sheet,
                      {"W-", std::to_string(100 + sample), ",", locations[sample % 4], ",2026-03-",
                       day, " 07:40,2026-03-", day, " 15:55:30,250,640,1.02,11.5,",
                       sample % 2 == 0 ? "107500,4 %\n" : "2845,12 %\n"});
    }
    return sheet;
}

// The same samples as a German lab's spreadsheet saves them: ";" between
// the cells, decimal commas, dates as "02.03.2026 07:40". Its report in
// German has headings of long words ("Aktivitätskonzentration") in a table
// that must still fit the paper.
std::string GermanSheet(int samples) {
    std::string sheet =
        "sample;location;sampled_at;analysed_at;water_volume_ml;air_volume_ml;correction;"
        "water_temperature_c;displayed_concentration_bq_m3;u_displayed_concentration_bq_m3\n";
    const char* locations[] = {"Brunnen Nord", "Quelle unter der Kapelle",
                               "\"Schule; Wasserhahn im Keller\"", "Hochbehälter Ost"};
    for (int sample = 0; sample < samples; ++sample) {
        const std::string day = std::to_string(10 + sample % 18);
        radon::Append(sheet, {"W-", std::to_string(100 + sample), ";", locations[sample % 4], ";",
                              day, ".03.2026 07:40;", day, ".03.2026 15:55:30;250;640;1,02;11,5;",
                              sample % 2 == 0 ? "107500;4 %\n" : "2845;12 %\n"});
    }
    return sheet;
}

std::string Report(const std::string& sheet, const radon::ReportOptions& report = {}) {
    radon::SheetOptions options;
    options.keepRows = true;
    const radon::SheetResults results = radon::EvaluateSheet(
        sheet, options,
        [](const std::string&) -> radon::TConfigurationRecord { throw std::logic_error("none"); });
    return radon::SheetReport(results.summary, results.rows, report);
}

struct PdfLine {
    int page;
    QStringList words;
    // How far the line reaches past the right edge of its paper.
    double overhang = 0;
    QString Text() const { return words.join(u' '); }
};

// The PDF's lines in reading order, each with its page, from pdftotext's
// word boxes; a no-break space reads as a space.
std::vector<PdfLine> Lines(const QString& pdf) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-bbox-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished(30000));
    QXmlStreamReader xml(pdftotext.readAllStandardOutput());
    std::vector<PdfLine> lines;
    int page = 0;
    double right = 0, paperWidth = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"page") {
            ++page;
            paperWidth = xml.attributes().value(QStringLiteral("width")).toDouble();
        } else if (xml.name() == u"line") {
            lines.push_back({page, {}});
            lines.back().overhang =
                xml.attributes().value(QStringLiteral("xMax")).toDouble() - paperWidth;
        } else if (xml.name() == u"word" && !lines.empty()) {
            // Glyphs that touch are one word, however the PDF's text runs
            // split them.
            const double left = xml.attributes().value(QStringLiteral("xMin")).toDouble();
            const bool touching = !lines.back().words.isEmpty() && left - right < 0.3;
            right = xml.attributes().value(QStringLiteral("xMax")).toDouble();
            const QString word = xml.readElementText().replace(QChar::Nbsp, u' ');
            if (touching) {
                lines.back().words.back() += word;
            } else {
                lines.back().words += word;
            }
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return lines;
}

// The page of each picture of the PDF, from pdfimages's list of them.
std::vector<int> PicturePages(const QString& pdf) {
    QProcess pdfimages;
    pdfimages.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    EXPECT_TRUE(pdfimages.waitForFinished(30000));
    // Two lines of heading, then one line per picture, its page first.
    const QStringList rows = QString::fromUtf8(pdfimages.readAllStandardOutput())
                                 .split(u'\n', Qt::SkipEmptyParts)
                                 .mid(2);
    std::vector<int> pages;
    for (const QString& row : rows) pages.push_back(row.split(u' ', Qt::SkipEmptyParts)[0].toInt());
    return pages;
}

// The report's text outside its markup, its style and its chart panels
// (which are pictures on paper), tags read as `between`.
QString BodyText(const QString& html, const QString& between) {
    static const QRegularExpression Hidden(QStringLiteral("<(style|svg|title)\\b.*?</\\1>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression Tag(QStringLiteral("<[^>]*>"));
    QString text = QString(html).remove(Hidden).replace(Tag, between);
    return text.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QChar::Nbsp, u' ');
}

// Each match of `pattern` in `text` and how often it occurs.
QMap<QString, int> Matches(const QRegularExpression& pattern, const QString& text) {
    QMap<QString, int> found;
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext()) ++found[matches.next().captured()];
    return found;
}

// The texts inside each `tag` element ("th", "h2") of the report.
QStringList Elements(const QString& html, const QString& tag) {
    const QRegularExpression element(QStringLiteral("<%1\\b[^>]*>(.*?)</%1>").arg(tag),
                                     QRegularExpression::DotMatchesEverythingOption);
    QStringList texts;
    auto matches = element.globalMatch(html);
    while (matches.hasNext()) texts += BodyText(matches.next().captured(1), QStringLiteral(" "));
    return texts;
}

class ReportLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"pdftotext", "pdfimages"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                GTEST_SKIP() << tool << " (poppler-utils) is not installed: the PDF cannot be read";
            }
        }
        ASSERT_TRUE(folder_.isValid());
    }

    // A failure's PDFs stay, for a look at their pages.
    void TearDown() override { folder_.setAutoRemove(!HasFailure()); }

    // The report of `samples` rows exported as the sheet window exports it:
    // A4, laid out for the PDF writer.
    QString Exported(const std::string& html, int samples, const std::string& reportNumber = "",
                     const QString& kind = QStringLiteral("report")) {
        // (`kind` and `samples` name the file.)
        QString name = folder_.filePath(QStringLiteral("%1-%2.pdf").arg(kind).arg(samples));
        {
            QPdfWriter writer(name);
            writer.setPageSize(QPageSize(QPageSize::A4));
            QTextDocument document;
            SetReportHtml(document, html, writer);
            PrintReport(document, writer, reportNumber);
        }
        return name;
    }

    QTemporaryDir folder_;
};

// Sample lists of many lengths, so that each heading falls near the foot of
// a page in one of them; in English and in German, whose headings' long
// words make the results table the widest it gets.
TEST_F(ReportLayoutTest, ThePdfReadsAsTheBrowserPrintsTheReport) {
    // Dates (ISO's and German ones), clock times and results with their
    // uncertainty, whole.
    const QRegularExpression whole(
        QStringLiteral(R"((?<![\d.,])(\d{4}-\d\d-\d\d|\d\d\.\d\d\.\d{4}|\d\d:\d\d(:\d\d)?|)"
                       R"(\d[\d.,]*(e[−-]?\d+)? ± \d[\d.,]*(e[−-]?\d+)?( %)?)(?![\d.,]))"));
    struct Case {
        radon::ReportLanguage language;
        std::string (*sheet)(int samples);
        // The legend's key ("bars: ± U ...") and the page foot's first word.
        QString bars, foot;
    };
    const Case cases[] = {
        {radon::ReportLanguage::English, Sheet, QStringLiteral("bars:"), QStringLiteral("page ")},
        {radon::ReportLanguage::German, GermanSheet, QStringLiteral("Balken:"),
         QStringLiteral("Seite ")},
    };
    for (const Case& test : cases) {
        for (int samples = 24; samples <= 56; ++samples) {
            radon::ReportOptions options;
            options.language = test.language;
            const std::string report = Report(test.sheet(samples), options);
            const QString html = QString::fromStdString(report);
            const QString pdf = Exported(report, samples, "",
                                         test.foot.trimmed().toLower() + QStringLiteral("-report"));
            const std::vector<PdfLine> lines = Lines(pdf);
            ASSERT_FALSE(lines.empty()) << samples;
            SCOPED_TRACE(QStringLiteral("%1 samples, %2").arg(samples).arg(pdf).toStdString());

            QString printed;
            QStringList words;
            for (const PdfLine& line : lines) {
                printed += line.Text() + u'\n';
                words += line.words;
            }
            const QMap<QString, int> inPdf = Matches(whole, printed);
            const QMap<QString, int> inReport =
                Matches(whole, BodyText(html, QStringLiteral(" ")).simplified());
            ASSERT_FALSE(inReport.isEmpty());
            for (auto expected = inReport.begin(); expected != inReport.end(); ++expected) {
                EXPECT_GE(inPdf.value(expected.key()), expected.value())
                    << "\"" << expected.key().toStdString() << "\" broken across lines";
            }

            // No heading's word broken: each is a word of the PDF.
            for (const QString& heading :
                 Elements(html, QStringLiteral("th")) + Elements(html, QStringLiteral("h2"))) {
                for (const QString& word : heading.split(u' ', Qt::SkipEmptyParts)) {
                    EXPECT_TRUE(words.contains(word)) << "\"" << word.toStdString() << "\" of \""
                                                      << heading.toStdString() << "\" broken";
                }
            }

            // The legend's entries and their symbols apart, as the browser's
            // gaps and margins keep them.
            const QStringList legend =
                BodyText(Elements(html, QStringLiteral("p")).filter(test.bars).join(u' '),
                         QStringLiteral(" "))
                    .split(u' ', Qt::SkipEmptyParts);
            ASSERT_GT(legend.size(), 4);
            for (qsizetype at = 0; at + 1 < legend.size(); ++at) {
                EXPECT_FALSE(words.contains(legend[at] + legend[at + 1]))
                    << "\"" << (legend[at] + legend[at + 1]).toStdString() << "\" in the legend";
            }

            // The legend on the page of the chart's first panel.
            const std::vector<int> pictures = PicturePages(pdf);
            ASSERT_FALSE(pictures.empty());
            for (const PdfLine& line : lines) {
                if (line.words.contains(test.bars)) {
                    EXPECT_EQ(line.page, pictures.front()) << "the legend apart from its chart";
                }
            }

            // A heading is never the last line of its page above the foot.
            const QStringList headings = Elements(html, QStringLiteral("h2"));
            for (std::size_t at = 0; at < lines.size(); ++at) {
                if (!headings.contains(lines[at].Text())) continue;
                const bool lastOnPage = at + 1 == lines.size() ||
                                        lines[at + 1].page != lines[at].page ||
                                        lines[at + 1].Text().startsWith(test.foot);
                EXPECT_FALSE(lastOnPage) << "\"" << lines[at].Text().toStdString()
                                         << "\" alone at the foot of page " << lines[at].page;
            }
        }
    }
}

// Each page's head and foot as the browser prints the report's @page rules:
// a draft (a sheet with a failed row) says so at the head of every page and
// nowhere else, the foot is in the report's language, a final report has no
// head.
TEST_F(ReportLayoutTest, EveryPageHasTheHeadAndTheFootOfTheReportsPageRules) {
    struct Case {
        radon::ReportLanguage language;
        std::string reportNumber;
        bool failedRow;
        QString head, foot;
    };
    const Case cases[] = {
        {radon::ReportLanguage::English, "", true, QStringLiteral("DRAFT – not for issue"),
         QStringLiteral("page %1 of %2")},
        {radon::ReportLanguage::German, "2026-0042", true,
         QStringLiteral("ENTWURF – nicht zur Ausgabe"),
         QStringLiteral("Prüfbericht 2026-0042 · Seite %1 von %2")},
        {radon::ReportLanguage::German, "", false, QString(), QStringLiteral("Seite %1 von %2")},
    };
    for (const Case& test : cases) {
        std::string sheet = Sheet(30);
        // A water volume that is no number: the row fails.
        if (test.failedRow) {
            sheet +=
                "W-999,Brunnen Nord,2026-03-10 07:40,2026-03-10 15:55:30,x,640,1.02,11.5,"
                "2845,12 %\n";
        }
        radon::ReportOptions options;
        options.language = test.language;
        options.reportNumber = test.reportNumber;
        const QString pdf = Exported(
            Report(sheet, options), 30, test.reportNumber,
            QStringLiteral("%1-%2").arg(test.failedRow ? "draft" : "final", test.foot.left(4)));
        SCOPED_TRACE(pdf.toStdString());
        const std::vector<PdfLine> lines = Lines(pdf);
        ASSERT_FALSE(lines.empty());
        const int pages = lines.back().page;
        ASSERT_GT(pages, 1);
        for (int page = 1; page <= pages; ++page) {
            std::vector<QString> onPage;
            for (const PdfLine& line : lines) {
                if (line.page == page) onPage.push_back(line.Text());
            }
            ASSERT_FALSE(onPage.empty()) << "page " << page;
            if (!test.head.isEmpty()) {
                EXPECT_EQ(onPage.front(), test.head) << "the head of page " << page;
            }
            EXPECT_EQ(onPage.back(), test.foot.arg(page).arg(pages)) << "the foot of page " << page;
        }
        // The mark once a page, and nowhere in the report's text on paper.
        for (const QString& mark : {QStringLiteral("DRAFT – not for issue"),
                                    QStringLiteral("ENTWURF – nicht zur Ausgabe")}) {
            const auto marks = std::count_if(lines.begin(), lines.end(), [&](const PdfLine& line) {
                return line.Text() == mark;
            });
            EXPECT_EQ(marks, mark == test.head ? pages : 0) << mark.toStdString();
        }
    }
}

// A location too long for any column, which no browser breaks either: the
// table would run off the paper with the results beside it, so here the
// lines may break inside words and every result stays on the paper.
TEST_F(ReportLayoutTest, AWordWiderThanThePageBreaksRatherThanLeavesThePaper) {
    std::string sheet = Sheet(3);
    const std::string::size_type location = sheet.find("Brunnen Nord");
    ASSERT_NE(location, std::string::npos);
    sheet.replace(location, 12, std::string(120, 'x'));
    const std::string report = Report(sheet);
    const std::vector<PdfLine> lines = Lines(Exported(report, 3));
    // Each row's standing in its last column, and the words in the legend
    // and in the method.
    const QStringList reportWords =
        BodyText(QString::fromStdString(report), QStringLiteral(" ")).split(u' ');
    const auto expected =
        reportWords.count(QStringLiteral("above")) + reportWords.count(QStringLiteral("below"));
    ASSERT_GE(expected, 3);
    qsizetype standings = 0;
    for (const PdfLine& line : lines) {
        EXPECT_LE(line.overhang, 0) << "\"" << line.Text().toStdString() << "\" off the paper";
        standings +=
            line.words.count(QStringLiteral("above")) + line.words.count(QStringLiteral("below"));
    }
    EXPECT_EQ(standings, expected) << "a sample's standing is missing";
}

}  // namespace

// A long report's results are lines of fixed-width text, not a table: on
// the desktop's paper, as in a browser, each sample's two lines stay on the
// page, whole, its name and its result on the first, in both languages.
TEST_F(ReportLayoutTest, ALongReportsLinesStayOnThePaper) {
    const int samples = static_cast<int>(radon::LongReportSamples);
    for (const bool german : {false, true}) {
        radon::ReportOptions options;
        if (german) options.language = radon::ReportLanguage::German;
        const std::string html = Report(german ? GermanSheet(samples) : Sheet(samples), options);
        ASSERT_NE(html.find("<pre class=\"lines\">"), std::string::npos);
        const std::vector<PdfLine> lines = Lines(
            Exported(html, samples, "", german ? QStringLiteral("de") : QStringLiteral("en")));
        QMap<QString, int> found;
        QStringList texts;
        for (const PdfLine& line : lines) {
            EXPECT_LE(line.overhang, 0) << line.Text().toStdString();
            if (!line.words.isEmpty() && line.words.front().startsWith(u"W-")) {
                ++found[line.words.front()];
            }
            texts += line.Text();
        }
        // The results whole, each its value and its U on one line.
        const QString text = texts.join(u'\n');
        for (const char* result : {"325 ± 26", "8.6 ± 2.1", "233 ± 56", "8790 ± 700"}) {
            const QString shown =
                QString::fromUtf8(result).replace(u'.', german ? QChar(u',') : QChar(u'.'));
            EXPECT_EQ(text.count(shown), samples / 2) << result;
        }
        EXPECT_EQ(found.size(), samples);
        EXPECT_EQ(found.value(QStringLiteral("W-%1").arg(100 + samples - 1)), 1);
    }
}
