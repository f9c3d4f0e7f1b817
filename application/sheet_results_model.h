#pragma once

#include <QAbstractTableModel>
#include <QItemSelection>
#include <QThreadPool>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheets/result_statement.h"
#include "sheets/sample_sheet.h"

// What the table keeps of a sheet's row, for every row however long the
// sheet (the report's rows stop at radon::MaxReportSamples): its texts in
// one string, the numbers the standing is judged on and the instants its
// times sort by. About 150 bytes a row, so 100,000 rows take about 15 MB.
struct TSheetTableRow {
    enum Part {
        SampleText,
        LocationText,
        SampledAtText,
        AnalysedAtText,
        ValueText,
        UncertaintyText,
        MessageText
    };
    // The parts one after the other, each but the last ending where `ends`
    // says: the sample and its location as the sheet wrote them, the times as the report writes
    // them, the value and its U as the report states them, the message of a
    // failed row.
    std::string texts;
    std::uint32_t ends[MessageText] = {};
    std::size_t line = 0;  // where the row starts in the sheet
    double concentration = 0, expandedUncertainty = 0;
    radon::ResultStanding standing;  // judged against the level as it changes
    // Seconds since 1970 of the sampling and the analysis, where the cell
    // holds a time ReadSampleTime reads.
    std::optional<std::int64_t> sampledAt, analysedAt;
    bool evaluated = false, withUncertainty = false;
};
// A row's table texts as the sheet session makes them for every front end,
// numbers written with `decimalSeparator`.
TSheetTableRow MakeTableRow(const radon::SheetRow& row, char decimalSeparator);

// The rows of an evaluated sheet for a table view: one row per row of the
// sheet, numbered by its line in the sheet, in columns sample, location (where the sheet has one,
// as the report shows it), sampled at, analysed at, the
// concentration the report states (at sampling when the sheet has the times, and headed so; "not
// detected" below the decision threshold) and its ± U, the standing against
// the reference level (in words, and in colour as the report marks it) and the message of a failed
// row. Sorting reorders a list of indexes, never the rows, so that a view of a long sheet sorts
// without copying it: samples and messages as a person reads them ("S2" before "S10"), times by
// their instant, numbers by value, the rows without one (failed, no time) last either way; column
// -1 is the sheet's own order. The order is worked out on a worker thread (a million rows take
// up to about 0.6 s) and the rows take it at once when it is done, their selection and current
// row going with them; meanwhile they stay as they are and can be used.
class TSheetResultsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The columns a sheet can have; a sheet without a location column has
    // no Location, and the sections after it move up one (SectionOf).
    enum Column {
        Sample,
        Location,
        SampledAt,
        AnalysedAt,
        Concentration,
        Uncertainty,
        Standing,
        Message
    };
    static constexpr int ColumnCount = Message + 1;

    explicit TSheetResultsModel(QObject* parent = nullptr);
    // Waits for a sort still running to notice that it is of no use.
    ~TSheetResultsModel() override;
    TSheetResultsModel(const TSheetResultsModel&) = delete;
    TSheetResultsModel& operator=(const TSheetResultsModel&) = delete;

    // `atSampling`: the values are at sampling (the sheet has the times);
    // `withLocation`: the sheet has a location column. The rows are shown in
    // the sheet's order; a sort still running for the rows before is
    // dropped. The rows before are freed on a worker thread.
    void SetRows(std::vector<TSheetTableRow> rows, bool atSampling, bool withLocation);
    void Clear();
    // Words and colours of the standing follow the level at once.
    void SetReferenceLevel(double level);

    // How many rows stand above, not distinguishable from and below the
    // level, and how many failed.
    struct Standings {
        std::size_t above = 0, notDistinguishable = 0, below = 0, failed = 0;
    };
    Standings CountStandings() const;

    // The rows of `selected` (any of their cells) in the order shown, as a
    // spreadsheet takes them from the clipboard: the column headings, then
    // one line per row, cells separated by tabs, each line ending in "\n".
    // A tab or line break inside a cell becomes a space, so that it stays
    // one cell.
    QString RowsText(const QItemSelection& selected) const;

    // The section that shows `column`, or -1 where the sheet has none.
    int SectionOf(Column column) const;

    // A section sorted and which way; section -1 is the sheet's own order.
    struct SortState {
        int section = -1;
        Qt::SortOrder order = Qt::AscendingOrder;
    };
    // The order the rows are shown in.
    SortState ShownSort() const { return shown_; }
    // The order they will be shown in once the sort running is done: the
    // last one asked for (the shown one when none runs).
    SortState RequestedSort() const;
    bool Sorting() const { return sorting_ != nullptr; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Starts sorting by the column of `section` on a worker thread and
    // returns at once. A sort still running is dropped: only the last one
    // asked for is ever shown. When it is done the rows take its order in
    // one layout change (persistent indexes, and so the view's selection and
    // current row, follow their rows) and SortShown is emitted; a sort that
    // fails (out of memory) leaves the rows as they are and emits
    // SortFailed. The standings are ordered by their words against the
    // level of the moment. Throws std::bad_alloc, and then changes nothing.
    void sort(int section, Qt::SortOrder order) override;

signals:
    // The rows have taken the order ShownSort gives.
    void SortShown();
    void SortFailed(const QString& message);

private:
    struct SortJob;
    using Rows = std::vector<TSheetTableRow>;

    static QString Text(const TSheetTableRow& row, int column, double referenceLevel);
    // The same in UTF-8, in the row or a constant.
    static std::string_view TextBytes(const TSheetTableRow& row, int column, double referenceLevel);
    // The column a section shows, or -1 for a section beyond the last.
    int ColumnAt(int section) const;
    // Stops the sort running, if any: its result is dropped.
    void DropSort();
    // Works out `job`'s order; on the worker thread.
    static void RunSort(SortJob& job) noexcept;
    // The end of `job`, back on the model's thread.
    void Sorted(const std::shared_ptr<SortJob>& job);

    // Shared with the sorts running, which read them on their thread; never
    // changed, only replaced.
    std::shared_ptr<const Rows> rows_;
    std::vector<std::uint32_t> order_;  // the shown row's index into *rows_
    SortState shown_;
    mutable std::optional<Standings> standings_;  // counted when first asked for
    std::shared_ptr<SortJob> sorting_;            // the sort to be shown, none when none runs
    bool atSampling_ = false, withLocation_ = false;
    double referenceLevel_ = 100;
    // The sorts' worker threads; last, so that it is the first to go.
    QThreadPool sortThreads_;
};
