/*
 * Converts text between UTF-8 and Windows-1252 by way of code points, with no state kept between
 * calls. One direction decodes a sequence and then finds its byte; the other finds the byte's code
 * point and then writes its sequence. Both share one table for the bytes 0x80 to 0x9F, searched
 * one way and indexed the other, so the two directions cannot disagree. The well-formedness test
 * runs the same decoder as the conversion.
 */
#include "files/text_encoding.h"

#include <algorithm>
#include <array>

namespace radon {

namespace {

constexpr char Unrepresentable = '?';

// Windows-1252 bytes 0x80 to 0x9F. The five bytes the code page leaves
// undefined map to the C1 controls of the same number, so that any byte read
// from a file survives a load and a save.
constexpr std::array<char32_t, 32> Windows1252HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};
constexpr std::uint8_t FirstHighControl = 0x80;
constexpr std::uint8_t FirstLatin1 = 0xA0;

char32_t CodePointOfByte(std::uint8_t byte) {
    if (byte >= FirstHighControl && byte < FirstLatin1) {
        return Windows1252HighControls[byte - FirstHighControl];
    }
    return byte;
}

}  // namespace

// Outside 0x80 to 0x9F a byte and its code point are the same number. Everything else is searched
// for, and the index gives the byte: U+201C is at index 19, so 0x93. U+0080 is not in the table,
// as byte 0x80 is the euro sign, and yields nothing.
std::optional<std::uint8_t> Windows1252ByteOf(char32_t codePoint) {
    if (codePoint < FirstHighControl || (codePoint >= FirstLatin1 && codePoint <= 0xFF)) {
        return static_cast<std::uint8_t>(codePoint);
    }
    const auto found =
        std::find(Windows1252HighControls.begin(), Windows1252HighControls.end(), codePoint);
    if (found == Windows1252HighControls.end()) return std::nullopt;
    return static_cast<std::uint8_t>(FirstHighControl + (found - Windows1252HighControls.begin()));
}

void AppendUtf8(std::string& out, char32_t codePoint) {
    const auto put = [&out](unsigned value) { out += static_cast<char>(value); };
    if (codePoint < 0x80) {
        put(codePoint);
    } else if (codePoint < 0x800) {
        put(0xC0 | (codePoint >> 6));
        put(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        // U+20AC gives E2 here, then 82 and AC.
        put(0xE0 | (codePoint >> 12));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    } else {
        put(0xF0 | (codePoint >> 18));
        put(0x80 | ((codePoint >> 12) & 0x3F));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    }
}

// `position` must be below the text's size, as the lead byte is read unchecked. It passes the lead
// at once and the continuation bytes only on success, so a loop over the text ends for any input:
// a truncated E2 82 fails twice, one byte each time.
std::optional<char32_t> Utf8CodePointAt(std::string_view utf8, std::size_t& position) {
    const auto lead = static_cast<unsigned char>(utf8[position++]);
    if (lead < 0x80) return lead;
    int continuationBytes = 0;
    char32_t codePoint = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        continuationBytes = 1;
        codePoint = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        continuationBytes = 2;
        codePoint = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        continuationBytes = 3;
        codePoint = lead & 0x07;
        smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (position + static_cast<std::size_t>(continuationBytes) > utf8.size()) return std::nullopt;
    for (int i = 0; i < continuationBytes; ++i) {
        const auto next = static_cast<unsigned char>(utf8[position + static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // The lower bound refuses overlong forms: C0 AF would otherwise decode as "/". The upper one
    // is needed because the leads F5 to F7 pass the mask above.
    if (codePoint < smallest || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return std::nullopt;
    }
    position += static_cast<std::size_t>(continuationBytes);
    return codePoint;
}

std::string Windows1252FromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t position = 0;
    while (position < utf8.size()) {
        const auto codePoint = Utf8CodePointAt(utf8, position);
        const auto byte = codePoint ? Windows1252ByteOf(*codePoint) : std::nullopt;
        out += byte ? static_cast<char>(*byte) : Unrepresentable;
    }
    return out;
}

std::string Utf8FromWindows1252(std::string_view windows1252) {
    std::string out;
    // An estimate, not a bound: byte 0x80 becomes three bytes, and the string then grows.
    out.reserve(windows1252.size() * 2);
    for (const char c : windows1252) AppendUtf8(out, CodePointOfByte(static_cast<std::uint8_t>(c)));
    return out;
}

bool IsUtf8(std::string_view text) {
    // The loop has no step of its own: the decoder moves `at` past each sequence.
    for (std::size_t at = 0; at < text.size();) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
        } else if (!Utf8CodePointAt(text, at)) {
            return false;
        }
    }
    return true;
}

}  // namespace radon
