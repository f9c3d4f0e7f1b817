// The results table's sorting: the order worked out on the model's worker
// threads, the rows taking it back on the model's thread.
#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <numeric>

#include "application/sheet_results_model.h"
#include "application/sheet_row_order.h"
#include "arithmetic/messages.h"

namespace {

// A row's value in a column sorted by value: none for a failed row's
// numbers or a time the cell does not hold. A row without a value goes after
// every row with one, whichever way the column is sorted: the rows a reader
// sorts for come first.
std::optional<double> ValueIn(const TSheetTableRow& row, int column) {
    switch (column) {
        case TSheetResultsModel::Concentration:
            if (row.evaluated) return row.concentration;
            break;
        case TSheetResultsModel::Uncertainty:
            if (row.evaluated && row.withUncertainty) return row.expandedUncertainty;
            break;
        case TSheetResultsModel::SampledAt:
            if (row.sampledAt) return static_cast<double>(*row.sampledAt);
            break;
        case TSheetResultsModel::AnalysedAt:
            if (row.analysedAt) return static_cast<double>(*row.analysedAt);
            break;
        default:
            break;
    }
    return std::nullopt;
}

}  // namespace

// One sort of the rows, shared by the model and its worker thread: the
// worker writes the order (or the failure) before it hands the job back, and
// the model reads them only after that.
struct TSheetResultsModel::SortJob {
    std::atomic<bool> cancelled = false;
    std::shared_ptr<const Rows> rows;
    int column = -1;  // the model's column, -1 for the sheet's order
    SortState wanted;
    double referenceLevel = 100;
    std::vector<std::uint32_t> order;     // the shown row's index into rows
    std::vector<std::uint32_t> position;  // each row's shown row
    QString failure;
};

TSheetResultsModel::SortState TSheetResultsModel::RequestedSort() const {
    return sorting_ != nullptr ? sorting_->wanted : shown_;
}

void TSheetResultsModel::DropSort() {
    if (sorting_ != nullptr) sorting_->cancelled = true;
    sorting_.reset();
}

void TSheetResultsModel::sort(int section, Qt::SortOrder order) {
    auto job = std::make_shared<SortJob>();
    job->rows = rows_;
    job->column = ColumnAt(section);
    job->wanted = {job->column < 0 ? -1 : section, order};
    job->referenceLevel = referenceLevel_;
    sortThreads_.start([this, job] {
        RunSort(*job);
        if (job->cancelled) return;
        try {
            // Dropped if the model goes first.
            QMetaObject::invokeMethod(
                this, [this, job] { Sorted(job); }, Qt::QueuedConnection);
        } catch (...) {
            // Out of memory for the call: the sort never ends, as if it ran on.
        }
    });
    if (sorting_ != nullptr) sorting_->cancelled = true;
    sorting_ = std::move(job);
}

void TSheetResultsModel::RunSort(SortJob& job) noexcept {
    try {
        const Rows& rows = *job.rows;
        const bool ascending = job.wanted.order == Qt::AscendingOrder;
        std::optional<std::vector<std::uint32_t>> order;
        if (job.column == Concentration || job.column == Uncertainty || job.column == SampledAt ||
            job.column == AnalysedAt) {
            std::vector<std::optional<double>> values;
            values.reserve(rows.size());
            for (const TSheetTableRow& row : rows) values.push_back(ValueIn(row, job.column));
            order = ValueOrder(values, ascending, job.cancelled);
        } else if (job.column >= 0) {
            order = TextOrder(
                rows.size(),
                [&](std::size_t row) { return Text(rows[row], job.column, job.referenceLevel); },
                ascending, job.cancelled);
        } else {
            order.emplace(rows.size());
            std::iota(order->begin(), order->end(), std::uint32_t{0});
        }
        if (!order) return;
        job.position.resize(order->size());
        for (std::size_t shown = 0; shown < order->size(); ++shown) {
            job.position[(*order)[shown]] = static_cast<std::uint32_t>(shown);
        }
        job.order = std::move(*order);
    } catch (const std::exception& error) {
        job.failure = QString::fromUtf8(error.what());
    } catch (...) {
        job.failure = QString::fromUtf8(radon::UnknownErrorMessage);
    }
}

void TSheetResultsModel::Sorted(const std::shared_ptr<SortJob>& job) {
    // A sort asked for after it, or new rows, took its place.
    if (job != sorting_) return;
    sorting_.reset();
    if (!job->failure.isEmpty()) {
        emit SortFailed(job->failure);
        return;
    }
    // Every column moves the same way: the views keep one index per row.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        const std::uint32_t row = order_[static_cast<std::size_t>(index.row())];
        after.append(this->index(static_cast<int>(job->position[row]), index.column()));
    }
    changePersistentIndexList(before, after);
    order_ = std::move(job->order);
    shown_ = job->wanted;
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    emit SortShown();
}
