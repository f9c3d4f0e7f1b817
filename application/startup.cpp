#include "application/startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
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

CommandLine ReadCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Radon concentration of water from a radon monitor's reading."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption sheets(
        QStringLiteral("sheets"),
        QStringLiteral("Open the sample-sheet window instead, with SHEET.csv when it is given."));
    parser.addOption(sheets);
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("A configuration file to open, as OPEN does."),
                                 QStringLiteral("[FILE.wsa]"));
    parser.process(arguments);
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        const QString message = QGuiApplication::applicationName() +
                                QStringLiteral(": only one file can be opened at a time\n");
        std::fputs(message.toLocal8Bit().constData(), stderr);
        std::exit(EXIT_FAILURE);
    }
    return {files.value(0), parser.isSet(sheets)};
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

bool AsksForHelpOrVersion(int argc, const char* const argv[]) {
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument == "--") return false;  // what follows are file names
        for (const std::string_view option :
             {"-h", "--help", "--help-all", "-?", "-v", "--version"}) {
            if (argument == option) return true;
        }
    }
    return false;
}

void JoinWorkerThreads() { QThreadPool::globalInstance()->waitForDone(); }

int RunProgram(int& argc, char* argv[], const std::function<void(QWidget&)>& shown) {
    PrepareProcess();
    if (AsksForHelpOrVersion(argc, argv)) {
        // Over SSH or in a script there may be no display, and the widgets'
        // application object cannot start without one: help and version come
        // from a core application object, which needs none, and end here.
        const QCoreApplication application(argc, argv);
        SetApplicationTitle(ApplicationTitle(QCoreApplication::applicationFilePath()));
        QCoreApplication::setApplicationVersion(QStringLiteral(RADON_VERSION));
        ReadCommandLine(QCoreApplication::arguments());
    }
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
        TSheetWindow sheetWindow;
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
