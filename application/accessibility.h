#pragma once

#include <QString>

class QWidget;
class QObject;
class QAccessibleInterface;

namespace radon {

// Makes every single-line field of the program read whole by screen readers.
// Qt 6.4's own accessible line edit reports its text attributes as a run of
// zero length at every offset, and Orca takes the end of that run for the
// end of the text it speaks: 100 was heard as "10", 1.541 as "1.54". Once
// installed (after the application object exists, once per process), every
// QLineEdit and every subclass without an interface of its own gets
// AccessibleFactory's interface: Qt's widget interface for name,
// description, state, relations, actions and geometry, the line edit's text
// and editing as Qt presents them, and one attribute run over the whole text.
void InstallAccessibility();

// The factory InstallAccessibility installs: an interface for a
// QLineEdit asked for as "QLineEdit", the notification role for an announcer
// (CreateAnnouncer), nullptr for anything else.
QAccessibleInterface* AccessibleFactory(const QString& className, QObject* object);

// A notification for screen readers only, in `window`: it draws nothing,
// takes no room, no focus and no clicks, and is hidden until Announce. Screen
// readers speak a notification as it appears, wherever the focus is (Orca
// says "notification" and then the text), which a changed field the user is
// not on does not get.
QWidget* CreateAnnouncer(QWidget& window);

// Has `announcer` (from CreateAnnouncer) appear with `text` as its name, so
// that a screen reader speaks it now; the focus stays where it is.
void Announce(QWidget& announcer, const QString& text);

}  // namespace radon
