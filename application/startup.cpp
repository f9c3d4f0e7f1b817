#include "application/startup.h"

#include <QApplication>
#include <QIcon>

#include "application/application_title.h"
#include "application/main_window.h"
#include "calculation/extended.h"

namespace radon {

void PrepareApplication() {
    SetApplicationTitle(ApplicationTitle(QApplication::applicationFilePath()));
    QApplication::setWindowIcon(QIcon(QString::fromLatin1(MainIconResource)));
    // Task bars match the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(RADON_APP_ID));
}

int RunProgram(int& argc, char* argv[], const std::function<void(QWidget&)>& shown) {
    SetFloatingPointModel();
    QApplication application(argc, argv);
    PrepareApplication();

    TMainWindow MainWindow;
    MainWindow.show();
    if (shown) shown(MainWindow);
    return QApplication::exec();
}

}  // namespace radon
