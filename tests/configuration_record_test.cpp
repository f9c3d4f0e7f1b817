/*
 * Checks that a configuration record survives the trip into its fixed-size byte image and back.
 * Some tests pin the image itself: three little-endian doubles, a length byte, then the
 * description in Windows-1252, padded with zeros. Others send values through encoder and decoder
 * and compare what returns, or start from raw bytes and go the opposite way. The tests share no
 * mutable state, so they can run in any order.
 */
#include "configuration/configuration_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "expected_texts.h"
#include "test_support.h"

namespace radon {
namespace {

// The length byte decides where the text ends, not a terminator, so padding stays out of the
// result and a zero byte inside the text would be kept.
std::string DescriptionBytes(const ConfigurationBytes& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()) + DescriptionOffset,
                       bytes[DescriptionLengthOffset]);
}

TEST(ConfigurationRecord, LaysOutTheNumbersLittleEndian) {
    TConfigurationRecord record;
    record.WaterVolume = 100;    // 0x4059000000000000
    record.AirVolume = 130;      // 0x4060400000000000
    record.Correction = -0.987;  // 0xBFEF95810624DD2F
    record.Description = "Bubbler";
    const ConfigurationBytes bytes = EncodeConfigurationRecord(record);
    // The doubles fill bytes 0 to 23, so the length 7 lands at byte 24 and the text begins at byte
    // 25.
    const std::uint8_t expectedStart[] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x59, 0x40,  // 100
                                          0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x60, 0x40,  // 130
                                          0x2F, 0xDD, 0x24, 0x06, 0x81, 0x95, 0xEF, 0xBF,  // -0.987
                                          7,    'B',  'u',  'b',  'b',  'l',  'e',  'r'};
    for (std::size_t i = 0; i < std::size(expectedStart); ++i) {
        EXPECT_EQ(bytes[i], expectedStart[i]) << "byte " << i;
    }
    // The 7 is the length of "Bubbler"; everything behind the text must be zero, so equal records
    // give equal images.
    for (std::size_t i = DescriptionOffset + 7; i < ConfigurationRecordSize; ++i) {
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
    }
}

TEST(ConfigurationRecord, NumbersRoundTripBitForBit) {
    const double values[] = {0.0,
                             -0.0,
                             100.5,
                             -1e-300,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (const double value : values) {
        // Negating 0.0 gives -0.0, and dividing 100.5 by 3 fills the low mantissa bits, so the
        // three fields carry different patterns.
        TConfigurationRecord record{value, -value, value / 3, ""};
        const TConfigurationRecord back =
            DecodeConfigurationRecord(EncodeConfigurationRecord(record));
        // A plain comparison of doubles treats 0.0 and -0.0 as equal and would miss a lost sign.
        EXPECT_EQ(Hex(back.WaterVolume), Hex(value)) << Hex(value);
        EXPECT_EQ(Hex(back.AirVolume), Hex(-value));
        EXPECT_EQ(Hex(back.Correction), Hex(value / 3));
    }
    TConfigurationRecord nan{std::numeric_limits<double>::quiet_NaN(), 0, 0, ""};
    // NaN is unequal even to itself, hence isnan; its exact bit pattern is not demanded here.
    EXPECT_TRUE(std::isnan(DecodeConfigurationRecord(EncodeConfigurationRecord(nan)).WaterVolume));
}

struct DescriptionCase {
    const char* name;
    std::string utf8;
    std::string stored;  // the Windows-1252 bytes
    // Differs from utf8 wherever a character was replaced by "?", since that loss can't be undone.
    std::string loaded;  // UTF-8 again
};

// Replacement works per character: the four-byte emoji becomes one "?". In the malformed row the
// "b" after the stray 0xC3 survives. U+0080 can't be stored because byte 0x80 already means the
// euro sign. Literals are split after some escapes because a following "d", "C" or "b" would be
// read as another hex digit.
const DescriptionCase DescriptionCases[] = {
    {"empty", "", "", ""},
    {"two lines with line breaks", "Tolvex (internal volume 130 ml)\r\nBubbler 100 ml\r\n",
     "Tolvex (internal volume 130 ml)\r\nBubbler 100 ml\r\n",
     "Tolvex (internal volume 130 ml)\r\nBubbler 100 ml\r\n"},
    {"Latin-1 letters", "Brunnen Süd, 22 °C",
     "Brunnen S\xFC"
     "d, 22 \xB0"
     "C",
     "Brunnen Süd, 22 °C"},
    {"Windows-1252 specials", "€ – “Rn” ‰", "\x80 \x96 \x93Rn\x94 \x89", "€ – “Rn” ‰"},
    {"outside the code page", "Rn ≈ 5 Bq 😀", "Rn ? 5 Bq ?", "Rn ? 5 Bq ?"},
    {"malformed UTF-8",
     std::string("a\xC3"
                 "b\xFF",
                 4),
     "a?b?", "a?b?"},
    {"undefined bytes as C1 controls", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D",
     "\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
    {"a C1 control the code page uses otherwise", "\xC2\x80", "?", "?"},
};

TEST(ConfigurationRecord, StoresTheDescriptionAsWindows1252) {
    for (const auto& row : DescriptionCases) {
        TConfigurationRecord record;
        record.Description = row.utf8;
        const ConfigurationBytes bytes = EncodeConfigurationRecord(record);
        EXPECT_EQ(DescriptionBytes(bytes), row.stored) << row.name;
        EXPECT_EQ(DecodeConfigurationRecord(bytes).Description, row.loaded) << row.name;
    }
}

// A description is stored whole or not at all: one character too many is
// refused with a message, never cut off unannounced.
TEST(ConfigurationRecord, StoresUpTo255CharactersAndRefusesMore) {
    // The limit counts stored characters, not UTF-8 bytes: 255 umlauts fit, while 300 exceed it by
    // 300 - 255 = 45.
    const struct {
        const char* name;
        std::string description;
        int excess;  // 0: stored whole
    } rows[] = {
        {"255 letters", Repeated("abcde", 51), 0},
        {"255 umlauts, 510 bytes of UTF-8", Repeated("ü", 255), 0},
        {"256 letters", Repeated("abcd", 64), 1},
        {"300 umlauts", Repeated("ü", 300), 45},
    };
    for (const auto& row : rows) {
        TConfigurationRecord record;
        record.Description = row.description;
        if (row.excess == 0) {
            const ConfigurationBytes bytes = EncodeConfigurationRecord(record);
            EXPECT_EQ(bytes[DescriptionLengthOffset], 255) << row.name;
            EXPECT_EQ(DecodeConfigurationRecord(bytes).Description, row.description) << row.name;
            continue;
        }
        try {
            EncodeConfigurationRecord(record);
            // Reached only if the encoder accepted the text; the failure is recorded and the
            // remaining rows still run.
            ADD_FAILURE() << row.name << ": nothing thrown";
        } catch (const EDescriptionTooLong& error) {
            EXPECT_EQ(error.what(), expected::DescriptionTooLong(row.excess)) << row.name;
        }
    }
}

TEST(ConfigurationRecord, AnyBytesDecodeAndEncodeBackUnchanged) {
    ConfigurationBytes bytes{};
    // The cast keeps the low eight bits, so i = 37 gives 262, stored as 6.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    bytes[DescriptionLengthOffset] = 255;
    // Every byte value appears in the description at least once.
    for (std::size_t i = 0; i < DescriptionCapacity; ++i) {
        // The run from 1 upwards includes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which come back
        // unchanged only because they map to C1 controls.
        bytes[DescriptionOffset + i] = static_cast<std::uint8_t>(i + 1);
    }
    const ConfigurationBytes again = EncodeConfigurationRecord(DecodeConfigurationRecord(bytes));
    EXPECT_EQ(again, bytes);

    bytes[DescriptionLengthOffset] = 3;
    const ConfigurationBytes shorter = EncodeConfigurationRecord(DecodeConfigurationRecord(bytes));
    // Only the part up to the third character is compared: the old text still follows it in bytes,
    // whereas the encoder writes zeros there.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + DescriptionOffset + 3, shorter.begin()));
}

}  // namespace
}  // namespace radon
