// The program's own start-up, exactly as its entry point does it, ending once
// the main window is exposed.
#include <QApplication>

#include "application/main_window.h"
#include "application/startup.h"
#include "calculation/extended.h"
#include "startup_probe.h"

int main(int argc, char* argv[]) {
    radon::SetFloatingPointModel();
    QApplication application(argc, argv);
    radon::PrepareApplication();

    TMainWindow MainWindow;
    MainWindow.show();
    ReportWhenExposed(MainWindow);
    return QApplication::exec();
}
