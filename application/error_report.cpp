#include "application/error_report.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <exception>

#include "arithmetic/errors.h"
#include "arithmetic/messages.h"

namespace radon {

QString WithFullStop(const QString& message) {
    return QString::fromStdString(WithFullStop(message.toStdString()));
}

void ShowErrorReport(const QString& message, QWidget* owner) {
    // Where the user was, to go back there afterwards: not every window
    // system hands the activation back to the owner of a closed box.
    const QPointer<QWidget> window =
        owner != nullptr ? owner->window() : QApplication::activeWindow();
    const QPointer<QWidget> focused = QApplication::focusWidget();
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                    WithFullStop(message), QMessageBox::Ok, window);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    if (window) window->activateWindow();
    if (focused) focused->setFocus(Qt::OtherFocusReason);
}

void RunCommand(QWidget* owner, const std::function<void()>& command) noexcept {
    QString message;
    try {
        command();
        return;
    } catch (const std::exception& error) {
        // The program's own failures (radon::Exception) and, as a last net,
        // any other (out of memory, a library fault).
        message = QString::fromUtf8(error.what());
    } catch (...) {
        // Something that is no exception class at all still ended the
        // command, and the user must hear of it.
        message = QString::fromUtf8(UnknownErrorMessage);
    }
    try {
        ShowErrorReport(message, owner);
    } catch (...) {
        // Showing the report itself failed; there is nobody left to tell.
    }
}

}  // namespace radon
