// The sample-sheet window driven as a user drives it: a sheet opened with
// Ctrl+O, its table, the results saved with Ctrl+S and compared byte for byte
// with the command line's, the report exported as a PDF and read back, and
// Cancel on a long sheet.
#include "application/sheet_window.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <set>

#include "application/sheet_results_model.h"
#include "file_test_support.h"
#include "gui_test_support.h"
#include "sheets/sample_report.h"

namespace {

namespace fs = std::filesystem;

const fs::path DataFolder = RADON_TEST_DATA_DIR;

QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

// The names of the files in `folder`.
std::set<std::string> FilesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// What the command line says when it refuses `arguments` after "evaluate":
// its message without its name in front, nor the usage after it.
QString CliRefusal(const QStringList& arguments) {
    QProcess cli;
    cli.start(QStringLiteral(RADON_CLI), QStringList{QStringLiteral("evaluate")} + arguments);
    EXPECT_TRUE(cli.waitForFinished(60000));
    EXPECT_NE(cli.exitCode(), 0);
    const QString line = QString::fromUtf8(cli.readAllStandardError()).section(u'\n', 0, 0);
    return line.section(QStringLiteral(": "), 1);
}

// The text of a PDF as pdftotext reads it, words as a reader meets them,
// wherever a line breaks.
QString PdfText(const fs::path& pdf) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {Q(pdf), QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished(30000));
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
}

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
    // name field and accepted. `offered`, when given, gets the file the
    // dialog offered before.
    void ExpectFileDialog(const QString& path, QString* offered = nullptr) {
        modals_.Expect([path, offered](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr) << "expected a file dialog";
            if (offered != nullptr) *offered = dialog->selectedFiles().value(0);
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
    TSheetResultsModel* Results() { return qobject_cast<TSheetResultsModel*>(Model()); }
    QHeaderView* Header() {
        return window_.findChild<QTableView*>("ResultsTable")->horizontalHeader();
    }

    // The rows are sorted on a worker thread: waits until they show the
    // order asked for last, and the arrow with them.
    void WaitForSort() {
        ASSERT_TRUE(WaitFor([this] { return !Results()->Sorting(); }, 60000));
        const TSheetResultsModel::SortState shown = Results()->ShownSort();
        EXPECT_EQ(Header()->sortIndicatorSection(), shown.section);
        EXPECT_EQ(Header()->sortIndicatorOrder(), shown.order);
    }

    // A click on the heading of `section`, as a user makes it; the sort it
    // starts may still run when it returns.
    void ClickHeading(int section) {
        QHeaderView* header = Header();
        const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(x, header->height() / 2));
    }

    // The texts of the column at `section`, top to bottom.
    QStringList ColumnTexts(int section) {
        QStringList texts;
        for (int row = 0; row < Model()->rowCount(); ++row) {
            texts << Model()->index(row, section).data().toString();
        }
        return texts;
    }

    // The table's section headed `heading`, or -1: where a column stands
    // depends on the columns the sheet has.
    int Section(const char* heading) {
        for (int section = 0; section < Model()->columnCount(); ++section) {
            if (Model()->headerData(section, Qt::Horizontal).toString() ==
                QString::fromUtf8(heading)) {
                return section;
            }
        }
        return -1;
    }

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

    // The text of the PDF Export PDF writes (Ctrl+Shift+E, wherever the
    // focus is), as pdftotext reads it.
    QString ExportedPdfText() {
        const fs::path pdf = folder_ / "report.pdf";
        ExpectFileDialog(Q(pdf));
        WaitUntilActive();
        QTest::keySequence(&window_, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
        RunPostedCommands();
        EXPECT_TRUE(modals_.AllAnswered());
        return PdfText(pdf);
    }

    // Types `text` into the field `name` as a user would, without Enter or
    // Tab: the focus stays in it.
    void TypeWithoutEnter(const char* name, const QString& text) {
        auto* field = window_.findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(field, nullptr) << name;
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }

    QString Status() { return window_.findChild<QLabel*>("CountsLabel")->text(); }

    void OpenAndWait(const fs::path& sheet) {
        window_.OpenSheet(Q(sheet));
        ASSERT_TRUE(WaitFor([&] { return !window_.Evaluating(); }, 60000));
    }

    // The report as Save report (Ctrl+Shift+S) writes it.
    std::string SavedReport() {
        const fs::path report = folder_ / "report.html";
        ExpectFileDialog(Q(report));
        WaitUntilActive();
        QTest::keySequence(&window_, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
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
            if (!Model()->index(row, Section("Message")).data().toString().isEmpty()) {
                continue;  // failed
            }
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
// failed rows after them, and a second click the other way round, the
// failed rows still last; a failed row keeps its message beside its sample.
TEST_F(SheetWindowTest, AClickOnAHeaderSortsByThatColumn) {
    ShowAndActivate(window_);
    window_.OpenSheet(Q(DataFolder / "sheets" / "configurations.csv"));
    ASSERT_TRUE(WaitFor([&] { return Action("SaveResultsAction")->isEnabled(); }, 30000));
    const auto clickHeader = [&](int column) {
        ClickHeading(column);
        WaitForSort();
    };
    const auto column = [&](int index) { return ColumnTexts(index); };
    // At sampling W1 49.3 Bq/L (decay-corrected over 19 days), W2 1.54;
    // W3 and W4 failed.
    const int concentration = Section("Bq/L at sampling");
    clickHeader(concentration);
    EXPECT_EQ(column(0).mid(0, 2), (QStringList{"W2", "W1"}));
    EXPECT_TRUE(column(concentration).value(1).startsWith(QStringLiteral("49.3")))
        << column(concentration).value(1).toStdString();
    clickHeader(concentration);
    EXPECT_EQ(column(0).mid(0, 2), (QStringList{"W1", "W2"}));
    clickHeader(0);
    const QStringList samples = column(0);
    const QStringList messages = column(Section("Message"));
    EXPECT_EQ(samples.mid(0, 4), (QStringList{"W1", "W2", "W3", "W4"}));
    EXPECT_EQ(messages.value(samples.indexOf("W3")),
              QString::fromUtf8("missing.wsa: Datei nicht gefunden."));
    EXPECT_EQ(window_.findChild<QLabel*>("CountsLabel")->text(),
              QStringLiteral("2 rows evaluated, 2 failed. Against 100 Bq/L: 0 above, 0 not "
                             "distinguishable, 2 below."));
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
              QStringLiteral("4 rows evaluated, 0 failed. Against 100 Bq/L: 2 above, 0 not "
                             "distinguishable, 2 below."));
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
            if (!Model()->index(sample, Section("Message")).data().toString().isEmpty()) continue;
            const QModelIndex standing = Model()->index(sample, Section("Standing"));
            EXPECT_EQ(standing.data().toString(), QString::fromLatin1(row.standing)) << row.level;
            EXPECT_TRUE(standing.data(Qt::BackgroundRole).isValid());
        }
    }
}

// A level that is no number above 0 is reported once, in the core's words,
// and the standing stays against the level before it.
TEST_F(SheetWindowTest, ALevelThatIsNoLevelIsReportedOnce) {
    ShowAndActivate(window_);
    window_.OpenSheet(Q(DataFolder / "sheets" / "libreoffice-en.csv"));
    ASSERT_TRUE(WaitFor([&] { return Action("SaveResultsAction")->isEnabled(); }, 30000));
    const int standing = Section("Standing");
    ASSERT_GE(standing, 0);
    const QString before = Model()->index(0, standing).data().toString();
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
    EXPECT_EQ(Model()->index(0, standing).data().toString(), before);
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
              QStringLiteral("10001 rows evaluated, 0 failed. Against 100 Bq/L: 0 above, 0 not "
                             "distinguishable, 10001 below."));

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

// A sheet with a further column for the report, `rows` samples long.
void WriteTappedSheet(const fs::path& sheet, int rows) {
    std::ofstream out(sheet, std::ios::binary);
    out << "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
           "displayed_concentration_bq_m3,Tap\n";
    for (int row = 0; row < rows; ++row) out << "S" << row << ",250,640,1,11.5,28450,K\n";
}

// The Save dialog takes the focus from a report column typed without Enter,
// which reads the sheet again: the results saved are still the command
// line's, whether that reading has finished, is still running or fails on
// a column the sheet lacks (reported once the dialog has gone); nothing but
// the results file is left behind, and the table stays.
TEST_F(SheetWindowTest, SaveResultsAfterAReportColumnTypedWithoutEnterSavesTheResults) {
    const struct {
        const char* columns;
        const char* failure;  // nullptr: the sheet is read again without one
    } cases[] = {{"tap", nullptr}, {"tapx", "Es fehlt die Spalte 'tapx'"}};
    for (const auto& row : cases) {
        TemporaryFolder folder;
        const fs::path sheet = folder / "tapped.csv";
        WriteTappedSheet(sheet, 3);
        ShowAndActivate(window_);
        window_.findChild<QLineEdit*>("ReportColumnsEdit")->clear();
        OpenAndWait(sheet);
        TypeWithoutEnter("ReportColumnsEdit", QString::fromLatin1(row.columns));
        SeenMessageBox seen;
        ExpectFileDialog(Q(folder / "saved.csv"));
        if (row.failure != nullptr) modals_.ExpectMessageBox(seen, Qt::Key_Return);
        QTest::keySequence(&window_, QKeySequence::Save);
        RunPostedCommands();
        ASSERT_TRUE(WaitFor([&] { return modals_.AllAnswered() && !window_.Evaluating(); }, 30000))
            << row.columns;
        EXPECT_EQ(FilesIn(folder.Path()), (std::set<std::string>{"tapped.csv", "saved.csv"}))
            << row.columns;
        TemporaryFolder cli;
        EXPECT_EQ(ReadBytes(folder / "saved.csv"), CliResults(sheet, cli / "cli.csv"))
            << row.columns;
        EXPECT_EQ(Model()->rowCount(), 3) << row.columns;
        if (row.failure != nullptr) {
            EXPECT_TRUE(seen.text.contains(QString::fromUtf8(row.failure)))
                << seen.text.toStdString();
            EXPECT_EQ(Status(), seen.text);
        }
    }
}

// Ctrl+S while a long sheet is read again for a changed report column saves
// the results of the reading before it.
TEST_F(SheetWindowTest, SaveResultsDuringAReadingAgainSavesTheResultsShown) {
    const fs::path sheet = folder_ / "long.csv";
    WriteTappedSheet(sheet, 200000);
    ShowAndActivate(window_);
    OpenAndWait(sheet);
    ASSERT_TRUE(Action("SaveResultsAction")->isEnabled());
    auto* columns = window_.findChild<QLineEdit*>("ReportColumnsEdit");
    TypeWithoutEnter("ReportColumnsEdit", QStringLiteral("tap"));
    QTest::keyClick(columns, Qt::Key_Return);
    ASSERT_TRUE(window_.Evaluating());
    EXPECT_TRUE(Action("SaveResultsAction")->isEnabled());
    EXPECT_FALSE(Action("SaveReportAction")->isEnabled());
    ExpectFileDialog(Q(folder_ / "saved.csv"));
    QTest::keySequence(&window_, QKeySequence::Save);
    RunPostedCommands();
    ASSERT_TRUE(WaitFor([&] { return modals_.AllAnswered() && !window_.Evaluating(); }, 60000));
    EXPECT_EQ(FilesIn(folder_.Path()), (std::set<std::string>{"long.csv", "saved.csv"}));
    TemporaryFolder cli;
    EXPECT_EQ(ReadBytes(folder_ / "saved.csv"), CliResults(sheet, cli / "cli.csv"));
    EXPECT_TRUE(Action("SaveReportAction")->isEnabled());
}

// Each Save dialog offers the sheet's name with what it saves; the sheet
// itself is refused in the command line's words and stays as it was.
TEST_F(SheetWindowTest, SavingOverTheSheetIsRefusedAndTheDialogsOfferNamesOfTheirOwn) {
    const fs::path sheet = folder_ / "day.csv";
    fs::copy(DataFolder / "sheets" / "libreoffice-en.csv", sheet);
    const std::vector<char> original = ReadBytes(sheet);
    const QString resultsRefusal = CliRefusal({Q(sheet), QStringLiteral("-o"), Q(sheet)});
    const QString reportRefusal = CliRefusal({Q(sheet), QStringLiteral("-o"), Q(folder_ / "r.csv"),
                                              QStringLiteral("--report"), Q(sheet)});
    ASSERT_TRUE(resultsRefusal.startsWith(QStringLiteral("the results")))
        << resultsRefusal.toStdString();
    ASSERT_TRUE(reportRefusal.startsWith(QStringLiteral("the report")))
        << reportRefusal.toStdString();
    ShowAndActivate(window_);
    OpenAndWait(sheet);
    const struct {
        const char* action;
        const char* offered;
        const QString& refusal;
    } cases[] = {{"SaveResultsAction", "day-results.csv", resultsRefusal},
                 {"SaveReportAction", "day-report.html", reportRefusal},
                 {"ExportPdfAction", "day-report.pdf", reportRefusal}};
    for (const auto& row : cases) {
        QString offered;
        ExpectFileDialog(Q(sheet), &offered);
        SeenMessageBox seen;
        modals_.ExpectMessageBox(seen, Qt::Key_Return);
        Action(row.action)->trigger();
        RunPostedCommands();
        ASSERT_TRUE(modals_.AllAnswered()) << row.action;
        EXPECT_EQ(QFileInfo(offered).fileName(), QString::fromLatin1(row.offered)) << row.action;
        EXPECT_EQ(QFileInfo(offered).absolutePath(), Q(folder_.Path())) << row.action;
        EXPECT_EQ(seen.text, row.refusal + u'.') << row.action;
        EXPECT_EQ(ReadBytes(sheet), original) << row.action;
        EXPECT_EQ(FilesIn(folder_.Path()), (std::set<std::string>{"day.csv"})) << row.action;
        WaitUntilActive();
    }
}

// The report answers the printer or the PDF with the level the field
// shows, typed with Enter or not; a level the field cannot take is refused
// in its own words before any dialog, once, and the field shows the level
// in force again.
TEST_F(SheetWindowTest, PrintAndExportPdfUseTheLevelsTypedWithoutEnter) {
    ShowAndActivate(window_);
    OpenAndWait(WriteLimitSheet());
    TypeWithoutEnter("ReferenceLevelEdit", QStringLiteral("30"));
    TypeWithoutEnter("RequiredDetectionLimitEdit", QStringLiteral("7,5"));
    const QString exported = ExportedPdfText();
    EXPECT_TRUE(exported.contains(QStringLiteral("Reference level: 30 Bq/L.")))
        << exported.toStdString();
    EXPECT_TRUE(exported.contains(QStringLiteral("7.5 Bq/L (as the lab requires)")))
        << exported.toStdString();

    // Print, to a PDF file the print dialog is given.
    TypeWithoutEnter("ReferenceLevelEdit", QStringLiteral("25"));
    const fs::path printed = folder_ / "printed.pdf";
    QString jobName;
    modals_.Expect([&printed, &jobName](QWidget* modal) {
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        ASSERT_NE(dialog, nullptr) << "expected a print dialog";
        jobName = dialog->printer()->docName();
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(Q(printed));
        static_cast<QDialog*>(dialog)->QDialog::done(QDialog::Accepted);
    });
    WaitUntilActive();
    QTest::keySequence(&window_, QKeySequence::Print);
    RunPostedCommands();
    ASSERT_TRUE(modals_.AllAnswered());
    EXPECT_EQ(jobName, QStringLiteral("limits-report"));
    const QString printedText = PdfText(printed);
    EXPECT_TRUE(printedText.contains(QStringLiteral("Reference level: 25 Bq/L.")))
        << printedText.toStdString();

    const struct {
        const char* field;
        const char* typed;
        const char* message;
        const char* shownAgain;
    } refusals[] = {
        {"ReferenceLevelEdit", "abc", "'abc' ist kein gültiger Gleitkommawert.", "25"},
        {"ReferenceLevelEdit", "-5", "Referenzwert", "25"},
        {"RequiredDetectionLimitEdit", "0", "'0' ist keine Nachweisgrenze über 0 Bq/L.", "7,5"},
    };
    for (const auto& row : refusals) {
        WaitUntilActive();
        TypeWithoutEnter(row.field, QString::fromLatin1(row.typed));
        SeenMessageBox seen;
        modals_.ExpectMessageBox(seen, Qt::Key_Return);
        Action("ExportPdfAction")->trigger();
        RunPostedCommands();
        ASSERT_TRUE(modals_.AllAnswered()) << row.typed;
        QTest::qWait(200);  // a second report, or a file dialog, would come now
        EXPECT_TRUE(seen.text.contains(QString::fromUtf8(row.message)))
            << row.typed << ": " << seen.text.toStdString();
        EXPECT_EQ(window_.findChild<QLineEdit*>(row.field)->text(),
                  QString::fromLatin1(row.shownAgain));
    }
}

// A sheet that cannot be evaluated is reported, naming it, in a box and in
// the status line, each with the error report's full stop; the table and
// the results of the sheet before stay, and can still be saved.
TEST_F(SheetWindowTest, ASheetThatCannotBeEvaluatedLeavesTheEarlierTable) {
    const fs::path good = folder_ / "good.csv";
    fs::copy(DataFolder / "sheets" / "libreoffice-en.csv", good);
    const struct {
        fs::path sheet;
        const char* message;
    } cases[] = {{folder_ / "missing.csv", ": Datei nicht gefunden."},  // the full stop added
                 {DataFolder / "startup.wsa", ":1: Die Datei ist keine Textdatei"}};
    ShowAndActivate(window_);
    OpenAndWait(good);
    ASSERT_EQ(Model()->rowCount(), 4);
    for (const auto& row : cases) {
        SeenMessageBox seen;
        modals_.ExpectMessageBox(seen, Qt::Key_Return);
        window_.OpenSheet(Q(row.sheet));
        ASSERT_TRUE(WaitFor([&] { return modals_.AllAnswered() && !window_.Evaluating(); }, 30000));
        EXPECT_TRUE(seen.text.startsWith(Q(row.sheet) + u':')) << seen.text.toStdString();
        EXPECT_TRUE(seen.text.contains(QString::fromUtf8(row.message))) << seen.text.toStdString();
        EXPECT_EQ(Status(), seen.text);
        EXPECT_EQ(Model()->rowCount(), 4);
        EXPECT_EQ(Model()->index(0, 0).data().toString(), QStringLiteral("W-01"));
        WaitUntilActive();
        PressWithFile(QKeySequence::Save, folder_ / "saved.csv");
        TemporaryFolder cli;
        EXPECT_EQ(ReadBytes(folder_ / "saved.csv"), CliResults(good, cli / "cli.csv"));
    }
    // The next sheet that is evaluated has the status line again.
    OpenAndWait(good);
    EXPECT_TRUE(Status().startsWith(QStringLiteral("4 rows evaluated"))) << Status().toStdString();
}

// Tab and Shift+Tab leave the table for the fields around it, as everywhere
// else in the window; the arrows stay for its cells.
TEST_F(SheetWindowTest, TabLeavesTheTable) {
    ShowAndActivate(window_);
    OpenAndWait(DataFolder / "sheets" / "libreoffice-en.csv");
    auto* table = window_.findChild<QTableView*>("ResultsTable");
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        table->setFocus();
        ASSERT_TRUE(table->hasFocus());
        QTest::keyClick(table, modifiers == Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab,
                        modifiers);
        EXPECT_FALSE(table->hasFocus()) << "Tab with modifiers " << modifiers.toInt();
        EXPECT_NE(QApplication::focusWidget(), nullptr);
    }
}

// A person's order: samples with their numbers as numbers, times by when
// they were (a German date as well as an ISO one), values by size with the
// failed rows last whichever way; before any click no column is sorted.
// Four samples out of a person's order, S2 failed, the times German and ISO.
fs::path WriteOrderSheet(const fs::path& folder) {
    fs::path sheet = folder / "order.csv";
    std::ofstream(sheet, std::ios::binary)
        << "sample;water_volume_ml;air_volume_ml;correction;water_temperature_c;"
           "displayed_concentration_bq_m3;sampled_at;analysed_at\n"
           "S10;250;640;1;11,5;20000;02.03.2026 07:40;03.03.2026 07:40\n"
           "S2;;640;1;11,5;30000;15.01.2026 07:40;16.01.2026 07:40\n"
           "S1;250;640;1;11,5;10000;01.12.2025 08:00;02.12.2025 08:00\n"
           "s3;250;640;1;11,5;40000;2026-02-01 09:00;2026-02-02 09:00\n";
    return sheet;
}

TEST_F(SheetWindowTest, SortingOrdersAsAPersonWould) {
    ShowAndActivate(window_);
    OpenAndWait(WriteOrderSheet(folder_.Path()));
    auto* table = window_.findChild<QTableView*>("ResultsTable");
    QHeaderView* header = table->horizontalHeader();
    EXPECT_EQ(header->sortIndicatorSection(), -1);
    const auto samples = [&] {
        QStringList texts;
        for (int row = 0; row < Model()->rowCount(); ++row) {
            texts << Model()->index(row, 0).data().toString();
        }
        return texts;
    };
    EXPECT_EQ(samples(), (QStringList{"S10", "S2", "S1", "s3"}));
    const struct {
        int column;
        Qt::SortOrder order;
        QStringList expected;
    } cases[] = {
        {0, Qt::AscendingOrder, {"S1", "S2", "s3", "S10"}},
        {0, Qt::DescendingOrder, {"S10", "s3", "S2", "S1"}},
        {1, Qt::AscendingOrder, {"S1", "S2", "s3", "S10"}},
        {2, Qt::DescendingOrder, {"S10", "s3", "S2", "S1"}},
        {3, Qt::AscendingOrder, {"S1", "S10", "s3", "S2"}},
        {3, Qt::DescendingOrder, {"s3", "S10", "S1", "S2"}},
    };
    for (const auto& row : cases) {
        Results()->sort(row.column, row.order);
        WaitForSort();
        EXPECT_EQ(samples(), row.expected) << "column " << row.column << " order " << row.order;
        EXPECT_EQ(header->sortIndicatorSection(), row.column);
        EXPECT_EQ(header->sortIndicatorOrder(), row.order);
    }
}

// Two clicks on a heading taken before the first sort is done, as on a long
// sheet: the second turns the order round, the first is never shown, and
// until the rows have the new order the arrow shows the order they have
// while the status line says what is being sorted.
TEST_F(SheetWindowTest, ASecondSortAskedForWhileOneRunsIsTheOneShown) {
    const fs::path sheet = folder_ / "long.csv";
    WriteLongSheet(sheet, 20000);
    ShowAndActivate(window_);
    OpenAndWait(sheet);
    const QString counts = Status();
    const int sample = Section("Sample");
    std::vector<QString> shown;  // the first row, each time the rows take an order
    const QObject listening;
    QObject::connect(Results(), &TSheetResultsModel::SortShown, &listening,
                     [&] { shown.push_back(Model()->index(0, sample).data().toString()); });
    // The header's signal, as its click gives it, without the event loop
    // turning in between: the first sort cannot be shown before the second
    // is asked for.
    emit Header()->sectionClicked(sample);
    EXPECT_TRUE(Results()->Sorting());
    EXPECT_EQ(Header()->sortIndicatorSection(), -1);
    EXPECT_EQ(Status(), QString::fromUtf8("Sorting by Sample…"));
    emit Header()->sectionClicked(sample);
    EXPECT_EQ(Results()->RequestedSort().order, Qt::DescendingOrder);
    EXPECT_EQ(Header()->sortIndicatorSection(), -1);
    WaitForSort();
    EXPECT_EQ(shown, (std::vector<QString>{"S19999"}));
    EXPECT_EQ(Header()->sortIndicatorSection(), sample);
    EXPECT_EQ(Header()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(Model()->index(19999, sample).data().toString(), QStringLiteral("S0"));
    EXPECT_EQ(Status(), counts);

    // A sheet opened while a sort runs comes in its own order, unsorted.
    emit Header()->sectionClicked(sample);
    OpenAndWait(WriteOrderSheet(folder_.Path()));
    EXPECT_FALSE(Results()->Sorting());
    EXPECT_EQ(Header()->sortIndicatorSection(), -1);
    EXPECT_EQ(ColumnTexts(sample), (QStringList{"S10", "S2", "S1", "s3"}));
}

// Sorting moves the selected rows and the current row with their samples,
// whichever way and by whichever column; clicked as a user clicks, the
// arrow never shows an order before the rows have it.
TEST_F(SheetWindowTest, TheSelectionAndTheCurrentRowFollowTheirRows) {
    ShowAndActivate(window_);
    OpenAndWait(WriteOrderSheet(folder_.Path()));
    auto* table = window_.findChild<QTableView*>("ResultsTable");
    QItemSelectionModel* selection = table->selectionModel();
    table->setFocus();
    // S2 and s3, the second and fourth rows, S2 current.
    selection->setCurrentIndex(Model()->index(1, 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selection->select(Model()->index(3, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const auto selected = [&] {
        QStringList samples;
        for (const QModelIndex& row : selection->selectedRows()) samples << row.data().toString();
        samples.sort();
        return samples;
    };
    const int concentration = Section("Bq/L at sampling");
    const struct {
        int section;
        Qt::SortOrder order;
        QStringList samples;
    } clicks[] = {
        {0, Qt::AscendingOrder, {"S1", "S2", "s3", "S10"}},
        {0, Qt::DescendingOrder, {"S10", "s3", "S2", "S1"}},
        // S2 failed: last both ways.
        {concentration, Qt::AscendingOrder, {"S1", "S10", "s3", "S2"}},
        {concentration, Qt::DescendingOrder, {"s3", "S10", "S1", "S2"}},
    };
    for (const auto& click : clicks) {
        const TSheetResultsModel::SortState before = Results()->ShownSort();
        ClickHeading(click.section);
        if (Results()->Sorting()) {
            EXPECT_EQ(Header()->sortIndicatorSection(), before.section);
            EXPECT_EQ(Header()->sortIndicatorOrder(), before.order);
        }
        WaitForSort();
        EXPECT_EQ(Header()->sortIndicatorSection(), click.section);
        EXPECT_EQ(Header()->sortIndicatorOrder(), click.order);
        EXPECT_EQ(ColumnTexts(0), click.samples) << click.section << " " << click.order;
        EXPECT_EQ(selected(), (QStringList{"S2", "s3"})) << click.section << " " << click.order;
        EXPECT_EQ(selection->currentIndex().data().toString(), QStringLiteral("S2"));
        EXPECT_EQ(selection->currentIndex().row(), click.samples.indexOf("S2"));
    }
}

// Ctrl+C copies the selected rows, whole, with the column headings, tab
// separated, as a spreadsheet pastes them; Ctrl+A selects every row.
TEST_F(SheetWindowTest, CopyGivesTheSelectedRowsWithTheirHeadings) {
    ShowAndActivate(window_);
    OpenAndWait(DataFolder / "sheets" / "configurations.csv");
    auto* table = window_.findChild<QTableView*>("ResultsTable");
    const auto line = [&](int row) {
        QStringList cells;
        for (int column = 0; column < Model()->columnCount(); ++column) {
            cells << Model()->index(row, column).data().toString();
        }
        return cells.join(u'\t') + u'\n';
    };
    const QString headings = QStringLiteral(
        "Sample\tLocation\tSampled at\tAnalysed at\tBq/L at sampling\tU (k = 2)\tStanding\t"
        "Message\n");
    ASSERT_GE(Model()->rowCount(), 4);
    table->setFocus();
    table->selectionModel()->select(Model()->index(0, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table->selectionModel()->select(Model()->index(2, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keySequence(table, QKeySequence::Copy);
    RunPostedCommands();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), headings + line(0) + line(2));
    EXPECT_TRUE(line(2).contains(QStringLiteral("W3\t"))) << line(2).toStdString();

    QTest::keySequence(table, QKeySequence::SelectAll);
    RunPostedCommands();
    QTest::keySequence(table, QKeySequence::Copy);
    RunPostedCommands();
    QString all = headings;
    for (int row = 0; row < Model()->rowCount(); ++row) all += line(row);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), all);
}

// A long sheet's rows are copied in pieces put together again: every row
// once, in the order shown, the heading only at the top, a tab or line break
// inside a cell a space, and a name in another script whole wherever a
// piece ends.
TEST_F(SheetWindowTest, CopyOfALongSheetHasEveryRowOnceInTheOrderShown) {
    const fs::path sheet = folder_ / "long.csv";
    {
        std::ofstream out(sheet, std::ios::binary);
        out << "sample,location,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
               "displayed_concentration_bq_m3\n";
        for (int row = 0; row < 50000; ++row) {
            const char* const name = row == 20000   ? "\"Tab\there\""
                                     : row == 40000 ? "\"two\nlines\""
                                                    : "Süd-Брунен ";
            out << name << row << ",Öhringen " << row % 7 << "," << (row % 50 == 7 ? "" : "100")
                << ",130,1,22," << 1000 + row % 3000 << "\n";
        }
    }
    ShowAndActivate(window_);
    OpenAndWait(sheet);
    ASSERT_EQ(Model()->rowCount(), 50000);
    // Sorted by the sample so that the rows are shown in another order than
    // the sheet's.
    Model()->sort(0, Qt::DescendingOrder);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return Header()->sortIndicatorSection() == 0 &&
                   Header()->sortIndicatorOrder() == Qt::DescendingOrder;
        },
        60000));
    auto* table = window_.findChild<QTableView*>("ResultsTable");
    table->setFocus();
    QTest::keySequence(table, QKeySequence::SelectAll);
    RunPostedCommands();
    QTest::keySequence(table, QKeySequence::Copy);
    RunPostedCommands();
    QString expected = QStringLiteral(
        "Sample\tLocation\tSampled at\tAnalysed at\tBq/L\tU (k = 2)\tStanding\tMessage\n");
    for (int row = 0; row < Model()->rowCount(); ++row) {
        for (int column = 0; column < Model()->columnCount(); ++column) {
            if (column > 0) expected += u'\t';
            QString cell = Model()->index(row, column).data().toString();
            cell.replace(u'\t', u' ').replace(u'\n', u' ');
            expected += cell;
        }
        expected += u'\n';
    }
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied.size(), expected.size());
    EXPECT_TRUE(copied == expected);
    EXPECT_TRUE(copied.contains(QStringLiteral("Tab here20000\t")));
    EXPECT_TRUE(copied.contains(QStringLiteral("two lines40000\t")));
}

// A row as the report shows it: below its decision threshold "not
// detected", above the level its value ± U and "above", a failed row its
// message; the times without the "T", as the report writes them; the rows
// numbered by their lines in the sheet; the sheet's name in the title. A
// sheet read again for its report's columns leaves the focus in the field.
TEST_F(SheetWindowTest, TheTableShowsARowAsTheReportDoes) {
    const fs::path sheet = folder_ / "rows.csv";
    std::ofstream(sheet, std::ios::binary)
        << "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
           "displayed_concentration_bq_m3,decision_threshold_bq_m3,detection_limit_bq_m3,"
           "sampled_at,analysed_at,tap\n"
           "N1,100,130,1,22,1000,2000,5000,2026-03-02T07:40+01:00,2026-03-02T09:40+01:00,K\n"
           "A1,100,130,1,22,100000,2000,5000,2026-03-02T07:40+01:00,2026-03-02T09:40+01:00,K\n"
           "F1,,130,1,22,1000,2000,5000,2026-03-02T07:40+01:00,2026-03-02T09:40+01:00,K\n";
    ShowAndActivate(window_);
    OpenAndWait(sheet);
    EXPECT_EQ(window_.windowTitle(), QString::fromUtf8("rows.csv – Radon in Water Sample Sheets"));
    ASSERT_EQ(Model()->rowCount(), 3);
    const auto cell = [&](int row, int column) {
        return Model()->index(row, column).data().toString();
    };
    EXPECT_EQ(Model()->headerData(3, Qt::Horizontal).toString(),
              QStringLiteral("Bq/L at sampling"));
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(Model()->headerData(row, Qt::Vertical).toString(), QString::number(row + 2));
    }
    const std::string html = SavedReport();
    // Below its decision threshold: no number, as in the report, but its
    // detection limit rounded up (5000 Bq/m³ · F/1000 · D = 7.825 Bq/L), and
    // below the level of 100 Bq/L, never above it.
    EXPECT_EQ(cell(0, 3), QStringLiteral("not detected (< 7.9)"));
    EXPECT_EQ(cell(0, 4), QString());
    EXPECT_EQ(cell(0, 5), QStringLiteral("below"));
    EXPECT_NE(html.find("not detected (&lt; 7.9)"), std::string::npos);
    // Above the level: the report's value and U, and its standing.
    EXPECT_EQ(cell(1, 5), QStringLiteral("above"));
    const std::string result = (cell(1, 3) + QString::fromUtf8(" ± ") + cell(1, 4)).toStdString();
    EXPECT_NE(html.find(result), std::string::npos) << result;
    EXPECT_EQ(cell(1, 1), QStringLiteral("2026-03-02 07:40"));
    EXPECT_NE(html.find("<span>2026-03-02</span> 07:40"), std::string::npos);
    // Failed: its message, no value and no standing.
    EXPECT_TRUE(cell(2, 6).startsWith(QStringLiteral("water_volume_ml: ")))
        << cell(2, 6).toStdString();
    EXPECT_EQ(cell(2, 3), QString());
    EXPECT_EQ(cell(2, 5), QString());

    auto* columns = window_.findChild<QLineEdit*>("ReportColumnsEdit");
    TypeWithoutEnter("ReportColumnsEdit", QStringLiteral("tap"));
    QTest::keyClick(columns, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return !window_.Evaluating(); }, 30000));
    RunPostedCommands();
    EXPECT_EQ(QApplication::focusWidget(), columns);
}

// The sheet's location stands next to its sample, as in the report, and
// sorts as a text; a sheet without the column has none, its other columns
// in their places.
TEST_F(SheetWindowTest, TheLocationColumnShowsWhereTheSheetHasOne) {
    ShowAndActivate(window_);
    OpenAndWait(DataFolder / "sheets" / "libreoffice-en.csv");
    ASSERT_EQ(Model()->columnCount(), 8);
    ASSERT_EQ(Section("Location"), 1);
    EXPECT_EQ(Model()->index(0, 0).data().toString(), QStringLiteral("W-01"));
    EXPECT_EQ(Model()->index(0, 1).data().toString(), QStringLiteral("Brunnen Nord"));
    EXPECT_EQ(Model()->index(1, 1).data().toString(), QStringLiteral("Pumpenhaus"));
    const std::string html = SavedReport();
    EXPECT_NE(html.find(">Location</th>"), std::string::npos);
    EXPECT_NE(html.find("<bdi>Brunnen Nord</bdi>"), std::string::npos);
    Results()->sort(1, Qt::AscendingOrder);
    WaitForSort();
    QStringList locations;
    for (int row = 0; row < Model()->rowCount(); ++row) {
        locations << Model()->index(row, 1).data().toString();
    }
    QStringList sorted = locations;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(locations, sorted);

    const fs::path sheet = folder_ / "nowhere.csv";
    std::ofstream(sheet, std::ios::binary)
        << "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
           "displayed_concentration_bq_m3\n"
           "W1,100,130,1,22,1000\n";
    OpenAndWait(sheet);
    EXPECT_EQ(Model()->columnCount(), 7);
    EXPECT_EQ(Section("Location"), -1);
    EXPECT_EQ(Model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Sampled at"));
    EXPECT_EQ(Model()->index(0, 5).data().toString(), QStringLiteral("below"));
    EXPECT_TRUE(Model()->index(0, 5).data(Qt::BackgroundRole).isValid());
}

// Print Preview shows the pages Print prints: the level typed without
// Enter, every page with its foot; printed from the preview they are the
// same. Closing it leaves the window as it was.
TEST_F(SheetWindowTest, PrintPreviewShowsThePagesPrintPrints) {
    ShowAndActivate(window_);
    OpenAndWait(WriteLimitSheet());
    QAction* preview = Action("PrintPreviewAction");
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isEnabled());
    EXPECT_EQ(preview->text(), QString::fromUtf8("Print Pre&view…"));
    TypeWithoutEnter("ReferenceLevelEdit", QStringLiteral("40"));
    const fs::path printed = folder_ / "previewed.pdf";
    int pages = 0;
    QString jobName;
    modals_.Expect([&](QWidget* modal) {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(modal);
        ASSERT_NE(dialog, nullptr) << "expected a print preview";
        // Whatever happens here, the preview is closed.
        const auto close = qScopeGuard([dialog] { dialog->reject(); });
        auto* pagesShown = dialog->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(pagesShown, nullptr);
        pages = pagesShown->pageCount();
        jobName = dialog->printer()->docName();
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(Q(printed));
        pagesShown->print();
    });
    preview->trigger();
    RunPostedCommands();
    ASSERT_TRUE(modals_.AllAnswered());
    WaitUntilActive();
    EXPECT_GE(pages, 1);
    EXPECT_EQ(jobName, QStringLiteral("limits-report"));
    const QString text = PdfText(printed);
    EXPECT_TRUE(text.contains(QStringLiteral("Reference level: 40 Bq/L."))) << text.toStdString();
    for (int page = 1; page <= pages; ++page) {
        EXPECT_TRUE(text.contains(QStringLiteral("page %1 of %2").arg(page).arg(pages)))
            << page << " of " << pages << ": " << text.toStdString();
    }
    EXPECT_EQ(window_.findChild<QLineEdit*>("ReferenceLevelEdit")->text(), QStringLiteral("40"));
}

// Until a sheet is opened, the window says what a sheet holds and how to
// open one; Help says it again and names the version.
TEST_F(SheetWindowTest, TheEmptyWindowSaysWhatASheetHolds) {
    ShowAndActivate(window_);
    auto* hint = window_.findChild<QLabel*>("EmptySheetHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    for (const char* part : {"sample, water_volume_ml, air_volume_ml, correction, "
                             "water_temperature_c, displayed_concentration_bq_m3",
                             "sampled_at", "location", "Ctrl+O or drop a file here"}) {
        EXPECT_TRUE(hint->text().contains(QString::fromLatin1(part))) << part;
    }
    OpenAndWait(DataFolder / "sheets" / "libreoffice-en.csv");
    EXPECT_FALSE(hint->isVisible());
    EXPECT_TRUE(window_.findChild<QTableView*>("ResultsTable")->isVisible());

    SeenMessageBox help;
    modals_.ExpectMessageBox(help, Qt::Key_Return);
    SeenMessageBox about;
    modals_.ExpectMessageBox(about, Qt::Key_Return);
    Action("SheetHelpAction")->trigger();
    Action("AboutAction")->trigger();
    ASSERT_TRUE(modals_.AllAnswered());
    EXPECT_EQ(help.text, hint->text());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("radon-in-water \\d+\\.\\d+\\.\\d+"))
                    .match(about.text)
                    .hasMatch())
        << about.text.toStdString();
}

// The empty window offers the example sheet: saved where the user says,
// byte for byte the documentation's, and opened from there.
TEST_F(SheetWindowTest, TheEmptyWindowOffersTheExampleSheet) {
    ShowAndActivate(window_);
    const fs::path saved = folder_ / "mine.csv";
    QString offered;
    ExpectFileDialog(Q(saved), &offered);
    ClickCommand(window_.findChild<QPushButton*>("ExampleSheetButton"));
    ASSERT_TRUE(modals_.AllAnswered());
    EXPECT_EQ(QFileInfo(offered).fileName(), QStringLiteral("example-sheet.csv"));
    EXPECT_EQ(ReadBytes(saved),
              ReadBytes(DataFolder.parent_path().parent_path() / "docs" / "example-sheet.csv"));
    ASSERT_TRUE(WaitFor([&] { return !window_.Evaluating(); }, 30000));
    EXPECT_EQ(Model()->rowCount(), 8);
    EXPECT_EQ(window_.windowTitle(), QString::fromUtf8("mine.csv – Radon in Water Sample Sheets"));
}

// With its settings the window keeps the report's fields, the lab's file
// and the last folder from one run to the next; a window without them (as
// every test's) starts as it always has.
TEST_F(SheetWindowTest, TheReportFieldsAndTheLastFolderAreKeptBetweenRuns) {
    const fs::path lab = folder_ / "lab.txt";
    std::ofstream(lab, std::ios::binary) << "Name: Labor Nord\n";
    fs::create_directory(folder_ / "sheets");
    const fs::path sheet = folder_ / "sheets" / "day.csv";
    fs::copy(DataFolder / "sheets" / "libreoffice-en.csv", sheet);
    const QString settingsFile = Q(folder_ / "settings.ini");
    const struct {
        const char* field;
        const char* text;
    } fields[] = {{"ReferenceLevelEdit", "30"},
                  {"RequiredDetectionLimitEdit", "7,5"},
                  {"ReportNumberEdit", "2026-0042"},
                  {"ClientEdit", "Gemeinde Nord"},
                  {"ReportColumnsEdit", "location"}};
    {
        QSettings settings(settingsFile, QSettings::IniFormat);
        TSheetWindow first(nullptr, &settings);
        ShowAndActivate(first);
        first.OpenSheet(Q(sheet));
        ASSERT_TRUE(WaitFor([&] { return !first.Evaluating(); }, 30000));
        for (const auto& field : fields) {
            auto* edit = first.findChild<QLineEdit*>(QString::fromLatin1(field.field));
            edit->setFocus();
            edit->setText(QString::fromUtf8(field.text));
            QTest::keyClick(edit, Qt::Key_Return);
        }
        ExpectFileDialog(Q(lab));
        ClickCommand(first.findChild<QPushButton*>("ChooseLabFileButton"));
        ASSERT_TRUE(WaitFor([&] { return modals_.AllAnswered() && !first.Evaluating(); }, 30000));
    }
    QSettings settings(settingsFile, QSettings::IniFormat);
    TSheetWindow second(nullptr, &settings);
    for (const auto& field : fields) {
        EXPECT_EQ(second.findChild<QLineEdit*>(QString::fromLatin1(field.field))->text(),
                  QString::fromUtf8(field.text))
            << field.field;
    }
    EXPECT_EQ(second.findChild<QLineEdit*>("LabFileEdit")->text(), Q(lab));
    ShowAndActivate(second);
    QString folder;
    modals_.Expect([&folder](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        folder = dialog->directory().absolutePath();
        dialog->reject();
    });
    second.findChild<QAction*>("OpenSheetAction")->trigger();
    RunPostedCommands();
    ASSERT_TRUE(modals_.AllAnswered());
    EXPECT_EQ(folder, Q(folder_ / "sheets"));

    // The details reach the report of a sheet opened in the new run.
    second.OpenSheet(Q(sheet));
    ASSERT_TRUE(WaitFor([&] { return !second.Evaluating(); }, 30000));
    auto* save = second.findChild<QAction*>("SaveReportAction");
    ASSERT_TRUE(save->isEnabled());
    ExpectFileDialog(Q(folder_ / "report.html"));
    save->trigger();
    RunPostedCommands();
    ASSERT_TRUE(modals_.AllAnswered());
    const std::vector<char> bytes = ReadBytes(folder_ / "report.html");
    const std::string html(bytes.begin(), bytes.end());
    for (const char* part : {"Labor Nord", "2026-0042", "Gemeinde Nord", "30 Bq/L"}) {
        EXPECT_NE(html.find(part), std::string::npos) << part;
    }

    TSheetWindow without;
    EXPECT_EQ(without.findChild<QLineEdit*>("ReferenceLevelEdit")->text(), QStringLiteral("100"));
    EXPECT_EQ(without.findChild<QLineEdit*>("ClientEdit")->text(), QString());
}

}  // namespace
