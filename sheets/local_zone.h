#pragma once

#include <array>
#include <cstdint>
#include <optional>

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

// What a wall time is on the local clock, as Howard Hinnant's date/tz names
// it in its local_info: one instant; none, in a gap a clock change skips;
// or two, in a span it repeats, whatever the change (summer time, or a zone
// changing its standard offset).
enum class LocalTimeResult { Unique, Nonexistent, Ambiguous };
struct LocalTimeInfo {
    LocalTimeResult result = LocalTimeResult::Nonexistent;
    // Unique: `first` is the instant. Ambiguous: `first` the earlier and
    // `second` the later instant the clock shows the wall time at.
    // Nonexistent: neither means anything.
    std::int64_t first = 0, second = 0;
};

// The wall time, given as the seconds it would be in UTC, on the local
// clock. Read from the zone's offsets around the wall time, never guessed
// from "summer" and "standard" time; a zone changes its offset at most
// twice within those 52 hours.
//   2026-10-25 02:30 in Central European Time -> Ambiguous, 1792888200, 1792891800
//   2026-03-29 02:30 in Central European Time -> Nonexistent
//   2026-03-01 13:00 in Central European Time -> Unique, 1772366400
LocalTimeInfo LocalTimeOf(std::int64_t wallTimeAsUtc);

// LocalOffsetAt and LocalTimeOf for one sheet, with the same results, the
// zone's offsets remembered by the hour: a sheet's times lie in a few
// thousand hours, each asked about many times, and asking the C library
// costs a row more than all its arithmetic. An hour is remembered only when
// its first and its last second have the same offset; an hour with a change
// in it is asked about second by second, as LocalOffsetAt does (no zone
// changes its offset twice within an hour). The zone is the one in force
// while the object lives: a program that changes TZ makes a new one.
class LocalZone {
public:
    std::optional<std::int64_t> OffsetAt(std::int64_t secondsSinceEpoch);
    LocalTimeInfo TimeOf(std::int64_t wallTimeAsUtc);

private:
    struct Hour {
        std::int64_t hour = 0;
        std::int32_t offset = 0;
        bool known = false;
    };
    // Direct-mapped by the hour: the hours of a year and more, so that a
    // sheet's rarely collide, and a collision only asks the C library again.
    static constexpr std::size_t Hours = 16384;
    std::array<Hour, Hours> hours_{};
};

}  // namespace radon
