#pragma once

#include <optional>

#include "arithmetic/extended.h"
#include "calculation/calculation.h"
#include "sheets/sample_evaluation.h"

namespace radon {

// The uncertainty budget of a sample's evaluation, from the window's
// numbers and the readings' uncertainties.

// The net reading x = Ca - C0 and its water concentration Cn, at analysis.
struct NetReading {
    double background = 0;
    Extended reading, water;
};

// The net reading and its concentration for a background (none or 0: the
// window's own).
NetReading NetOf(const CalculationValues& values, std::optional<double> background);

// u(Cn) by the law of propagation of uncertainty.
Extended StandardUncertainty(const UncertaintyReadings& u, const CalculationValues& v,
                             const NetReading& net);
// The same by the checked operations one after another: what
// StandardUncertainty gives where its unpacked route does not hold, and
// the bits that route must give where it does.
Extended CheckedStandardUncertainty(const UncertaintyReadings& u, const CalculationValues& v,
                                    const NetReading& net);

// u_rel²(w) of the conversion factor's product w = F D / (1000 c).
Extended ConversionRelativeVariance(const UncertaintyReadings& u, const CalculationValues& v);

}  // namespace radon
