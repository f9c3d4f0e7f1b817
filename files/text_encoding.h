#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace radon {

// The two text encodings the program's files come in: UTF-8, the program's
// own, and Windows-1252, the single-byte code page of configuration files
// and of sheets that spreadsheets on Windows write.

// The Windows-1252 form of a UTF-8 text, one byte a character: a character
// the code page cannot hold, and each byte of malformed UTF-8, becomes "?".
//   "Süd" -> "S\xFCd"    "€" -> "\x80"    "≈" -> "?"    "\xFF" -> "?"
std::string Windows1252FromUtf8(std::string_view utf8);

// The UTF-8 form of a Windows-1252 text. Every byte decodes: the five bytes
// the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the
// C1 characters of the same number, so that encoding again gives back the
// same bytes.
//   "S\xFCd" -> "Süd"    "\x80" -> "€"    "\x81" -> U+0081
std::string Utf8FromWindows1252(std::string_view windows1252);

// The Windows-1252 byte of a character, or nothing when the code page cannot
// hold it: U+00E4 -> 0xE4, U+20AC -> 0x80, U+2248 -> nothing.
std::optional<std::uint8_t> Windows1252ByteOf(char32_t codePoint);

// Decodes the UTF-8 sequence at `position` and moves past it. Malformed input
// (a stray continuation byte, a truncated or overlong sequence, a surrogate)
// yields nothing and moves one byte on.
std::optional<char32_t> Utf8CodePointAt(std::string_view utf8, std::size_t& position);

// Whether the whole text is well-formed UTF-8 (ASCII included): a file
// that is not is read as Windows-1252.
//   "Süd" -> true    "S\xFCd" -> false    "" -> true
bool IsUtf8(std::string_view text);

// Appends the UTF-8 sequence of `codePoint` (at most U+10FFFF) to `out`.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace radon
