// Start-up: the floating-point model, the application object with its title
// and icon, the one main window, then the event loop until that window closes.
#include <QApplication>
#include <QIcon>

#include "application/application_title.h"
#include "application/main_window.h"
#include "calculation/extended.h"

int main(int argc, char* argv[]) {
    radon::SetFloatingPointModel();

    QApplication application(argc, argv);
    radon::SetApplicationTitle(radon::ApplicationTitle(QApplication::applicationFilePath()));
    QApplication::setWindowIcon(QIcon(QString::fromLatin1(MainIconResource)));
    // Task bars match the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(RADON_APP_ID));

    TMainWindow MainWindow;
    MainWindow.show();
    return QApplication::exec();
}
