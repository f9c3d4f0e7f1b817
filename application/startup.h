#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

class TMainWindow;

namespace radon {

// What start-up sets for the whole process before the application object
// exists: SIGXFSZ ignored, so that a file-size limit fails a save with an
// error instead of killing the program. (The arithmetic needs no setting: the
// extended format is computed in software, the same on every processor.)
void PrepareProcess();

// Everything start-up does between creating the application object and
// creating the main window: the title from the program file's name, the
// application icon, the desktop entry the window belongs to, the
// accessible interface of the single-line fields, and on a Wayland
// compositor without a seat, fields that do not ask it for one.
void PrepareApplication();

// What the command line asks for: `radon-in-water [FILE.wsa]` the
// calculator, with that file; `radon-in-water --sheets [SHEET.csv]` the
// sample-sheet window, with that sheet. `file` is empty when none is named. --help and --version
// (and -h, -v) print their text and end the process with 0; an unknown option or a second file
// prints what is wrong and the help text (the usage first) to standard error and ends it with 1,
// before any window opens. Needs an application object (a core one will do), with the title
// PrepareApplication sets.
struct CommandLine {
    QString file;
    bool sheets = false;
};
CommandLine ReadCommandLine(const QStringList& arguments);

// Loads `fileName` into `window` as OPEN does once the event loop runs, with
// the window already on screen: the same fields, and a failure reported in
// the same box over the window, which stays open. An empty name loads nothing.
void OpenAtStart(TMainWindow& window, const QString& fileName);

// Whether the command line is answered without a window: --help or
// --version (or -h, -v, -?, --help-all), an unknown option or a second file.
// Those are answered without a display.
bool AnswersWithoutAWindow(int argc, const char* const argv[]);

// Waits until every thread of Qt's global pool (where Qt scales and converts
// large images, as a report's chart is for a PDF) has finished its work and
// ended. Called before the application object goes, so that when the process
// ends only the main thread runs: a pool thread still ending then races the
// static destructors and the leak check AddressSanitizer makes at exit.
void JoinWorkerThreads();

// The WM_CLASS instance of the sample-sheet window's process, as its desktop
// entry's StartupWMClass names it.
inline constexpr char SheetWindowClass[] = "radon-in-water-sheets";

// The program from start to end, in this order: PrepareProcess, --help,
// --version and a wrong command line answered without a display, the
// application object, PrepareApplication, the command line, the main window
// from its form, shown, the file the command line names loaded into it, then
// the event loop until that window is closed, the windows (each joins its own
// worker) and then the pool's threads joined (JoinWorkerThreads). Returns the exit code, 0.
// `shown`, when given, is called with the main window right after it is
// shown; the start-up benchmark times the real start-up through it.
int RunProgram(int& argc, char* argv[], const std::function<void(QWidget&)>& shown = {});

}  // namespace radon
