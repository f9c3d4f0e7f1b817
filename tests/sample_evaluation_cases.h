#pragma once
// Samples whose evaluation is checked on every platform by its texts, and
// natively against GNU MPFR evaluating the same model at 256 bits
// (sample_evaluation_mpfr_test.cpp), which also confirms every text below.
#include <cstdint>

#include "sheets/sample_evaluation.h"

namespace radon {

// One half-life is 330 350.4 s: five of them are a whole number of seconds.
inline constexpr std::int64_t FiveHalfLives = 1651752;
inline constexpr std::int64_t OneYear = 365LL * 86400;

struct EvaluationCase {
    const char* name;
    const char *waterVolume, *airVolume, *waterTemperature, *correction, *airConcentration;
    std::int64_t elapsed;  // seconds from sampling to analysis
    const char *uWaterVolume, *uAirVolume, *uWaterTemperature, *uCorrection, *uAirConcentration;
    // The texts: D, Cs, u(Cs), U, pCi/L.
    const char *decayFactor, *atSampling, *standardUncertainty, *expandedUncertainty, *picocuries;
};

inline const EvaluationCase EvaluationCases[] = {
    {"analysed at once", "100", "130", "22", "1", "1000", 0, "", "", "", "", "10 %", "1.00000",
     "1.541", "0.154", "0.308", "41.661"},
    {"just under one half-life", "100", "130", "22", "1", "1000", 330350, "", "", "", "", "10 %",
     "2.00000", "3.083", "0.308", "0.617", "83.323"},
    {"just over one half-life", "100", "130", "22", "1", "1000", 330351, "", "", "", "", "10 %",
     "2.00000", "3.083", "0.308", "0.617", "83.323"},
    {"two half-lives, to the second", "100", "130", "22", "1", "1000", 660701, "", "", "", "",
     "10 %", "4.00000", "6.166", "0.617", "1.233", "166.645"},
    {"five half-lives", "100", "130", "22", "1", "1000", FiveHalfLives, "", "", "", "", "10 %",
     "32.00000", "49.327", "4.933", "9.865", "1333.163"},
    {"one year", "250", "130", "22", "1", "1000", OneYear, "", "", "", "", "10 %",
     "5.45767365320761E28", "4.15585590593953E028", "4.15585590593953E027", "8.31171181187907E027",
     "1.12320429890258E030"},
    {"every input uncertain", "250", "640", "12.5", "0.987", "23456", 86400, "2", "15", "0.5",
     "1.5 %", "4 %", "1.19876", "82.260", "3.954", "7.909", "2223.241"},
    {"cold water, small volumes", "10.5", "2.25", "-3", "1.2", "987654", 3600, "0.1", "0.05", "0.3",
     "0.01", "20000", "1.00758", "670.117", "16.478", "32.955", "18111.265"},
    {"hot water, a large sample", "1500", "300", "85", "0.75", "480", 200000, "1 %", "1 %", "1 %",
     "1 %", "1 %", "1.52142", "0.298", "0.005", "0.010", "8.054"},
    {"negative reading", "100", "130", "22", "1", "-2000", 43200, "1", "1", "1", "0.02", "150",
     "1.09488", "-3.375", "0.265", "0.530", "-91.228"},
};

// A case's inputs, sampled at `sampledAt` (seconds since the epoch).
inline SampleInputs InputsOf(const EvaluationCase& row, std::int64_t sampledAt) {
    SampleInputs inputs;
    inputs.texts = {row.waterVolume,
                    row.airVolume,
                    row.waterTemperature,
                    row.correction,
                    row.airConcentration,
                    "",
                    ""};
    inputs.sampledAt = sampledAt;
    inputs.analysedAt = sampledAt + row.elapsed;
    inputs.withUncertainty = true;
    inputs.uWaterVolume = row.uWaterVolume;
    inputs.uAirVolume = row.uAirVolume;
    inputs.uWaterTemperature = row.uWaterTemperature;
    inputs.uCorrection = row.uCorrection;
    inputs.uAirConcentration = row.uAirConcentration;
    return inputs;
}

}  // namespace radon
