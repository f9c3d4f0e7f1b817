#include "application/accessibility.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QValidator>

namespace radon {

namespace {

// The object name that marks an announcer for the factory.
constexpr const char* AnnouncerName = "Announcer";

// A line edit as assistive technology sees it. Qt's own interface for it is
// private to Qt and cannot be extended, so this one stands in for it whole:
// the widget part is Qt's QAccessibleWidget, the text and editing parts
// follow the line edit's public API as Qt's own interface does, and only
// the attribute runs differ.
class LineEditAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit LineEditAccessible(QLineEdit* edit)
        : QAccessibleWidget(edit, QAccessible::EditableText) {}

    QString text(QAccessible::Text what) const override {
        if (what != QAccessible::Value) return QAccessibleWidget::text(what);
        return shownText();
    }

    // A field that cannot be typed into takes no text from assistive
    // technology either; a validator that refuses the text keeps it out.
    void setText(QAccessible::Text what, const QString& text) override {
        if (what != QAccessible::Value) {
            QAccessibleWidget::setText(what, text);
            return;
        }
        takeText(text);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (edit().isReadOnly()) {
            state.readOnly = true;
        } else {
            state.editable = true;
        }
        if (edit().echoMode() != QLineEdit::Normal) state.passwordEdit = true;
        state.selectableText = true;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface) {
            return static_cast<QAccessibleEditableTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    // The one change: a line edit has no formatting, so the text at any
    // offset lies in a single run of no attributes covering all of it.
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        (void)offset;
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !edit().hasSelectedText()) return;
        *startOffset = edit().selectionStart();
        *endOffset = edit().selectionEnd();
    }
    int selectionCount() const override { return edit().hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0) edit().deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0) edit().setSelection(startOffset, endOffset - startOffset);
    }

    int cursorPosition() const override { return edit().cursorPosition(); }
    void setCursorPosition(int position) override { edit().setCursorPosition(position); }

    QString text(int startOffset, int endOffset) const override {
        if (startOffset > endOffset) return {};
        return shownText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(shownText().size()); }

    // Where a character is drawn, in screen coordinates: measured from the
    // text cursor, whose rectangle (centred on it) the line edit reports
    // with its scrolling and alignment already applied.
    QRect characterRect(int offset) const override {
        const QString shown = edit().displayText();
        if (offset < 0 || offset >= shown.size()) return {};
        const QFontMetrics metrics(edit().font());
        const QRect cursor = edit().inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int cursorAt = edit().cursorPosition();
        const int cursorX = (cursor.left() + cursor.right() + 1) / 2;
        const int x = cursorX + metrics.horizontalAdvance(shown.left(offset)) -
                      metrics.horizontalAdvance(shown.left(cursorAt));
        const QRect character(x, cursor.y(), metrics.horizontalAdvance(shown.mid(offset, 1)),
                              cursor.height());
        return {edit().mapToGlobal(character.topLeft()), character.size()};
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = edit().mapFromGlobal(point);
        return edit().rect().contains(local) ? edit().cursorPositionAt(local) : -1;
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        (void)endIndex;
        edit().setCursorPosition(startIndex);
    }

    void deleteText(int startOffset, int endOffset) override {
        takeText(edit().text().remove(startOffset, endOffset - startOffset));
    }
    void insertText(int offset, const QString& text) override {
        takeText(edit().text().insert(offset, text));
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        takeText(edit().text().replace(startOffset, endOffset - startOffset, text));
    }

private:
    QLineEdit& edit() const { return *static_cast<QLineEdit*>(widget()); }

    // What the field shows: a password field never tells its text.
    QString shownText() const {
        return edit().echoMode() == QLineEdit::Normal ? edit().text() : edit().displayText();
    }

    void takeText(QString text) {
        if (edit().isReadOnly()) return;
        if (const QValidator* validator = edit().validator()) {
            int position = 0;
            if (validator->validate(text, position) != QValidator::Acceptable) return;
        }
        edit().setText(text);
    }
};

}  // namespace

QAccessibleInterface* AccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QWidget") &&
        object->objectName() == QLatin1String(AnnouncerName)) {
        return new QAccessibleWidget(qobject_cast<QWidget*>(object), QAccessible::Notification);
    }
    if (className != QLatin1String("QLineEdit")) return nullptr;
    auto* edit = qobject_cast<QLineEdit*>(object);
    return edit != nullptr ? new LineEditAccessible(edit) : nullptr;
}

void InstallAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&AccessibleFactory);
        return true;
    }();
    (void)installed;
}

QWidget* CreateAnnouncer(QWidget& window) {
    auto* announcer = new QWidget(&window);
    announcer->setObjectName(QString::fromLatin1(AnnouncerName));
    announcer->setGeometry(0, 0, 0, 0);
    announcer->setFocusPolicy(Qt::NoFocus);
    announcer->setAttribute(Qt::WA_TransparentForMouseEvents);
    announcer->hide();
    return announcer;
}

void Announce(QWidget& announcer, const QString& text) {
    // A screen reader speaks a notification when it starts showing, so it
    // is taken away first: the same text twice is said twice.
    announcer.hide();
    announcer.setAccessibleName(text);
    announcer.show();
}

}  // namespace radon
