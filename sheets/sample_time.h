#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "arithmetic/errors.h"
#include "sheets/local_zone.h"

namespace radon {

// Reads the instant of a sampling or an analysis, in seconds since
// 1970-01-01T00:00Z. Spaces around the text (TrimmedCell) are ignored. Accepted:
//   "YYYY-MM-DDTHH:MM" or "YYYY-MM-DDTHH:MM:SS", a space allowed for the "T",
//   then "Z" (UTC), "+HH:MM" or "-HH:MM" (that offset from UTC), or nothing:
//   the local time of the machine's time zone (TZ), as the C library knows it;
//   "D.M.YYYY H:MM" or "D.M.YYYY H:MM:SS" (day, month and hour with one digit
//   or two), as German spreadsheets write it, always local time.
//   "2026-03-01T12:00Z" -> 1772366400      "2026-03-01 13:00+01:00" -> 1772366400
//   "1.3.2026 13:00" in Central European Time -> 1772366400
// Throws Exception, with the text as given:
//   - "'<text>' ist keine gültige Zeitangabe; möglich sind z. B. ..." (the
//     accepted forms, by example) for any other form, and for a
//     date or time that does not exist (2026-02-29, 24:00, 12:60, an offset
//     of 24 hours or more);
//   - "'<text>' gibt es in der Ortszeit nicht (Zeitumstellung); bitte mit
//     Zeitzone angeben, z. B. +01:00" for a local time in the hour skipped
//     when the clocks go forward;
//   - "'<text>' ist in der Ortszeit mehrdeutig (Zeitumstellung); bitte mit
//     Zeitzone angeben, z. B. +01:00" for one in the hour that comes twice
//     when they go back.
std::int64_t ReadSampleTime(std::string_view text);

// An instant as ReadSampleTime reads it, with the offset from UTC the text
// gave it in: 0 for "Z", the offset written, or the local zone's at that
// instant for a local time.
//   "2026-03-02 07:40+01:00" -> {1772433600, 3600}
struct SampleInstant {
    std::int64_t seconds = 0;
    std::int64_t offset = 0;
};
SampleInstant ReadSampleInstant(std::string_view text);
// The same, a local time read against `zone` (none: the machine's zone, as
// above), which remembers its offsets for the next time.
SampleInstant ReadSampleInstant(std::string_view text, LocalZone* zone);
// The same without throwing, for a sheet's rows: the instant, or the
// message ReadSampleTime would throw.
struct SampleTimeReading {
    SampleInstant instant;
    std::string failure;  // empty when the text is a time
};
SampleTimeReading ReadSampleTimeText(std::string_view text, LocalZone* zone);

// An instant as a report writes it, the wall time at `offset`, to the
// minute, the seconds only where there are some:
//   (1772433600, 3600) -> "2026-03-02 07:40"   (1772433630, 3600) -> "2026-03-02 07:40:30"
std::string WallTimeText(std::int64_t secondsSinceEpoch, std::int64_t offset);
// The zone such times are in, stated once: 3600 -> "UTC+01:00", 0 -> "UTC",
// -16200 -> "UTC-04:30".
std::string OffsetText(std::int64_t offset);

// The local time of an instant, with its offset from UTC, for a reader:
//   1772366400 in Central European Time -> "2026-03-01 13:00:00 +01:00"
std::string LocalTimeText(std::int64_t secondsSinceEpoch);

}  // namespace radon
