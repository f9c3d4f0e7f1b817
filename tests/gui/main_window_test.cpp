/*
 * Drives the calculator's main window through its real widgets and checks texts, layout, focus,
 * keys, errors and accessibility. Controls are looked up by object name, a command is started by
 * click, key or accessible action, and the result is read back from the fields. Commands run from
 * the event loop, so the helpers let posted work finish before a test looks at the outcome. A box
 * or dialog that a command opens blocks inside that step, which is why its answer is queued in the
 * fixture's ModalAnswerer beforehand. The layout tests derive their expected pixels from the
 * screen's density and font, so they hold at different device pixel ratios.
 */
#include "application/main_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "application/form_scaling.h"
#include "gui_test_support.h"

namespace {

namespace expected = radon::expected;

// Searches the whole child tree by object name and type, so asking for QWidget finds a control of
// whatever widget class. Renaming an object in the window breaks the lookups here.
template <typename Widget>
Widget* Find(const QWidget& window, const char* name) {
    auto* widget = window.findChild<Widget*>(QString::fromLatin1(name));
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // The missing name is on record before the caller uses the pointer.
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

QLineEdit* Edit(const QWidget& window, const char* name) { return Find<QLineEdit>(window, name); }

// Sets the text directly, without key events, so neither focus nor a visible window is needed.
void SetText(const QWidget& window, const char* name, const QString& text) {
    Edit(window, name)->setText(text);
}

// When this returns the command has finished, along with a message box it opened, so the fields
// can be read at once. An expected box must therefore be queued before the call.
void ClickButton(const QWidget& window, const char* name) {
    ClickCommand(Find<QToolButton>(window, name));
}

QString ErrorTitle() { return QGuiApplication::applicationDisplayName(); }

// GoogleTest builds a new fixture for each test, so a test starts from the start-up texts and an
// empty queue of answers.
class MainWindowTest : public ::testing::Test {
protected:
    TMainWindow window_;
    // Declared after the window, hence destroyed before it: the answerer stops while the window
    // still exists.
    ModalAnswerer modals_;
};

TEST_F(MainWindowTest, StartsWithTheDesignedTexts) {
    const struct {
        const char* name;
        const char* text;
    } edits[] = {
        {"WaterVolumeEdit", "100"},      {"AirVolumeEdit", "130"},
        {"CorrectionEdit", "1"},         {"WaterTemperatureEdit", "22"},
        {"ConversionFactorEdit", "1"},   {"AirConcentrationEdit", "0"},
        {"WaterConcentrationEdit", "0"},
    };
    for (const auto& row : edits) EXPECT_EQ(Edit(window_, row.name)->text(), row.text) << row.name;

    // The text ends with a line break, so text added at the end starts a line of its own; the memo
    // test below relies on that.
    EXPECT_EQ(Find<QPlainTextEdit>(window_, "ConfigurationMemo")->toPlainText(),
              "Tolvex (internal volume 130 ml)\nBubbler 100 ml\n");

    const struct {
        const char* name;
        const char* text;
    } labels[] = {
        {"Label4", "Water Sampling Configuration"},
        {"Label1", "Description"},
        {"Label2", "Water Volume"},
        {"Label3", "Air Volume"},
        {"Label12", "Correction"},
        {"Label6", "ml"},
        {"Label7", "ml"},
        {"Label5", "Water Sampling Conditions"},
        {"Label11", "Water Temperature"},
        {"Label10", "Conversion Factor"},
        {"Label8", "°C"},
        {"Label13", "Displayed Radon Concentration"},
        {"Label15", "Bq/m³"},
        {"Label14", "Radon in Water Concentration"},
        {"Label16", "Bq/L"},
    };
    for (const auto& row : labels) {
        // The degree sign and the superscript three are UTF-8 in this source, so the text is
        // decoded as UTF-8 before comparing.
        EXPECT_EQ(Find<QLabel>(window_, row.name)->text(), QString::fromUtf8(row.text)) << row.name;
    }
    for (const auto& [name, text] :
         {std::pair{"SaveButton", "SAVE"}, std::pair{"OpenButton", "OPEN"},
          std::pair{"CalculateButton", "CALCULATE"}}) {
        EXPECT_EQ(Find<QToolButton>(window_, name)->text(), text);
    }
    EXPECT_EQ(window_.windowTitle(), "Vantreo Radon in Water Calculator");
}

TEST_F(MainWindowTest, IsAFixedDialogFrameWithoutMinimiseOrMaximise) {
    ShowAndActivate(window_);
    // Equal minimum and maximum sizes are what fix the size; the resize below is then clamped back
    // to the old size.
    EXPECT_EQ(window_.minimumSize(), window_.maximumSize());
    const Qt::WindowFlags flags = window_.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    const QSize before = window_.size();
    window_.resize(before * 2);
    EXPECT_EQ(window_.size(), before);
    EXPECT_EQ(window_.frameGeometry().topLeft(), QPoint(376, 146));
    EXPECT_FALSE(window_.windowIcon().isNull());
}

// Every control where the design puts it, fitted to this screen by the
// window font's text height M (labels are then sized to their text, so only
// their top-left corner is fixed). The expectations are worked out here from
// the design table in device pixels at the screen's physical density (the
// toolkit's logical DPI times its device pixel ratio); ctest runs this test
// again at the ratios of 120 and 144 DPI screens.
TEST_F(MainWindowTest, ControlsSitWhereTheDesignPutsThemScaledToTheScreen) {
    const struct {
        const char* name;
        QRect design;
    } rows[] = {
        {"Label4", {10, 20, 221, 20}},
        {"Label1", {10, 49, 68, 16}},
        {"ConfigurationMemo", {10, 69, 237, 109}},
        {"SaveButton", {266, 79, 90, 40}},
        {"OpenButton", {266, 128, 90, 41}},
        {"Label2", {10, 197, 85, 16}},
        {"Label3", {138, 197, 65, 16}},
        {"Label12", {266, 197, 61, 16}},
        {"WaterVolumeEdit", {10, 217, 90, 24}},
        {"AirVolumeEdit", {138, 217, 90, 24}},
        {"CorrectionEdit", {266, 217, 90, 24}},
        {"Label6", {108, 226, 14, 16}},
        {"Label7", {236, 226, 14, 16}},
        {"Label5", {10, 276, 201, 20}},
        {"Label11", {10, 305, 117, 16}},
        {"Label10", {138, 305, 109, 16}},
        {"WaterTemperatureEdit", {10, 325, 90, 24}},
        {"ConversionFactorEdit", {138, 325, 90, 24}},
        {"Label8", {108, 335, 13, 16}},
        {"Label13", {10, 374, 191, 16}},
        {"AirConcentrationEdit", {10, 394, 139, 24}},
        {"Label15", {158, 404, 38, 16}},
        {"Label14", {10, 443, 178, 16}},
        {"CalculateButton", {266, 445, 90, 41}},
        {"WaterConcentrationEdit", {10, 463, 139, 24}},
        {"Label16", {158, 473, 30, 16}},
    };
    const qreal ratio = window_.devicePixelRatioF();
    // For example, 96 logical DPI at ratio 1.25 gives 120, and at ratio 1.5 gives 144.
    const double dpi = std::round(window_.logicalDpiY() * ratio);
    // Halves go up, also below zero: 12.5 becomes 13 and -2.5 becomes -2, where std::round would
    // give -3.
    const auto roundHalfUp = [](double value) { return static_cast<int>(std::floor(value + 0.5)); };
    // The window font: 14 design pixels at 120 DPI; M is its text height.
    const int fontPixels = roundHalfUp(14 * dpi / 120);
    // Measured at the device pixel size, not the logical one, so that M is itself in device
    // pixels.
    QFont measured = window_.font();
    measured.setPixelSize(fontPixels);
    const int m = QFontMetrics(measured).height();
    // The design was drawn for M = 16, where sizes stay as they are. With M = 20 a design edge at
    // 10 is 12.5, which rounds to 13.
    const auto device = [&](int designPixels) { return roundHalfUp(designPixels * m / 16.0); };
    // A widget's logical edge, on screen, lies within half a logical pixel
    // of the design's device-pixel edge.
    const auto expectNear = [&](int logicalEdge, int designEdge, const char* name,
                                const char* what) {
        // Logical edges are whole numbers, so they cannot hit each device pixel. At ratio 1.5 the
        // tolerance is 0.75: a design edge at device pixel 10 is met by logical 7, which is 10.5
        // on screen. The tiny extra term absorbs floating-point error.
        EXPECT_LE(std::abs(logicalEdge * ratio - device(designEdge)), ratio / 2 + 1e-9)
            << name << " " << what << ": " << logicalEdge << " logical, design " << designEdge
            << " -> " << device(designEdge) << " device pixels at ratio " << ratio;
    };
    // A font set in points reports a pixel size of -1, so its size is worked out from points at 72
    // to the inch. At 96 DPI and ratio 1, 8.25 points are 11 pixels.
    const auto devicePixelSize = [&](const QFont& font) {
        return font.pixelSize() > 0 ? font.pixelSize() * ratio
                                    : font.pointSizeF() * window_.logicalDpiY() / 72 * ratio;
    };

    // Much stricter than the edges, since a point size can be fractional. At ratio 1.25 and 96
    // logical DPI the 14 device pixels are 11.2 logical ones, which a whole pixel size cannot
    // express but 8.4 points can.
    EXPECT_NEAR(devicePixelSize(window_.font()), fontPixels, 1e-6);
    expectNear(window_.width(), 378, "window", "width");
    expectNear(window_.height(), 507, "window", "height");
    for (const auto& row : rows) {
        QWidget* control = Find<QWidget>(window_, row.name);
        const QRect at = control->geometry();
        expectNear(at.left(), row.design.left(), row.name, "left");
        expectNear(at.top(), row.design.top(), row.name, "top");
        if (qobject_cast<QLabel*>(control) != nullptr) continue;
        // Right and bottom are computed as position plus size, because QRect::right() and bottom()
        // give the last pixel inside, one less than the edge.
        expectNear(at.x() + at.width(), row.design.x() + row.design.width(), row.name, "right");
        expectNear(at.y() + at.height(), row.design.y() + row.design.height(), row.name, "bottom");
    }
    // The two headings and the two result fields have fonts of their own.
    for (const auto& [name, height] :
         {std::pair{"Label4", 17}, std::pair{"Label5", 17}, std::pair{"ConversionFactorEdit", 13},
          std::pair{"WaterConcentrationEdit", 13}}) {
        EXPECT_NEAR(devicePixelSize(Find<QWidget>(window_, name)->font()), device(height), 1e-6)
            << name;
    }
    // An ordinary field uses the window's font unchanged, so it scales along with it.
    EXPECT_EQ(Edit(window_, "WaterVolumeEdit")->font(), window_.font());
}

TEST_F(MainWindowTest, ResultFieldsAreReadOnlySilverBoldAndFocusable) {
    for (const char* name : {"ConversionFactorEdit", "WaterConcentrationEdit"}) {
        QLineEdit* edit = Edit(window_, name);
        EXPECT_TRUE(edit->isReadOnly()) << name;
        EXPECT_TRUE(edit->font().bold()) << name;
        EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(192, 192, 192)) << name;
        // A read-only result must still accept focus, or its text could not be reached from the
        // keyboard for selecting and copying.
        EXPECT_NE(edit->focusPolicy(), Qt::NoFocus) << name;
    }
    for (const char* name : {"WaterVolumeEdit", "AirVolumeEdit", "CorrectionEdit",
                             "WaterTemperatureEdit", "AirConcentrationEdit"}) {
        QLineEdit* edit = Edit(window_, name);
        EXPECT_FALSE(edit->isReadOnly()) << name;
        // Without a validator the field takes whatever is typed; a bad number is reported when
        // CALCULATE reads it.
        EXPECT_EQ(edit->validator(), nullptr) << name;
        EXPECT_EQ(edit->maxLength(), 32767) << name;  // the toolkit's own default: no limit of ours
    }
}

TEST_F(MainWindowTest, TypingIntoAResultFieldChangesNothing) {
    ShowAndActivate(window_);
    QLineEdit* factor = Edit(window_, "ConversionFactorEdit");
    factor->setFocus();
    QTest::keyClicks(factor, "123");
    // Backspace is tried as well as typing, since deleting the "1" would be a change too.
    QTest::keyClick(factor, Qt::Key_Backspace);
    EXPECT_EQ(factor->text(), "1");
    // Its text can still be selected (and so copied).
    factor->selectAll();
    EXPECT_EQ(factor->selectedText(), "1");
}

TEST_F(MainWindowTest, ButtonsNeverTakeTheFocus) {
    for (const char* name : {"SaveButton", "OpenButton", "CalculateButton"}) {
        QToolButton* button = Find<QToolButton>(window_, name);
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << name;
        EXPECT_FALSE(button->autoRaise()) << name;
        // Qt derives a shortcut from an ampersand in a button's text, so an empty one also shows
        // that the captions contain no mnemonic.
        EXPECT_TRUE(button->shortcut().isEmpty()) << name;
    }
}

TEST_F(MainWindowTest, FocusStartsInWaterVolumeAndTabCyclesTheEightFields) {
    ShowAndActivate(window_);
    EXPECT_EQ(QApplication::focusWidget(), Edit(window_, "WaterVolumeEdit"));
    // The Tab order is not the reading order: Correction sits beside Air Volume but comes after
    // the conversion factor. Ending with the starting field proves that the cycle closes. This
    // local hides the namespace alias of the same name within the test.
    const QStringList expected = {
        "AirVolumeEdit",  "ConfigurationMemo",    "WaterTemperatureEdit",   "ConversionFactorEdit",
        "CorrectionEdit", "AirConcentrationEdit", "WaterConcentrationEdit", "WaterVolumeEdit"};
    QStringList visited;
    for (int i = 0; i < expected.size(); ++i) {
        // The key goes to whichever widget has the focus at that moment. One of them is the memo,
        // where Tab has to move on instead of inserting a tab character.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited, expected);
}

TEST_F(MainWindowTest, FieldsAreNamedForScreenReaders) {
    const struct {
        const char* name;
        const char* accessibleName;
    } rows[] = {
        {"WaterVolumeEdit", "Water Volume"},
        {"AirVolumeEdit", "Air Volume"},
        {"CorrectionEdit", "Correction"},
        {"ConfigurationMemo", "Description"},
        {"WaterTemperatureEdit", "Water Temperature"},
        {"ConversionFactorEdit", "Conversion Factor"},
        {"AirConcentrationEdit", "Displayed Radon Concentration"},
        {"WaterConcentrationEdit", "Radon in Water Concentration"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Find<QWidget>(window_, row.name)->accessibleName(), row.accessibleName)
            << row.name;
    }
}

TEST_F(MainWindowTest, MemoWrapsWithoutScrollBarsAndTabMovesOn) {
    auto* memo = Find<QPlainTextEdit>(window_, "ConfigurationMemo");
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    ShowAndActivate(window_);
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, "Pump");
    // In the memo Return adds a line break, unlike in the single-line fields, where it calculates.
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(memo->toPlainText(), "Tolvex (internal volume 130 ml)\nBubbler 100 ml\nPump\n");
}

// One press of CALCULATE: the fields to set first, by name and text, and the two results expected
// afterwards.
struct CalculationRow {
    const char* name;
    std::vector<std::pair<const char*, const char*>> fields;
    const char* conversionFactor;
    const char* waterConcentration;
};

TEST_F(MainWindowTest, CalculateShowsBothResults) {
    // The rows share one window, so a field keeps its value until a later row sets it; reordering
    // rows changes the expected results. Row two gives 2000 × 1.825 / 1000 = 3.650. Row three
    // still has 0 °C and 2000, and correction 2 halves the result to 1.825. The last row has to
    // put the correction back to 1 itself.
    const CalculationRow rows[] = {
        {"start-up values", {}, "1.541", "0.000"},
        {"0 °C and 2000 Bq/m³",
         {{"WaterTemperatureEdit", "0"}, {"AirConcentrationEdit", "2000"}},
         "1.825",
         "3.650"},
        {"correction 2", {{"CorrectionEdit", "2"}}, "1.825", "1.825"},
        {"20 °C",
         {{"WaterTemperatureEdit", "20"}, {"CorrectionEdit", "1"}, {"AirConcentrationEdit", "0"}},
         "1.556",
         "0.000"},
    };
    for (const auto& row : rows) {
        for (const auto& [name, text] : row.fields) SetText(window_, name, text);
        ClickButton(window_, "CalculateButton");
        EXPECT_EQ(Edit(window_, "ConversionFactorEdit")->text(), row.conversionFactor) << row.name;
        EXPECT_EQ(Edit(window_, "WaterConcentrationEdit")->text(), row.waterConcentration)
            << row.name;
    }
}

struct ErrorRow {
    const char* name;
    const char* field;
    const char* text;
    // The bare message; Shown() turns it into the text that the box displays.
    std::string message;
    const char* conversionFactor;  // after the error; "1" and "0" are the start-up texts
    const char* waterConcentration;
};

TEST_F(MainWindowTest, ErrorsAreReportedInABoxAndLeaveTheWindowAsTheCommandLeftIt) {
    // The expected results show how far the command got. The conversion factor is written before
    // the concentration is read, so a bad concentration leaves "1.541" beside the old "0", while a
    // bad volume or temperature leaves both start-up texts. Correction 0 meets the start-up
    // concentration 0, and zero by zero is reported as an invalid operation, not as a division by
    // zero.
    const ErrorRow rows[] = {
        {"water volume abc", "WaterVolumeEdit", "abc", expected::InvalidNumber("abc"), "1", "0"},
        {"empty temperature", "WaterTemperatureEdit", "", expected::InvalidNumber(""), "1", "0"},
        {"bad concentration", "AirConcentrationEdit", "12x", expected::InvalidNumber("12x"),
         "1.541", "0"},
        {"water volume 0", "WaterVolumeEdit", "0", expected::ZeroDivide, "1", "0"},
        {"correction 0", "CorrectionEdit", "0", expected::InvalidOp, "1.541", "0"},
        {"temperature -20000", "WaterTemperatureEdit", "-20000", expected::Overflow, "1", "0"},
    };
    for (const auto& row : rows) {
        // A new window for each row, because a failed command can leave a new conversion factor
        // behind that would spoil the next row's expectations.
        TMainWindow fresh;
        ShowAndActivate(fresh);
        SetText(fresh, row.field, QString::fromUtf8(row.text));
        // Not the field that has the focus at start-up, so the last check can tell a restored
        // focus from a reset one.
        Edit(fresh, "AirConcentrationEdit")->setFocus();
        SeenMessageBox seen;
        modals_.ExpectMessageBox(seen, Qt::Key_Return);
        ClickButton(fresh, "CalculateButton");
        EXPECT_TRUE(modals_.AllAnswered()) << row.name;
        EXPECT_EQ(seen.text, Shown(row.message)) << row.name;
        EXPECT_EQ(seen.title, ErrorTitle()) << row.name;
        EXPECT_EQ(seen.icon, QMessageBox::Critical) << row.name;
        EXPECT_EQ(seen.buttons, QMessageBox::Ok) << row.name;
        EXPECT_EQ(Edit(fresh, "ConversionFactorEdit")->text(), row.conversionFactor) << row.name;
        EXPECT_EQ(Edit(fresh, "WaterConcentrationEdit")->text(), row.waterConcentration)
            << row.name;
        // The rejected text stays in the field, where the user can correct it.
        EXPECT_EQ(Edit(fresh, row.field)->text(), QString::fromUtf8(row.text)) << row.name;
        // The window becomes active again once the box is gone, with the
        // focus where it was.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&fresh)) << row.name;
        EXPECT_EQ(QApplication::focusWidget(), Edit(fresh, "AirConcentrationEdit")) << row.name;
    }
}

TEST_F(MainWindowTest, TheSameCommandWorksAgainAfterAnError) {
    ShowAndActivate(window_);
    SetText(window_, "WaterVolumeEdit", "abc");
    SeenMessageBox seen;
    modals_.ExpectMessageBoxClick(seen, QMessageBox::Ok);
    ClickButton(window_, "CalculateButton");
    // Stops here if the box never came, since the remaining checks are about the state after an
    // answered error.
    ASSERT_TRUE(modals_.AllAnswered());

    SetText(window_, "WaterVolumeEdit", "100");
    SetText(window_, "AirConcentrationEdit", "1000");
    ClickButton(window_, "CalculateButton");
    EXPECT_EQ(Edit(window_, "ConversionFactorEdit")->text(), "1.541");
    // At the start-up temperature, 1000 × 1.541 / 1000 equals the factor itself, so both fields
    // show the same digits.
    EXPECT_EQ(Edit(window_, "WaterConcentrationEdit")->text(), "1.541");
}

TEST_F(MainWindowTest, ClosingEndsTheEventLoopWithExitCodeZeroAndNoQuestion) {
    ShowAndActivate(window_);
    SetText(window_, "WaterVolumeEdit", "123");  // an unsaved change
    // The zero timer fires once exec() is running, so the close happens inside the event loop.
    // Closing the last visible window is what ends the loop. If a question did appear, the
    // answerer would have nothing queued for it and would record a failure.
    QTimer::singleShot(0, &window_, [this] { window_.close(); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(window_.isVisible());
}

// The buttons take no focus, so keys of their own run the commands: Enter
// or keypad Enter in any single-line field runs CALCULATE.
TEST_F(MainWindowTest, EnterInAnyFieldCalculates) {
    ShowAndActivate(window_);
    SetText(window_, "AirConcentrationEdit", "1000");
    // Counts key presses across both loops, so the temperature differs from the previous press and
    // a stale factor cannot pass.
    int row = 0;
    for (const char* name :
         {"WaterVolumeEdit", "AirVolumeEdit", "WaterTemperatureEdit", "ConversionFactorEdit",
          "CorrectionEdit", "AirConcentrationEdit", "WaterConcentrationEdit"}) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            // Alternate between two temperatures, so every press shows.
            const bool cold = row++ % 2 == 0;
            SetText(window_, "WaterTemperatureEdit", cold ? "0" : "20");
            QLineEdit* field = Edit(window_, name);
            field->setFocus();
            // Qt reports the keypad's Enter as its own key with the keypad modifier, so both forms
            // are sent.
            QTest::keyClick(field, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            // The key press merely posts the command; without this step the factor would still be
            // the old one.
            RunPostedCommands();
            EXPECT_EQ(Edit(window_, "ConversionFactorEdit")->text(), cold ? "1.825" : "1.556")
                << name << (key == Qt::Key_Enter ? " keypad Enter" : " Return");
        }
    }
}

TEST_F(MainWindowTest, ControlSAndControlOOpenTheirDialogs) {
    ShowAndActivate(window_);
    const struct {
        int key;
        const char* dialog;
    } rows[] = {{Qt::Key_S, "SaveDialog"}, {Qt::Key_O, "OpenDialog"}};
    for (const auto& row : rows) {
        // The memo and a line edit handle keys differently, so each shortcut is tried from both.
        for (const char* focused : {"ConfigurationMemo", "WaterVolumeEdit"}) {
            // The window is active again once the last dialog has gone.
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window_; }));
            QString seen;
            // Notes which dialog opened and cancels it, so no file is chosen. Capturing the local
            // by reference works because the dialog runs and ends within RunPostedCommands()
            // below.
            modals_.Expect([&seen](QWidget* modal) {
                seen = modal->objectName();
                qobject_cast<QDialog*>(modal)->reject();
            });
            QWidget* field = Find<QWidget>(window_, focused);
            field->setFocus();
            QTest::keyClick(field, static_cast<Qt::Key>(row.key), Qt::ControlModifier);
            RunPostedCommands();
            EXPECT_TRUE(modals_.AllAnswered()) << row.dialog << " from " << focused;
            EXPECT_EQ(seen, row.dialog) << focused;
        }
    }
}

TEST_F(MainWindowTest, EachButtonsTooltipNamesItsKey) {
    // The buttons carry no shortcut that Qt could show by itself, so the tooltip text has to name
    // the key.
    EXPECT_EQ(Find<QToolButton>(window_, "CalculateButton")->toolTip(), "CALCULATE (Enter)");
    EXPECT_EQ(Find<QToolButton>(window_, "SaveButton")->toolTip(), "SAVE (Ctrl+S)");
    EXPECT_EQ(Find<QToolButton>(window_, "OpenButton")->toolTip(), "OPEN (Ctrl+O)");
}

// An accessible press returns at once; the error box appears afterwards,
// from the event loop, and belongs to the window.
TEST_F(MainWindowTest, AccessiblePressOfCalculateReturnsBeforeTheBox) {
    SetText(window_, "WaterVolumeEdit", "abc");
    SeenMessageBox seen;
    modals_.ExpectMessageBox(seen, Qt::Key_Return);
    QAccessibleInterface* button =
        QAccessible::queryAccessibleInterface(Find<QToolButton>(window_, "CalculateButton"));
    ASSERT_NE(button, nullptr);
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Had the box run inside the action, its own event loop would have let the answerer's timer
    // answer it, and the queue would already be empty here.
    EXPECT_FALSE(modals_.AllAnswered()) << "the box ran inside the action";
    // Runs the event loop until the box has been answered, for at most five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return modals_.AllAnswered(); }, 5000));
    EXPECT_EQ(seen.text, Shown(expected::InvalidNumber("abc")));
    EXPECT_EQ(seen.owner, &window_);
}

// A screen reader reads each field's unit with its name.
TEST_F(MainWindowTest, FieldsTellTheirUnitToScreenReaders) {
    const struct {
        const char* name;
        const char* unit;
    } rows[] = {
        {"WaterVolumeEdit", "ml"},
        {"AirVolumeEdit", "ml"},
        {"CorrectionEdit", ""},
        {"WaterTemperatureEdit", "°C"},
        {"ConversionFactorEdit", ""},
        {"AirConcentrationEdit", "Bq/m³"},
        {"WaterConcentrationEdit", "Bq/L"},
    };
    for (const auto& row : rows) {
        QAccessibleInterface* field =
            QAccessible::queryAccessibleInterface(Find<QWidget>(window_, row.name));
        ASSERT_NE(field, nullptr) << row.name;
        // The unit is carried in the accessible description. Correction and the conversion factor
        // have no unit, so theirs must be empty.
        EXPECT_EQ(field->text(QAccessible::Description), QString::fromUtf8(row.unit)) << row.name;
    }
}

// Results change only by CALCULATE, also when assistive technology sets
// their text through the accessible interface.
TEST_F(MainWindowTest, AssistiveTechnologyCannotChangeAResult) {
    for (const char* name : {"ConversionFactorEdit", "WaterConcentrationEdit"}) {
        QAccessibleInterface* field =
            QAccessible::queryAccessibleInterface(Find<QWidget>(window_, name));
        ASSERT_NE(field, nullptr) << name;
        const QString before = Edit(window_, name)->text();
        field->setText(QAccessible::Value, "999");
        EXPECT_EQ(Edit(window_, name)->text(), before) << name;
        // The editing interface is optional: if a field offers none, there is no such route to
        // try. Otherwise replacing the whole text and inserting at the front must both leave it as
        // it was.
        if (QAccessibleEditableTextInterface* editable = field->editableTextInterface()) {
            editable->replaceText(0, static_cast<int>(before.size()), "999");
            EXPECT_EQ(Edit(window_, name)->text(), before) << name;
            editable->insertText(0, "9");
            EXPECT_EQ(Edit(window_, name)->text(), before) << name;
        }
    }
    // The protection must not block the window itself: after the refused edits CALCULATE still
    // writes its result.
    SetText(window_, "AirConcentrationEdit", "1000");
    ClickButton(window_, "CalculateButton");
    EXPECT_EQ(Edit(window_, "WaterConcentrationEdit")->text(), "1.541");
}

// The window opens at the design position when it fits the screen's free
// area, and is otherwise moved just enough to be seen whole. ctest runs this
// on the offscreen platform's default screen and on a small and a large one.
TEST_F(MainWindowTest, OpensWhereAllOfItIsVisible) {
    ShowAndActivate(window_);
    const QRect available = window_.screen()->availableGeometry();
    const QRect frame = window_.frameGeometry();
    // The window as it would lie at the design position, including its frame, since the frame has
    // to be visible too.
    const QRect atDesign(QPoint(376, 146), frame.size());
    if (available.contains(atDesign)) {
        EXPECT_EQ(frame.topLeft(), QPoint(376, 146));
        return;
    }
    // A frame larger than the free area cannot be seen whole, so this check is skipped for it and
    // the position below decides alone.
    if (frame.width() <= available.width() && frame.height() <= available.height()) {
        EXPECT_TRUE(available.contains(frame)) << "frame " << frame.x() << "," << frame.y();
    }
    // Moved only along the axis that did not fit, and only as far as needed.
    const int right = available.x() + available.width();
    const int bottom = available.y() + available.height();
    // With a frame 400 wide, a free area from 0 to 800 keeps x at 376, as 776 fits. One ending at
    // 640 moves it to 240. One ending at 320 would give -80, so the maximum holds it at 0 and the
    // left edge stays visible. The vertical axis works the same way.
    const int x = atDesign.x() + atDesign.width() <= right
                      ? 376
                      : std::max(available.x(), right - frame.width());
    const int y = atDesign.y() + atDesign.height() <= bottom
                      ? 146
                      : std::max(available.y(), bottom - frame.height());
    EXPECT_EQ(frame.topLeft(), QPoint(x, y));
}

// Labels side by side read as two phrases, not one, and a button's text
// does not touch its edges, at every density (ctest runs this at the device
// pixel ratios of 120 and 144 DPI too).
TEST_F(MainWindowTest, NeighbouringTextsKeepAVisibleGap) {
    constexpr int MinimumGap = 4;  // device pixels
    const qreal ratio = window_.devicePixelRatioF();
    const struct {
        const char* left;
        const char* right;
    } neighbours[] = {
        {"Label2", "Label3"},         {"Label3", "Label12"},
        {"Label11", "Label10"},       {"Label6", "AirVolumeEdit"},
        {"Label7", "CorrectionEdit"}, {"Label8", "ConversionFactorEdit"},
        {"Label1", "SaveButton"},
    };
    for (const auto& [left, right] : neighbours) {
        auto* label = Find<QLabel>(window_, left);
        // Uses the width of the text and not of the label, whose box may be wider than what is
        // seen.
        const int textRight =
            label->x() + QFontMetrics(label->font()).horizontalAdvance(label->text());
        const QWidget* next = Find<QWidget>(window_, right);
        // The gap is converted to device pixels: 3 logical pixels are too few at ratio 1 but
        // enough at 1.5, where they make 4.5.
        EXPECT_GE((next->x() - textRight) * ratio, MinimumGap) << left << " and " << right;
    }
    for (const char* name : {"SaveButton", "OpenButton", "CalculateButton"}) {
        auto* button = Find<QToolButton>(window_, name);
        const int text = QFontMetrics(button->font()).horizontalAdvance(button->text());
        // The text is taken as centred, so half of the free width lies on each side: 90 wide with
        // a text of 80 leaves 5.
        EXPECT_GE((button->width() - text) / 2.0 * ratio, MinimumGap) << name;
    }
}

// The Description box keeps all four edges of its frame on screen at every
// scale factor: each edge shows as a line darker than both the window and the
// box's white inside (ctest runs this at 1.25 and 1.5 too).
TEST_F(MainWindowTest, TheDescriptionBoxShowsAllFourEdges) {
    ShowAndActivate(window_);
    QWidget* memo = Find<QWidget>(window_, "ConfigurationMemo");
    // The picture is in device pixels and carries its ratio, so the memo's logical geometry has to
    // be multiplied before pixels are looked up.
    const QImage picture = window_.grab().toImage();
    const qreal ratio = picture.devicePixelRatio();
    const QRect box(QPointF(memo->geometry().topLeft()).toPoint() * ratio,
                    memo->geometry().size() * ratio);
    // The darkest pixel across the band of device pixels at one edge, at
    // each step along it; the edge is there when every step has a dark one.
    const auto edgeShows = [&](bool horizontal, int at) {
        const int length = horizontal ? box.width() : box.height();
        // Leaves out three steps at both ends, where the adjoining edges meet this one and their
        // dark pixels could hide a gap.
        for (int step = 3; step < length - 3; ++step) {
            int darkest = 255;
            // Looks two pixels to either side, because scaling the box rounds: at ratio 1.25 an
            // edge at 10 falls on 12.5, and the line may be drawn next to the computed position.
            for (int across = at - 2; across <= at + 2; ++across) {
                const QPoint pixel =
                    horizontal ? QPoint(box.x() + step, across) : QPoint(across, box.y() + step);
                // Pixels outside the picture count for nothing. If a whole band lies outside, the
                // darkest value stays 255 and the edge is reported as not shown.
                if (!picture.rect().contains(pixel)) continue;
                darkest = std::min(darkest, qGray(picture.pixel(pixel)));
            }
            // Grey runs from 0 for black to 255 for white. A single step without a pixel of 200 or
            // darker fails the edge, so a broken line does not pass.
            if (darkest > 200) return false;
        }
        return true;
    };
    EXPECT_TRUE(edgeShows(true, box.top())) << "top, ratio " << ratio;
    EXPECT_TRUE(edgeShows(true, box.bottom())) << "bottom, ratio " << ratio;
    EXPECT_TRUE(edgeShows(false, box.left())) << "left, ratio " << ratio;
    EXPECT_TRUE(edgeShows(false, box.right())) << "right, ratio " << ratio;
}

}  // namespace
