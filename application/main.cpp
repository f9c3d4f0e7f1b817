// Start-up: the floating-point model, the application object with its title
// and icon, the one main window, then the event loop until that window closes.
#include <QApplication>

#include "application/main_window.h"
#include "application/startup.h"
#include "calculation/extended.h"

int main(int argc, char* argv[]) {
    radon::SetFloatingPointModel();
    QApplication application(argc, argv);
    radon::PrepareApplication();

    TMainWindow MainWindow;
    MainWindow.show();
    return QApplication::exec();
}
