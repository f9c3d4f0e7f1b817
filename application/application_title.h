#pragma once

#include <QString>

namespace radon {

// The application's title, derived from the program file's name: the name
// without its folder, cut before its first "." (so every extension goes), with
// every character after the first in lower case. The first character stays as
// it is.
//   "MYCALC.EXE" -> "Mycalc"     "/usr/bin/radon-in-water" -> "radon-in-water"
//   "a.b.c" -> "a"               "RnWater" -> "Rnwater"
QString ApplicationTitle(const QString& programFilePath);

// Makes `title` the toolkit's application display name, which the error
// report shows as its caption. It is set as the application name, from which
// the display name follows: an explicitly set display name would also be
// appended to every window title on Linux desktops, and the main window's
// caption must stay exactly as designed.
void SetApplicationTitle(const QString& title);

}  // namespace radon
