#include "application/startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QSettings>
#include <QThreadPool>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "application/accessibility.h"
#include "application/application_title.h"
#include "application/error_report.h"
#include "application/main_window.h"
#include "application/seatless_wayland.h"
#include "application/sheet_window.h"

namespace radon {

void PrepareProcess() {
    // A file-size limit must end a save with its message, not end the
    // program and the unsaved work in its window.
    std::signal(SIGXFSZ, SIG_IGN);
}

void PrepareApplication() {
    SetApplicationTitle(ApplicationTitle(QApplication::applicationFilePath()));
    QApplication::setWindowIcon(MainIcon());
    // Task bars match the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(RADON_APP_ID));
    InstallAccessibility();
    AvoidAskingAMissingSeat();
}

namespace {

// The program's options, for reading a command line and for its help.
struct Options {
    QCommandLineParser parser;
    QCommandLineOption sheets{
        QStringLiteral("sheets"),
        QStringLiteral("Open the sample-sheet window instead, with SHEET.csv when it is given.")};

    Options() {
        parser.setApplicationDescription(
            QStringLiteral("Radon concentration of water from a radon monitor's reading."));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOption(sheets);
        parser.addPositionalArgument(QStringLiteral("file"),
                                     QStringLiteral("A configuration file to open, as OPEN does."),
                                     QStringLiteral("[FILE.wsa]"));
    }
};

// What is wrong with the command line, empty when nothing is.
QString CommandLineError(Options& options, const QStringList& arguments) {
    if (!options.parser.parse(arguments)) return options.parser.errorText();
    if (options.parser.positionalArguments().size() > 1) {
        return QStringLiteral("only one file can be opened at a time");
    }
    return {};
}

// The command line as the program reads it once the toolkit has taken its
// own options out (-platform offscreen, -style Fusion, -name ...), for
// reading it before the toolkit starts: the options the toolkit documents,
// with the value each takes.
QStringList ArgumentsOf(int argc, const char* const argv[]) {
    static const QStringList WithValue = {
        QStringLiteral("platform"),      QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"), QStringLiteral("plugin"),
        QStringLiteral("qmljsdebugger"), QStringLiteral("qwindowgeometry"),
        QStringLiteral("qwindowicon"),   QStringLiteral("qwindowtitle"),
        QStringLiteral("session"),       QStringLiteral("display"),
        QStringLiteral("geometry"),      QStringLiteral("style"),
        QStringLiteral("stylesheet"),    QStringLiteral("name"),
        QStringLiteral("title"),         QStringLiteral("visual"),
        QStringLiteral("ncols"),         QStringLiteral("im"),
        QStringLiteral("inputstyle")};
    static const QStringList Flags = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                      QStringLiteral("cmap"),    QStringLiteral("nograb"),
                                      QStringLiteral("dograb"),  QStringLiteral("sync")};
    QStringList arguments;
    for (int index = 0; index < argc; ++index) {
        const QString argument = QString::fromLocal8Bit(argv[index]);
        if (argument == QStringLiteral("--")) {
            for (; index < argc; ++index) arguments << QString::fromLocal8Bit(argv[index]);
            break;
        }
        QString name = argument;
        if (index > 0 && name.startsWith(u'-')) {
            name.remove(0, name.startsWith(QStringLiteral("--")) ? 2 : 1);
            if (WithValue.contains(name.section(u'=', 0, 0))) {
                if (!name.contains(u'=')) ++index;  // its value follows
                continue;
            }
            if (Flags.contains(name)) continue;
        }
        arguments << argument;
    }
    return arguments;
}

}  // namespace

CommandLine ReadCommandLine(const QStringList& arguments) {
    Options options;
    if (const QString error = CommandLineError(options, arguments); !error.isEmpty()) {
        // What is wrong, then how the program is called.
        const QString message = QGuiApplication::applicationName() + QStringLiteral(": ") + error +
                                QStringLiteral("\n\n") + options.parser.helpText();
        std::fputs(message.toLocal8Bit().constData(), stderr);
        std::exit(EXIT_FAILURE);
    }
    // Help and version are printed here and end the program.
    options.parser.process(arguments);
    return {options.parser.positionalArguments().value(0), options.parser.isSet(options.sheets)};
}

void OpenAtStart(TMainWindow& window, const QString& fileName) {
    if (fileName.isEmpty()) return;
    // From the event loop, as OPEN runs, so that a failure's box has the
    // window on screen to belong to.
    QMetaObject::invokeMethod(
        &window,
        [&window, fileName] {
            RunCommand(&window, [&window, &fileName] { window.OpenConfigurationFile(fileName); });
        },
        Qt::QueuedConnection);
}

bool AnswersWithoutAWindow(int argc, const char* const argv[]) {
    Options options;
    const QStringList arguments = ArgumentsOf(argc, argv);
    if (!CommandLineError(options, arguments).isEmpty()) return true;
    for (const char* name : {"help", "help-all", "version"}) {
        if (options.parser.isSet(QString::fromLatin1(name))) return true;
    }
    return false;
}

void JoinWorkerThreads() { QThreadPool::globalInstance()->waitForDone(); }

bool AsksForSheets(int argc, const char* const argv[]) {
    Options options;
    return options.parser.parse(ArgumentsOf(argc, argv)) && options.parser.isSet(options.sheets);
}

int RunProgram(int& argc, char* argv[], const std::function<void(QWidget&)>& shown) {
    PrepareProcess();
    if (AnswersWithoutAWindow(argc, argv)) {
        // Over SSH or in a script there may be no display, and the widgets'
        // application object cannot start without one: help, version and
        // what is wrong with the command line come from a core application
        // object, which needs none, and end here.
        const QCoreApplication application(argc, argv);
        SetApplicationTitle(ApplicationTitle(QCoreApplication::applicationFilePath()));
        QCoreApplication::setApplicationVersion(QStringLiteral(RADON_VERSION));
        ReadCommandLine(ArgumentsOf(argc, argv));
    }
    // The sample-sheet window is an application of its own to a dock: on X11
    // its WM_CLASS instance names its own desktop entry (the toolkit reads
    // this when it creates the first window).
    if (AsksForSheets(argc, argv)) qputenv("RESOURCE_NAME", SheetWindowClass);
    QApplication application(argc, argv);
    // Made before the windows, so that it ends after them and before the
    // application object.
    const struct PoolJoined {
        PoolJoined() = default;
        PoolJoined(const PoolJoined&) = delete;
        PoolJoined& operator=(const PoolJoined&) = delete;
        ~PoolJoined() { JoinWorkerThreads(); }
    } poolJoined;
    PrepareApplication();
    QApplication::setApplicationVersion(QStringLiteral(RADON_VERSION));
    const CommandLine commandLine = ReadCommandLine(QApplication::arguments());
    if (commandLine.sheets) {
        // Task bars match the window to its own desktop entry and icon.
        QGuiApplication::setDesktopFileName(QStringLiteral(RADON_APP_ID ".SampleSheets"));
        QApplication::setWindowIcon(QIcon(QString::fromLatin1(SheetIconResource)));
        // The sheet window keeps its report's fields, the lab's file and the
        // last folder between runs, in the user's own settings
        // (~/.config/radon-in-water/sample-sheets.conf); the calculator keeps
        // nothing.
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                           QStringLiteral("radon-in-water"), QStringLiteral("sample-sheets"));
        TSheetWindow sheetWindow(nullptr, &settings);
        sheetWindow.show();
        if (!commandLine.file.isEmpty()) {
            QMetaObject::invokeMethod(
                &sheetWindow,
                [&sheetWindow, &commandLine] {
                    RunCommand(&sheetWindow, [&sheetWindow, &commandLine] {
                        sheetWindow.OpenSheet(commandLine.file);
                    });
                },
                Qt::QueuedConnection);
        }
        return QApplication::exec();
    }
    const QString& fileName = commandLine.file;

    TMainWindow MainWindow;
    MainWindow.show();
    OpenAtStart(MainWindow, fileName);
    if (shown) shown(MainWindow);
    return QApplication::exec();
}

}  // namespace radon
