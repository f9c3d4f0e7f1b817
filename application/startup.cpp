#include "application/startup.h"

#include <QApplication>
#include <QIcon>
#include <csignal>

#include "application/accessibility.h"
#include "application/application_title.h"
#include "application/main_window.h"

namespace radon {

void PrepareProcess() {
    // A file-size limit must end a save with its message, not end the
    // program and the unsaved work in its window.
    std::signal(SIGXFSZ, SIG_IGN);
}

void PrepareApplication() {
    SetApplicationTitle(ApplicationTitle(QApplication::applicationFilePath()));
    QApplication::setWindowIcon(QIcon(QString::fromLatin1(MainIconResource)));
    // Task bars match the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(RADON_APP_ID));
    InstallAccessibility();
}

int RunProgram(int& argc, char* argv[], const std::function<void(QWidget&)>& shown) {
    PrepareProcess();
    QApplication application(argc, argv);
    PrepareApplication();

    TMainWindow MainWindow;
    MainWindow.show();
    if (shown) shown(MainWindow);
    return QApplication::exec();
}

}  // namespace radon
