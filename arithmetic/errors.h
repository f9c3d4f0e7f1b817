#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace radon {

// Every failure a command can raise. `what()` is the message exactly as the
// user is meant to read it, without the closing full stop: the error report
// adds that, so a message must not carry one of its own.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text an error report shows for a message: a "." is appended when the
// message is not empty and its last character comes after "." in the
// character table (a letter, a digit, "?", anything from "/" upward, any
// character beyond ASCII); a message ending in ".", "!", "'", ")", ",", "-"
// or a space stays as it is.
//   "Gleitkommaüberlauf" -> "Gleitkommaüberlauf."     "Fertig." -> "Fertig."
std::string WithFullStop(std::string_view message);

// A field text that is not a number: "'abc' ist kein gültiger Gleitkommawert".
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// The floating-point failures that end a calculation. Underflow and inexact
// results are never failures; these three are.
class EMathError : public Exception {
public:
    using Exception::Exception;
};

// A finite non-zero value divided by zero: "Gleitkommadivision durch Null".
class EZeroDivide : public EMathError {
public:
    using EMathError::EMathError;
    EZeroDivide();
};

// An operation without a meaningful result, such as zero divided by zero:
// "Ungültige Gleitkommaoperation".
class EInvalidOp : public EMathError {
public:
    using EMathError::EMathError;
    EInvalidOp();
};

// A finite result beyond the range it is computed or stored in:
// "Gleitkommaüberlauf".
class EOverflow : public EMathError {
public:
    using EMathError::EMathError;
    EOverflow();
};

}  // namespace radon
