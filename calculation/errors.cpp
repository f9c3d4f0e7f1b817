#include "calculation/errors.h"

namespace radon {

EZeroDivide::EZeroDivide() : EMathError("Gleitkommadivision durch Null") {}

EInvalidOp::EInvalidOp() : EMathError("Ungültige Gleitkommaoperation") {}

EOverflow::EOverflow() : EMathError("Gleitkommaüberlauf") {}

}  // namespace radon
