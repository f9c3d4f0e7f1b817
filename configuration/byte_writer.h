#pragma once

#include <functional>
#include <string_view>

namespace radon {

// Takes the bytes of a file being written, in pieces of any size, in order;
// throws EInOutError when they cannot be written.
using ByteWriter = std::function<void(std::string_view bytes)>;

}  // namespace radon
