// A sheet's rows evaluated in pieces, side by side (SheetOptions::jobs): the
// reader stays on the caller's thread and cuts the rows into pieces; each
// piece is evaluated by a State of its own, which has the header as the
// sheet's has it; the pieces' results are merged in the sheet's order, record
// by record, by the same steps as one job's rows, so the bytes, the encoding
// chosen and the summary are the same.
#include <algorithm>
#include <exception>
#include <utility>

#include "sheets/sheet_state.h"

namespace radon {

namespace {

// A piece is sent once it holds this many records or bytes: large enough
// that a thread's start is nothing beside it, small enough that `jobs`
// pieces are a few megabytes.
constexpr std::size_t PieceRecordCount = 4096;
constexpr std::size_t PieceBytes = std::size_t{1} << 20;
// A piece's cells are found by 32-bit offsets (PieceRecords).
static_assert(PieceBytes + MaxRecordBytes < (std::uint64_t{1} << 32));

}  // namespace

void SheetEvaluator::State::TakeHeaderFrom(const State& other) {
    headerRead = true;
    static_cast<SheetHeader&>(*this) = other;
}

void SheetEvaluator::State::TakePieceRecord(const CsvRecordRead& record, bool blank) {
    PieceRecords& piece = pieces->filling;
    PieceRecords::Record& kept = piece.records.emplace_back(PieceRecords::Record{
        piece.cellEnds.size(), record.cells.size(), record.encoding, blank, record.line});
    if (!blank) {
        // The record's own bytes where it has them, so that the piece's
        // writer may copy its cells as written.
        const std::string_view written = record.written;
        const std::size_t base = piece.bytes.size();
        if (!written.empty()) {
            piece.bytes += written;
            kept.writtenFrom = base;
            kept.writtenSize = written.size();
        }
        for (const std::string_view cell : record.cells) {
            std::size_t begin = piece.bytes.size();
            if (written.empty()) {
                piece.bytes += cell;
            } else {
                begin = base + static_cast<std::size_t>(cell.data() - written.data());
            }
            piece.cellBegins.push_back(static_cast<std::uint32_t>(begin));
            piece.cellEnds.push_back(static_cast<std::uint32_t>(begin + cell.size()));
        }
    }
    if (piece.records.size() >= PieceRecordCount || piece.bytes.size() >= PieceBytes) SendPiece();
}

void SheetEvaluator::State::SendPiece() {
    if (pieces->filling.records.empty()) return;
    while (pieces->running.size() >= 2 * std::size_t{pieces->jobs}) MergeOldestPiece();
    auto piece = std::make_shared<const PieceRecords>(std::move(pieces->filling));
    pieces->filling = PieceRecords();
    pieces->running.push_back(
        pieces->threads.Evaluate([this, piece] { return EvaluatePiece(*this, *piece); }));
}

PieceThreads::PieceThreads(unsigned jobs) {
#ifndef __EMSCRIPTEN__
    // (No threads in WebAssembly: ReadHeader makes no pieces there.)
    for (unsigned count = 0; count < jobs; ++count) threads_.emplace_back([this] { Work(); });
#else
    (void)jobs;
#endif
}

PieceThreads::~PieceThreads() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    woken_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

std::future<PieceResults> PieceThreads::Evaluate(std::function<PieceResults()> evaluate) {
    std::packaged_task<PieceResults()> task(std::move(evaluate));
    std::future<PieceResults> result = task.get_future();
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        waiting_.push_back(std::move(task));
    }
    woken_.notify_one();
    return result;
}

void PieceThreads::Work() {
    while (true) {
        std::packaged_task<PieceResults()> task;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            woken_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
            if (ending_) return;
            task = std::move(waiting_.front());
            waiting_.pop_front();
        }
        task();  // what the piece throws goes to its future
    }
}

PieceResults SheetEvaluator::State::EvaluatePiece(const State& sheet, const PieceRecords& piece) {
    State worker(sheet.options, sheet.configurations, {});
    worker.TakeHeaderFrom(sheet);
    worker.inPiece = true;
    std::vector<std::string_view> cells;
    PieceResults results;
    results.rowEnds.reserve(piece.records.size());
    results.encodings.reserve(piece.records.size());
    results.lines.reserve(piece.records.size());
    for (const PieceRecords::Record& record : piece.records) {
        if (!record.blank) {
            cells.clear();
            for (std::size_t at = record.firstCell; at < record.firstCell + record.cellCount;
                 ++at) {
                cells.emplace_back(piece.bytes.data() + piece.cellBegins[at],
                                   piece.cellEnds[at] - piece.cellBegins[at]);
            }
            const std::string_view written =
                std::string_view(piece.bytes).substr(record.writtenFrom, record.writtenSize);
            worker.EvaluateRow({cells, record.line, false, record.encoding, written});
        }
        results.rowEnds.push_back(worker.output.Size());
        results.encodings.push_back(record.encoding);
        results.lines.push_back(record.line);
    }
    results.output = worker.output.View();
    results.pieceRows = std::move(worker.pieceRows);
    results.rows = worker.summary.rows;
    results.failedRows = worker.summary.failedRows;
    results.configurationsUsed = worker.summary.configurationsUsed;
    results.columnUsed = worker.columnUsed;
    return results;
}

void SheetEvaluator::State::MergeOldestPiece() {
    try {
        std::future<PieceResults> oldest = std::move(pieces->running.front());
        pieces->running.pop_front();
        const PieceResults results = oldest.get();
        // As TakeRecord and EvaluateRow take each record with one job.
        std::size_t rowStart = 0;
        std::size_t rowAt = 0;  // in results.pieceRows
        for (std::size_t at = 0; at < results.rowEnds.size(); ++at) {
            if (encoding == TextEncoding::Ascii) {
                encoding = reader.HasByteOrderMark() ? TextEncoding::Utf8 : results.encodings[at];
            }
            const std::size_t rowEnd = results.rowEnds[at];
            if (rowEnd == rowStart) continue;  // a blank record
            MergePieceRow(results.pieceRows[rowAt++], results.lines[at],
                          std::string_view(results.output).substr(rowStart, rowEnd - rowStart),
                          rowStart);
            rowStart = rowEnd;
        }
        summary.rows += results.rows;
        summary.failedRows += results.failedRows;
        summary.configurationsUsed = summary.configurationsUsed || results.configurationsUsed;
        for (std::size_t column = 0; column < ColumnCount; ++column) {
            columnUsed[column] = columnUsed[column] || results.columnUsed[column];
        }
    } catch (...) {
        pieces->failed = true;
        throw;
    }
}

void SheetEvaluator::State::MergePieceRow(const PieceRow& row, std::size_t line,
                                          std::string_view written, std::size_t writtenFrom) {
    // As RowWarnings and EvaluateRow do with one job: the name noted for the
    // rows after it, a failed row's too; an evaluated row with a name an
    // earlier row has is warned, in its place among its own warnings.
    const bool repeated = !pieces->sampleNames.Add(row.sample, row.sampleHash);
    const std::size_t from = output.Size();
    if (!row.evaluated || !repeated) {
        if (options.eachWarning) {
            for (const std::string& warning : row.warnings) options.eachWarning(line, warning);
        }
        output.Append(written);
        Wrote(from, row.mayLeaveAscii);
        return;
    }
    std::vector<std::string> warnings = row.warnings;
    warnings.insert(warnings.begin() + static_cast<std::ptrdiff_t>(row.repeatedAt),
                    RepeatedSampleWarning(row.sample));
    if (options.eachWarning) {
        for (const std::string& warning : warnings) options.eachWarning(line, warning);
    }
    // The row as written, its `warnings` cell written afresh as WriteRow
    // writes it.
    std::string joined;
    for (const std::string& warning : warnings) joined += (joined.empty() ? "" : "; ") + warning;
    const std::size_t cellFrom = row.warningsFrom - writtenFrom;
    const std::size_t cellTo = row.warningsTo - writtenFrom;
    output.Append(written.substr(0, cellFrom));
    char* const out = output.Reserve(CsvCellWriter::MostBytes(joined.size()));
    output.Commit(cellWriter->Write(out, joined, NeedsDefusing(joined, decimalSeparator)));
    output.Append(written.substr(cellTo));
    Wrote(from);
}

void SheetEvaluator::State::FinishPieces() {
    if (pieces->failed) return;
    SendPiece();
    while (!pieces->running.empty()) MergeOldestPiece();
}

}  // namespace radon
