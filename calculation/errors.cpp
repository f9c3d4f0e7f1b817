#include "calculation/errors.h"

namespace radon {

std::string WithFullStop(std::string_view message) {
    // UTF-8: the last byte of a character beyond ASCII is above "." as well.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        return std::string(message) + '.';
    }
    return std::string(message);
}

EZeroDivide::EZeroDivide() : EMathError("Gleitkommadivision durch Null") {}

EInvalidOp::EInvalidOp() : EMathError("Ungültige Gleitkommaoperation") {}

EOverflow::EOverflow() : EMathError("Gleitkommaüberlauf") {}

}  // namespace radon
