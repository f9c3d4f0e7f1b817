// The result fields as they are drawn, on a light and on a dark palette.
#include "application/palette.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>
#include <functional>
#include <map>

#include "application/main_window.h"
#include "gui_test_support.h"

namespace {

// A dark desktop theme, as Fusion with a "darker" colour scheme gives it.
QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

QPalette LightPalette() {
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
    light.setColor(QPalette::WindowText, Qt::black);
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::Text, Qt::black);
    light.setColor(QPalette::Button, QColor(0xef, 0xef, 0xef));
    light.setColor(QPalette::ButtonText, Qt::black);
    return light;
}

// What a field shows, read from the grabbed window: its background (the
// commonest colour inside its frame) and its text (the colour inside that
// differs most from the background).
struct Drawn {
    QColor background;
    QColor text;
};

Drawn DrawnColours(const QImage& window, const QLineEdit& field) {
    const qreal ratio = window.devicePixelRatio();
    const QRect inside = QRect(field.geometry().topLeft() * ratio, field.geometry().size() * ratio)
                             .adjusted(3, 3, -3, -3);
    std::map<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[window.pixel(x, y)];
    }
    QRgb background = 0;
    int most = 0;
    for (const auto& [colour, count] : counts) {
        if (count > most) std::tie(background, most) = std::pair{colour, count};
    }
    Drawn drawn{QColor(background), QColor(background)};
    for (const auto& [colour, count] : counts) {
        if (radon::ContrastRatio(QColor(colour), drawn.background) >
            radon::ContrastRatio(drawn.text, drawn.background)) {
            drawn.text = QColor(colour);
        }
    }
    return drawn;
}

class ResultPaletteTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        before_ = QApplication::palette();
        QApplication::setPalette(GetParam() ? DarkPalette() : LightPalette());
    }
    void TearDown() override { QApplication::setPalette(before_); }

private:
    QPalette before_;
};

// Light: the design's silver, bold, black text. Dark: the silver stays, and
// the text on it is still readable (at least 4.5 : 1).
TEST_P(ResultPaletteTest, ResultsAreReadable) {
    TMainWindow window;
    ShowAndActivate(window);
    const QImage picture = window.grab().toImage();
    for (const char* name : {"ConversionFactorEdit", "WaterConcentrationEdit"}) {
        const auto* field = window.findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(field, nullptr) << name;
        EXPECT_TRUE(field->font().bold()) << name;
        const Drawn drawn = DrawnColours(picture, *field);
        EXPECT_EQ(drawn.background, QColor(192, 192, 192))
            << name << " " << drawn.background.name().toStdString();
        EXPECT_GE(radon::ContrastRatio(drawn.text, drawn.background), radon::MinimumTextContrast)
            << name << ": " << drawn.text.name().toStdString() << " on "
            << drawn.background.name().toStdString();
    }
}

// A theme switched while the program runs reaches the results too, and they
// keep their silver, however the switch reaches the program: a new
// application palette, a new style, a style sheet, or a theme tool doing all
// of it (qt6ct sets the palette, the style and the style sheet in turn).
TEST_P(ResultPaletteTest, ResultsFollowAThemeChangedWhileRunning) {
    const QPalette other = GetParam() ? LightPalette() : DarkPalette();
    const struct {
        const char* name;
        std::function<void()> change;
    } routes[] = {
        {"palette", [&] { QApplication::setPalette(other); }},
        {"style", [] { QApplication::setStyle(QStringLiteral("Windows")); }},
        {"style sheet", [] { qApp->setStyleSheet(QStringLiteral("QToolTip { color: black; }")); }},
        {"palette, style and style sheet",
         [&] {
             QApplication::setPalette(other);
             QApplication::setStyle(QStringLiteral("Fusion"));
             qApp->setStyleSheet(QString());
         }},
    };
    for (const auto& route : routes) {
        TMainWindow window;
        ShowAndActivate(window);
        route.change();
        QApplication::processEvents();
        const QImage picture = window.grab().toImage();
        for (const char* name : {"ConversionFactorEdit", "WaterConcentrationEdit"}) {
            const Drawn drawn =
                DrawnColours(picture, *window.findChild<QLineEdit*>(QString::fromLatin1(name)));
            EXPECT_EQ(drawn.background, QColor(192, 192, 192))
                << route.name << ", " << name << ": " << drawn.background.name().toStdString();
            EXPECT_GE(radon::ContrastRatio(drawn.text, drawn.background),
                      radon::MinimumTextContrast)
                << route.name << ", " << name << ": " << drawn.text.name().toStdString() << " on "
                << drawn.background.name().toStdString();
        }
        qApp->setStyleSheet(QString());
        QApplication::setPalette(GetParam() ? DarkPalette() : LightPalette());
    }
}

INSTANTIATE_TEST_SUITE_P(Palettes, ResultPaletteTest, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "Dark" : "Light"; });

TEST(ContrastRatio, FollowsTheWcagFormula) {
    EXPECT_NEAR(radon::ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(radon::ContrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(radon::ContrastRatio(Qt::white, QColor(192, 192, 192)), 1.82, 0.01);
    EXPECT_NEAR(radon::ContrastRatio(Qt::black, QColor(192, 192, 192)), 11.54, 0.01);
    EXPECT_NEAR(radon::ContrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
}

}  // namespace
