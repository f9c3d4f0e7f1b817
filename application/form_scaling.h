#pragma once

#include <QFont>
#include <QMargins>
#include <QRect>
#include <functional>

class QWidget;

namespace radon {

// The form was designed at 120 pixels per inch with a window font whose text
// height ("0") was 16 pixels.
inline constexpr int DesignPixelsPerInch = 120;
inline constexpr int DesignTextHeight = 16;

// number * numerator / denominator, rounded to the nearest integer, halves
// away from zero: the rounding every scaled edge and font height uses.
int MulDiv(int number, int numerator, int denominator);

// A rectangle scaled edge by edge: left, top, right and bottom are each scaled
// and the width and height follow from them, so that neighbouring controls
// keep sharing their edges.
QRect ScaleEdges(const QRect& rect, int numerator, int denominator);

// The dynamic property of the form, and of each control with a font of its
// own, that holds the font's character height in design pixels (a form
// description stores fonts in points only).
inline constexpr const char* DesignPixelHeightProperty = "designPixelHeight";

// Fits the window to the screen, in two steps, in device pixels:
//   1. the window font's pixel height is its design height scaled by
//      screenDpi / 120, screenDpi being the screen's physical density (the
//      toolkit's logical DPI times its device pixel ratio);
//   2. M = textHeight(window font at that pixel height); when M differs from
//      16, every child's edges, the client area and the font height of every
//      child with a font of its own scale by M / 16.
// The device-pixel results are then divided by `devicePixelRatio`, edge by
// edge and rounded, into the logical pixels widgets are placed in, so that
// on a screen the toolkit scales (Qt 6 keeps X11's logical DPI at 96 and
// scales by the ratio) the window has the design's size in device pixels.
// Children without a font of their own follow the window font. At 120 pixels
// per inch with M = 16 and a ratio of 1 everything stays as designed.
//
// `room` is the largest client area, in device pixels, the screen leaves the
// window once its frame is counted. Where the form scaled for the screen
// would not fit it, the window font's pixel height is taken one pixel lower
// at a time, M measured again, until the form fits; never lower than the
// height at 96 pixels per inch, the size the window has on a plain screen.
// An empty room sets no bound.
//
// The design (each child's geometry and the client size) is recorded on the
// form the first time, and every later call scales from it again, so that
// the window can be fitted anew once its frame is known.
void ScaleForm(QWidget& form, int screenDpi, const std::function<int(const QFont&)>& textHeight,
               qreal devicePixelRatio = 1, QSize room = {});

// Where a window whose outer frame is `frame` goes so that all of it is on
// `available` (a screen's area without panels): where it is when it fits;
// otherwise moved just enough, along each axis, that its right and bottom
// edges come inside, and then its left and top edges (a window larger than
// the screen keeps its title bar and top-left corner reachable).
//   ({376,146 426x570}, {0,0 1366x738}) -> 376,146 moved up to 376,168
QPoint PlaceOnScreen(const QRect& frame, const QRect& available);

// The device pixels that are certainly part of a logical area when the
// toolkit scales by `ratio` (it rounds a screen's device size to logical
// pixels, so the far edges may lie up to half a logical pixel further out
// than the device has): near edges rounded up, far edges down.
QRect DeviceArea(const QRect& logical, qreal ratio);

// A frame's margins in device pixels: the toolkit rounds the window
// manager's device margins to logical ones, so a margin is taken as the
// largest it can have been.
QMargins DeviceMargins(const QMargins& logical, qreal ratio);

// The largest client area, in device pixels, that leaves a window's whole
// frame on `available` (logical, as the screen reports it).
QSize ClientRoom(const QRect& available, const QMargins& frameMargins, qreal ratio);

// PlaceOnScreen for a window the toolkit scales by `ratio`, worked out in
// device pixels with the frame counted whole: `frame` and `client` are the
// window's outer and client geometry, `available` the screen's free area,
// all in logical pixels. Returns the frame's new logical top-left; a window
// moved up or left is rounded up or left, one moved down or right the other
// way, so that the rounding never puts an edge back outside. With a ratio of
// 1 this is PlaceOnScreen.
QPoint PlaceFrameOnScreen(const QRect& frame, const QRect& client, const QRect& available,
                          qreal ratio);

// Fits a dialog about to be shown over `owner`'s window to the screen's free
// area as the window is fitted: no larger than that area leaves it once a
// frame like the window's is counted (its least size lowered to that, so the
// toolkit does not enlarge it again), centred over the window where that
// fits and otherwise moved just enough that all of it shows. A dialog the
// user has resized keeps its size where it fits.
void FitDialogToScreen(QWidget& dialog, const QWidget& owner);

// M for a font: the height of the text "0", ascent plus descent.
int TextHeight(const QFont& font);

}  // namespace radon
