// The least a Qt program with the same window needs: the same 26 controls
// (15 labels, 7 line edits, a plain text edit, 3 tool buttons) at their
// places, no form, no scaling, no core library.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include "startup_probe.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Baseline"));
    window.resize(378, 507);
    for (int i = 0; i < 15; ++i) {
        auto* label = new QLabel(QStringLiteral("Label %1").arg(i), &window);
        label->move(10, 20 + i * 30);
    }
    for (int i = 0; i < 7; ++i)
        (new QLineEdit(QStringLiteral("0"), &window))->setGeometry(138, 20 + i * 60, 90, 24);
    (new QPlainTextEdit(QStringLiteral("Description"), &window))->setGeometry(10, 69, 237, 109);
    for (int i = 0; i < 3; ++i) (new QToolButton(&window))->setGeometry(266, 79 + i * 180, 90, 40);
    window.show();
    ReportWhenExposed(window);
    return QApplication::exec();
}
