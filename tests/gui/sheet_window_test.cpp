// The sample-sheet window driven as a user drives it: a sheet opened with
// Ctrl+O, its table, the results saved with Ctrl+S and compared byte for byte
// with the command line's, the report exported as a PDF and read back, and
// Cancel on a long sheet.
#include "application/sheet_window.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "file_test_support.h"
#include "gui_test_support.h"

namespace {

namespace fs = std::filesystem;

const fs::path DataFolder = RADON_TEST_DATA_DIR;

QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

// Lets the event loop run until `done` holds or `milliseconds` have passed.
bool WaitFor(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds) return false;
        QTest::qWait(10);
    }
    return true;
}

class SheetWindowTest : public ::testing::Test {
protected:
    TSheetWindow window_;
    ModalAnswerer modals_;
    TemporaryFolder folder_;

    QAction* Action(const char* name) {
        return window_.findChild<QAction*>(QString::fromLatin1(name));
    }

    // The next modal is the window's file dialog: `path` is typed into its
    // name field and accepted.
    void ExpectFileDialog(const QString& path) {
        modals_.Expect([path](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr) << "expected a file dialog";
            auto* nameField = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(nameField, nullptr);
            // Typed as a user would, into the field with the focus: a
            // dialog takes its list's selection over a field without it.
            dialog->activateWindow();
            nameField->setFocus();
            nameField->setText(path);
            ASSERT_EQ(dialog->selectedFiles().value(0), path);
            static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
        });
    }

    // As a user waits for the window to come back after a dialog.
    void WaitUntilActive() {
        ASSERT_TRUE(WaitFor(
            [this] {
                return QApplication::activeWindow() == &window_ &&
                       QApplication::activeModalWidget() == nullptr;
            },
            5000));
    }

    // Presses `keys` on the window with a file dialog answered by `path`.
    void PressWithFile(const QKeySequence& keys, const fs::path& path) {
        ExpectFileDialog(Q(path));
        WaitUntilActive();
        QTest::keySequence(&window_, keys);
        RunPostedCommands();
        EXPECT_TRUE(modals_.AllAnswered()) << keys.toString().toStdString();
    }

    QAbstractItemModel* Model() { return window_.findChild<QTableView*>("ResultsTable")->model(); }

    // A sheet with a detection limit of 7.707 Bq/L: above a lab's 7.5,
    // within the directive's 10.
    fs::path WriteLimitSheet() {
        fs::path sheet = folder_ / "limits.csv";
        std::ofstream(sheet, std::ios::binary)
            << "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
               "displayed_concentration_bq_m3,decision_threshold_bq_m3,detection_limit_bq_m3\n"
               "W1,100,130,1,22,1000,2000,5000\n";
        return sheet;
    }

    // The text of the PDF Export PDF writes, as pdftotext reads it.
    QString ExportedPdfText() {
        const fs::path pdf = folder_ / "report.pdf";
        ExpectFileDialog(Q(pdf));
        Action("ExportPdfAction")->trigger();
        RunPostedCommands();
        EXPECT_TRUE(modals_.AllAnswered());
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {Q(pdf), QStringLiteral("-")});
        EXPECT_TRUE(pdftotext.waitForFinished(30000));
        // Words as a reader meets them, wherever a line breaks.
        return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
    }

    // The report as Save report writes it.
    std::string SavedReport() {
        const fs::path report = folder_ / "report.html";
        ExpectFileDialog(Q(report));
        Action("SaveReportAction")->trigger();
        RunPostedCommands();
        EXPECT_TRUE(modals_.AllAnswered());
        const std::vector<char> bytes = ReadBytes(report);
        return {bytes.begin(), bytes.end()};
    }
};

std::vector<char> CliResults(const fs::path& sheet, const fs::path& results) {
    QProcess cli;
    cli.start(QStringLiteral(RADON_CLI),
              {QStringLiteral("evaluate"), Q(sheet), QStringLiteral("-o"), Q(results)});
    EXPECT_TRUE(cli.waitForFinished(60000));
    return ReadBytes(results);
}

TEST_F(SheetWindowTest, ResultsAreTheCommandLinesAndThePdfNamesEverySample) {
    // Copies, the configuration files where the sheets name them: a save
    // must never be able to reach the fixtures.
    fs::create_directory(folder_ / "sheets");
    for (const auto& entry : fs::directory_iterator(DataFolder)) {
        if (entry.path().extension() == ".wsa")
            fs::copy(entry.path(), folder_ / entry.path().filename());
    }
    ShowAndActivate(window_);
    for (const char* sheetName :
         {"libreoffice-en.csv", "libreoffice-de.csv", "windows1252.csv", "configurations.csv"}) {
        const fs::path sheet = folder_ / "sheets" / sheetName;
        fs::copy(DataFolder / "sheets" / sheetName, sheet);
        PressWithFile(QKeySequence::Open, sheet);
        ASSERT_TRUE(WaitFor([&] { return !window_.Evaluating(); }, 30000)) << sheetName;
        ASSERT_TRUE(WaitFor([&] { return Action("SaveResultsAction")->isEnabled(); }, 5000))
            << sheetName;
        ASSERT_GT(Model()->rowCount(), 0) << sheetName;

        const fs::path saved = folder_ / "saved.csv";
        PressWithFile(QKeySequence::Save, saved);
        EXPECT_EQ(ReadBytes(saved), CliResults(sheet, folder_ / "cli.csv")) << sheetName;

        const QString text = ExportedPdfText();
        // Every page's foot: without a report number, its page and the count.
        EXPECT_TRUE(text.contains(QStringLiteral("page 1 of "))) << "no page number";
        for (int row = 0; row < Model()->rowCount(); ++row) {
            if (!Model()->index(row, 6).data().toString().isEmpty()) continue;  // failed
            const QString sample = Model()->index(row, 0).data().toString();
            EXPECT_TRUE(text.contains(sample)) << sheetName << ": " << sample.toStdString();
        }
        // The chart: its heading and legend as text, its panel an image.
        EXPECT_TRUE(text.contains(QStringLiteral("Chart"))) << sheetName;
        EXPECT_TRUE(text.contains(QStringLiteral("dashed line: reference level"))) << sheetName;
        QProcess pdfimages;
        pdfimages.start(QStringLiteral("pdfimages"),
                        {QStringLiteral("-list"), Q(folder_ / "report.pdf")});
        ASSERT_TRUE(pdfimages.waitForFinished(30000));
        // Two lines of heading, then one line per image.
        const QStringList images = QString::fromUtf8(pdfimages.readAllStandardOutput())
                                       .split(u'\n', Qt::SkipEmptyParts)
                                       .mid(2);
        ASSERT_EQ(images.size(), 1) << sheetName << ": " << images.join(u'\n').toStdString();
        // About as wide as the text, within A4 less 2 cm on either side
        // (170 mm), not past the margin: its pixels over its pixels per inch.
        const QStringList image = images[0].split(u' ', Qt::SkipEmptyParts);
        const double millimetres = image.value(3).toDouble() / image.value(12).toDouble() * 25.4;
        EXPECT_LE(millimetres, 170) << images[0].toStdString();
        EXPECT_GE(millimetres, 150) << images[0].toStdString();
    }
}

// All of the window shows on the screen, its menu and its Cancel included
// (ctest runs this on 640x480 and on 1024x600 at 150 % as well).
TEST_F(SheetWindowTest, TheWindowFitsTheScreen) {
    ShowAndActivate(window_);
    const QRect available = window_.screen()->availableGeometry();
    EXPECT_TRUE(available.contains(window_.frameGeometry()))
        << window_.frameGeometry().width() << "x" << window_.frameGeometry().height() << " at "
        << window_.frameGeometry().x() << "," << window_.frameGeometry().y();
    window_.OpenSheet(Q(DataFolder / "sheets" / "libreoffice-en.csv"));
    auto* cancel = window_.findChild<QPushButton*>("CancelButton");
    EXPECT_TRUE(available.contains(QRect(cancel->mapToGlobal(QPoint(0, 0)), cancel->size())));
    ASSERT_TRUE(WaitFor([&] { return !window_.Evaluating(); }, 30000));
}

// A click on a column header sorts by it: concentrations by value with the
// failed rows after them, and a second click the other way round; a failed
// row keeps its message beside its sample.
TEST_F(SheetWindowTest, AClickOnAHeaderSortsByThatColumn) {
    ShowAndActivate(window_);
    window_.OpenSheet(Q(DataFolder / "sheets" / "configurations.csv"));
    ASSERT_TRUE(WaitFor([&] { return Action("SaveResultsAction")->isEnabled(); }, 30000));
    auto* table = window_.findChild<QTableView*>("ResultsTable");
    QHeaderView* header = table->horizontalHeader();
    const auto clickHeader = [&](int column) {
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(x, header->height() / 2));
    };
    const auto column = [&](int index) {
        QStringList texts;
        for (int row = 0; row < Model()->rowCount(); ++row) {
            texts << Model()->index(row, index).data().toString();
        }
        return texts;
    };
    // At sampling W1 49.3 Bq/L (decay-corrected over 19 days), W2 1.54;
    // W3 and W4 failed.
    clickHeader(3);
    EXPECT_EQ(column(0).mid(0, 2), (QStringList{"W2", "W1"}));
    EXPECT_TRUE(column(3).value(1).startsWith(QStringLiteral("49.3")))
        << column(3).value(1).toStdString();
    clickHeader(3);
    EXPECT_EQ(column(0).mid(2, 2), (QStringList{"W1", "W2"}));
    clickHeader(0);
    const QStringList samples = column(0);
    const QStringList messages = column(6);
    EXPECT_EQ(samples.mid(0, 4), (QStringList{"W1", "W2", "W3", "W4"}));
    EXPECT_EQ(messages.value(samples.indexOf("W3")),
              QString::fromUtf8("missing.wsa: Datei nicht gefunden."));
    EXPECT_EQ(window_.findChild<QLabel*>("CountsLabel")->text(),
              QStringLiteral("2 rows evaluated, 2 failed"));
}

// A sheet dropped on the window is opened as Ctrl+O opens it.
TEST_F(SheetWindowTest, ADroppedSheetIsEvaluated) {
    ShowAndActivate(window_);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Q(DataFolder / "sheets" / "libreoffice-en.csv"))});
    const QPoint centre = window_.rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window_, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window_, &drop);
    ASSERT_TRUE(WaitFor([&] { return Action("SaveResultsAction")->isEnabled(); }, 30000));
    EXPECT_EQ(Model()->index(0, 0).data().toString(), QStringLiteral("W-01"));
    EXPECT_EQ(window_.findChild<QLabel*>("CountsLabel")->text(),
              QStringLiteral("4 rows evaluated, 0 failed"));
}

// The standing follows the reference level typed in the window.
TEST_F(SheetWindowTest, TheStandingFollowsTheReferenceLevel) {
    ShowAndActivate(window_);
    window_.OpenSheet(Q(DataFolder / "sheets" / "libreoffice-en.csv"));
    ASSERT_TRUE(WaitFor([&] { return !window_.Evaluating() && Model()->rowCount() > 0; }, 30000));
    auto* level = window_.findChild<QLineEdit*>("ReferenceLevelEdit");
    const struct {
        const char* level;
        const char* standing;
    } rows[] = {{"0,001", "above"}, {"1000000", "below"}};
    for (const auto& row : rows) {
        level->setFocus();
        level->selectAll();
        QTest::keyClicks(level, QString::fromLatin1(row.level));
        QTest::keyClick(level, Qt::Key_Return);
        for (int sample = 0; sample < Model()->rowCount(); ++sample) {
            if (!Model()->index(sample, 6).data().toString().isEmpty()) continue;
            EXPECT_EQ(Model()->index(sample, 5).data().toString(),
                      QString::fromLatin1(row.standing))
                << row.level;
            EXPECT_TRUE(Model()->index(sample, 5).data(Qt::BackgroundRole).isValid());
        }
    }
}

// A level that is no number above 0 is reported once, in the core's words,
// and the standing stays against the level before it.
TEST_F(SheetWindowTest, ALevelThatIsNoLevelIsReportedOnce) {
    ShowAndActivate(window_);
    window_.OpenSheet(Q(DataFolder / "sheets" / "libreoffice-en.csv"));
    ASSERT_TRUE(WaitFor([&] { return Action("SaveResultsAction")->isEnabled(); }, 30000));
    const QString before = Model()->index(0, 5).data().toString();
    auto* level = window_.findChild<QLineEdit*>("ReferenceLevelEdit");
    level->setFocus();
    level->selectAll();
    QTest::keyClicks(level, QStringLiteral("-5"));
    SeenMessageBox seen;
    modals_.ExpectMessageBox(seen, Qt::Key_Return);
    QTest::keyClick(level, Qt::Key_Return);
    EXPECT_TRUE(modals_.AllAnswered());
    EXPECT_TRUE(seen.text.contains(QStringLiteral("Referenzwert"))) << seen.text.toStdString();
    QTest::qWait(200);  // a second report would come now
    EXPECT_EQ(Model()->index(0, 5).data().toString(), before);
}

// A required detection limit that is no level is reported in the core's
// words and the report keeps the one before it; an empty field is the
// directive's limit again.
TEST_F(SheetWindowTest, ARequiredLimitThatIsNoLevelIsReportedAndChangesNothing) {
    ShowAndActivate(window_);
    window_.OpenSheet(Q(WriteLimitSheet()));
    ASSERT_TRUE(WaitFor([&] { return Action("SaveReportAction")->isEnabled(); }, 30000));
    auto* limit = window_.findChild<QLineEdit*>("RequiredDetectionLimitEdit");
    const auto type = [&](const char* text) {
        limit->setFocus();
        limit->selectAll();
        QTest::keyClick(limit, Qt::Key_Delete);
        QTest::keyClicks(limit, QString::fromLatin1(text));
        QTest::keyClick(limit, Qt::Key_Return);
    };
    const std::string lab = "<strong>7.5 Bq/L</strong> (as the lab requires)";
    const std::string directive = "<strong>10 Bq/L</strong> (Council Directive";
    const struct {
        const char* typed;
        const char* message;  // nullptr: none
        const std::string& stated;
    } steps[] = {{"7,5", nullptr, lab},
                 {"abc", "'abc' ist kein gültiger Gleitkommawert.", lab},
                 {"0", "'0' ist keine Nachweisgrenze über 0 Bq/L.", lab},
                 {"", nullptr, directive}};
    for (const auto& step : steps) {
        SeenMessageBox seen;
        if (step.message != nullptr) modals_.ExpectMessageBox(seen, Qt::Key_Return);
        type(step.typed);
        ASSERT_TRUE(modals_.AllAnswered()) << step.typed;
        if (step.message != nullptr) {
            EXPECT_TRUE(seen.text.contains(QString::fromUtf8(step.message)))
                << step.typed << ": " << seen.text.toStdString();
        }
        WaitUntilActive();
        EXPECT_NE(SavedReport().find(step.stated), std::string::npos) << step.typed;
    }
}

// The report's details set in the window reach the report: the lab's file
// chosen with its button, the number, the client and the lab's own
// detection limit typed into their fields, reached by their mnemonics.
TEST_F(SheetWindowTest, TheReportCarriesTheDetailsSetInTheWindow) {
    const fs::path lab = folder_ / "lab.txt";
    std::ofstream(lab, std::ios::binary) << "\xEF\xBB\xBFName: Wasserlabor S\xC3\xBC"
                                            "d & Co\r\nAddress: Brunnenweg 3\r\n";
    const fs::path sheet = WriteLimitSheet();
    ShowAndActivate(window_);
    window_.OpenSheet(Q(sheet));
    ASSERT_TRUE(WaitFor([&] { return Action("SaveReportAction")->isEnabled(); }, 30000));

    ExpectFileDialog(Q(lab));
    // La&b details: the mnemonic presses the button its label names.
    QTest::keyClick(&window_, Qt::Key_B, Qt::AltModifier);
    ASSERT_TRUE(WaitFor([&] { return modals_.AllAnswered(); }, 5000));
    WaitUntilActive();
    EXPECT_EQ(window_.findChild<QLineEdit*>("LabFileEdit")->text(), Q(lab));

    const struct {
        Qt::Key mnemonic;
        const char* field;
        const char* text;
    } fields[] = {{Qt::Key_N, "ReportNumberEdit", "2026-0042"},
                  {Qt::Key_L, "ClientEdit", "Gemeinde <Nord>"},
                  {Qt::Key_D, "RequiredDetectionLimitEdit", "7,5"}};
    for (const auto& field : fields) {
        QTest::keyClick(&window_, field.mnemonic, Qt::AltModifier);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        ASSERT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(field.field));
        QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(field.text));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // leaves the last field

    const std::string html = SavedReport();
    for (const char* part : {"Wasserlabor Süd &amp; Co", "Brunnenweg 3", "2026-0042",
                             "Gemeinde &lt;Nord&gt;", "7.5 Bq/L</strong> (as the lab requires)",
                             "<br>above the required detection limit", "by radon-in-water "}) {
        EXPECT_NE(html.find(part), std::string::npos) << part;
    }

    // The PDF's pages carry the report's number in their foot.
    EXPECT_TRUE(ExportedPdfText().contains(QString::fromUtf8("Report 2026-0042 · page 1 of ")));

    // Without the lab's details the report names no lab.
    QTest::mouseClick(window_.findChild<QPushButton*>("RemoveLabFileButton"), Qt::LeftButton);
    EXPECT_EQ(SavedReport().find("Wasserlabor"), std::string::npos);
}

// The report's language, the client's address, the days and the remarks,
// under More details: a German report with each of them; a day that is
// none is reported in the core's words and no report is made.
TEST_F(SheetWindowTest, TheReportIsInTheLanguageAndHasTheDaysAndRemarksSetInTheWindow) {
    const fs::path sheet = WriteLimitSheet();
    ShowAndActivate(window_);
    window_.OpenSheet(Q(sheet));
    ASSERT_TRUE(WaitFor([&] { return Action("SaveReportAction")->isEnabled(); }, 30000));
    auto* more = window_.findChild<QPushButton*>("MoreReportDetailsButton");
    ASSERT_NE(more, nullptr);
    EXPECT_FALSE(window_.findChild<QWidget*>("MoreReportDetails")->isVisible());
    QTest::mouseClick(more, Qt::LeftButton);
    ASSERT_TRUE(window_.findChild<QWidget*>("MoreReportDetails")->isVisible());

    auto* language = window_.findChild<QComboBox*>("ReportLanguageBox");
    ASSERT_NE(language, nullptr);
    language->setCurrentIndex(language->findData(QStringLiteral("de")));
    window_.findChild<QLineEdit*>("ClientEdit")->setText(QStringLiteral("Stadtwerke Bonn"));
    window_.findChild<QPlainTextEdit*>("ClientAddressEdit")
        ->setPlainText(QStringLiteral("Sandkaule 2\n53111 Bonn"));
    window_.findChild<QLineEdit*>("ReceivedEdit")->setText(QStringLiteral("2026-03-04"));
    window_.findChild<QLineEdit*>("IssuedEdit")->setText(QStringLiteral("5.3.2026"));
    window_.findChild<QPlainTextEdit*>("RemarksEdit")
        ->setPlainText(QString::fromUtf8("Probe W1 leicht trüb.\n\nTemperatur geschätzt."));

    const std::string html = SavedReport();
    for (const char* part :
         {"<html lang=\"de\">", "Prüfbericht", "Auftraggeber: <bdi>Stadtwerke Bonn</bdi>",
          "Anschrift des Auftraggebers: <bdi>Sandkaule 2</bdi><div><bdi>53111 Bonn</bdi></div>",
          "Probeneingang: 04.03.2026", "Ausstellungsdatum: 05.03.2026",
          "<p><bdi>Probe W1 leicht trüb.</bdi></p>\n<p><bdi>Temperatur geschätzt.</bdi></p>",
          "Ende des Prüfberichts", "mit radon-in-water "}) {
        EXPECT_NE(html.find(part), std::string::npos) << part;
    }

    window_.findChild<QLineEdit*>("ReceivedEdit")->setText(QStringLiteral("31.04.2026"));
    SeenMessageBox seen;
    modals_.ExpectMessageBox(seen, Qt::Key_Return);
    Action("SaveReportAction")->trigger();
    RunPostedCommands();
    EXPECT_TRUE(modals_.AllAnswered());
    EXPECT_TRUE(seen.text.contains(QString::fromUtf8("'31.04.2026' ist kein gültiges Datum")))
        << seen.text.toStdString();
}

// A lab's file the core refuses is reported in its words with the file's
// name, and the details chosen before it stay.
TEST_F(SheetWindowTest, ALabFileThatCannotBeReadIsReportedAndChangesNothing) {
    const fs::path good = folder_ / "good.txt";
    std::ofstream(good, std::ios::binary) << "Name: Labor Nord\n";
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"phone.txt", "Name: Labor\nPhone: 123\n",
         "phone.txt: Zeile 2: unbekannter Schlüssel 'Phone'; möglich sind Name, Address, "
         "Accreditation und Method."},
        {"long.txt", "Name: Labor\n" + std::string(70000, '#') + "\n",
         "long.txt: Die Datei ist länger als 64 KiB."},
    };
    ShowAndActivate(window_);
    auto* chooseButton = window_.findChild<QPushButton*>("ChooseLabFileButton");
    auto* fileName = window_.findChild<QLineEdit*>("LabFileEdit");
    ExpectFileDialog(Q(good));
    ClickCommand(chooseButton);
    ASSERT_TRUE(modals_.AllAnswered());
    for (const auto& row : cases) {
        const fs::path file = folder_ / row.name;
        std::ofstream(file, std::ios::binary) << row.text;
        ExpectFileDialog(Q(file));
        SeenMessageBox seen;
        modals_.ExpectMessageBox(seen, Qt::Key_Return);
        ClickCommand(chooseButton);
        ASSERT_TRUE(modals_.AllAnswered()) << row.name;
        EXPECT_TRUE(seen.text.endsWith(QString::fromUtf8(row.message))) << seen.text.toStdString();
        EXPECT_EQ(fileName->text(), Q(good)) << row.name;
    }
    window_.OpenSheet(Q(DataFolder / "sheets" / "libreoffice-en.csv"));
    ASSERT_TRUE(WaitFor([&] { return Action("SaveReportAction")->isEnabled(); }, 30000));
    EXPECT_NE(SavedReport().find("Labor Nord"), std::string::npos);
}

// The further columns named in the window reach the report, the sheet read
// again with them; one the sheet lacks fails it in the core's words.
TEST_F(SheetWindowTest, TheReportShowsTheColumnsNamedInTheWindow) {
    const fs::path sheet = folder_ / "tapped.csv";
    std::ofstream(sheet, std::ios::binary)
        << "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
           "displayed_concentration_bq_m3,Tap\nW1,100,130,1,22,1000,Küche\n";
    ShowAndActivate(window_);
    window_.OpenSheet(Q(sheet));
    ASSERT_TRUE(WaitFor([&] { return Action("SaveReportAction")->isEnabled(); }, 30000));
    EXPECT_EQ(SavedReport().find("Details"), std::string::npos);

    auto* columns = window_.findChild<QLineEdit*>("ReportColumnsEdit");
    const auto type = [&](const char* text) {
        columns->setFocus();
        columns->selectAll();
        QTest::keyClick(columns, Qt::Key_Delete);
        QTest::keyClicks(columns, QString::fromLatin1(text));
        QTest::keyClick(columns, Qt::Key_Return);
    };
    type("tap");
    ASSERT_TRUE(WaitFor([&] { return Action("SaveReportAction")->isEnabled(); }, 30000));
    EXPECT_NE(SavedReport().find("<div>Tap: <bdi>Küche</bdi></div>"), std::string::npos);

    SeenMessageBox seen;
    modals_.ExpectMessageBox(seen, Qt::Key_Return);
    type("tap, well");
    ASSERT_TRUE(WaitFor([&] { return modals_.AllAnswered(); }, 30000));
    EXPECT_TRUE(seen.text.contains(QString::fromUtf8("Es fehlt die Spalte 'well'")))
        << seen.text.toStdString();
    EXPECT_FALSE(Action("SaveReportAction")->isEnabled());
}

void WriteLongSheet(const fs::path& sheet, int rows) {
    std::ofstream out(sheet, std::ios::binary);
    out << "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
           "displayed_concentration_bq_m3\n";
    for (int row = 0; row < rows; ++row) out << "S" << row << ",250,640,1,11.5,28450\n";
}

// A sheet longer than a report holds: the table shows every row, the
// report alone is refused in the core's words, and the results are saved.
TEST_F(SheetWindowTest, TheTableShowsEveryRowOfASheetLongerThanAReport) {
    const fs::path sheet = folder_ / "long.csv";
    WriteLongSheet(sheet, 10001);
    ShowAndActivate(window_);
    window_.OpenSheet(Q(sheet));
    ASSERT_TRUE(WaitFor([&] { return Action("SaveResultsAction")->isEnabled(); }, 60000));
    ASSERT_EQ(Model()->rowCount(), 10001);
    EXPECT_EQ(Model()->index(10000, 0).data().toString(), QStringLiteral("S10000"));
    EXPECT_FALSE(Model()->index(10000, 3).data().toString().isEmpty());
    EXPECT_EQ(window_.findChild<QLabel*>("CountsLabel")->text(),
              QStringLiteral("10001 rows evaluated, 0 failed"));

    SeenMessageBox seen;
    modals_.ExpectMessageBox(seen, Qt::Key_Return);
    Action("SaveReportAction")->trigger();
    RunPostedCommands();
    ASSERT_TRUE(modals_.AllAnswered());
    EXPECT_EQ(seen.text, QString::fromUtf8(
                             "Ein Bericht zeigt höchstens 10000 Proben; die Tabelle hat 10001."));

    PressWithFile(QKeySequence::Save, folder_ / "saved.csv");
    EXPECT_EQ(ReadBytes(folder_ / "saved.csv"), CliResults(sheet, folder_ / "cli.csv"));
}

// Cancel on a long sheet stops the worker at once; nothing is kept and
// nothing can be saved.
TEST_F(SheetWindowTest, CancelStopsALongSheetAndLeavesNoFile) {
    const fs::path sheet = folder_ / "long.csv";
    WriteLongSheet(sheet, 100000);
    ShowAndActivate(window_);
    window_.OpenSheet(Q(sheet));
    auto* cancel = window_.findChild<QPushButton*>("CancelButton");
    ASSERT_TRUE(cancel->isVisible());
    // The click returns once the worker has stopped: no row of the sheet
    // reaches the table, nothing is left behind. (How fast it stops is the
    // benchmarks' business, not a test's: a loaded machine would fail it.)
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(window_.Evaluating());
    EXPECT_EQ(Model()->rowCount(), 0);
    EXPECT_FALSE(Action("SaveResultsAction")->isEnabled());
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(folder_.Path())) {
        EXPECT_EQ(entry.path(), sheet);
        ++files;
    }
    EXPECT_EQ(files, 1U);
}

}  // namespace
