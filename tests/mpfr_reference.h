#pragma once

// The normal distribution at 256 bits in GNU MPFR, the reference the
// format's own Φ, φ and Φ⁻¹ and the limits built on them are held against.
#include <mpfr.h>

#include "mpfr_number.h"

namespace radon {

inline constexpr mpfr_prec_t ReferencePrecision = 256;

using Big = MpfrNumber<ReferencePrecision>;

// Φ(x) = erfc(-x/√2) / 2.
inline void ReferenceCdf(mpfr_ptr target, mpfr_srcptr x) {
    Big root(2);
    mpfr_sqrt(root.Get(), root.Get(), MPFR_RNDN);
    mpfr_div(target, x, root.Get(), MPFR_RNDN);
    mpfr_neg(target, target, MPFR_RNDN);
    mpfr_erfc(target, target, MPFR_RNDN);
    mpfr_div_2ui(target, target, 1, MPFR_RNDN);
}

// φ(x) = e^(-x²/2) / √(2π).
inline void ReferenceDensity(mpfr_ptr target, mpfr_srcptr x) {
    Big rootTwoPi;
    mpfr_const_pi(rootTwoPi.Get(), MPFR_RNDN);
    mpfr_mul_2ui(rootTwoPi.Get(), rootTwoPi.Get(), 1, MPFR_RNDN);
    mpfr_sqrt(rootTwoPi.Get(), rootTwoPi.Get(), MPFR_RNDN);
    mpfr_sqr(target, x, MPFR_RNDN);
    mpfr_div_2ui(target, target, 1, MPFR_RNDN);
    mpfr_neg(target, target, MPFR_RNDN);
    mpfr_exp(target, target, MPFR_RNDN);
    mpfr_div(target, target, rootTwoPi.Get(), MPFR_RNDN);
}

// Φ⁻¹(p) by `steps` of Newton's method on MPFR's Φ, from the start `target`
// holds; each step doubles the correct bits, so the caller sets how many its
// start needs.
inline void NewtonQuantile(mpfr_ptr target, mpfr_srcptr p, int steps) {
    Big cdf, density;
    for (int step = 0; step < steps; ++step) {
        ReferenceCdf(cdf.Get(), target);
        ReferenceDensity(density.Get(), target);
        mpfr_sub(cdf.Get(), cdf.Get(), p, MPFR_RNDN);
        mpfr_div(cdf.Get(), cdf.Get(), density.Get(), MPFR_RNDN);
        mpfr_sub(target, target, cdf.Get(), MPFR_RNDN);
    }
}

}  // namespace radon
