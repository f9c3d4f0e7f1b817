/*
 * Answers modal windows while the test's own call is still blocked inside them. A timer keeps
 * ticking in the window's nested event loop, and each tick offers the active modal widget to the
 * oldest queued answer. Expectations must therefore be queued before the action that opens the
 * window, in the order the windows will appear. A window without an answer, or an answer without a
 * window, fails the test.
 */
#include "gui_test_support.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

namespace {

constexpr int PollMilliseconds = 20;
// At one poll every 20 ms, an answered window gets about 250 polls to close before it counts as
// stuck.
constexpr int StuckMilliseconds = 5000;

SeenMessageBox Record(QWidget* modal) {
    SeenMessageBox seen;
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr) {
        ADD_FAILURE() << "expected a message box, got " << modal->metaObject()->className();
        return seen;
    }
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.buttons = box->standardButtons();
    seen.owner = box->parentWidget() != nullptr ? box->parentWidget()->window() : nullptr;
    // Without a default button, the field keeps its initial value.
    if (box->defaultButton() != nullptr)
        seen.defaultButton = box->standardButton(box->defaultButton());
    return seen;
}

void CloseSomehow(QWidget* modal) {
    // A message box can ignore close() when it has no escape button; reject() ends any dialog's
    // loop.
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
    } else {
        modal->close();
    }
}

}  // namespace

ModalAnswerer::ModalAnswerer() {
    timer_.setInterval(PollMilliseconds);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
}

ModalAnswerer::~ModalAnswerer() {
    EXPECT_TRUE(answers_.empty()) << answers_.size() << " expected modal window(s) never appeared";
}

void ModalAnswerer::Expect(Answer answer) { answers_.push_back(std::move(answer)); }

// The answer runs later and writes through the reference, so seen must outlive it.
void ModalAnswerer::ExpectMessageBox(SeenMessageBox& seen, int key) {
    Expect([&seen, key](QWidget* modal) {
        seen = Record(modal);
        QTest::keyClick(modal, static_cast<Qt::Key>(key));
    });
}

void ModalAnswerer::ExpectMessageBoxClick(SeenMessageBox& seen,
                                          QMessageBox::StandardButton button) {
    Expect([&seen, button](QWidget* modal) {
        seen = Record(modal);
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr || box->button(button) == nullptr) {
            CloseSomehow(modal);
            return;
        }
        QTest::mouseClick(box->button(button), Qt::LeftButton);
    });
}

void ModalAnswerer::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    // lastAnswered_ is already running here, because lastModal_ is non-null only after an answer.
    if (modal == lastModal_) {
        // Answered, but still open: the answer did not work. Close it rather
        // than hang.
        if (lastAnswered_.elapsed() > StuckMilliseconds) {
            ADD_FAILURE() << "a modal window stayed open after its answer";
            CloseSomehow(modal);
        }
        return;
    }
    if (answers_.empty()) {
        QString text = modal->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) text += ": " + box->text();
        ADD_FAILURE() << "unexpected modal window " << modal->metaObject()->className() << " \""
                      << text.toStdString() << "\"";
        CloseSomehow(modal);
        return;
    }
    Answer answer = std::move(answers_.front());
    // Dequeued before it runs, so the queue holds only the windows still to come.
    answers_.pop_front();
    answer(modal);
    // The same dialog object may be shown again later (the window keeps its
    // file dialogs): only one that is still open counts as answered already.
    lastModal_ = modal->isVisible() ? modal : nullptr;
    lastAnswered_.start();
}

void ClickCommand(QAbstractButton* button) {
    // A null button ends only this helper; the calling test goes on.
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    RunPostedCommands();
}

// Delivers queued slot calls for every object, and returns only once a modal dialog run by one has
// closed.
void RunPostedCommands() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

void ShowAndActivate(QWidget& window) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}
