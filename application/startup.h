#pragma once

#include <QWidget>
#include <functional>

namespace radon {

// What start-up sets for the whole process before the application object
// exists: SIGXFSZ ignored, so that a file-size limit fails a save with an
// error instead of killing the program. (The arithmetic needs no setting: the
// extended format is computed in software, the same on every processor.)
void PrepareProcess();

// Everything start-up does between creating the application object and
// creating the main window: the title from the program file's name, the
// application icon, the desktop entry the window belongs to, and the
// accessible interface of the single-line fields.
void PrepareApplication();

// The program from start to end, in this order: PrepareProcess, the
// application object, PrepareApplication, the main window from its form,
// then the event loop until that window is closed. Returns the exit code, 0.
// `shown`, when given, is called with the main window right after it is
// shown; the start-up benchmark times the real start-up through it.
int RunProgram(int& argc, char* argv[], const std::function<void(QWidget&)>& shown = {});

}  // namespace radon
