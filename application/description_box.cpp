#include "application/description_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace {

// The memo's text exactly as it holds it, as UTF-8 with "\n" between lines.
// Not toPlainText(): that turns no-break spaces into spaces, and a save must
// keep every character the memo shows.
std::string MemoText(const QString& rawText) {
    QString text = rawText;
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text.toStdString();
}

bool IsShiftEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           key->modifiers().testFlag(Qt::ShiftModifier);
}

// The text a key press would type into the memo: its characters, "\n" for
// Enter, nothing for a key that types nothing (a shortcut, a movement).
QString TypedText(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return {};
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) return QStringLiteral("\n");
    QString text = key->text();
    for (const QChar c : text) {
        if (!c.isPrint()) return {};
    }
    return text;
}

}  // namespace

TDescriptionBox::TDescriptionBox(QPlainTextEdit& memo) : QObject(&memo), memo_(memo) {
    QTextDocument* document = memo_.document();
    undoIndex_ = document->availableUndoSteps();
    // Qt announces a new undo command before the change it belongs to.
    connect(document, &QTextDocument::undoCommandAdded, this, [this] { commandAdded_ = true; });
    connect(document, &QTextDocument::contentsChange, this, &TDescriptionBox::NoteChange);
    connect(&memo_, &QPlainTextEdit::textChanged, this, &TDescriptionBox::LimitInsertion);
    memo_.installEventFilter(this);
}

void TDescriptionBox::Load(const std::string& description) {
    lineBreak_ = radon::LineBreakOf(description);
    loading_ = true;
    memo_.setPlainText(QString::fromStdString(radon::MemoTextFromDescription(description)));
    loading_ = false;
    undoIndex_ = memo_.document()->availableUndoSteps();
    loadedDescription_ = description;
    loadedMemoText_ = memo_.document()->toRawText();
}

std::string TDescriptionBox::Description() const {
    const QString shown = memo_.document()->toRawText();
    // The memo shows bare CRs and LFs of mixed descriptions as line breaks
    // like any other; unedited, they go back as they came.
    if (loadedDescription_ && shown == loadedMemoText_) return *loadedDescription_;
    return radon::DescriptionFromMemoText(MemoText(shown), lineBreak_);
}

// QPlainTextEdit puts a line separator (U+2028) for Shift+Enter, a character
// no file can hold; the user means a line break.
bool TDescriptionBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &memo_ && IsShiftEnter(event)) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        QKeyEvent enter(key->type(), key->key(), key->modifiers() & ~Qt::ShiftModifier, key->text(),
                        key->isAutoRepeat(), static_cast<quint16>(key->count()));
        QApplication::sendEvent(&memo_, &enter);
        return true;
    }
    // A key press nothing of which fits is refused before it reaches the
    // document. Let through and cut afterwards, it would leave an insertion
    // and its removal in the undo history, which Qt merges with the typing
    // around it, so that undo and redo could bring the refused character back.
    if (watched == &memo_ && !memo_.isReadOnly()) {
        const QString typed = TypedText(event);
        if (!typed.isEmpty() && NothingFits(typed)) {
            // Typing over a selection still takes the selection away.
            memo_.textCursor().removeSelectedText();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool TDescriptionBox::NothingFits(const QString& typed) const {
    const QString text = memo_.document()->toRawText();
    const QTextCursor cursor = memo_.textCursor();
    const QString rest = text.left(cursor.selectionStart()) + text.mid(cursor.selectionEnd());
    return radon::FitDescriptionInsertion(MemoText(rest), MemoText(typed), lineBreak_).empty();
}

// Undo and redo move the undo stack's index without adding a command; an
// edit adds one or extends the last. Counting redo steps cannot tell them
// apart: Qt reports none right after some undos.
void TDescriptionBox::NoteChange(int position, int /*charsRemoved*/, int charsAdded) {
    const int undoIndex = memo_.document()->availableUndoSteps();
    changeFromHistory_ = undoIndex != undoIndex_ && !commandAdded_;
    undoIndex_ = undoIndex;
    commandAdded_ = false;
    changeStart_ = position;
    changeEnd_ = position + charsAdded;
}

void TDescriptionBox::LimitInsertion() {
    if (loading_ || changeFromHistory_) return;
    QTextDocument* document = memo_.document();
    const QString text = document->toRawText();
    // The editor's caret sits right after what it inserted; the document
    // may report a whole block for a paste.
    // (The document counts one more position than its text has characters:
    // the end of its last block.)
    const radon::TextSpan span = radon::InsertedSpan(
        static_cast<std::size_t>(std::min<qsizetype>(changeStart_, text.size())),
        static_cast<std::size_t>(std::min<qsizetype>(changeEnd_, text.size())),
        static_cast<std::size_t>(memo_.textCursor().position()));
    const auto start = static_cast<qsizetype>(span.start);
    const auto end = static_cast<qsizetype>(span.end);
    if (end <= start) return;

    const std::string inserted = MemoText(text.mid(start, end - start));
    const std::string kept = radon::FitDescriptionInsertion(
        MemoText(text.left(start) + text.mid(end)), inserted, lineBreak_);
    if (kept == inserted) return;

    QTextCursor cursor(document);
    cursor.joinPreviousEditBlock();
    cursor.setPosition(static_cast<int>(start));
    cursor.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
    cursor.insertText(QString::fromStdString(kept));  // comes back here, and then fits
    cursor.endEditBlock();
    memo_.setTextCursor(cursor);
}
