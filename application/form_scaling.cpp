/*
 * Scales a form from its recorded design to a screen's density, and places windows within the
 * screen's available area. ScaleForm picks a window font size in device pixels, measures its text
 * height and scales the recorded rectangles by that height over DesignTextHeight, converting to
 * logical pixels last. The design stays in dynamic properties on the widgets, so repeated calls
 * start from it and rounding never accumulates. PlaceFrameOnScreen also works in device pixels,
 * while FitDialogToScreen stays in logical ones; both leave the final position to PlaceOnScreen.
 */
#include "application/form_scaling.h"

#include <QFontMetrics>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace radon {

namespace {

constexpr qreal PointsPerInch = 72;
// A plain screen's density: the window is never made smaller than it is there.
constexpr int PlainScreenDpi = 96;
// Where the form keeps its design, so that it can be scaled again from it.
constexpr const char* DesignGeometryProperty = "designGeometry";
constexpr const char* DesignClientSizeProperty = "designClientSize";
// Products of whole pixels and a ratio such as 1.1 miss the whole number they
// stand for by a rounding error; that must not move an edge by a pixel.
constexpr qreal Slack = 1e-9;

// With the slack, 11.0000000001 gives 11 while 11.01 still gives 12.
int RoundedUp(qreal value) { return static_cast<int>(std::ceil(value - Slack)); }
int RoundedDown(qreal value) { return static_cast<int>(std::floor(value + Slack)); }
int Rounded(qreal value) { return static_cast<int>(std::lround(value)); }

QFont WithPixelSize(QFont font, int pixelSize) {
    // Qt refuses pixel sizes of zero or less, so the smallest is 1.
    font.setPixelSize(pixelSize > 0 ? pixelSize : 1);
    return font;
}

}  // namespace

// Rounds to nearest with halves away from zero, taking the sign apart first: 5 * 3 / 2 gives (30 +
// 2) / 4 = 8, and -5 gives -8. The product is 64-bit so that it cannot overflow an int; the
// denominator must not be zero.
int MulDiv(int number, int numerator, int denominator) {
    const std::int64_t product = std::int64_t{number} * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t magnitude = product < 0 ? -product : product;
    const std::int64_t divisor = denominator < 0 ? -std::int64_t{denominator} : denominator;
    const std::int64_t rounded = (2 * magnitude + divisor) / (2 * divisor);
    return static_cast<int>(negative ? -rounded : rounded);
}

// Scales edges, not sizes, so rectangles that touch still touch. At 3/2, x 1 and width 1 become
// left 2 and right 3, and a neighbour starting at 2 also starts at 3; a width scaled alone would
// round to 2 and overlap it.
QRect ScaleEdges(const QRect& rect, int numerator, int denominator) {
    const int left = MulDiv(rect.x(), numerator, denominator);
    const int top = MulDiv(rect.y(), numerator, denominator);
    const int right = MulDiv(rect.x() + rect.width(), numerator, denominator);
    const int bottom = MulDiv(rect.y() + rect.height(), numerator, denominator);
    return QRect(left, top, right - left, bottom - top);
}

QPoint PlaceOnScreen(const QRect& frame, const QRect& available) {
    const auto place = [](int start, int length, int areaStart, int areaLength) {
        // The far edge is corrected first and the near edge last, so a window too large for the
        // area keeps its top left corner in view: start 50, length 120 in 0 to 100 goes to -20,
        // then 0.
        if (start + length > areaStart + areaLength) start = areaStart + areaLength - length;
        return start < areaStart ? areaStart : start;
    };
    return {place(frame.x(), frame.width(), available.x(), available.width()),
            place(frame.y(), frame.height(), available.y(), available.height())};
}

int TextHeight(const QFont& font) { return QFontMetrics(font).height(); }

// Rounds inward, leaving out device pixels only partly covered: x 1, width 3 at ratio 1.5 spans
// 1.5 to 6 and gives left 2, width 4.
QRect DeviceArea(const QRect& logical, qreal ratio) {
    const int left = RoundedUp(logical.x() * ratio);
    const int top = RoundedUp(logical.y() * ratio);
    return QRect(left, top, RoundedDown((logical.x() + logical.width()) * ratio) - left,
                 RoundedDown((logical.y() + logical.height()) * ratio) - top);
}

// Rounds up, so the frame is never taken for thinner than it is.
QMargins DeviceMargins(const QMargins& logical, qreal ratio) {
    return QMargins(RoundedUp(logical.left() * ratio), RoundedUp(logical.top() * ratio),
                    RoundedUp(logical.right() * ratio), RoundedUp(logical.bottom() * ratio));
}

QSize ClientRoom(const QRect& available, const QMargins& frameMargins, qreal ratio) {
    const QRect area = DeviceArea(available, ratio);
    const QMargins margins = DeviceMargins(frameMargins, ratio);
    // A frame larger than the area leaves zero room, not a negative size, which would count as
    // invalid and so as no limit in ScaleForm.
    return QSize(area.width() - margins.left() - margins.right(),
                 area.height() - margins.top() - margins.bottom())
        .expandedTo(QSize(0, 0));
}

QPoint PlaceFrameOnScreen(const QRect& frame, const QRect& client, const QRect& available,
                          qreal ratio) {
    const QMargins margins =
        DeviceMargins(QMargins(client.x() - frame.x(), client.y() - frame.y(),
                               frame.x() + frame.width() - client.x() - client.width(),
                               frame.y() + frame.height() - client.y() - client.height()),
                      ratio);
    // Client size and margins are rounded separately, as the frame is made of whole device pixels
    // around a whole client.
    const QRect device(QPoint(Rounded(frame.x() * ratio), Rounded(frame.y() * ratio)),
                       QSize(Rounded(client.width() * ratio) + margins.left() + margins.right(),
                             Rounded(client.height() * ratio) + margins.top() + margins.bottom()));
    const QPoint place = PlaceOnScreen(device, DeviceArea(available, ratio));
    const auto axis = [ratio](int logicalNow, int deviceNow, int devicePlace) {
        // An axis that needs no move keeps its exact logical value. A moved one rounds on in the
        // direction of the move, so it doesn't stop short: at ratio 1.5, moving down to 100 gives
        // 66 (device 99), as 67 would be 100.5.
        if (devicePlace == deviceNow) return logicalNow;
        return devicePlace < deviceNow ? RoundedDown(devicePlace / ratio)
                                       : RoundedUp(devicePlace / ratio);
    };
    return {axis(frame.x(), device.x(), place.x()), axis(frame.y(), device.y(), place.y())};
}

void ScaleForm(QWidget& form, int screenDpi, const std::function<int(const QFont&)>& textHeight,
               qreal devicePixelRatio, QSize room) {
    const auto designHeight = [](const QWidget& widget) {
        return widget.property(DesignPixelHeightProperty).toInt();
    };
    const QList<QWidget*> children = form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // The first call must come before anything else changes the layout, since it records the
    // current geometry as the design. Later calls find the property and leave the record alone.
    if (!form.property(DesignClientSizeProperty).isValid()) {
        form.setProperty(DesignClientSizeProperty, form.size());
        for (QWidget* child : children)
            child->setProperty(DesignGeometryProperty, child->geometry());
    }
    const QSize designClient = form.property(DesignClientSizeProperty).toSize();

    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    // Everything is worked out in device pixels, as the design's rule has it
    // at the screen's real density, and only then turned into the logical
    // pixels the toolkit lays out in.
    const auto logical = [ratio](const QRect& device) {
        // Edges are converted one by one, for the same reason as in ScaleEdges.
        const auto edge = [ratio](int value) { return Rounded(value / ratio); };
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
    const auto client = [&designClient](int m) {
        return m == DesignTextHeight ? designClient
                                     : QSize(MulDiv(designClient.width(), m, DesignTextHeight),
                                             MulDiv(designClient.height(), m, DesignTextHeight));
    };
    // The size the window is shown at: its logical size as the toolkit turns
    // it back into device pixels.
    const auto fits = [&](int m) {
        // An invalid room means no limit.
        if (!room.isValid()) return true;
        const QSize shown = logical(QRect(QPoint(0, 0), client(m))).size();
        // Tested after the round trip, which can add a pixel: 100 at ratio 1.5 becomes 67 logical,
        // and that is 101 on the device.
        return Rounded(shown.width() * ratio) <= room.width() &&
               Rounded(shown.height() * ratio) <= room.height();
    };

    int windowFontPixels = MulDiv(designHeight(form), screenDpi, DesignPixelsPerInch);
    // Never above the starting size, so a screen below the plain density isn't shrunk further.
    const int smallest =
        std::min(windowFontPixels, MulDiv(designHeight(form), PlainScreenDpi, DesignPixelsPerInch));
    int m = textHeight(WithPixelSize(form.font(), windowFontPixels));
    // The text height is measured anew at each step because it need not follow the pixel size
    // evenly. At the smallest size the loop ends even if the form still doesn't fit.
    while (!fits(m) && windowFontPixels > smallest) {
        --windowFontPixels;
        m = textHeight(WithPixelSize(form.font(), windowFontPixels));
    }
    form.setFont(withDevicePixelSize(form.font(), windowFontPixels));

    const bool scaled = m != DesignTextHeight;
    for (QWidget* child : children) {
        // Widgets added after the form was laid out are not the form's.
        const QVariant recorded = child->property(DesignGeometryProperty);
        if (!recorded.isValid()) continue;
        const QRect design = recorded.toRect();
        child->setGeometry(logical(scaled ? ScaleEdges(design, m, DesignTextHeight) : design));
        // A child without a design height reads as 0 and keeps the font it has.
        if (const int height = designHeight(*child); height > 0) {
            child->setFont(withDevicePixelSize(child->font(), MulDiv(height, m, DesignTextHeight)));
        }
    }
    // The same size that fits() tested for this m.
    form.resize(logical(QRect(QPoint(0, 0), client(m))).size());
}

void FitDialogToScreen(QWidget& dialog, const QWidget& owner) {
    const QWidget* window = owner.window();
    const QScreen* screen = window->screen();
    if (screen == nullptr) return;
    const QRect available = screen->availableGeometry();
    // The dialog's own frame is not known before it is shown; the window
    // manager gives it one like the window's.
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    const QSize room = available.marginsRemoved(margins).size();
    // Polishing applies the style and fonts that the size hint depends on.
    dialog.ensurePolished();
    // A size set explicitly wins over the hint.
    const QSize wanted = dialog.testAttribute(Qt::WA_Resized) ? dialog.size() : dialog.sizeHint();
    const QSize size = wanted.boundedTo(room);
    // The minimum is lowered first, since resize() would otherwise be held to a larger one.
    dialog.setMinimumSize(dialog.minimumSizeHint().boundedTo(size));
    dialog.resize(size);
    QRect placed(QPoint(), size.grownBy(margins));
    placed.moveCenter(frame.center());
    // For a window, move() places the frame, hence the margins added to the size.
    dialog.move(PlaceOnScreen(placed, available));
}

}  // namespace radon
