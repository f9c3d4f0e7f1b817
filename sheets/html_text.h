#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace radon {

// The small pieces every part of the report is written with.

// Text for HTML, in an element or an attribute: & < > " as their entities.
//   "a<b & \"c\"" -> "a&lt;b &amp; &quot;c&quot;"
std::string Escaped(std::string_view text);

// A text from the sheet, escaped and set apart from its surroundings'
// writing direction, so that it reads as it was typed: direction controls
// in it (U+202E turns "evil" into "live") reach no further than its end.
// In HTML an element, <bdi>; in SVG, where no such element exists, the
// Unicode isolate marks U+2068 and U+2069 around it.
//   "W1" -> "<bdi>W1</bdi>"     Isolated("W1", false) -> "\u2068W1\u2069"
std::string Isolated(std::string_view text, bool html = true);

// Appends the parts in order, without the temporaries a chain of + makes.
void Append(std::string& to, std::initializer_list<std::string_view> parts);

}  // namespace radon
