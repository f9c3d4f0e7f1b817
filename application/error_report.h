#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace radon {

// The text the error report shows for a message: a "." is appended when the
// message is not empty and its last character comes after "." in the
// character table (a letter, a digit, "?", anything from "/" upward); a
// message ending in ".", "!", "'", ")", ",", "-" or a space stays as it is.
//   "Gleitkommaüberlauf" -> "Gleitkommaüberlauf."     "Fertig." -> "Fertig."
QString WithFullStop(const QString& message);

// Shows a message in a modal box: the critical icon, one OK button, the
// application's display name as caption, every other window of the program
// disabled until it is dismissed. The box belongs to `owner`'s window (so it
// appears over it, even when no window is active, as after a file dialog),
// or to the active window when there is no owner. Returns when the user has
// dismissed it; that window is activated again and the keyboard focus goes
// back to where it was.
void ShowErrorReport(const QString& message, QWidget* owner = nullptr);

// Runs one command of the window. Errors never unwind into the toolkit's
// frames: whatever the command throws ends it and goes to the error report
// (a thrown value that is no std::exception as UnknownErrorMessage), and the
// window keeps the state the command left.
// Its report belongs to `owner`'s window.
void RunCommand(QWidget* owner, const std::function<void()>& command) noexcept;

}  // namespace radon
