#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace radon {

// The small pieces every part of the report is written with.

// Text for HTML, in an element or an attribute: & < > " as their entities.
//   "a<b & \"c\"" -> "a&lt;b &amp; &quot;c&quot;"
std::string Escaped(std::string_view text);

// Appends the parts in order, without the temporaries a chain of + makes.
void Append(std::string& to, std::initializer_list<std::string_view> parts);

}  // namespace radon
