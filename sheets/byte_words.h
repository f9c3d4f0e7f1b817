#pragma once

// Eight bytes of a cell looked at at once: the CSV writer passes every byte
// of a sheet, and a word's test costs about what one byte's lookup does.

#include <cstdint>
#include <cstring>

namespace radon {

using ByteWord = std::uint64_t;

inline constexpr ByteWord EachByte = ~ByteWord{0} / 0xFF;  // 0x0101…01
inline constexpr ByteWord HighBits = EachByte * 0x80;

// A word with `byte` in each of its bytes.
constexpr ByteWord ByteWordOf(char byte) { return EachByte * static_cast<unsigned char>(byte); }

inline ByteWord LoadWord(const char* bytes) {
    ByteWord word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Not 0 exactly when a byte of `word` equals `pattern`'s. Where no byte
// of the difference is 0, no borrow crosses a byte, and a byte's (b - 1)
// has its high bit set only where b's own is set, which ~b clears; a 0
// byte becomes FF there. (Which byte matched the result does not say.)
constexpr ByteWord SameBytes(ByteWord word, ByteWord pattern) {
    const ByteWord differs = word ^ pattern;
    return (differs - EachByte) & ~differs & HighBits;
}

}  // namespace radon
