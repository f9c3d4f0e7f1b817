#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <string>
#include <vector>

#include "sheets/sample_sheet.h"

// What the table keeps of a sheet's row, for every row however long the
// sheet (the report's rows stop at radon::MaxReportSamples): its texts in
// one string, the numbers the standing is judged on. About a hundred bytes
// a row, so 100,000 rows take about 10 MB.
struct TSheetTableRow {
    // Sample, sampled at, analysed at and the message of a failed row, one
    // after the other; the first three end where `ends` says.
    std::string texts;
    std::uint32_t ends[3] = {};
    double concentration = 0, expandedUncertainty = 0;
    bool evaluated = false, withUncertainty = false;
};
TSheetTableRow MakeTableRow(const radon::SheetRow& row);

// The rows of an evaluated sheet for a table view: one row per row of the
// sheet, in columns sample, sampled at, analysed at, the concentration
// the report states (at sampling when the sheet has the times) and its ± U, the standing against
// the reference level (in words, and in colour as the report marks it) and the message of a failed
// row. Sorting reorders a list of indexes, never the rows, so that a view of a long sheet sorts
// without copying it.
class TSheetResultsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Sample, SampledAt, AnalysedAt, Concentration, Uncertainty, Standing, Message };
    static constexpr int ColumnCount = Message + 1;

    explicit TSheetResultsModel(QObject* parent = nullptr);

    void SetRows(std::vector<TSheetTableRow> rows, char decimalSeparator);
    void Clear();
    // Words and colours of the standing follow the level at once.
    void SetReferenceLevel(double level);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    QString Text(const TSheetTableRow& row, int column) const;

    std::vector<TSheetTableRow> rows_;
    std::vector<std::size_t> order_;  // the shown row's index into rows_
    char decimalSeparator_ = '.';
    double referenceLevel_ = 100;
};
