#include "application/seatless_wayland.h"

#include <QApplication>
#include <QEvent>
#include <QInputDevice>
#include <QKeyEvent>
#include <QLineEdit>

namespace radon {

namespace {

// A field set to left-to-right writing, as the key for that (Key_Direction_L)
// sets it, lays its text out in that direction instead of the keyboard's;
// sent once to each field as it is prepared for showing. The program's
// texts are numbers and Latin-script descriptions, and without a seat there
// is no keyboard whose direction could differ.
class FixedFieldDirection : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish) {
            if (auto* field = qobject_cast<QLineEdit*>(watched)) {
                QKeyEvent leftToRight(QEvent::KeyPress, Qt::Key_Direction_L, Qt::NoModifier);
                QCoreApplication::sendEvent(field, &leftToRight);
            }
        }
        return false;
    }
};

}  // namespace

void AvoidAskingAMissingSeat() {
    if (!QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) return;
    if (!QInputDevice::seatNames().isEmpty()) return;
    qApp->installEventFilter(new FixedFieldDirection(qApp));
}

}  // namespace radon
