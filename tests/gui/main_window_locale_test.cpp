// The window under a German locale: every number text of the window uses the
// decimal comma. The locale must be in place before the toolkit reads it, so
// this program has its own entry point.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "application/main_window.h"
#include "application/startup.h"
#include "gui_test_support.h"

namespace {

QLineEdit* Edit(const QWidget& window, const char* name) {
    return window.findChild<QLineEdit*>(QString::fromLatin1(name));
}

TEST(GermanLocale, NumbersUseTheDecimalComma) {
    TMainWindow window;
    ModalAnswerer modals;
    ASSERT_EQ(window.DecimalSeparator(), ',');
    Edit(window, "WaterTemperatureEdit")->setText("0");
    Edit(window, "AirConcentrationEdit")->setText("2000,5");
    ClickCommand(window.findChild<QToolButton*>("CalculateButton"));
    EXPECT_EQ(Edit(window, "ConversionFactorEdit")->text(), "1,825");
    EXPECT_EQ(Edit(window, "WaterConcentrationEdit")->text(), "3,651");

    // A point is now no separator at all.
    Edit(window, "AirConcentrationEdit")->setText("2000.5");
    SeenMessageBox seen;
    modals.ExpectMessageBox(seen, Qt::Key_Return);
    ClickCommand(window.findChild<QToolButton*>("CalculateButton"));
    EXPECT_EQ(seen.text, Shown(radon::expected::InvalidNumber("2000.5")));
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LC_ALL", "de_DE.UTF-8");
    qputenv("LANG", "de_DE.UTF-8");
    radon::PrepareProcess();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
