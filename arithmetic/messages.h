#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace radon {

// The texts of the arithmetic's failures, as the user reads them: German,
// as the program has always shown them, each without the full stop the
// error report adds. Each layer above keeps the texts of its own failures
// in a messages.h of its own folder; the window's labels and captions belong
// to its form (application/main_window.ui), as the design made them.

// The calculation's failures.
inline constexpr char ZeroDivideMessage[] = "Gleitkommadivision durch Null";
inline constexpr char InvalidOpMessage[] = "Ungültige Gleitkommaoperation";
inline constexpr char OverflowMessage[] = "Gleitkommaüberlauf";

// A field text that is not a number, quoted as it was typed:
//   "abc" -> "'abc' ist kein gültiger Gleitkommawert"
inline std::string InvalidNumberMessage(std::string_view text) {
    return "'" + std::string(text) + "' ist kein gültiger Gleitkommawert";
}

// The report's text for a failure that carries no message of its own.
inline constexpr char UnknownErrorMessage[] = "Unbekannter Fehler";

}  // namespace radon
