// The uncertainty budget computed on unpacked values against the same
// budget by the checked operations, one after another (each operation held
// against MPFR in extended_operations_mpfr_test, the budget against 50-digit
// references in measurement_test): the same bits, or the same
// failure, on rows where the chain holds and on rows where it gives way (a
// zero uncertainty, a percentage of a zero input, a net reading of zero,
// subnormal and overflowing steps, a subnormal double).
#include "sheets/uncertainty_budget.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "arithmetic/errors.h"
#include "arithmetic/extended.h"
#include "test_support.h"

namespace radon {
namespace {

// The result's image, or the failure's name.
template <typename Budget>
std::string Outcome(Budget budget) {
    try {
        return Hex(budget());
    } catch (const EOverflow&) {
        return "overflow";
    } catch (const EInvalidOp&) {
        return "invalid";
    } catch (const EZeroDivide&) {
        return "zero divide";
    }
}

struct BudgetCase {
    const char* name;
    CalculationValues values;
    std::optional<double> background;
    UncertaintyReadings u;
};

constexpr double Tiny = std::numeric_limits<double>::denorm_min();
constexpr double Huge = std::numeric_limits<double>::max();

std::vector<BudgetCase> Cases() {
    const CalculationValues plain{250, 640, 12.5, 1, 40000, 1.9, 304.2, Extended(0.535)};
    const UncertaintyReadings every{{5, true},    {2, false}, {1, false},
                                    {0.5, false}, {1, true},  {3, false}};
    std::vector<BudgetCase> cases = {
        {"a plain row", plain, std::nullopt, every},
        {"with a background", plain, 120.0, every},
        {"no uncertainties", plain, std::nullopt, {}},
    };
    // Each uncertainty zero in turn, absolute and as a percentage of a zero.
    UncertaintyReading UncertaintyReadings::*const fields[] = {
        &UncertaintyReadings::airConcentration, &UncertaintyReadings::airVolume,
        &UncertaintyReadings::waterVolume, &UncertaintyReadings::waterTemperature,
        &UncertaintyReadings::correction};
    for (UncertaintyReading UncertaintyReadings::*field : fields) {
        BudgetCase zero{"one uncertainty zero", plain, std::nullopt, every};
        zero.u.*field = {0, false};
        cases.push_back(zero);
    }
    BudgetCase freezing{"1 % of 0 degrees", plain, std::nullopt, every};
    freezing.values.waterTemperature = 0;
    freezing.u.waterTemperature = {1, true};
    cases.push_back(freezing);
    BudgetCase negativeZero = freezing;
    negativeZero.values.waterTemperature = -0.0;
    cases.push_back(negativeZero);
    BudgetCase nothingNet{"the background equals the reading", plain, 40000.0, every};
    cases.push_back(nothingNet);
    BudgetCase tinyUncertainty{"a subnormal uncertainty", plain, std::nullopt, every};
    tinyUncertainty.u.airVolume = {Tiny, false};
    cases.push_back(tinyUncertainty);
    BudgetCase tinyReading{"a subnormal reading", plain, std::nullopt, every};
    tinyReading.values.airConcentration = Tiny;
    tinyReading.values.waterConcentration = Tiny;
    cases.push_back(tinyReading);
    BudgetCase underflow{"terms below the normal range", plain, std::nullopt, every};
    underflow.u.airVolume = {1e-300, false};
    underflow.values.airConcentration = 1e-300;
    cases.push_back(underflow);
    BudgetCase overflow{"a square beyond the range", plain, std::nullopt, every};
    overflow.values.conversionFactor = Huge;
    overflow.u.airConcentration = {Huge, false};
    cases.push_back(overflow);
    BudgetCase small{"a volume near the smallest normal double", plain, std::nullopt, every};
    small.values.waterVolume = std::numeric_limits<double>::min();
    cases.push_back(small);
    return cases;
}

TEST(UncertaintyBudget, GivesTheCheckedOperationsBitsOrTheirFailure) {
    for (const BudgetCase& row : Cases()) {
        const NetReading net = NetOf(row.values, row.background);
        EXPECT_EQ(Outcome([&] { return StandardUncertainty(row.u, row.values, net); }),
                  Outcome([&] { return CheckedStandardUncertainty(row.u, row.values, net); }))
            << row.name;
    }
}

}  // namespace
}  // namespace radon
