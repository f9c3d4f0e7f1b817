#include "application/form_scaling.h"

#include <QFontMetrics>
#include <QWidget>
#include <cmath>
#include <cstdint>

namespace radon {

namespace {

constexpr qreal PointsPerInch = 72;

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

QPoint PlaceOnScreen(const QRect& frame, const QRect& available) {
    const auto place = [](int start, int length, int areaStart, int areaLength) {
        if (start + length > areaStart + areaLength) start = areaStart + areaLength - length;
        return start < areaStart ? areaStart : start;
    };
    return {place(frame.x(), frame.width(), available.x(), available.width()),
            place(frame.y(), frame.height(), available.y(), available.height())};
}

int TextHeight(const QFont& font) { return QFontMetrics(font).height(); }

void ScaleForm(QWidget& form, int screenDpi, const std::function<int(const QFont&)>& textHeight,
               qreal devicePixelRatio) {
    const auto designHeight = [](const QWidget& widget) {
        return widget.property(DesignPixelHeightProperty).toInt();
    };
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    // Everything is worked out in device pixels, as the design's rule has it
    // at the screen's real density, and only then turned into the logical
    // pixels the toolkit lays out in.
    const auto logical = [ratio](const QRect& device) {
        const auto edge = [ratio](int value) {
            return static_cast<int>(std::lround(value / ratio));
        };
        const int left = edge(device.left());
        const int top = edge(device.top());
        return QRect(left, top, edge(device.x() + device.width()) - left,
                     edge(device.y() + device.height()) - top);
    };
    const auto withDevicePixelSize = [ratio, &form](QFont font, int pixelSize) {
        if (ratio == 1) return WithPixelSize(font, pixelSize);
        // A logical pixel size may be fractional; only a point size can say so.
        font.setPointSizeF(pixelSize / ratio * PointsPerInch / form.logicalDpiY());
        return font;
    };

    const int windowFontPixels = MulDiv(designHeight(form), screenDpi, DesignPixelsPerInch);
    const int m = textHeight(WithPixelSize(form.font(), windowFontPixels));
    form.setFont(withDevicePixelSize(form.font(), windowFontPixels));

    const bool scaled = m != DesignTextHeight;
    for (QWidget* child : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect device =
            scaled ? ScaleEdges(child->geometry(), m, DesignTextHeight) : child->geometry();
        child->setGeometry(logical(device));
        if (const int height = designHeight(*child); height > 0) {
            child->setFont(withDevicePixelSize(child->font(), MulDiv(height, m, DesignTextHeight)));
        }
    }
    const QSize client = scaled ? QSize(MulDiv(form.width(), m, DesignTextHeight),
                                        MulDiv(form.height(), m, DesignTextHeight))
                                : form.size();
    form.resize(logical(QRect(QPoint(0, 0), client)).size());
}

}  // namespace radon
