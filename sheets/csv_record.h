#pragma once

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

// One cell as CsvRecord writes it (quoted where it must be), appended to
// `record`; the delimiter before it is the caller's.
void AppendCsvCell(std::string& record, std::string_view cell, char delimiter);

}  // namespace radon
