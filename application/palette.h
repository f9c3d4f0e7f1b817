#pragma once

#include <QColor>

class QLineEdit;

namespace radon {

// The contrast ratio of two colours as WCAG 2 defines it, from 1 (the same
// luminance) to 21 (black on white): (L1 + 0.05) / (L2 + 0.05), L1 the
// relative luminance of the lighter colour.
//   (#000000, #FFFFFF) -> 21     (#FFFFFF, #C0C0C0) -> 1.82     (#000000, #C0C0C0) -> 11.5
double ContrastRatio(const QColor& first, const QColor& second);

// The least contrast text needs against its background (WCAG AA).
inline constexpr double MinimumTextContrast = 4.5;

// Keeps a result field readable on its fixed silver background whatever the
// desktop's palette: its text takes the palette's text colour where that
// contrasts with the background at least MinimumTextContrast (any light
// palette), and black where it does not (a dark palette's light text).
// Applied again whenever the palette changes; the background stays the one
// the field had at the first call.
void KeepResultReadable(QLineEdit& result);

}  // namespace radon
