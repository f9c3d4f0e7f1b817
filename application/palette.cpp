#include "application/palette.h"

#include <QLineEdit>
#include <QPalette>
#include <QVariant>
#include <cmath>

namespace radon {

namespace {

// The relative luminance of an sRGB colour.
double Luminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

}  // namespace

double ContrastRatio(const QColor& first, const QColor& second) {
    const double a = Luminance(first);
    const double b = Luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

void KeepResultReadable(QLineEdit& result) {
    QPalette palette = result.palette();
    // The background the form gave the field, noted at the first call (at
    // start-up) and set again on every later one: a theme tool may hand the
    // program a palette, a style and a style sheet in turn, and a field that
    // takes the new background looks like one to type into.
    static constexpr const char* DesignedBase = "radonDesignedBase";
    if (!result.property(DesignedBase).isValid()) {
        result.setProperty(DesignedBase, palette.color(QPalette::Active, QPalette::Base));
    }
    const auto designedBase = result.property(DesignedBase).value<QColor>();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, designedBase);
        const QColor background = designedBase;
        // What the palette around the field would give it, not what an
        // earlier call set.
        const QColor text = result.parentWidget() != nullptr
                                ? result.parentWidget()->palette().color(group, QPalette::Text)
                                : palette.color(group, QPalette::Text);
        palette.setColor(
            group, QPalette::Text,
            ContrastRatio(text, background) >= MinimumTextContrast ? text : QColor(Qt::black));
    }
    result.setPalette(palette);
}

}  // namespace radon
