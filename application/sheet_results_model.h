#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "sheets/sample_sheet.h"

// The rows of an evaluated sheet for a table view: one row per sample the
// core kept, in columns sample, sampled at, analysed at, the concentration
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

    void SetRows(std::vector<radon::SheetRow> rows, char decimalSeparator);
    void Clear();
    // Words and colours of the standing follow the level at once.
    void SetReferenceLevel(double level);
    const std::vector<radon::SheetRow>& Rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    QString Text(const radon::SheetRow& row, int column) const;

    std::vector<radon::SheetRow> rows_;
    std::vector<std::size_t> order_;  // the shown row's index into rows_
    char decimalSeparator_ = '.';
    double referenceLevel_ = 100;
};
