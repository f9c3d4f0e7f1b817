#include "application/form_scaling.h"

#include <QFontMetrics>
#include <QWidget>
#include <cstdint>

namespace radon {

namespace {

QFont WithPixelSize(QFont font, int pixelSize) {
    font.setPixelSize(pixelSize > 0 ? pixelSize : 1);
    return font;
}

}  // namespace

int MulDiv(int number, int numerator, int denominator) {
    const std::int64_t product = std::int64_t{number} * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t magnitude = product < 0 ? -product : product;
    const std::int64_t divisor = denominator < 0 ? -std::int64_t{denominator} : denominator;
    const std::int64_t rounded = (2 * magnitude + divisor) / (2 * divisor);
    return static_cast<int>(negative ? -rounded : rounded);
}

QRect ScaleEdges(const QRect& rect, int numerator, int denominator) {
    const int left = MulDiv(rect.x(), numerator, denominator);
    const int top = MulDiv(rect.y(), numerator, denominator);
    const int right = MulDiv(rect.x() + rect.width(), numerator, denominator);
    const int bottom = MulDiv(rect.y() + rect.height(), numerator, denominator);
    return QRect(left, top, right - left, bottom - top);
}

int TextHeight(const QFont& font) { return QFontMetrics(font).height(); }

void ScaleForm(QWidget& form, int screenDpi, const std::function<int(const QFont&)>& textHeight) {
    const auto designHeight = [](const QWidget& widget) {
        return widget.property(DesignPixelHeightProperty).toInt();
    };
    form.setFont(
        WithPixelSize(form.font(), MulDiv(designHeight(form), screenDpi, DesignPixelsPerInch)));

    const int m = textHeight(form.font());
    const bool scaled = m != DesignTextHeight;
    for (QWidget* child : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (scaled) child->setGeometry(ScaleEdges(child->geometry(), m, DesignTextHeight));
        if (const int height = designHeight(*child); height > 0) {
            child->setFont(WithPixelSize(child->font(), MulDiv(height, m, DesignTextHeight)));
        }
    }
    if (scaled) {
        form.resize(MulDiv(form.width(), m, DesignTextHeight),
                    MulDiv(form.height(), m, DesignTextHeight));
    }
}

}  // namespace radon
