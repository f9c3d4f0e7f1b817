#pragma once

#include <QString>

class QWidget;

// What the sample-sheet window tells about itself: what a sheet holds (its
// required and optional columns, from the core's column table), shown in
// the empty window and in its Help menu; and the About box with the version.

// "A sample sheet is a CSV file … Ctrl+O or drop a file here."
QString SheetHelpText();

// The About box over `owner`: the window's name, the program and its
// version.
void ShowAboutSheets(QWidget* owner);
