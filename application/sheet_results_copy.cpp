// The results table's rows as text for the clipboard, made in pieces on
// threads of Qt's pool while the window's thread waits: a million rows are
// about 76 MB of text, which one thread takes about 0.3 s to write and
// convert.
#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>

#include "application/sheet_results_model.h"

namespace {

// Rows below this many are written in one piece: a thread started costs
// more than it saves.
constexpr std::size_t RowsPerPiece = 16384;

// Runs `work(0)` to `work(count - 1)`, all but the first on threads of Qt's
// pool, the first on this thread, and returns when all are done. The first
// exception thrown is rethrown here, after every piece has ended: none
// leaves a pool thread, and none of the pieces outlives what they write to.
void RunPieces(std::size_t count, const std::function<void(std::size_t)>& work) {
    std::vector<std::exception_ptr> failures(count);
    // Shared with the pieces, so that the last one to end may still be in
    // release() when this returns.
    const auto done = std::make_shared<QSemaphore>();
    std::size_t started = 0;
    const auto run = [&](std::size_t piece) noexcept {
        try {
            work(piece);
        } catch (...) {
            failures[piece] = std::current_exception();
        }
    };
    try {
        for (std::size_t piece = 1; piece < count; ++piece) {
            QThreadPool::globalInstance()->start([&run, done, piece] {
                run(piece);
                done->release();
            });
            ++started;
        }
    } catch (...) {
        // A piece that could not be started is done here.
        for (std::size_t piece = started + 1; piece < count; ++piece) run(piece);
    }
    run(0);
    done->acquire(static_cast<int>(started));
    for (const std::exception_ptr& failure : failures) {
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
