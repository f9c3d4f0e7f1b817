#pragma once

#include <limits>

namespace radon {

// Intermediate arithmetic runs with a 64-bit significand, rounded to nearest.
// On x86-64 that is exactly `long double` (the x87 extended format); anywhere
// else the last digits of the shown results would change, so refuse to build.
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64 &&
                  std::numeric_limits<Extended>::max_exponent == 16384,
              "Extended must be the 80-bit x87 format with a 64-bit significand");
static_assert(std::numeric_limits<double>::is_iec559, "double must be IEEE 754 binary64");

// Puts the x87 unit into the state every calculation assumes: 64-bit
// precision, round to nearest, all exceptions masked. Failures are found by
// testing each result (see the checked operations below), never by traps, so
// that the GUI toolkit's own floating-point code cannot fault. Called once at
// start-up; calling it again changes nothing.
void SetFloatingPointModel() noexcept;

// Checked extended-precision operations. Each computes exactly the IEEE
// operation and then classifies its result the way the x87 unit would flag it:
//   - a finite non-zero value divided by zero           -> EZeroDivide
//   - a NaN made from operands that are not NaN          -> EInvalidOp
//     (0/0, 0 * inf, inf - inf)
//   - an infinite result from finite operands            -> EOverflow
// Underflow and inexact results are not failures: a result too small for the
// format becomes a subnormal or zero and the calculation goes on. Testing the
// value rather than the status flags keeps the check next to the operation,
// where no optimiser can move the arithmetic past it.
Extended CheckedAdd(Extended augend, Extended addend);
Extended CheckedMultiply(Extended multiplicand, Extended multiplier);
Extended CheckedDivide(Extended dividend, Extended divisor);
Extended CheckedExp(Extended exponent);

}  // namespace radon
