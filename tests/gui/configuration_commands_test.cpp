// SAVE and OPEN on the real window: file dialogs and message boxes answered
// from a timer, every file in a temporary folder.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include "application/main_window.h"
#include "application/startup.h"
#include "configuration/configuration_file.h"
#include "configuration/configuration_texts.h"
#include "file_test_support.h"
#include "gui_test_support.h"
#include "test_support.h"

namespace {

namespace expected = radon::expected;

namespace fs = std::filesystem;

const fs::path DataFolder = RADON_TEST_DATA_DIR;

QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

// Types characters QTest has no key for, one key press each.
void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// What a file dialog offered when it was shown.
struct SeenFileDialog {
    QStringList nameFilters;
    QString selectedNameFilter;
    QString defaultSuffix;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    bool confirmsOverwrite = true;
    QString offeredName;
    QString objectName;
    QString folder;
};

class ConfigurationCommandsTest : public ::testing::Test {
protected:
    TMainWindow window_;
    ModalAnswerer modals_;
    TemporaryFolder folder_;

    QLineEdit* Edit(const char* name) {
        return window_.findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    QPlainTextEdit* Memo() { return window_.findChild<QPlainTextEdit*>("ConfigurationMemo"); }
    void Click(const char* name) {
        ClickCommand(window_.findChild<QToolButton*>(QString::fromLatin1(name)));
    }

    // The next modal is a file dialog: record it, then choose `path` (an
    // empty path cancels).
    void ExpectFileDialog(const QString& path, SeenFileDialog* seen = nullptr) {
        modals_.Expect([path, seen](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr) << "expected a file dialog";
            if (seen != nullptr) {
                seen->nameFilters = dialog->nameFilters();
                seen->selectedNameFilter = dialog->selectedNameFilter();
                seen->defaultSuffix = dialog->defaultSuffix();
                seen->acceptMode = dialog->acceptMode();
                seen->confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
                seen->offeredName = dialog->selectedFiles().value(0);
                seen->objectName = dialog->objectName();
                seen->folder = dialog->directory().absolutePath();
            }
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            // Typed as a user would: the dialog keeps whatever is in its name
            // field while that has the focus.
            auto* nameField = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(nameField, nullptr);
            nameField->setText(path);
            // done() rather than accept(): accept() would step into a chosen
            // directory instead of returning it.
            static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
        });
    }

    void Save(const fs::path& path) {
        ExpectFileDialog(Q(path));
        Click("SaveButton");
        EXPECT_TRUE(modals_.AllAnswered());
    }
    void Open(const fs::path& path) {
        ExpectFileDialog(Q(path));
        Click("OpenButton");
        EXPECT_TRUE(modals_.AllAnswered());
    }

    // All the texts of the window, to show that a command changed nothing.
    QStringList Snapshot() {
        QStringList texts;
        for (const char* name :
             {"WaterVolumeEdit", "AirVolumeEdit", "CorrectionEdit", "WaterTemperatureEdit",
              "ConversionFactorEdit", "AirConcentrationEdit", "WaterConcentrationEdit"}) {
            texts << Edit(name)->text();
        }
        return texts << Memo()->toPlainText();
    }
};

TEST_F(ConfigurationCommandsTest, SavedConfigurationOpensAgainWithTheFieldPrecisions) {
    Edit("WaterVolumeEdit")->setText("100.5");
    Edit("AirVolumeEdit")->setText("130");
    Edit("CorrectionEdit")->setText("0.987");
    Memo()->setPlainText(QString::fromUtf8("Brunnen Süd\nzweite Zeile\n"));
    const fs::path file = folder_ / "brunnen.wsa";
    Save(file);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), radon::ConfigurationRecordSize);
    // The full values are stored, not the texts' rounding.
    const radon::TConfigurationRecord stored = radon::ReadConfigurationFile(file);
    EXPECT_EQ(stored.WaterVolume, 100.5);
    EXPECT_EQ(stored.Correction, 0.987);
    EXPECT_EQ(stored.Description, "Brunnen Süd\r\nzweite Zeile\r\n");

    // Results and the other inputs stay as they are through an Open.
    Edit("WaterVolumeEdit")->setText("1");
    Edit("AirVolumeEdit")->setText("2");
    Edit("CorrectionEdit")->setText("3");
    Memo()->setPlainText("other");
    Edit("WaterTemperatureEdit")->setText("12");
    Edit("AirConcentrationEdit")->setText("500");
    Click("CalculateButton");
    const QString factor = Edit("ConversionFactorEdit")->text();
    const QString concentration = Edit("WaterConcentrationEdit")->text();
    ASSERT_NE(factor, "1");

    Open(file);
    EXPECT_EQ(Edit("WaterVolumeEdit")->text(), "101");
    EXPECT_EQ(Edit("AirVolumeEdit")->text(), "130");
    EXPECT_EQ(Edit("CorrectionEdit")->text(), "0.99");
    EXPECT_EQ(Memo()->toPlainText(), QString::fromUtf8("Brunnen Süd\nzweite Zeile\n"));
    EXPECT_EQ(Edit("WaterTemperatureEdit")->text(), "12");
    EXPECT_EQ(Edit("AirConcentrationEdit")->text(), "500");
    EXPECT_EQ(Edit("ConversionFactorEdit")->text(), factor);
    EXPECT_EQ(Edit("WaterConcentrationEdit")->text(), concentration);
}

TEST_F(ConfigurationCommandsTest, OpensAFileWrittenElsewhere) {
    Open(DataFolder / "long.wsa");  // 281 bytes: the first 280 are the record
    EXPECT_EQ(Edit("WaterVolumeEdit")->text(), "101");
    EXPECT_EQ(Edit("CorrectionEdit")->text(), "0.99");
    EXPECT_EQ(Memo()->toPlainText(), QString::fromUtf8("Brunnen Süd"));

    Open(DataFolder / "infinite.wsa");
    EXPECT_EQ(Edit("WaterVolumeEdit")->text(), "INF");
    EXPECT_EQ(Edit("AirVolumeEdit")->text(), "-INF");
    EXPECT_EQ(Edit("CorrectionEdit")->text(), "NAN");
    EXPECT_EQ(Memo()->toPlainText(), "");
}

TEST_F(ConfigurationCommandsTest, DialogsOfferTheFilterAndTheLastName) {
    SeenFileDialog first, second, open;
    const fs::path file = folder_ / "first.wsa";
    ExpectFileDialog(Q(file), &first);
    Click("SaveButton");
    ExpectFileDialog(QString(), &second);  // cancelled: nothing happens
    Click("SaveButton");
    ExpectFileDialog(QString(), &open);
    Click("OpenButton");
    ASSERT_TRUE(modals_.AllAnswered());

    EXPECT_EQ(first.objectName, "SaveDialog");
    EXPECT_EQ(first.nameFilters, QStringList{expected::ConfigurationFilter});
    EXPECT_EQ(first.selectedNameFilter, expected::ConfigurationFilter);
    EXPECT_EQ(first.defaultSuffix, "wsa");
    EXPECT_EQ(first.acceptMode, QFileDialog::AcceptSave);
    EXPECT_FALSE(first.confirmsOverwrite);
    EXPECT_EQ(second.offeredName, Q(file));
    // Each dialog keeps its own name: the Open dialog has had none yet.
    EXPECT_EQ(open.objectName, "OpenDialog");
    EXPECT_NE(open.offeredName, Q(file));
    EXPECT_EQ(open.acceptMode, QFileDialog::AcceptOpen);
    EXPECT_EQ(open.nameFilters, QStringList{expected::ConfigurationFilter});
}

TEST_F(ConfigurationCommandsTest, TheDefaultSuffixIsAddedToANameWithout) {
    Save(folder_ / "plain");
    EXPECT_TRUE(fs::exists(folder_ / "plain.wsa"));
}

struct OverwriteAnswer {
    const char* name;
    int key;                             // a key pressed on the box, or
    QMessageBox::StandardButton button;  // a button clicked
    bool overwrites;
};

TEST_F(ConfigurationCommandsTest, AsksBeforeOverwritingAndOnlyYesWrites) {
    const OverwriteAnswer answers[] = {
        {"No clicked", 0, QMessageBox::No, false},
        {"Enter pressed", Qt::Key_Return, QMessageBox::NoButton, false},
        {"Escape pressed", Qt::Key_Escape, QMessageBox::NoButton, false},
        {"Yes clicked", 0, QMessageBox::Yes, true},
    };
    for (const auto& answer : answers) {
        const fs::path file = folder_ / "existing.wsa";
        radon::WriteConfigurationFile(file, {1, 2, 3, "old"});
        const auto before = ReadBytes(file);
        Edit("WaterVolumeEdit")->setText("250");
        const QStringList windowBefore = Snapshot();

        SeenMessageBox seen;
        ExpectFileDialog(Q(file));
        if (answer.key != 0) {
            modals_.ExpectMessageBox(seen, answer.key);
        } else {
            modals_.ExpectMessageBoxClick(seen, answer.button);
        }
        Click("SaveButton");
        ASSERT_TRUE(modals_.AllAnswered()) << answer.name;

        EXPECT_EQ(seen.text, expected::OverwriteQuestion) << answer.name;
        EXPECT_EQ(seen.title, expected::OverwriteCaption) << answer.name;
        EXPECT_EQ(seen.icon, QMessageBox::Warning) << answer.name;
        EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No) << answer.name;
        EXPECT_EQ(seen.defaultButton, QMessageBox::No) << answer.name;
        EXPECT_EQ(Snapshot(), windowBefore) << answer.name;
        if (answer.overwrites) {
            EXPECT_EQ(radon::ReadConfigurationFile(file).WaterVolume, 250) << answer.name;
        } else {
            EXPECT_EQ(ReadBytes(file), before) << answer.name;
        }
    }
}

TEST_F(ConfigurationCommandsTest, ANewNameIsSavedWithoutAQuestion) {
    const QStringList before = Snapshot();
    Save(folder_ / "new.wsa");  // an unexpected question would fail the test
    EXPECT_TRUE(fs::exists(folder_ / "new.wsa"));
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(ConfigurationCommandsTest, AFieldThatIsNoNumberEndsTheSaveBeforeAnyFileIsTouched) {
    Edit("WaterVolumeEdit")->setText("abc");
    SeenMessageBox seen;
    ExpectFileDialog(Q(folder_ / "never.wsa"));
    modals_.ExpectMessageBox(seen, Qt::Key_Return);
    Click("SaveButton");
    ASSERT_TRUE(modals_.AllAnswered());
    EXPECT_EQ(seen.text, Shown(expected::InvalidNumber("abc")));
    EXPECT_EQ(seen.title, QGuiApplication::applicationDisplayName());
    EXPECT_FALSE(fs::exists(folder_ / "never.wsa"));
    EXPECT_TRUE(fs::is_empty(folder_.Path()));
}

TEST_F(ConfigurationCommandsTest, ANameThatExistsButDoesNotOpenIsReportedWithoutAQuestion) {
    // A folder exists but never opens for writing: no overwrite question,
    // the write's own failure is reported, and the folder stays a folder.
    fs::create_directory(folder_ / "folder.wsa");
    SeenMessageBox seen;
    ExpectFileDialog(Q(folder_ / "folder.wsa"));
    modals_.ExpectMessageBox(seen, Qt::Key_Return);
    Click("SaveButton");
    ASSERT_TRUE(modals_.AllAnswered());
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.text, Shown(expected::InOutError(EISDIR)));
    EXPECT_EQ(seen.owner, &window_);
    EXPECT_TRUE(fs::is_directory(folder_ / "folder.wsa"));
}

struct OpenFailure {
    const char* name;
    fs::path path;
    std::string message;
};

TEST_F(ConfigurationCommandsTest, OpenReportsWhyAFileDidNotLoadAndChangesNothing) {
    fs::create_directory(folder_ / "folder.wsa");
    const OpenFailure failures[] = {
        {"a file one byte short", DataFolder / "short.wsa", expected::ReadPastEnd},
        {"a name that does not exist", folder_ / "missing.wsa", expected::FileNotFound},
        {"a folder that does not exist", folder_ / "missing" / "x.wsa", expected::PathNotFound},
        {"a directory", folder_ / "folder.wsa", expected::InOutError(EISDIR)},
    };
    Edit("WaterTemperatureEdit")->setText("0");
    Click("CalculateButton");
    ASSERT_EQ(Edit("ConversionFactorEdit")->text(), "1.825");
    const QStringList before = Snapshot();
    for (const auto& failure : failures) {
        SeenMessageBox seen;
        ExpectFileDialog(Q(failure.path));
        modals_.ExpectMessageBox(seen, Qt::Key_Return);
        Click("OpenButton");
        ASSERT_TRUE(modals_.AllAnswered()) << failure.name;
        EXPECT_EQ(seen.text, Shown(failure.message)) << failure.name;
        EXPECT_EQ(seen.icon, QMessageBox::Critical) << failure.name;
        // Over the window, though no window is active once the dialog is gone.
        EXPECT_EQ(seen.owner, &window_) << failure.name;
        EXPECT_EQ(Snapshot(), before) << failure.name;
    }
}

// A file named on the command line loads as OPEN loads it, once the window
// is up: the same fields, or the same box over the window.
TEST_F(ConfigurationCommandsTest, AFileNamedAtStartLoadsAsOpenDoes) {
    ShowAndActivate(window_);
    radon::OpenAtStart(window_, Q(DataFolder / "long.wsa"));
    EXPECT_EQ(Edit("WaterVolumeEdit")->text(), "100") << "loaded before the event loop ran";
    RunPostedCommands();
    EXPECT_EQ(Edit("WaterVolumeEdit")->text(), "101");
    EXPECT_EQ(Edit("CorrectionEdit")->text(), "0.99");
    EXPECT_EQ(Memo()->toPlainText(), QString::fromUtf8("Brunnen Süd"));

    const QStringList before = Snapshot();
    const OpenFailure failures[] = {
        {"a file one byte short", DataFolder / "short.wsa", expected::ReadPastEnd},
        {"a name that does not exist", folder_ / "missing.wsa", expected::FileNotFound},
    };
    for (const auto& failure : failures) {
        SeenMessageBox seen;
        modals_.ExpectMessageBox(seen, Qt::Key_Return);
        radon::OpenAtStart(window_, Q(failure.path));
        RunPostedCommands();
        ASSERT_TRUE(modals_.AllAnswered()) << failure.name;
        EXPECT_EQ(seen.text, Shown(failure.message)) << failure.name;
        EXPECT_EQ(seen.icon, QMessageBox::Critical) << failure.name;
        EXPECT_EQ(seen.owner, &window_) << failure.name;
        EXPECT_EQ(Snapshot(), before) << failure.name;
        EXPECT_TRUE(window_.isVisible()) << failure.name;
    }
}

// SAVE and OPEN start where either was last used (or where the file named at
// start is), each offering the name chosen last in it.
TEST_F(ConfigurationCommandsTest, BothDialogsStartInTheFolderUsedLast) {
    const fs::path first = folder_ / "first";
    const fs::path second = folder_ / "second";
    fs::create_directory(first);
    fs::create_directory(second);
    Save(first / "a.wsa");
    fs::copy_file(first / "a.wsa", second / "a.wsa");

    SeenFileDialog open;
    ExpectFileDialog(Q(second / "a.wsa"), &open);
    Click("OpenButton");
    ASSERT_TRUE(modals_.AllAnswered());
    EXPECT_EQ(open.folder, Q(first));

    SeenFileDialog save;
    ExpectFileDialog(QString(), &save);
    Click("SaveButton");
    ASSERT_TRUE(modals_.AllAnswered());
    EXPECT_EQ(save.folder, Q(second));
    EXPECT_EQ(QFileInfo(save.offeredName).fileName(), "a.wsa");

    radon::OpenAtStart(window_, Q(DataFolder / "long.wsa"));
    RunPostedCommands();
    ExpectFileDialog(QString(), &open);
    Click("OpenButton");
    ASSERT_TRUE(modals_.AllAnswered());
    EXPECT_EQ(open.folder, Q(DataFolder));
}

TEST_F(ConfigurationCommandsTest, CancellingOpenShowsNothingAndChangesNothing) {
    const QStringList before = Snapshot();
    ExpectFileDialog(QString());
    Click("OpenButton");
    ASSERT_TRUE(modals_.AllAnswered());
    EXPECT_EQ(Snapshot(), before);
}

// The memo holds no more than a configuration keeps: 255 characters as they
// are stored, a line break counting two.
TEST_F(ConfigurationCommandsTest, TheDescriptionStopsAtWhatAFileKeeps) {
    ShowAndActivate(window_);
    QPlainTextEdit* memo = Memo();
    memo->setFocus();
    memo->selectAll();
    QTest::keyClick(memo, Qt::Key_Delete);
    QTest::keyClicks(memo, QString(250, u'x'));
    QTest::keyClick(memo, Qt::Key_Return);  // 252
    TypeText(memo, QString::fromUtf8("äöüßé"));
    EXPECT_EQ(memo->toPlainText(), QString(250, u'x') + "\näöü");

    // A paste is cut where it would pass the limit.
    memo->setPlainText(QString(250, u'y'));
    memo->moveCursor(QTextCursor::Start);
    QApplication::clipboard()->setText("0123456789");
    memo->paste();
    EXPECT_EQ(memo->toPlainText(), "01234" + QString(250, u'y'));

    // What the memo holds is exactly what a save keeps.
    const fs::path file = folder_ / "full.wsa";
    Save(file);
    EXPECT_EQ(radon::ReadConfigurationFile(file).Description,
              ("01234" + QString(250, u'y')).toStdString());
}

TEST_F(ConfigurationCommandsTest, ALoadedDescriptionIsShownWhole) {
    // 200 letters and 55 bare line feeds: 255 bytes in the file, though each
    // line break would count two when typed.
    std::string description(200, 'z');
    for (int i = 0; i < 55; ++i) description += '\n';
    const fs::path file = folder_ / "lines.wsa";
    radon::WriteConfigurationFile(file, {1, 2, 3, description});
    Open(file);
    EXPECT_EQ(Memo()->toPlainText().size(), 255);
}

// OPEN then SAVE with no edit in between writes the description back byte
// for byte, whatever line breaks and spaces it holds.
TEST_F(ConfigurationCommandsTest, AnUneditedDescriptionIsSavedAsItWasLoaded) {
    std::string bareLineFeeds(200, 'z');
    bareLineFeeds.append(55, '\n');
    const struct {
        const char* name;
        std::string description;
    } rows[] = {
        {"200 letters and 55 bare line feeds", bareLineFeeds},
        {"a bare carriage return", "erste\rzweite"},
        {"no-break spaces", "5\u00A0ml\u00A0Wasser"},
        {"CR LF line breaks", "Tolvex\r\nBubbler\r\n"},
        {"the undefined code page bytes", "\u0081\u008D\u008F\u0090\u009D"},
    };
    for (const auto& row : rows) {
        const fs::path loaded = folder_ / "loaded.wsa";
        const fs::path saved = folder_ / "saved.wsa";
        radon::WriteConfigurationFile(loaded, {100, 130, 1, row.description});
        fs::remove(saved);
        Open(loaded);
        Save(saved);
        EXPECT_EQ(ReadBytes(saved), ReadBytes(loaded)) << row.name;
    }
}

// Once edited, the description is saved as the memo shows it: no-break
// spaces stay no-break spaces, line breaks become CR LF.
TEST_F(ConfigurationCommandsTest, AnEditedDescriptionKeepsEveryCharacterTheMemoShows) {
    const fs::path file = folder_ / "edited.wsa";
    radon::WriteConfigurationFile(file, {100, 130, 1, "5\u00A0ml\r\nBubbler"});
    Open(file);
    ShowAndActivate(window_);
    Memo()->setFocus();
    Memo()->moveCursor(QTextCursor::End);
    QTest::keyClicks(Memo(), "!");
    Save(folder_ / "saved.wsa");
    EXPECT_EQ(radon::ReadConfigurationFile(folder_ / "saved.wsa").Description,
              "5\u00A0ml\r\nBubbler!");
}

// A description another program wrote with bare line feeds, 254 bytes long:
// its breaks count one each, as they are stored, so it stays editable, and
// an edit saves it with bare line feeds again and loses nothing.
std::string BareLineFeedDescription() {
    return Repeated("Zeile\n", 5) + std::string(219, 'x') + "END!!";  // 254 bytes
}

TEST_F(ConfigurationCommandsTest, ADescriptionWithBareLineFeedsStaysEditable) {
    const fs::path file = folder_ / "lines.wsa";
    const std::string description = BareLineFeedDescription();
    ASSERT_EQ(description.size(), 254U);
    radon::WriteConfigurationFile(file, {100, 130, 1, description});
    Open(file);
    ShowAndActivate(window_);
    QPlainTextEdit* memo = Memo();
    memo->setFocus();
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(30);  // the first "x"
    memo->setTextCursor(cursor);
    QTest::keyClick(memo, Qt::Key_Delete);  // 253
    QTest::keyClicks(memo, "abc");          // "a" and "b" fit, "c" does not
    cursor.setPosition(31);
    cursor.setPosition(32, QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
    QTest::keyClicks(memo, "B");  // one letter over a selected one
    const std::string edited = Repeated("Zeile\n", 5) + "aB" + std::string(218, 'x') + "END!!";
    EXPECT_EQ(memo->toPlainText().toStdString(), edited);
    Save(folder_ / "saved.wsa");
    EXPECT_EQ(radon::ReadConfigurationFile(folder_ / "saved.wsa").Description, edited);
}

// A description with breaks of both kinds is saved with CR LF once edited;
// where that no longer fits, SAVE says so and writes nothing.
TEST_F(ConfigurationCommandsTest, ADescriptionThatNoLongerFitsIsNotSaved) {
    const fs::path file = folder_ / "mixed.wsa";
    const std::string description = "a\nb\nc\r\n" + std::string(248, 'x');  // 255 bytes
    radon::WriteConfigurationFile(file, {100, 130, 1, description});
    Open(file);
    ShowAndActivate(window_);
    Memo()->setFocus();
    Memo()->moveCursor(QTextCursor::End);
    QTest::keyClick(Memo(), Qt::Key_Backspace);  // 254 bytes, 256 with CR LF
    const fs::path saved = folder_ / "saved.wsa";
    SeenMessageBox seen;
    ExpectFileDialog(Q(saved));
    modals_.ExpectMessageBox(seen, Qt::Key_Return);
    Click("SaveButton");
    ASSERT_TRUE(modals_.AllAnswered());
    EXPECT_EQ(seen.text, Shown(expected::DescriptionTooLong(1)));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_FALSE(fs::exists(saved));
    // Unedited, it is saved as it came.
    Open(file);
    Save(saved);
    EXPECT_EQ(ReadBytes(saved), ReadBytes(file));
}

// Undo gives back exactly what the memo held, and never more than a file
// keeps.
TEST_F(ConfigurationCommandsTest, UndoGivesBackWhatTheMemoHeld) {
    ShowAndActivate(window_);
    QPlainTextEdit* memo = Memo();
    const struct {
        const char* name;
        std::string description;
    } rows[] = {
        {"bare line feeds, 254 bytes", BareLineFeedDescription()},
        {"CR LF, 255 bytes", Repeated("Zeile\r\n", 5) + std::string(220, 'x')},
        {"255 letters", std::string(255, 'y')},
    };
    for (const auto& row : rows) {
        const fs::path file = folder_ / "full.wsa";
        radon::WriteConfigurationFile(file, {100, 130, 1, row.description});
        Open(file);
        const QString loaded = memo->toPlainText();
        memo->setFocus();

        // One character deleted and brought back.
        QTextCursor cursor = memo->textCursor();
        cursor.setPosition(40);
        memo->setTextCursor(cursor);
        QTest::keyClick(memo, Qt::Key_Delete);
        QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(memo->toPlainText(), loaded) << row.name;

        // Everything deleted, brought back, saved, and undo once more.
        memo->selectAll();
        QTest::keyClick(memo, Qt::Key_Delete);
        QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(memo->toPlainText(), loaded) << row.name;
        const fs::path saved = folder_ / "saved.wsa";
        fs::remove(saved);
        Save(saved);
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(ReadBytes(saved), ReadBytes(file)) << row.name;
        EXPECT_LE(radon::StoredDescriptionLength(memo->toPlainText().toStdString(),
                                                 radon::LineBreakOf(row.description)),
                  radon::DescriptionCapacity)
            << row.name;
        EXPECT_EQ(memo->toPlainText(), loaded) << row.name;
    }
}

// What the limit refused stays out of the undo history: undo and redo, before
// and after a save, only ever give back texts the memo held, none past the
// limit.
TEST_F(ConfigurationCommandsTest, WhatTheLimitRefusedNeverComesBackThroughUndo) {
    const std::string description = "Zeile\r\n" + std::string(248, 'x');  // 255 bytes
    const fs::path file = folder_ / "full.wsa";
    radon::WriteConfigurationFile(file, {100, 130, 1, description});
    Open(file);
    ShowAndActivate(window_);
    QPlainTextEdit* memo = Memo();
    const QString loaded = memo->toPlainText();
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, "xyz");
    EXPECT_EQ(memo->toPlainText(), loaded);
    memo->selectAll();
    QTest::keyClick(memo, Qt::Key_Delete);
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(memo->toPlainText(), loaded);
    Save(folder_ / "saved.wsa");
    memo->setFocus();
    const auto expectWithinTheLimit = [&](const char* step) {
        const std::string shown = memo->toPlainText().toStdString();
        EXPECT_LE(radon::StoredDescriptionLength(shown, radon::LineBreak::CrLf),
                  radon::DescriptionCapacity)
            << step;
        EXPECT_TRUE(shown.empty() || memo->toPlainText() == loaded) << step << ": " << shown;
    };
    for (int undo = 1; undo <= 6; ++undo) {
        QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
        expectWithinTheLimit("undo");
    }
    for (int redo = 1; redo <= 6; ++redo) {
        QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        expectWithinTheLimit("redo");
    }
}

// The cut keeps the start of what was inserted, however much the insertion
// resembles the text after it.
TEST_F(ConfigurationCommandsTest, TheCutKeepsTheStartOfWhatWasInserted) {
    ShowAndActivate(window_);
    QPlainTextEdit* memo = Memo();
    memo->setFocus();
    memo->setPlainText(QString(252, u'y') + "cd");
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(252);  // before "cd"
    memo->setTextCursor(cursor);
    QApplication::clipboard()->setText("cdX");
    memo->paste();
    EXPECT_EQ(memo->toPlainText(), QString(252, u'y') + "ccd");
}

// Shift+Enter makes a line break, as Enter does.
TEST_F(ConfigurationCommandsTest, ShiftEnterIsALineBreak) {
    ShowAndActivate(window_);
    QPlainTextEdit* memo = Memo();
    memo->setFocus();
    memo->setPlainText("");
    QTest::keyClicks(memo, "a");
    QTest::keyClick(memo, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(memo, "b");
    QTest::keyClick(memo, Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
    EXPECT_EQ(memo->toPlainText(), "a\nb\n");
    Save(folder_ / "lines.wsa");
    EXPECT_EQ(radon::ReadConfigurationFile(folder_ / "lines.wsa").Description, "a\r\nb\r\n");
}

// Collects Qt's warnings while it lives, to show that none came.
class WarningCollector {
public:
    WarningCollector() { previous_ = qInstallMessageHandler(&Collect); }
    ~WarningCollector() { qInstallMessageHandler(previous_); }
    WarningCollector(const WarningCollector&) = delete;
    WarningCollector& operator=(const WarningCollector&) = delete;
    static QStringList& Warnings() {
        static QStringList warnings;
        return warnings;
    }

private:
    static void Collect(QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg && type != QtInfoMsg) Warnings() << message;
    }
    QtMessageHandler previous_;
};

int StoredLength(const QString& memoText) {
    return static_cast<int>(radon::StoredDescriptionLength(memoText.toStdString()));
}

// Replacing a selection must not get past the limit: what the change added
// is cut, not its net change in length.
TEST_F(ConfigurationCommandsTest, TheLimitHoldsWhenASelectionIsReplaced) {
    ShowAndActivate(window_);
    QPlainTextEdit* memo = Memo();
    memo->setFocus();
    const struct {
        const char* name;
        QString text;
        int selectionStart, selectionLength;
        std::function<void()> edit;
        QString result;
    } rows[] = {
        {"Enter over one of 255 letters", QString(255, u'x'), 10, 1,
         [memo] { QTest::keyClick(memo, Qt::Key_Return); }, QString(254, u'x')},
        {"a letter over one of 255", QString(255, u'x'), 10, 1,
         [memo] { QTest::keyClick(memo, Qt::Key_A); },
         QString(10, u'x') + "a" + QString(244, u'x')},
        {"ten line breaks pasted over ten letters", QString(255, u'x'), 0, 10,
         [memo] {
             QApplication::clipboard()->setText(QString(10, u'\n'));
             memo->paste();
         },
         QString(5, u'\n') + QString(245, u'x')},
    };
    for (const auto& row : rows) {
        memo->setPlainText(row.text);
        QTextCursor cursor = memo->textCursor();
        cursor.setPosition(row.selectionStart);
        cursor.setPosition(row.selectionStart + row.selectionLength, QTextCursor::KeepAnchor);
        memo->setTextCursor(cursor);
        row.edit();
        EXPECT_EQ(memo->toPlainText(), row.result) << row.name;
        EXPECT_LE(StoredLength(memo->toPlainText()), 255) << row.name;
    }
}

// A cut paste is one step in the undo history: undo takes the memo back to
// exactly what it held before, redo to what it held after.
TEST_F(ConfigurationCommandsTest, UndoAfterACutPasteRestoresTheTextBefore) {
    ShowAndActivate(window_);
    QPlainTextEdit* memo = Memo();
    memo->setFocus();
    memo->setPlainText(QString(250, u'y'));
    memo->moveCursor(QTextCursor::Start);
    QApplication::clipboard()->setText("0123456789");
    WarningCollector warnings;
    WarningCollector::Warnings().clear();
    memo->paste();
    EXPECT_EQ(memo->toPlainText(), "01234" + QString(250, u'y'));
    memo->undo();
    EXPECT_EQ(memo->toPlainText(), QString(250, u'y'));
    memo->redo();
    EXPECT_EQ(memo->toPlainText(), "01234" + QString(250, u'y'));
    memo->undo();
    memo->moveCursor(QTextCursor::Start);
    QTest::keyClicks(memo, "abcdefgh");
    EXPECT_EQ(memo->toPlainText(), "abcde" + QString(250, u'y'));
    EXPECT_EQ(WarningCollector::Warnings(), QStringList{});
}

// Text dropped onto the memo obeys the same rule as typed or pasted text.
TEST_F(ConfigurationCommandsTest, DroppedTextIsCutToo) {
    ShowAndActivate(window_);
    QPlainTextEdit* memo = Memo();
    memo->setPlainText(QString(250, u'y'));
    QMimeData data;
    data.setText(QString::fromUtf8("0123≈456789"));
    const QPoint at = memo->cursorRect(QTextCursor(memo->document())).center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(memo->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(memo->viewport(), &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(memo->viewport(), &drop);
    EXPECT_EQ(memo->toPlainText(), "01234" + QString(250, u'y'));
}

// What the memo shows is what a configuration keeps, character by
// character: those Windows-1252 cannot hold are refused where they come in.
TEST_F(ConfigurationCommandsTest, CharactersAFileCannotHoldAreRefused) {
    ShowAndActivate(window_);
    QPlainTextEdit* memo = Memo();
    memo->setFocus();
    memo->setPlainText("");
    TypeText(memo, QString::fromUtf8("Brunnen Müller ≈ 5"));
    QApplication::clipboard()->setText(QString::fromUtf8(" m³, Čapek\u2028€"));
    memo->paste();
    const QString shown = QString::fromUtf8("Brunnen Müller  5 m³, apek€");
    EXPECT_EQ(memo->toPlainText(), shown);
    Save(folder_ / "names.wsa");
    EXPECT_EQ(radon::ReadConfigurationFile(folder_ / "names.wsa").Description, shown.toStdString());
}

// A name typed into the dialog opens its completer's list; once the dialog
// has closed nothing of it may stay over the window.
TEST_F(ConfigurationCommandsTest, NoFileNameListStaysOverTheWindow) {
    ShowAndActivate(window_);
    const fs::path file = folder_ / "brunnen.wsa";
    radon::WriteConfigurationFile(file, {100, 130, 1, ""});
    QPointer<QWidget> list;
    modals_.Expect([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        auto* completer = dialog->findChild<QCompleter*>();
        ASSERT_NE(completer, nullptr);
        auto* nameField = dialog->findChild<QLineEdit*>("fileNameEdit");
        nameField->setText(Q(file));
        completer->popup()->show();  // as typing the name shows it
        list = completer->popup();
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    });
    Click("OpenButton");
    ASSERT_TRUE(modals_.AllAnswered());
    EXPECT_EQ(Edit("WaterVolumeEdit")->text(), "100");
    ASSERT_FALSE(list.isNull());
    EXPECT_FALSE(list->isVisible());
}

// A screen reader presses a button through its accessible action: the call
// returns before the command opens its dialog, which then appears from the
// event loop.
TEST_F(ConfigurationCommandsTest, AccessiblePressReturnsBeforeTheDialogOpens) {
    for (const char* name : {"SaveButton", "OpenButton"}) {
        ExpectFileDialog(QString());
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(
            window_.findChild<QToolButton*>(QString::fromLatin1(name)));
        ASSERT_NE(button, nullptr);
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_FALSE(modals_.AllAnswered()) << name << ": the dialog ran inside the action";
        EXPECT_TRUE(QTest::qWaitFor([&] { return modals_.AllAnswered(); }, 5000)) << name;
    }
}

}  // namespace
