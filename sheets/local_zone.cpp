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

namespace {

// LocalTimeOf, with the offsets from `offsetAt`.
template <typename OffsetAt>
LocalTimeInfo WallTimeOn(std::int64_t wallTimeAsUtc, OffsetAt&& offsetAt) {
    // The instants that could show the wall time lie within OffsetReach of
    // it; the offsets at both ends and in the middle are every offset the
    // zone has there. An instant counts when the clock really shows the
    // wall time at it; two probes may find the same one.
    std::size_t found = 0;
    std::int64_t earliest = 0, latest = 0;
    for (const std::int64_t probe :
         {wallTimeAsUtc - OffsetReach, wallTimeAsUtc, wallTimeAsUtc + OffsetReach}) {
        const std::optional<std::int64_t> offset = offsetAt(probe);
        if (!offset) continue;
        const std::int64_t instant = wallTimeAsUtc - *offset;
        if (offsetAt(instant) != offset) continue;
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

}  // namespace

LocalTimeInfo LocalTimeOf(std::int64_t wallTimeAsUtc) {
    return WallTimeOn(wallTimeAsUtc, LocalOffsetAt);
}

std::optional<std::int64_t> LocalZone::OffsetAt(std::int64_t secondsSinceEpoch) {
    constexpr std::int64_t SecondsPerHour = 3600;
    // Rounded down, so that an hour before 1970 starts on the hour too.
    const std::int64_t hour =
        secondsSinceEpoch / SecondsPerHour - (secondsSinceEpoch % SecondsPerHour < 0 ? 1 : 0);
    Hour& slot = hours_[static_cast<std::size_t>(hour) % Hours];
    if (slot.known && slot.hour == hour) return slot.offset;
    const std::optional<std::int64_t> first = LocalOffsetAt(hour * SecondsPerHour);
    const std::optional<std::int64_t> last =
        LocalOffsetAt(hour * SecondsPerHour + SecondsPerHour - 1);
    // An offset is within a day and two hours, far inside 32 bits.
    if (!first || first != last || *first < -OffsetReach || *first > OffsetReach) {
        return LocalOffsetAt(secondsSinceEpoch);
    }
    slot = {hour, static_cast<std::int32_t>(*first), true};
    return first;
}

LocalTimeInfo LocalZone::TimeOf(std::int64_t wallTimeAsUtc) {
    return WallTimeOn(wallTimeAsUtc, [this](std::int64_t seconds) { return OffsetAt(seconds); });
}

}  // namespace radon
