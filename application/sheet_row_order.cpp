#include "application/sheet_row_order.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string_view>
#include <utility>

namespace {

// How many rows are keyed between two looks at `cancelled`: a few
// milliseconds' work.
constexpr std::size_t RowsBetweenLooks = std::size_t{1} << 14;

// Every row's key, one after the other, as bytes compared one by one as
// unsigned numbers (memcmp): for a run of digits NumberTag, the run's length
// (its leading zeros aside) in four bytes and its digits' UTF-16 units in two
// bytes each; for a run of other characters WordTag and, in four bytes, the
// rank of the run (case folded) among all the runs of the texts, as the
// reader's language orders them. Every number is written high byte first,
// so that bytes compare as the numbers do. Numbers come before words because
// NumberTag is the smaller, and a longer number after a shorter one because
// its length comes first; a key that is the start of another is the smaller.
// Comparing two keys thus gives what comparing the texts part by part would,
// without the language's rules at every comparison.
constexpr char NumberTag = 1, WordTag = 2;
constexpr std::size_t TagAndNumber = 5;  // bytes

struct Keys {
    std::vector<char> bytes;
    std::vector<std::size_t> starts;  // row r's key: bytes [starts[r], starts[r + 1])

    std::string_view Of(std::size_t row) const {
        return {bytes.data() + starts[row], starts[row + 1] - starts[row]};
    }
};

void PutNumber(char* at, std::uint32_t number) {
    for (int byte = 3; byte >= 0; --byte) {
        at[byte] = static_cast<char>(number & 0xffU);
        number >>= 8;
    }
}

std::uint32_t NumberAt(const char* at) {
    std::uint32_t number = 0;
    for (int byte = 0; byte < 4; ++byte) {
        number = (number << 8) | static_cast<unsigned char>(at[byte]);
    }
    return number;
}

void AppendTagged(std::vector<char>& bytes, char tag, std::uint32_t number) {
    bytes.push_back(tag);
    bytes.resize(bytes.size() + 4);
    PutNumber(bytes.data() + bytes.size() - 4, number);
}

// The runs of other characters get the number of their first sight in
// `words`; RankWords turns those into ranks.
class WordNumbers {
public:
    std::uint32_t Of(QString word) {
        const auto found = numbers_.constFind(word);
        if (found != numbers_.constEnd()) return *found;
        const auto number = static_cast<std::uint32_t>(words_.size());
        numbers_.insert(word, number);
        words_.push_back(std::move(word));
        return number;
    }
    const std::vector<QString>& Words() const { return words_; }

private:
    QHash<QString, std::uint32_t> numbers_;
    std::vector<QString> words_;
};

void AppendKey(const QString& text, Keys& keys, WordNumbers& words) {
    qsizetype start = 0;
    while (start < text.size()) {
        const bool digits = text[start].isDigit();
        qsizetype end = start;
        while (end < text.size() && text[end].isDigit() == digits) ++end;
        if (digits) {
            // "007" is 7, but "0" stays one digit.
            while (start + 1 < end && text[start] == u'0') ++start;
            AppendTagged(keys.bytes, NumberTag, static_cast<std::uint32_t>(end - start));
            for (qsizetype at = start; at < end; ++at) {
                keys.bytes.push_back(static_cast<char>(text[at].unicode() >> 8));
                keys.bytes.push_back(static_cast<char>(text[at].unicode() & 0xffU));
            }
        } else {
            AppendTagged(keys.bytes, WordTag,
                         words.Of(text.mid(start, end - start).toCaseFolded()));
        }
        start = end;
    }
}

// The rank of each word among all, as the reader's language orders them,
// case aside; words it holds equal share a rank.
std::vector<std::uint32_t> RankWords(const std::vector<QString>& words) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> sortKeys;
    sortKeys.reserve(words.size());
    for (const QString& word : words) sortKeys.push_back(collator.sortKey(word));
    std::vector<std::uint32_t> byWord(words.size());
    std::iota(byWord.begin(), byWord.end(), std::uint32_t{0});
    std::sort(byWord.begin(), byWord.end(), [&](std::uint32_t a, std::uint32_t b) {
        return sortKeys[a].compare(sortKeys[b]) < 0;
    });
    std::vector<std::uint32_t> rank(words.size());
    std::uint32_t shared = 0;
    for (std::size_t at = 0; at < byWord.size(); ++at) {
        if (at > 0 && sortKeys[byWord[at - 1]].compare(sortKeys[byWord[at]]) != 0) ++shared;
        rank[byWord[at]] = shared;
    }
    return rank;
}

// Puts each word's rank where the keys hold its number.
void WriteRanks(std::vector<char>& bytes, const std::vector<std::uint32_t>& rank) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::uint32_t number = NumberAt(bytes.data() + at + 1);
        if (bytes[at] == NumberTag) {
            at += TagAndNumber + 2 * std::size_t{number};
            continue;
        }
        PutNumber(bytes.data() + at + 1, rank[number]);
        at += TagAndNumber;
    }
}

}  // namespace

std::optional<std::vector<std::uint32_t>> TextOrder(
    std::size_t count, const std::function<QString(std::size_t row)>& textOf, bool ascending,
    const std::atomic<bool>& cancelled) {
    Keys keys;
    keys.starts.reserve(count + 1);
    WordNumbers words;
    for (std::size_t row = 0; row < count; ++row) {
        if (row % RowsBetweenLooks == 0 && cancelled) return std::nullopt;
        keys.starts.push_back(keys.bytes.size());
        AppendKey(textOf(row), keys, words);
    }
    keys.starts.push_back(keys.bytes.size());
    if (cancelled) return std::nullopt;
    WriteRanks(keys.bytes, RankWords(words.Words()));
    if (cancelled) return std::nullopt;

    std::vector<std::uint32_t> order;
    order.reserve(count);
    std::vector<std::uint32_t> empty;
    for (std::size_t row = 0; row < count; ++row) {
        (keys.Of(row).empty() ? empty : order).push_back(static_cast<std::uint32_t>(row));
    }
    // Ties in the sheet's order, as a stable sort leaves them.
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int compared = keys.Of(a).compare(keys.Of(b));
        if (compared != 0) return ascending ? compared < 0 : compared > 0;
        return a < b;
    });
    if (cancelled) return std::nullopt;
    order.insert(order.end(), empty.begin(), empty.end());
    return order;
}

std::optional<std::vector<std::uint32_t>> ValueOrder(
    const std::vector<std::optional<double>>& values, bool ascending,
    const std::atomic<bool>& cancelled) {
    std::vector<std::pair<double, std::uint32_t>> valued;
    valued.reserve(values.size());
    std::vector<std::uint32_t> without;
    for (std::size_t row = 0; row < values.size(); ++row) {
        const auto index = static_cast<std::uint32_t>(row);
        // Not a number has no place among the values: it goes with the rows
        // without one, and the comparison below stays a strict order.
        if (values[row] && !std::isnan(*values[row])) {
            valued.emplace_back(*values[row], index);
        } else {
            without.push_back(index);
        }
    }
    if (cancelled) return std::nullopt;
    std::sort(valued.begin(), valued.end(), [ascending](const auto& a, const auto& b) {
        if (a.first != b.first) return ascending ? a.first < b.first : b.first < a.first;
        return a.second < b.second;
    });
    if (cancelled) return std::nullopt;
    std::vector<std::uint32_t> order;
    order.reserve(values.size());
    for (const auto& [value, row] : valued) order.push_back(row);
    order.insert(order.end(), without.begin(), without.end());
    return order;
}
