#pragma once

namespace radon {

// Everything start-up does between creating the application object and
// creating the main window: the title from the program file's name, the
// application icon and the desktop entry the window belongs to.
void PrepareApplication();

}  // namespace radon
