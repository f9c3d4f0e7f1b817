#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "arithmetic/errors.h"
#include "arithmetic/extended.h"
#include "calculation/calculation.h"
#include "sheets/characteristic_limits.h"

namespace radon {

// The evaluation of one water sample for a lab's report: the window's
// CALCULATE on the sample's texts, the decay back to the time the sample was
// taken, the standard uncertainty by the first-order law of propagation for
// uncorrelated inputs, and the result in pCi/L.
//
// Model, with the window's readings Vw, Va (ml), T (°C), c and Ca (Bq/m³),
// and the monitor's empty-loop background C0 (Bq/m³, 0 where none is given):
//   k = 0.425 * e^(-T/20) + 0.1,  F = k + Va/Vw,  the window's Cw = Ca * F /
//   (1000 * c) (Bq/L, CALCULATE's, which knows no background), and the net
//   x = Ca - C0 converted alike, Cn = x * F / (1000 * c) (Cn = Cw for C0 = 0)
//   D = e^(λ * Δt),  λ = ln 2 / T½,  T½ = 3.8235 d = 330 350.4 s of radon-222,
//       Δt = analysis - sampling in seconds
//   Cs = Cn * D                                     the concentration at sampling
//   u²(Cn) = Σ (∂Cn/∂z * u(z))² over z = Ca, C0, Va, Vw, T, c, with
//       ∂Cn/∂Ca = F / (1000 c) = -∂Cn/∂C0   ∂Cn/∂Va = x / (1000 c Vw)
//       ∂Cn/∂Vw = -x Va / (1000 c Vw²) ∂Cn/∂T  = -(0.425/20) e^(-T/20) x / (1000 c)
//       ∂Cn/∂c  = -Cn / c  (so u²(x) = u²(Ca) + u²(C0); a percentage u(Ca)
//       is of Ca as displayed, one of u(C0) of C0)
//   u(Cs) = D * u(Cn),  U = 2 * u(Cs) (k = 2),  Cs / 0.037 in pCi/L (1 pCi = 0.037 Bq)
//   the reading's characteristic limits x* and x# (Bq/m³, ISO 11929, α = β
//       = 5 %) as the water's, with w = F D / (1000 c) and u_rel²(w) =
//       u_rel²(F) + u_rel²(c) from the budget's Va, Vw, T and c terms
//       (sheets/characteristic_limits.h): y* = w x*, y# = w x# / (1 - k²
//       u_rel²(w)) with k = 1.6448536..., none where k u_rel(w) >= 1
// The uncertainties of Δt and of the half-life are neglected. F and Cw are
// the window's doubles; everything after them is computed in the extended
// format, so every digit is the same on every processor.

// The constants (T½, ln 2, 0.037 Bq per pCi, ...) are calculation/constants.h's.

// A sample as a sheet row gives it.
struct SampleInputs {
    // The window's five field texts (the two results are not read).
    CalculationTexts texts;
    // Seconds since 1970-01-01T00:00Z. Both or the decay is not corrected.
    std::optional<std::int64_t> sampledAt, analysedAt;
    // When set, each input's standard uncertainty (k = 1): a number in the
    // input's unit, or a number followed by "%" (any of TrimmedCell's spaces
    // allowed around either) for that percentage of the input's magnitude.
    // An empty text counts as 0.
    bool withUncertainty = false;
    std::string uWaterVolume, uAirVolume, uWaterTemperature, uCorrection, uAirConcentration;
    // The monitor's empty-loop background C0 (Bq/m³) and its uncertainty
    // text, as the other uncertainties' ("" none); no background counts as 0.
    std::optional<double> background;
    std::string uBackground;
    // The reading's decision threshold and detection limit in Bq/m³, where
    // the sheet gives them: both or neither.
    std::optional<double> decisionThreshold, detectionLimit;
    // Whether to give the best estimate and the coverage interval too (a
    // sheet with the limit columns gives them for every row).
    bool withBestEstimate = false;
};

// Every number column but CALCULATE's two is written with its decimals and
// as many significant digits as they need, up to 15, the most a double
// holds of its extended value in every case: never padded with zeros that
// claim digits not computed (1232400.524, not 1232401.000). The decay
// factor has five decimals, the concentrations ConcentrationDecimals.
inline constexpr int ResultPrecision = 15;
inline constexpr int DecayDecimals = 5;

struct SampleResult {
    // CALCULATE's two texts for the sample's field texts, and the numbers
    // they are written from (FactorPrecision and ConcentrationPrecision).
    std::string conversionFactor, waterConcentration;
    double conversionFactorNumber = 0, waterConcentrationNumber = 0;
    // Whether both instants were given and the decay corrected, and whether
    // an uncertainty was propagated.
    bool decayCorrected = false;
    bool withUncertainty = false;
    // D (1 without the decay), the concentration reported (Cs, or Cw at
    // analysis without the decay), its u and U (0 without uncertainties), in
    // Bq/L, and the reported concentration in pCi/L.
    Extended decayFactor = 1;
    Extended concentration;
    Extended standardUncertainty, expandedUncertainty;
    Extended picocuriesPerLitre;
    // The same five as the doubles their texts are written from, stored
    // where the texts are (with the decay; with uncertainties), so that a
    // sheet writes its numbers without rounding them a second time.
    double decayFactorNumber = 1, concentrationNumber = 0, standardUncertaintyNumber = 0,
           expandedUncertaintyNumber = 0, picocuriesNumber = 0;
    // The texts: D as NumberToText(D, 15, 5), the others as NumberToText(x,
    // 15, 3): the window's decimals, every digit computed (at most 15
    // significant, never padded; past 15 digits before the point the
    // scientific form). Without the decay, decayFactor,
    // atSampling and picocuries stay empty; without uncertainties the two
    // uncertainty texts do.
    std::string decayFactorText, atSamplingText, standardUncertaintyText, expandedUncertaintyText,
        picocuriesText;
    // The inputs' limits as the water's, in Bq/L at the time the
    // concentration is reported; a text, as the concentration's, only where
    // the input has the limits and, for the detection limit, where one
    // exists.
    std::optional<Extended> decisionThreshold, detectionLimit;
    std::string decisionThresholdText, detectionLimitText;
    // Whether the result is a detection: the net reading above its decision
    // threshold (x > x*, so y > y*), or no limits given.
    bool detected = true;
    // Where asked for, the best estimate of the reported concentration, its
    // standard uncertainty and the coverage interval (sheets/
    // characteristic_limits.h), in Bq/L, with their texts as the
    // concentration's.
    std::optional<BestEstimate> bestEstimate;
    std::string bestEstimateText, bestEstimateUncertaintyText, coverageLowerText, coverageUpperText;
};

// An uncertainty text as EvaluateSample reads it: its number, and whether
// it is a percentage of the input's magnitude ("" reads as 0, absolute).
//   "0.5" -> {0.5, false}     " 2 %" -> {2, true}
// Throws EConvertError "'<text>' ist keine gültige Unsicherheit" for a text
// that is not a number or a percentage, or is negative.
struct UncertaintyReading {
    double value = 0;
    bool relative = false;
};
UncertaintyReading ReadUncertaintyText(std::string_view text, char decimalSeparator);
// The same without throwing, for a sheet's rows: the reading, or why there
// is none (Invalid: the EConvertError's message; Overflow: EOverflow's).
enum class UncertaintyRefusal { None, Invalid, Overflow };
struct UncertaintyTextReading {
    UncertaintyReading reading;
    UncertaintyRefusal refusal = UncertaintyRefusal::None;
};
UncertaintyTextReading UncertaintyTextOf(std::string_view text, char decimalSeparator);

// The five inputs' uncertainties as read, in the order EvaluateSample reads them.
struct UncertaintyReadings {
    UncertaintyReading airConcentration, airVolume, waterVolume, waterTemperature, correction,
        background;
};

// SampleInputs with every text read already, as a sheet row reads each cell
// once (to name the column of one that is no number) and then evaluates its
// numbers, field by field the same.
struct SampleReadings {
    CalculationReadings readings;
    std::optional<std::int64_t> sampledAt, analysedAt;
    bool withUncertainty = false;
    UncertaintyReadings uncertainties;
    std::optional<double> background;
    std::optional<double> decisionThreshold, detectionLimit;
    bool withBestEstimate = false;
    // Without, every text of the result stays empty (a sheet writes the
    // numbers into its results itself, each as its text would be): the
    // numbers and the failures are the same.
    bool withTexts = true;
};

// Evaluates one sample; `decimalSeparator` reads every text and writes every
// result.
//   texts {100, 130, 22, 1, 1000}, Δt = 1 651 752 s (five half-lives), u(Ca) "10 %"
//     -> "1.541", "1.541", D "32.00000", Cs "49.327", u "4.933", U "9.865",
//        pCi/L "1333.163"
// Throws, and nothing is returned, for:
//   - whatever CALCULATE throws for the texts, with its message unchanged;
//   - an uncertainty text that is not a number or a percentage, or is
//     negative: EConvertError "'<text>' ist keine gültige Unsicherheit";
//   - analysis before sampling: Exception "Die Analyse liegt vor der Probenahme";
//   - one limit without the other: Exception OneLimitOnlyMessage; a
//     threshold below 0 or a detection limit not above it: Exception
//     LimitsOutOfOrderMessage (a sheet row checks both first, naming the
//     column);
//   - with the best estimate, a result more than 100 standard uncertainties
//     below 0: Exception FarBelowZeroMessage;
//   - a result beyond the double range: EOverflow, as the window.
SampleResult EvaluateSample(const SampleInputs& inputs, char decimalSeparator);
// The same on readings: the same results as for texts that read as them.
SampleResult EvaluateSample(const SampleReadings& inputs, char decimalSeparator);

}  // namespace radon
