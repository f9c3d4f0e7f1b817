#pragma once

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>

// Reports on standard output the moment `window` is first exposed, then ends
// the event loop, so that the launcher can time start-up from outside.
inline void ReportWhenExposed(QWidget& window) {
    auto* poll = new QTimer(&window);
    poll->setInterval(0);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, poll] {
        if (window.windowHandle() == nullptr || !window.windowHandle()->isExposed()) return;
        poll->stop();
        std::fputs("exposed\n", stdout);
        std::fflush(stdout);
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    });
    poll->start();
}
