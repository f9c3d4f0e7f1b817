/*
 * Converts a configuration between its struct and its fixed 280-byte form. Encoding and decoding
 * mirror each other: both take their offsets from the header's constants and pass each double
 * through a 64-bit integer, so a layout change must reach both sides.
 */
#include "configuration/configuration_record.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "configuration/messages.h"

namespace radon {

namespace {

constexpr std::size_t BitsPerByte = 8;

void PutNumber(ConfigurationBytes& bytes, std::size_t offset, double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // Shifts pick bytes by value, so the lowest goes first whatever the host's byte order: 1.0
    // (0x3FF0000000000000) ends in F0 3F.
    for (std::size_t i = 0; i < NumberSize; ++i) {
        bytes[offset + i] = static_cast<std::uint8_t>(bits >> (BitsPerByte * i));
    }
}

double GetNumber(std::span<const std::uint8_t, ConfigurationRecordSize> bytes, std::size_t offset) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < NumberSize; ++i) {
        // Widened before the shift, because a byte promotes to int, too narrow for shifts up to
        // 56.
        bits |= std::uint64_t{bytes[offset + i]} << (BitsPerByte * i);
    }
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

EDescriptionTooLong::EDescriptionTooLong(std::size_t excess)
    : Exception(DescriptionTooLongMessage(excess, DescriptionCapacity)) {}

ConfigurationBytes EncodeConfigurationRecord(const TConfigurationRecord& record) {
    ConfigurationBytes bytes{};
    PutNumber(bytes, WaterVolumeOffset, record.WaterVolume);
    PutNumber(bytes, AirVolumeOffset, record.AirVolume);
    PutNumber(bytes, CorrectionOffset, record.Correction);
    const std::string description = Windows1252FromUtf8(record.Description);
    // Measured after conversion, as the limit counts stored bytes: 200 "ü" are 400 bytes of UTF-8
    // but 200 here, and fit.
    if (description.size() > DescriptionCapacity) {
        throw EDescriptionTooLong(description.size() - DescriptionCapacity);
    }
    bytes[DescriptionLengthOffset] = static_cast<std::uint8_t>(description.size());
    std::copy(description.begin(), description.end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(DescriptionOffset));
    return bytes;
}

TConfigurationRecord DecodeConfigurationRecord(
    std::span<const std::uint8_t, ConfigurationRecordSize> bytes) {
    TConfigurationRecord record;
    record.WaterVolume = GetNumber(bytes, WaterVolumeOffset);
    record.AirVolume = GetNumber(bytes, AirVolumeOffset);
    record.Correction = GetNumber(bytes, CorrectionOffset);
    // One byte gives at most 255, and 25 + 255 = 280, so the view below stays within the record.
    const std::size_t length = bytes[DescriptionLengthOffset];
    const auto* first = bytes.data() + DescriptionOffset;
    record.Description =
        Utf8FromWindows1252(std::string_view(reinterpret_cast<const char*>(first), length));
    return record;
}

}  // namespace radon
