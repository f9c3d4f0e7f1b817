#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace radon {

// The local time zone: the machine's (TZ, as the C library reads it) or, in
// a browser, the browser's (through its Date, which knows every date a
// sheet may hold; a WebAssembly C library counts time in 32 bits and would
// stop at 1901 and 2038). Under node a TZ set in the program's environment
// is handed on to node, so the same zones can be tested there.

// The offset from UTC, in seconds, that the local clock shows at an instant
// (seconds since 1970-01-01T00:00Z), or nothing where the zone cannot tell.
//   1772366400 in Central European Time -> 3600
std::optional<std::int64_t> LocalOffsetAt(std::int64_t secondsSinceEpoch);

// Every instant at which the local clock shows a wall time, the wall time
// given as the seconds it would be in UTC: none in a gap a clock change
// skips, two in a span it repeats, whatever the change (summer time, or a
// zone changing its standard offset). Read from the zone's offsets around
// the wall time, never guessed from "summer" and "standard" time; a zone
// changes its offset at most twice within those 52 hours.
//   2026-10-25 02:30 in Central European Time -> {1792888200, 1792891800}
std::vector<std::int64_t> LocalInstantsOf(std::int64_t wallTimeAsUtc);

}  // namespace radon
