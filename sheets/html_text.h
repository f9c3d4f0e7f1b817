#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace radon {

// The small pieces every part of the report is written with.

// Text for HTML, in an element or an attribute: & < > " as their entities.
//   "a<b & \"c\"" -> "a&lt;b &amp; &quot;c&quot;"
std::string Escaped(std::string_view text);

// A text with its direction controls balanced, so that none of them reaches
// past its end, whatever the text holds: a closing mark with nothing of the
// text's own to close (U+202C PDF, U+2069 PDI) is dropped, a PDI closes the
// embeddings opened inside its isolate first, and whatever the text leaves
// open (U+202A-U+202B, U+202D-U+202E, U+2066-U+2068) is closed at its end.
// Everything else, and every control that has its pair, stays as it is.
//   "W-07\u2069\u202E"  -> "W-07\u202E\u202C"   (would end an isolate round it)
//   "\u2067abc"         -> "\u2067abc\u2069"
//   "\u2067a\u202Bb\u2069" -> "\u2067a\u202Bb\u202C\u2069"
//   "\u202Eevil\u202C"  -> unchanged
std::string BalancedDirections(std::string_view text);

// A text from the sheet, escaped and set apart from its surroundings'
// writing direction, so that it reads as it was typed: direction controls
// in it (U+202E turns "evil" into "live") are balanced (BalancedDirections)
// and so reach no further than its end, not even by closing the isolate
// itself. In HTML an element, <bdi>; in SVG, where no such element exists,
// the Unicode isolate marks U+2068 and U+2069 around it.
//   "W1" -> "<bdi>W1</bdi>"     Isolated("W1", false) -> "\u2068W1\u2069"
//   Isolated("W\u2069\u202E", false) -> "\u2068W\u202E\u202C\u2069"
std::string Isolated(std::string_view text, bool html = true);

// A text as a CSS string, quoted, for a style sheet inside HTML: a quote
// and a backslash escaped, and every control and "<" as its code point, so
// that the string neither ends early nor ends the <style> element.
//   "Against 100 Bq/L" -> "\"Against 100 Bq/L\""
//   "a\"b\\c</style>" -> "\"a\\\"b\\\\c\\3c /style>\""
std::string CssString(std::string_view text);

// Appends the parts in order, without the temporaries a chain of + makes.
void Append(std::string& to, std::initializer_list<std::string_view> parts);

}  // namespace radon
