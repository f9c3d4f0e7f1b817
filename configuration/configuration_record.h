#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "arithmetic/errors.h"
#include "files/text_encoding.h"

namespace radon {

// A water sampling configuration file is exactly one record of 280 bytes, with
// no signature, version or checksum; any 280 bytes read as a configuration.
//
//   offset  size  field
//        0     8  WaterVolume   IEEE 754 binary64, little-endian, ml
//        8     8  AirVolume     IEEE 754 binary64, little-endian, ml
//       16     8  Correction    IEEE 754 binary64, little-endian, divisor
//       24     1  n, the length of Description (0 to 255)
//       25   255  Description   n characters of Windows-1252, then bytes
//                               that carry no meaning (written as zero)
inline constexpr std::size_t ConfigurationRecordSize = 280;

inline constexpr std::size_t WaterVolumeOffset = 0;
inline constexpr std::size_t AirVolumeOffset = 8;
inline constexpr std::size_t CorrectionOffset = 16;
inline constexpr std::size_t NumberSize = 8;
inline constexpr std::size_t DescriptionLengthOffset = 24;
inline constexpr std::size_t DescriptionLengthSize = 1;
inline constexpr std::size_t DescriptionOffset = 25;
inline constexpr std::size_t DescriptionCapacity = 255;

static_assert(AirVolumeOffset == WaterVolumeOffset + NumberSize);
static_assert(CorrectionOffset == AirVolumeOffset + NumberSize);
static_assert(DescriptionLengthOffset == CorrectionOffset + NumberSize);
static_assert(DescriptionOffset == DescriptionLengthOffset + DescriptionLengthSize);
static_assert(DescriptionOffset + DescriptionCapacity == ConfigurationRecordSize);
static_assert(DescriptionCapacity <= 0xFF, "the length must fit its one byte");

using ConfigurationBytes = std::array<std::uint8_t, ConfigurationRecordSize>;

struct TConfigurationRecord {
    double WaterVolume = 0, AirVolume = 0, Correction = 0;
    std::string Description;  // UTF-8, lines separated by "\r\n"

    bool operator==(const TConfigurationRecord&) const = default;
};

// A description longer than a record holds, refused rather than cut:
// "Die Beschreibung ist um 3 Zeichen zu lang; eine Konfiguration speichert
// höchstens 255".
class EDescriptionTooLong : public Exception {
public:
    explicit EDescriptionTooLong(std::size_t excess);
};

// Builds the 280 bytes of a record. The numbers are stored bit for bit (zero,
// negative and non-finite values included). The description is converted to
// Windows-1252, one byte a character: a character it cannot hold, and each
// byte of malformed UTF-8, becomes "?".
// Throws EDescriptionTooLong when the description has more than 255
// characters: a saved file never loses the end of its text unannounced.
ConfigurationBytes EncodeConfigurationRecord(const TConfigurationRecord& record);

// Reads the 280 bytes of a record: the numbers as stored and the first n
// description characters, converted from Windows-1252 to UTF-8. Every byte
// decodes (the five bytes Windows-1252 leaves undefined, 0x81, 0x8D, 0x8F,
// 0x90 and 0x9D, become the C1 characters of the same number), so decoding
// and encoding again gives back bytes 0 to 24 + n unchanged. Never throws.
TConfigurationRecord DecodeConfigurationRecord(
    std::span<const std::uint8_t, ConfigurationRecordSize> bytes);

}  // namespace radon
