#pragma once

#include <QThreadPool>
#include <memory>
#include <utility>

// Lets go of `kept` on a thread of Qt's pool, so that when it was the last
// owner of a sheet's million rows (about 120 ms to free) or of an
// evaluation's results, the window's thread does not wait for them to be
// freed. The object must be of no further use to anybody who does not own a
// share of it, and its destructor must be safe on any thread. Start-up joins
// the pool before the program ends (JoinWorkerThreads). When the pool
// cannot take the task, the object is let go of here, as without this.
template <typename T>
void ReleaseInBackground(std::shared_ptr<T> kept) noexcept {
    if (kept == nullptr) return;
    try {
        QThreadPool::globalInstance()->start([kept = std::move(kept)]() mutable { kept.reset(); });
    } catch (...) {
        // Out of memory for the task: `kept`, or the task's copy of it, goes
        // as the stack unwinds.
    }
}
