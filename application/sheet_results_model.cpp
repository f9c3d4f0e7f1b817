#include "application/sheet_results_model.h"

#include <QBrush>
#include <QCollator>
#include <QCollatorSortKey>
#include <QColor>
#include <algorithm>
#include <numeric>
#include <variant>

#include "arithmetic/errors.h"
#include "sheets/report_values.h"
#include "sheets/sample_time.h"
#include "sheets/sheet_session.h"

namespace {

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

// One of a table row's texts.
QString Part(const TSheetTableRow& row, TSheetTableRow::Part part) {
    const std::size_t start = part == 0 ? 0 : row.ends[part - 1];
    const std::size_t end = part == TSheetTableRow::MessageText ? row.texts.size() : row.ends[part];
    return QString::fromUtf8(row.texts.data() + start, static_cast<qsizetype>(end - start));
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

// A text's sort key: its runs of digits as numbers (without their leading
// zeros), the words between them as the reader's language orders them,
// case aside. The collator's own numeric mode is not used: in the C locale
// it compares code points.
using SortPart = std::variant<QString, QCollatorSortKey>;  // digits, words
using SortKey = std::vector<SortPart>;

SortKey KeyOf(const QString& text, const QCollator& collator) {
    SortKey key;
    qsizetype start = 0;
    while (start < text.size()) {
        const bool digits = text[start].isDigit();
        qsizetype end = start;
        while (end < text.size() && text[end].isDigit() == digits) ++end;
        const QString part = text.mid(start, end - start);
        if (digits) {
            qsizetype zeros = 0;
            while (zeros + 1 < part.size() && part[zeros] == u'0') ++zeros;
            key.emplace_back(part.mid(zeros));
        } else {
            key.emplace_back(collator.sortKey(part.toCaseFolded()));
        }
        start = end;
    }
    return key;
}

// Numbers before words; numbers by their size, then digit by digit.
int Compare(const SortKey& first, const SortKey& second) {
    for (std::size_t part = 0; part < first.size() && part < second.size(); ++part) {
        const auto* one = std::get_if<QString>(&first[part]);
        const auto* two = std::get_if<QString>(&second[part]);
        if ((one != nullptr) != (two != nullptr)) return one != nullptr ? -1 : 1;
        int compared = 0;
        if (one != nullptr) {
            compared = one->size() != two->size() ? (one->size() < two->size() ? -1 : 1)
                                                  : one->compare(*two);
        } else {
            compared = std::get<QCollatorSortKey>(first[part])
                           .compare(std::get<QCollatorSortKey>(second[part]));
        }
        if (compared != 0) return compared;
    }
    if (first.size() == second.size()) return 0;
    return first.size() < second.size() ? -1 : 1;
}

// A cell as one cell of a tab-separated line.
QString OneCell(QString text) {
    for (QChar& character : text) {
        if (character == u'\t' || character == u'\n' || character == u'\r') character = u' ';
    }
    return text;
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

TSheetResultsModel::TSheetResultsModel(QObject* parent) : QAbstractTableModel(parent) {}

void TSheetResultsModel::SetRows(std::vector<TSheetTableRow> rows, bool atSampling,
                                 bool withLocation) {
    beginResetModel();
    rows_ = std::move(rows);
    order_.resize(rows_.size());
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    atSampling_ = atSampling;
    withLocation_ = withLocation;
    endResetModel();
}

void TSheetResultsModel::Clear() { SetRows({}, false, false); }

TSheetResultsModel::Standings TSheetResultsModel::CountStandings() const {
    Standings counted;
    for (const TSheetTableRow& row : rows_) {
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
    return counted;
}

void TSheetResultsModel::SetReferenceLevel(double level) {
    referenceLevel_ = level;
    if (!rows_.empty()) {
        const int standing = SectionOf(Standing);
        emit dataChanged(index(0, standing), index(rowCount() - 1, standing));
    }
}

int TSheetResultsModel::rowCount(const QModelIndex& parent) const {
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

QString TSheetResultsModel::Text(const TSheetTableRow& row, int column) const {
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
            return row.evaluated ? QString::fromUtf8(radon::ComparisonWord(
                                       radon::Against(row.standing, referenceLevel_)))
                                 : QString();
        case Message:
            return Part(row, TSheetTableRow::MessageText);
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
            return Text(row, ColumnAt(index.column()));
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
        return QString::number(rows_[order_[static_cast<std::size_t>(section)]].line);
    }
    const int column = ColumnAt(section);
    if (column == Concentration && atSampling_) return QStringLiteral("Bq/L at sampling");
    static const char* const Headers[ColumnCount] = {"Sample",      "Location", "Sampled at",
                                                     "Analysed at", "Bq/L",     "U (k = 2)",
                                                     "Standing",    "Message"};
    return column >= 0 ? QString::fromUtf8(Headers[column]) : QVariant();
}

void TSheetResultsModel::sort(int column, Qt::SortOrder order) {
    emit layoutAboutToBeChanged();
    SortBy(ColumnAt(column), order);
    emit layoutChanged();
}

void TSheetResultsModel::SortBy(int column, Qt::SortOrder order) {
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    if (column < 0 || column >= ColumnCount) return;
    // A row without a value in the column (a failed row's number, a missing
    // time) goes after every row with one, whichever way the column is
    // sorted: the rows a reader sorts for come first.
    const auto valueOf = [column](const TSheetTableRow& row) -> std::optional<double> {
        switch (column) {
            case Concentration:
                if (row.evaluated) return row.concentration;
                return std::nullopt;
            case Uncertainty:
                if (row.evaluated && row.withUncertainty) return row.expandedUncertainty;
                return std::nullopt;
            case SampledAt:
            case AnalysedAt: {
                const std::optional<std::int64_t>& at =
                    column == SampledAt ? row.sampledAt : row.analysedAt;
                if (at) return static_cast<double>(*at);
                return std::nullopt;
            }
            default:
                return std::nullopt;
        }
    };
    const bool ascending = order == Qt::AscendingOrder;
    if (column == Concentration || column == Uncertainty || column == SampledAt ||
        column == AnalysedAt) {
        std::vector<std::optional<double>> values;
        values.reserve(rows_.size());
        for (const TSheetTableRow& row : rows_) values.push_back(valueOf(row));
        std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
            if (values[a].has_value() != values[b].has_value()) return values[a].has_value();
            if (!values[a]) return false;
            return ascending ? *values[a] < *values[b] : *values[b] < *values[a];
        });
        return;
    }
    // Texts as a person orders them ("S2" before "S10"): each row's key
    // made once, not the language's rules applied at every comparison.
    // Empty texts last.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<SortKey> keys;
    keys.reserve(rows_.size());
    for (const TSheetTableRow& row : rows_) keys.push_back(KeyOf(Text(row, column), collator));
    std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
        if (keys[a].empty() != keys[b].empty()) return !keys[a].empty();
        const int compared = Compare(keys[a], keys[b]);
        return ascending ? compared < 0 : compared > 0;
    });
}

QString TSheetResultsModel::RowsText(const QModelIndexList& selected) const {
    std::vector<int> shown;
    shown.reserve(static_cast<std::size_t>(selected.size()));
    for (const QModelIndex& index : selected) {
        if (index.isValid() && index.model() == this) shown.push_back(index.row());
    }
    std::sort(shown.begin(), shown.end());
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    QString text;
    const int sections = columnCount();
    for (int section = 0; section < sections; ++section) {
        text += (section > 0 ? QStringLiteral("\t") : QString()) +
                headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    text += u'\n';
    for (const int row : shown) {
        const TSheetTableRow& kept = rows_[order_[static_cast<std::size_t>(row)]];
        for (int section = 0; section < sections; ++section) {
            text += (section > 0 ? QStringLiteral("\t") : QString()) +
                    OneCell(Text(kept, ColumnAt(section)));
        }
        text += u'\n';
    }
    return text;
}
