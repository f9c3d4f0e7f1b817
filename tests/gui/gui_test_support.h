#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "expected_texts.h"

// The text an error report shows for an expected message.
inline QString Shown(std::string_view message) {
    return QString::fromStdString(radon::expected::Reported(message));
}

// What a message box showed, for checking after it has been answered.
struct SeenMessageBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QWidget* owner = nullptr;  // the window the box belongs to
};

// Answers the modal windows a test expects, in order, from a timer running
// inside their own event loops. A modal window nobody expected is recorded as
// a test failure and closed, so the suite fails instead of hanging.
class ModalAnswerer {
public:
    using Answer = std::function<void(QWidget* modal)>;

    ModalAnswerer();
    ~ModalAnswerer();
    ModalAnswerer(const ModalAnswerer&) = delete;
    ModalAnswerer& operator=(const ModalAnswerer&) = delete;

    // The next modal window is handed to `answer`, which must close it.
    void Expect(Answer answer);
    // The next modal window must be a message box: it is recorded into `seen`
    // and answered by pressing `key` on it (Enter, Escape) or, with
    // `button`, by clicking that button.
    void ExpectMessageBox(SeenMessageBox& seen, int key);
    void ExpectMessageBoxClick(SeenMessageBox& seen, QMessageBox::StandardButton button);

    // True when every expected modal window has been answered.
    bool AllAnswered() const { return answers_.empty(); }

private:
    void Poll();

    QTimer timer_;
    std::deque<Answer> answers_;
    QPointer<QWidget> lastModal_;
    QElapsedTimer lastAnswered_;
};

// Clicks a command button as a user would and lets the command run: the
// window starts each command from the event loop, after the click returns.
void ClickCommand(QAbstractButton* button);
// Runs the commands a click, a key or an accessible action has posted.
void RunPostedCommands();

// Shows the window and waits until it is active, so that focus and key
// presses behave as on a desktop.
void ShowAndActivate(QWidget& window);

// Readable QStrings in GoogleTest's failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
