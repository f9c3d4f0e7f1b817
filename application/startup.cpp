#include "application/startup.h"

#include <QApplication>
#include <QIcon>

#include "application/application_title.h"
#include "application/main_window.h"

namespace radon {

void PrepareApplication() {
    SetApplicationTitle(ApplicationTitle(QApplication::applicationFilePath()));
    QApplication::setWindowIcon(QIcon(QString::fromLatin1(MainIconResource)));
    // Task bars match the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(RADON_APP_ID));
}

}  // namespace radon
