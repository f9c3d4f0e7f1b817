#include "application/sheet_results_model.h"

#include <QBrush>
#include <QColor>
#include <algorithm>
#include <numeric>

#include "sheets/report_values.h"
#include "sheets/result_statement.h"

namespace {

QString FromStd(const std::string& text) { return QString::fromStdString(text); }

// The report's colours for a standing, dark enough under white text and
// light enough under black that either palette keeps its contrast: the
// background carries the colour, the text stays black on it.
QColor StandingColour(radon::LevelComparison comparison) {
    switch (comparison) {
        case radon::LevelComparison::Above:
            return {0xf4, 0xb6, 0xb0};
        case radon::LevelComparison::Below:
            return {0xb9, 0xe0, 0xb4};
        case radon::LevelComparison::NotDistinguishable:
            break;
    }
    return {0xf6, 0xdc, 0x8c};
}

enum TextPart { SampleText, SampledAtText, AnalysedAtText, MessageText };

// One of a table row's texts.
QString Part(const TSheetTableRow& row, TextPart part) {
    const std::size_t start = part == SampleText ? 0 : row.ends[part - 1];
    const std::size_t end = part == MessageText ? row.texts.size() : row.ends[part];
    return QString::fromUtf8(row.texts.data() + start, static_cast<qsizetype>(end - start));
}

}  // namespace

TSheetTableRow MakeTableRow(const radon::SheetRow& row) {
    TSheetTableRow kept;
    kept.texts.reserve(row.sample.size() + row.sampledAt.size() + row.analysedAt.size() +
                       row.error.size());
    const std::string* const parts[] = {&row.sample, &row.sampledAt, &row.analysedAt};
    for (std::size_t part = 0; part < std::size(parts); ++part) {
        kept.texts += *parts[part];
        // A sheet's cells are far below 4 GiB: the reader bounds a record.
        kept.ends[part] = static_cast<std::uint32_t>(kept.texts.size());
    }
    // An evaluated row's warnings stand where a failed row's error does.
    kept.texts += row.error.empty() ? radon::WarningsText(row) : row.error;
    kept.concentration = row.concentration;
    kept.expandedUncertainty = row.expandedUncertainty;
    kept.evaluated = row.error.empty();
    kept.withUncertainty = row.withUncertainty;
    return kept;
}

TSheetResultsModel::TSheetResultsModel(QObject* parent) : QAbstractTableModel(parent) {}

void TSheetResultsModel::SetRows(std::vector<TSheetTableRow> rows, char decimalSeparator) {
    beginResetModel();
    rows_ = std::move(rows);
    order_.resize(rows_.size());
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    decimalSeparator_ = decimalSeparator;
    endResetModel();
}

void TSheetResultsModel::Clear() { SetRows({}, '.'); }

void TSheetResultsModel::SetReferenceLevel(double level) {
    referenceLevel_ = level;
    if (!rows_.empty()) {
        emit dataChanged(index(0, Standing), index(rowCount() - 1, Standing));
    }
}

int TSheetResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int TSheetResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString TSheetResultsModel::Text(const TSheetTableRow& row, int column) const {
    const bool evaluated = row.evaluated;
    switch (column) {
        case Sample:
            return Part(row, SampleText);
        case SampledAt:
            return Part(row, SampledAtText);
        case AnalysedAt:
            return Part(row, AnalysedAtText);
        case Concentration:
            // The value the standing is judged on (at sampling when the sheet
            // gives the times), rounded as the report rounds it.
            return evaluated ? FromStd(radon::GumRounded(
                                           row.concentration,
                                           row.withUncertainty ? row.expandedUncertainty : 0,
                                           decimalSeparator_)
                                           .value)
                             : QString();
        case Uncertainty:
            return evaluated && row.withUncertainty
                       ? FromStd(radon::GumRounded(row.concentration, row.expandedUncertainty,
                                                   decimalSeparator_)
                                     .uncertainty)
                       : QString();
        case Standing:
            return evaluated ? QString::fromUtf8(radon::ComparisonWord(radon::CompareWithLevel(
                                   row.concentration, row.expandedUncertainty, referenceLevel_)))
                             : QString();
        case Message:
            return Part(row, MessageText);
        default:
            return {};
    }
}

QVariant TSheetResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= order_.size()) return {};
    const TSheetTableRow& row = rows_[order_[static_cast<std::size_t>(index.row())]];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
        case Qt::ToolTipRole:
            return Text(row, index.column());
        case Qt::BackgroundRole:
            if (index.column() == Standing && row.evaluated) {
                return QBrush(StandingColour(radon::CompareWithLevel(
                    row.concentration, row.expandedUncertainty, referenceLevel_)));
            }
            return {};
        case Qt::ForegroundRole:
            if (index.column() == Standing && row.evaluated) return QBrush(Qt::black);
            return {};
        default:
            return {};
    }
}

QVariant TSheetResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return QString::number(section + 1);
    static const char* const Headers[ColumnCount] = {
        "Sample", "Sampled at", "Analysed at", "Bq/L", "U (k = 2)", "Standing", "Message"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(Headers[section]) : QVariant();
}

void TSheetResultsModel::sort(int column, Qt::SortOrder order) {
    emit layoutAboutToBeChanged();
    // Numbers by value, failed rows after every evaluated one; texts as the
    // reader's language orders them, each row's text made once rather than
    // at every comparison (a standing is a comparison with the level).
    std::vector<QString> texts;
    const bool numeric = column == Concentration || column == Uncertainty;
    if (!numeric) {
        texts.reserve(rows_.size());
        for (const TSheetTableRow& row : rows_) texts.push_back(Text(row, column));
    }
    const auto less = [&](std::size_t a, std::size_t b) {
        if (numeric) {
            const TSheetTableRow& first = rows_[a];
            const TSheetTableRow& second = rows_[b];
            if (first.evaluated != second.evaluated) return first.evaluated;
            const double x =
                column == Concentration ? first.concentration : first.expandedUncertainty;
            const double y =
                column == Concentration ? second.concentration : second.expandedUncertainty;
            return x < y;
        }
        return QString::localeAwareCompare(texts[a], texts[b]) < 0;
    };
    std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
        return order == Qt::AscendingOrder ? less(a, b) : less(b, a);
    });
    emit layoutChanged();
}
