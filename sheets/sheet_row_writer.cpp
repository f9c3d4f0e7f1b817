// A row's results written into the results buffer: the carried cells (as
// the record wrote them where that is what the writer writes), the numbers
// straight from the result, the warnings or the error, the cells beyond the
// header.
#include <algorithm>
#include <cstring>

#include "sheets/sheet_state.h"

namespace radon {

namespace {

// The room a row's results take at most: every cell quoted, defused, its
// quotes doubled, every number at its longest, a delimiter each.
std::size_t MostRowBytes(std::span<const std::string_view> cells, std::size_t headerCells,
                         const std::string& error, const std::vector<std::string>& warnings) {
    constexpr std::size_t ResultCells = std::size(ResultColumns) + std::size(LimitResultColumns);
    std::size_t cellBytes = error.size();
    for (const std::string& warning : warnings) cellBytes += warning.size() + 2;
    for (const std::string_view cell : cells) cellBytes += cell.size();
    const std::size_t cellCount = headerCells + cells.size() + ResultCells + 1;
    return CsvCellWriter::MostBytes(cellBytes) +
           ResultCells * CsvCellWriter::MostBytes(MaxNumberTextBytes) + cellCount * 4;
}

}  // namespace

bool SheetEvaluator::State::WriteRow(const CsvRecordRead& read, const SampleResult& result,
                                     const std::string& error,
                                     const std::vector<std::string>& warnings) {
    // The carried cells, the results after them, then the cells beyond the
    // header, each written straight into the results, into room reserved
    // for the row's worst case.
    const std::span<const std::string_view> cells = read.cells;
    const std::size_t most = MostRowBytes(cells, header.size(), error, warnings) + lineEnd.size();
    const std::size_t from = output.Size();
    char* out = output.Reserve(most);
    char* const start = out;
    const CsvCellWriter& writer = *cellWriter;
    // Each cell is followed by the delimiter; the last one gives way to the
    // line end.
    const auto carry = [&](std::string_view cell) {
        out = writer.Write(out, cell, NeedsDefusing(cell, decimalSeparator));
        *out++ = delimiter;
    };
    if (char* const end = CarriedAsWritten(read, out)) {
        out = end;
    } else {
        const std::size_t carried = std::min(header.size(), cells.size());
        for (std::size_t at = 0; at < carried; ++at) {
            if (!rewritten[at]) carry(cells[at]);
        }
        for (std::size_t at = carried; at < header.size(); ++at) {
            if (!rewritten[at]) *out++ = delimiter;  // an empty cell
        }
    }
    if (error.empty()) {
        out = WriteResultCells(out, result);
        // The warnings joined by "; "; one quotes a sample's name.
        std::string joined;
        for (const std::string& warning : warnings) {
            joined += (joined.empty() ? "" : "; ") + warning;
        }
        warningsFrom = from + static_cast<std::size_t>(out - start);
        carry(joined);
        warningsTo = from + static_cast<std::size_t>(out - start) - 1;  // before the delimiter
        *out++ = delimiter;
    } else {
        const std::size_t empty =
            std::size(ResultColumns) - 1 + (withLimits ? std::size(LimitResultColumns) : 0);
        for (std::size_t count = 0; count < empty; ++count) *out++ = delimiter;
        // The message quotes what the sheet held (a configuration's name
        // comes first): a formula there must not run either.
        carry(error);
    }
    for (std::size_t at = header.size(); at < cells.size(); ++at) carry(cells[at]);
    --out;  // the last delimiter
    std::memcpy(out, lineEnd.data(), lineEnd.size());
    output.Commit(out + lineEnd.size());
    // A record in ASCII gives cells in ASCII, and the numbers are: only a
    // message can take the row beyond it.
    const bool mayLeaveAscii =
        read.encoding != TextEncoding::Ascii || !error.empty() || !warnings.empty();
    Wrote(from, mayLeaveAscii);
    return mayLeaveAscii;
}

char* SheetEvaluator::State::CarriedAsWritten(const CsvRecordRead& read, char* out) const {
    const std::string_view record = read.written;
    const std::span<const std::string_view> cells = read.cells;
    const std::size_t count = header.size();
    if (record.empty() || !carriesEveryColumn || count == 0 || cells.size() < count) {
        return nullptr;
    }
    // A cell reads back as written where the writer neither defuses it nor
    // quotes it otherwise than the sheet did: an unquoted one has no quote
    // (the reader keeps one inside as text; the delimiter and line breaks
    // end it) and no space at an end, a quoted one (never with a quote
    // inside) has what asks for the quotes.
    std::size_t quotedCells = 0;
    bool lastQuoted = false;
    for (std::size_t at = 0; at < count; ++at) {
        const std::string_view cell = cells[at];
        lastQuoted = cell.data() != record.data() && cell.data()[-1] == '"';
        if (lastQuoted) {
            ++quotedCells;
            if (!cellWriter->Quotes(cell)) return nullptr;
        } else if (!cell.empty() && (cell.front() == ' ' || cell.back() == ' ')) {
            return nullptr;
        }
        if (NeedsDefusing(cell, decimalSeparator)) return nullptr;
    }
    const std::string_view last = cells[count - 1];
    const auto length =
        static_cast<std::size_t>(last.data() + last.size() - record.data()) + (lastQuoted ? 1 : 0);
    const std::string_view carried = record.substr(0, length);
    // Two quotes a quoted cell, none in the others (a sheet has few: each
    // found at once).
    std::size_t quotes = 0;
    for (std::size_t at = carried.find('"'); at != std::string_view::npos;
         at = carried.find('"', at + 1)) {
        ++quotes;
    }
    if (quotes != 2 * quotedCells) return nullptr;
    std::memcpy(out, carried.data(), carried.size());
    out += carried.size();
    *out++ = delimiter;
    return out;
}

char* SheetEvaluator::State::WriteResultCells(char* out, const SampleResult& result) const {
    // Each number is written as NumberToText writes it, straight into the
    // results; quoted as CsvCellWriter quotes a cell, which for a number's
    // bytes happens only where the decimal separator is one it quotes (a
    // comma sheet written with decimal commas).
    const bool quoted = decimalSeparator == delimiter || decimalSeparator == '"' ||
                        decimalSeparator == '\r' || decimalSeparator == '\n';
    const auto number = [&](double value, int precision, int decimals) {
        if (quoted) {
            char text[MaxNumberTextBytes];
            const char* const end =
                WriteNumberText(text, value, precision, decimals, decimalSeparator);
            out = cellWriter->Write(
                out, std::string_view(text, static_cast<std::size_t>(end - text)), false);
        } else {
            out = WriteNumberText(out, value, precision, decimals, decimalSeparator);
        }
        *out++ = delimiter;
    };
    // A result the row has not (no decay, no uncertainties, no limit) is an
    // empty cell.
    const auto concentration = [&](const Extended* value) {
        if (value != nullptr) {
            number(value->ToDouble(), ResultPrecision, ConcentrationDecimals);
        } else {
            *out++ = delimiter;
        }
    };
    const bool decay = result.decayCorrected, uncertain = result.withUncertainty;
    // The five the evaluation stored as doubles where it wrote their texts.
    const auto stored = [&](bool given, double value, int decimals = ConcentrationDecimals) {
        if (given) {
            number(value, ResultPrecision, decimals);
        } else {
            *out++ = delimiter;
        }
    };
    number(result.conversionFactorNumber, FactorPrecision, FactorDecimals);
    number(result.waterConcentrationNumber, ConcentrationPrecision, ConcentrationDecimals);
    stored(decay, result.decayFactorNumber, DecayDecimals);
    stored(decay, result.concentrationNumber);
    stored(uncertain, result.standardUncertaintyNumber);
    stored(uncertain, result.expandedUncertaintyNumber);
    stored(decay, result.picocuriesNumber);
    if (!withLimits) return out;
    concentration(result.decisionThreshold ? &*result.decisionThreshold : nullptr);
    concentration(result.detectionLimit ? &*result.detectionLimit : nullptr);
    const std::optional<BestEstimate>& best = result.bestEstimate;
    concentration(best ? &best->estimate : nullptr);
    concentration(best ? &best->uncertainty : nullptr);
    concentration(best ? &best->coverageLower : nullptr);
    concentration(best ? &best->coverageUpper : nullptr);
    return out;
}

}  // namespace radon
