#include "application/accessibility.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <vector>

#include "application/main_window.h"
#include "gui_test_support.h"

namespace {

QLineEdit* Edit(const QWidget& window, const char* name) {
    auto* edit = window.findChild<QLineEdit*>(QString::fromLatin1(name));
    EXPECT_NE(edit, nullptr) << name;
    return edit;
}

// The notification through which the window speaks to screen readers, as
// they find it: the window's accessible child of that role.
QAccessibleInterface* Notification(QWidget& window) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&window);
    for (int index = 0; index < accessible->childCount(); ++index) {
        QAccessibleInterface* child = accessible->child(index);
        if (child != nullptr && child->role() == QAccessible::Notification) return child;
    }
    return nullptr;
}

// What the notification said: its name each time it appeared. Screen
// readers speak a notification when it starts showing.
class Announcements : public QObject {
public:
    explicit Announcements(QAccessibleInterface& notification) : notification_(notification) {
        notification_.object()->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) said.push_back(notification_.text(QAccessible::Name));
        return QObject::eventFilter(watched, event);
    }
    std::vector<QString> said;

private:
    QAccessibleInterface& notification_;
};

class AccessibilityTest : public ::testing::Test {
protected:
    TMainWindow window_;
    ModalAnswerer modals_;
};

// A screen reader speaks a field's text up to the end of the attribute run
// at the offset it starts from; a run that ends early cuts the number short.
TEST_F(AccessibilityTest, EveryAttributeRunCoversTheWholeText) {
    QLineEdit* field = Edit(window_, "WaterVolumeEdit");
    for (const char* text : {"100", "1234", "1.541", "x", ""}) {
        field->setText(QString::fromLatin1(text));
        QAccessibleTextInterface* accessible =
            QAccessible::queryAccessibleInterface(field)->textInterface();
        ASSERT_NE(accessible, nullptr);
        const int length = static_cast<int>(field->text().size());
        EXPECT_EQ(accessible->characterCount(), length) << text;
        for (int offset = 0; offset <= length; ++offset) {
            int start = -1;
            int end = -1;
            EXPECT_EQ(accessible->attributes(offset, &start, &end), QString()) << text;
            EXPECT_EQ(start, 0) << text << " at " << offset;
            EXPECT_EQ(end, length) << text << " at " << offset;
        }
    }
}

// The text interface finds characters where the field draws them, so that a
// screen reader's review cursor and a magnifier follow the text.
TEST_F(AccessibilityTest, CharactersAreFoundWhereTheyAreDrawn) {
    ShowAndActivate(window_);
    QLineEdit* field = Edit(window_, "AirConcentrationEdit");
    field->setText(QStringLiteral("12345"));
    QAccessibleTextInterface* accessible =
        QAccessible::queryAccessibleInterface(field)->textInterface();
    const QRect inside(field->mapToGlobal(QPoint(0, 0)), field->size());
    int previousLeft = -1;
    for (int offset = 0; offset < 5; ++offset) {
        const QRect character = accessible->characterRect(offset);
        EXPECT_TRUE(inside.contains(character)) << offset;
        EXPECT_GT(character.left(), previousLeft) << offset;
        previousLeft = character.left();
        EXPECT_EQ(accessible->offsetAtPoint(character.center() - QPoint(1, 0)), offset);
    }
    EXPECT_EQ(accessible->characterRect(5), QRect());
}

// After Enter the focus stays in the field and the new results are spoken
// from there, with their names and unit.
TEST_F(AccessibilityTest, EnterAnnouncesTheNewResultsWithoutMovingTheFocus) {
    ShowAndActivate(window_);
    QAccessibleInterface* notification = Notification(window_);
    ASSERT_NE(notification, nullptr);
    EXPECT_TRUE(notification->state().invisible);
    EXPECT_EQ(notification->state().focusable, false);
    Announcements announcements(*notification);
    QLineEdit* field = Edit(window_, "AirConcentrationEdit");
    field->setFocus();
    field->setText(QStringLiteral("1000"));
    QTest::keyClick(field, Qt::Key_Return);
    RunPostedCommands();
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_FALSE(notification->state().invisible);
    ASSERT_EQ(announcements.said.size(), 1U);
    EXPECT_EQ(announcements.said[0],
              QStringLiteral("Conversion Factor 1.541, Radon in Water Concentration 1.541 Bq/L"));

    // The same results again are said again.
    QTest::keyClick(field, Qt::Key_Return);
    RunPostedCommands();
    EXPECT_EQ(announcements.said.size(), 2U);
}

// A failed calculation is told by its error box; nothing is announced.
TEST_F(AccessibilityTest, AFailedCalculationAnnouncesNothing) {
    ShowAndActivate(window_);
    Announcements announcements(*Notification(window_));
    QLineEdit* field = Edit(window_, "WaterVolumeEdit");
    field->setFocus();
    field->setText(QStringLiteral("abc"));
    SeenMessageBox box;
    modals_.ExpectMessageBox(box, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Return);
    RunPostedCommands();
    EXPECT_TRUE(modals_.AllAnswered());
    EXPECT_TRUE(announcements.said.empty());
}

}  // namespace
