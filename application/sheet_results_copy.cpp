// The results table's rows as text for the clipboard, made in pieces on
// threads of Qt's pool while the window's thread waits: a million rows are
// about 76 MB of text, which one thread takes about 0.3 s to write and
// convert.
#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>

#include "application/sheet_results_model.h"

namespace {

// Rows below this many are written in one piece: a thread started costs
// more than it saves.
constexpr std::size_t RowsPerPiece = 16384;

// Runs `work(0)` to `work(count - 1)` on this thread and on threads of Qt's
// pool, each piece taken by the next thread free, and returns when all are
// done. This thread takes pieces too, so that a pool busy with other work
// costs speed, never a wait for a thread. The first exception thrown is
// rethrown here once every piece has ended: none leaves a pool thread.
void RunPieces(std::size_t count, const std::function<void(std::size_t)>& work) {
    // Shared with the pool's tasks: one that starts after the last piece
    // was taken finds nothing to do, after this has returned.
    struct Pieces {
        std::atomic<std::size_t> next{0};
        std::size_t count = 0;
        QSemaphore done;  // a unit for each piece ended
        std::vector<std::exception_ptr> failures;
        const std::function<void(std::size_t)>* work = nullptr;

        void Run() noexcept {
            for (std::size_t piece = next++; piece < count; piece = next++) {
                try {
                    (*work)(piece);
                } catch (...) {
                    failures[piece] = std::current_exception();
                }
                done.release();
            }
        }
    };
    const auto pieces = std::make_shared<Pieces>();
    pieces->count = count;
    pieces->failures.resize(count);
    pieces->work = &work;
    const int helpers = static_cast<int>(std::min<std::size_t>(
        count - 1,
        static_cast<std::size_t>(std::max(QThreadPool::globalInstance()->maxThreadCount(), 1))));
    try {
        for (int helper = 0; helper < helpers; ++helper) {
            QThreadPool::globalInstance()->start([pieces] { pieces->Run(); });
        }
    } catch (...) {
        // Fewer helpers: this thread takes what they would have.
    }
    pieces->Run();
    pieces->done.acquire(static_cast<int>(count));
    for (const std::exception_ptr& failure : pieces->failures) {
        if (failure) std::rethrow_exception(failure);
    }
}

// `cell` written at `out` as one cell of a tab-separated line: a tab or a
// line break in it becomes a space (in UTF-8 these bytes are never part of
// another character). Returns the end of what it wrote.
char* WriteCell(char* out, std::string_view cell) {
    for (const char byte : cell) *out++ = byte == '\t' || byte == '\n' || byte == '\r' ? ' ' : byte;
    return out;
}

}  // namespace

QString TSheetResultsModel::RowsText(const QItemSelection& selected) const {
    // The shown rows with a cell selected, marked and then taken top to
    // bottom: a million rows selected are a million marks, not a list.
    std::vector<char> marked(order_.size(), 0);
    for (const QItemSelectionRange& range : selected) {
        if (!range.isValid() || range.model() != this) continue;
        const int bottom = std::min(range.bottom(), rowCount() - 1);
        const int top = std::max(range.top(), 0);
        if (top <= bottom) {
            std::fill(marked.begin() + top, marked.begin() + bottom + 1, char{1});
        }
    }
    std::vector<std::uint32_t> picked;  // the rows taken, in the order shown
    picked.reserve(static_cast<std::size_t>(std::count(marked.begin(), marked.end(), char{1})));
    for (std::size_t shown = 0; shown < marked.size(); ++shown) {
        if (marked[shown] != 0) picked.push_back(order_[shown]);
    }
    marked = {};

    std::string headings;
    std::vector<int> columns;
    for (int section = 0; section < columnCount(); ++section) {
        if (section > 0) headings += '\t';
        headings += headerData(section, Qt::Horizontal, Qt::DisplayRole).toString().toStdString();
        columns.push_back(ColumnAt(section));
    }
    headings += '\n';

    // Each piece made in UTF-8, as the rows keep their texts, in one buffer
    // sized once, and converted on its own: the pieces end at line ends, so
    // they convert as the whole text would. A QString a cell made a million
    // rows take over a second.
    const std::size_t pieces = std::max<std::size_t>(1, picked.size() / RowsPerPiece);
    std::vector<QString> texts(pieces);
    const Rows& rows = *rows_;
    const double level = referenceLevel_;
    RunPieces(pieces, [&](std::size_t piece) {
        const std::size_t first = picked.size() * piece / pieces;
        const std::size_t last = picked.size() * (piece + 1) / pieces;
        std::size_t size = piece == 0 ? headings.size() : 0;
        for (std::size_t at = first; at < last; ++at) {
            const TSheetTableRow& row = rows[picked[at]];
            for (const int column : columns) size += TextBytes(row, column, level).size() + 1;
        }
        std::string bytes(size, '\0');
        char* out = bytes.data();
        if (piece == 0) out = std::copy(headings.begin(), headings.end(), out);
        for (std::size_t at = first; at < last; ++at) {
            const TSheetTableRow& row = rows[picked[at]];
            for (std::size_t cell = 0; cell < columns.size(); ++cell) {
                if (cell > 0) *out++ = '\t';
                out = WriteCell(out, TextBytes(row, columns[cell], level));
            }
            *out++ = '\n';
        }
        texts[piece] = QString::fromStdString(bytes);
    });
    if (pieces == 1) return std::move(texts.front());

    // The pieces put together, each copied by a thread of its own.
    qsizetype length = 0;
    std::vector<qsizetype> starts;
    for (const QString& text : texts) {
        starts.push_back(length);
        length += text.size();
    }
    QString text(length, Qt::Uninitialized);
    QChar* const joined = text.data();
    RunPieces(pieces, [&](std::size_t piece) {
        std::memcpy(joined + starts[piece], texts[piece].constData(),
                    static_cast<std::size_t>(texts[piece].size()) * sizeof(QChar));
        texts[piece] = QString();
    });
    return text;
}
