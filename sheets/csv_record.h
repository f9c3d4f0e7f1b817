#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace radon {

// One CSV record: cells joined by `delimiter`, a cell quoted (its quotes
// doubled) when it holds the delimiter, a quote, CR or LF, or begins or ends
// with a space; then `lineEnd`.
//   {"a", "b;c", "say \"hi\""}, ';', "\n" -> "a;\"b;c\";\"say \"\"hi\"\"\"\n"
std::string CsvRecord(const std::vector<std::string>& cells, char delimiter,
                      std::string_view lineEnd);

// Cells as CsvRecord writes them (quoted where they must be), one at a time,
// for one delimiter: whether a byte makes its cell quoted is looked up in a
// table rather than compared with each of those bytes, as a sheet's every
// byte passes through here.
class CsvCellWriter {
public:
    explicit CsvCellWriter(char delimiter);
    // Appends `cell` to `record`; the delimiter before it is the caller's.
    void Append(std::string& record, std::string_view cell) const;

private:
    std::array<bool, 256> quotedFor_{};
};

}  // namespace radon
