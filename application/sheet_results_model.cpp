#include "application/sheet_results_model.h"

#include <QBrush>
#include <QColor>
#include <algorithm>
#include <numeric>

#include "application/background_release.h"
#include "arithmetic/errors.h"
#include "sheets/report_values.h"
#include "sheets/sample_time.h"
#include "sheets/sheet_session.h"

namespace {

// The report's colours for a standing, dark enough under white text and
// light enough under black that either palette keeps its contrast: the
// background carries the colour, the text stays black on it.
QColor StandingColour(radon::LevelComparison comparison) {
    // The undecided case leaves the switch for the colour after it, as would a value outside the
    // enumeration.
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

// One of a table row's texts.
std::string_view Part(const TSheetTableRow& row, TSheetTableRow::Part part) {
    const std::size_t start = part == 0 ? 0 : row.ends[part - 1];
    const std::size_t end = part == TSheetTableRow::MessageText ? row.texts.size() : row.ends[part];
    return std::string_view(row.texts).substr(start, end - start);
}

// A time as the report writes it, without the "T" and to the minute ("2026-03-02 07:40"), in
// the offset the sheet gave it; a cell that is no time as the sheet wrote it.
std::string TimeText(const std::string& text) {
    if (text.find_first_not_of(" \t") == std::string::npos) return {};
    try {
        const radon::SampleInstant instant = radon::ReadSampleInstant(text);
        return radon::WallTimeText(instant.seconds, instant.offset);
    } catch (const radon::Exception&) {
        return text;
    }
}

// The instant a time cell reads as, none for an empty or unreadable one.
std::optional<std::int64_t> InstantOf(const std::string& text) {
    if (text.find_first_not_of(" \t") == std::string::npos) return std::nullopt;
    try {
        return radon::ReadSampleTime(text);
    } catch (const radon::Exception&) {
        return std::nullopt;
    }
}

}  // namespace

TSheetTableRow MakeTableRow(const radon::SheetRow& row, char decimalSeparator) {
    // The value and its U in the report's words and rounding ("not
    // detected" below the decision threshold); the standing follows the
    // level the window sets, so it is judged when shown, and the level
    // given here is of no account.
    const radon::RowTexts shown = radon::TableRowTexts(row, 100, decimalSeparator);
    TSheetTableRow kept;
    const std::string parts[] = {shown.sample, shown.location, TimeText(row.sampledAt),
                                 TimeText(row.analysedAt), shown.value, shown.uncertainty,
                                 // an evaluated row's warnings where a failed row's error stands
                                 shown.message.empty() ? shown.warnings : shown.message};
    for (std::size_t part = 0; part < std::size(parts); ++part) {
        kept.texts += parts[part];
        // A sheet's cells are far below 4 GiB: the reader bounds a record.
        if (part < std::size(kept.ends)) {
            kept.ends[part] = static_cast<std::uint32_t>(kept.texts.size());
        }
    }
    kept.texts.shrink_to_fit();
    kept.line = row.line;
    kept.concentration = row.concentration;
    kept.expandedUncertainty = row.expandedUncertainty;
    kept.sampledAt = InstantOf(row.sampledAt);
    kept.analysedAt = InstantOf(row.analysedAt);
    kept.evaluated = shown.evaluated;
    kept.standing = radon::StandingOf(row);
    kept.withUncertainty = row.withUncertainty;
    return kept;
}

TSheetResultsModel::TSheetResultsModel(QObject* parent)
    : QAbstractTableModel(parent), rows_(std::make_shared<const Rows>()) {}

TSheetResultsModel::~TSheetResultsModel() {
    DropSort();
    sortThreads_.waitForDone();
}

void TSheetResultsModel::SetRows(std::vector<TSheetTableRow> rows, bool atSampling,
                                 bool withLocation) {
    auto kept = std::make_shared<const Rows>(std::move(rows));
    std::vector<std::uint32_t> order(kept->size());
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    // A sort of the rows before is of no use now.
    DropSort();
    beginResetModel();
    ReleaseInBackground(std::exchange(rows_, std::move(kept)));
    order_ = std::move(order);
    standings_.reset();
    shown_ = {};
    atSampling_ = atSampling;
    withLocation_ = withLocation;
    endResetModel();
}

void TSheetResultsModel::Clear() { SetRows({}, false, false); }

TSheetResultsModel::Standings TSheetResultsModel::CountStandings() const {
    // Counted once for the rows and the level (a million rows take about
    // 20 ms): the status line shows them again after every sort.
    if (standings_) return *standings_;
    Standings counted;
    for (const TSheetTableRow& row : *rows_) {
        if (!row.evaluated) {
            ++counted.failed;
            continue;
        }
        switch (radon::Against(row.standing, referenceLevel_)) {
            case radon::LevelComparison::Above:
                ++counted.above;
                break;
            case radon::LevelComparison::NotDistinguishable:
                ++counted.notDistinguishable;
                break;
            case radon::LevelComparison::Below:
                ++counted.below;
                break;
        }
    }
    standings_ = counted;
    return counted;
}

void TSheetResultsModel::SetReferenceLevel(double level) {
    referenceLevel_ = level;
    standings_.reset();
    if (!rows_->empty()) {
        const int standing = SectionOf(Standing);
        emit dataChanged(index(0, standing), index(rowCount() - 1, standing));
    }
}

int TSheetResultsModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int TSheetResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount - (withLocation_ ? 0 : 1);
}

int TSheetResultsModel::ColumnAt(int section) const {
    const int column = !withLocation_ && section >= Location ? section + 1 : section;
    return section >= 0 && column < ColumnCount ? column : -1;
}

int TSheetResultsModel::SectionOf(Column column) const {
    if (withLocation_ || column < Location) return column;
    return column == Location ? -1 : column - 1;
}

QString TSheetResultsModel::Text(const TSheetTableRow& row, int column, double referenceLevel) {
    const std::string_view text = TextBytes(row, column, referenceLevel);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string_view TSheetResultsModel::TextBytes(const TSheetTableRow& row, int column,
                                               double referenceLevel) {
    switch (column) {
        case Sample:
            return Part(row, TSheetTableRow::SampleText);
        case Location:
            return Part(row, TSheetTableRow::LocationText);
        case SampledAt:
            return Part(row, TSheetTableRow::SampledAtText);
        case AnalysedAt:
            return Part(row, TSheetTableRow::AnalysedAtText);
        case Concentration:
            // The value the standing is judged on (at sampling when the sheet
            // gives the times), as the report states it.
            return Part(row, TSheetTableRow::ValueText);
        case Uncertainty:
            return Part(row, TSheetTableRow::UncertaintyText);
        case Standing:
            if (!row.evaluated) return {};
            return radon::ComparisonWord(radon::Against(row.standing, referenceLevel));
        case Message:
            return Part(row, TSheetTableRow::MessageText);
        default:
            return {};
    }
}

QVariant TSheetResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= order_.size()) return {};
    const TSheetTableRow& row = (*rows_)[order_[static_cast<std::size_t>(index.row())]];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
        case Qt::ToolTipRole:
            return Text(row, ColumnAt(index.column()), referenceLevel_);
        case Qt::BackgroundRole:
            if (ColumnAt(index.column()) == Standing && row.evaluated) {
                return QBrush(StandingColour(radon::Against(row.standing, referenceLevel_)));
            }
            return {};
        case Qt::ForegroundRole:
            if (ColumnAt(index.column()) == Standing && row.evaluated) return QBrush(Qt::black);
            return {};
        default:
            return {};
    }
}

QVariant TSheetResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) {
        // The row's line in the sheet, as its messages and the report
        // count, wherever sorting has put it.
        if (section < 0 || static_cast<std::size_t>(section) >= order_.size()) return {};
        return QString::number((*rows_)[order_[static_cast<std::size_t>(section)]].line);
    }
    const int column = ColumnAt(section);
    if (column == Concentration && atSampling_) return QStringLiteral("Bq/L at sampling");
    static const char* const Headers[ColumnCount] = {"Sample",      "Location", "Sampled at",
                                                     "Analysed at", "Bq/L",     "U (k = 2)",
                                                     "Standing",    "Message"};
    return column >= 0 ? QString::fromUtf8(Headers[column]) : QVariant();
}
