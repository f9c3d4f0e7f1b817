#pragma once

#include <mpfr.h>

namespace radon {

// One MPFR number of `Precision` bits, cleared when it goes.
template <mpfr_prec_t Precision>
class MpfrNumber {
public:
    MpfrNumber() { mpfr_init2(value_, Precision); }
    explicit MpfrNumber(double value) : MpfrNumber() { mpfr_set_d(value_, value, MPFR_RNDN); }
    ~MpfrNumber() { mpfr_clear(value_); }
    MpfrNumber(const MpfrNumber&) = delete;
    MpfrNumber& operator=(const MpfrNumber&) = delete;
    mpfr_ptr Get() { return value_; }
    double ToDouble() { return mpfr_get_d(value_, MPFR_RNDN); }

private:
    mpfr_t value_;
};

}  // namespace radon
