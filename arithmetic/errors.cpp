#include "arithmetic/errors.h"

#include "arithmetic/messages.h"

namespace radon {

std::string WithFullStop(std::string_view message) {
    // UTF-8: the last byte of a character beyond ASCII is above "." as well.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        return std::string(message) + '.';
    }
    return std::string(message);
}

EZeroDivide::EZeroDivide() : EMathError(ZeroDivideMessage) {}

EInvalidOp::EInvalidOp() : EMathError(InvalidOpMessage) {}

EOverflow::EOverflow() : EMathError(OverflowMessage) {}

}  // namespace radon
