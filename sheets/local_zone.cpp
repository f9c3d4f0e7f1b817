#include "sheets/local_zone.h"

#include <algorithm>
#include <cstddef>
#include <ctime>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>
#include <limits>
#endif

namespace radon {

namespace {

// Every offset a zone has ever had lies within a day and two hours of UTC.
constexpr std::int64_t OffsetReach = std::int64_t{26} * 3600;

#ifdef __EMSCRIPTEN__
// The browser's offset at an instant, in seconds east of UTC; NaN where its
// Date cannot hold the instant. A zone named in TZ reaches node first.
// clang-format off
EM_JS(double, BrowserOffsetAt, (double seconds, const char* zone), {
    if (zone && typeof process !== 'undefined' && process.env) {
        const name = UTF8ToString(zone);
        if (process.env.TZ !== name) process.env.TZ = name;
    }
    const minutes = new Date(seconds * 1000).getTimezoneOffset();
    return Number.isFinite(minutes) ? -minutes * 60 : NaN;
});
// clang-format on
#endif

}  // namespace

std::optional<std::int64_t> LocalOffsetAt(std::int64_t secondsSinceEpoch) {
#ifdef __EMSCRIPTEN__
    const double offset =
        BrowserOffsetAt(static_cast<double>(secondsSinceEpoch), std::getenv("TZ"));
    if (!(offset == offset)) return std::nullopt;  // NaN
    return static_cast<std::int64_t>(offset);
#else
    const auto instant = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm shown{};
    if (::localtime_r(&instant, &shown) == nullptr) return std::nullopt;
    return static_cast<std::int64_t>(shown.tm_gmtoff);
#endif
}

LocalTimeInfo LocalTimeOf(std::int64_t wallTimeAsUtc) {
    // The instants that could show the wall time lie within OffsetReach of
    // it; the offsets at both ends and in the middle are every offset the
    // zone has there. An instant counts when the clock really shows the
    // wall time at it; two probes may find the same one.
    std::size_t found = 0;
    std::int64_t earliest = 0, latest = 0;
    for (const std::int64_t probe :
         {wallTimeAsUtc - OffsetReach, wallTimeAsUtc, wallTimeAsUtc + OffsetReach}) {
        const std::optional<std::int64_t> offset = LocalOffsetAt(probe);
        if (!offset) continue;
        const std::int64_t instant = wallTimeAsUtc - *offset;
        if (LocalOffsetAt(instant) != offset) continue;
        if (found == 0) {
            earliest = latest = instant;
            found = 1;
        } else if (instant != earliest && instant != latest) {
            earliest = std::min(earliest, instant);
            latest = std::max(latest, instant);
            ++found;
        }
    }
    LocalTimeInfo info;
    if (found == 1) {
        info.result = LocalTimeResult::Unique;
        info.first = earliest;
    } else if (found > 1) {
        info.result = LocalTimeResult::Ambiguous;
        info.first = earliest;
        info.second = latest;
    }
    return info;
}

}  // namespace radon
