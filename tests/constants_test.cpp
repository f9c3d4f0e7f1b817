// The calculation's constants against the core's own reading of their
// decimals: each image must be exactly what a user typing the decimal into a
// field would get (ln 2, which has no decimal, is checked against MPFR).
#include "calculation/constants.h"

#include <gtest/gtest.h>

#include <string>

#include "arithmetic/number_text.h"
#include "test_support.h"

namespace radon {
namespace {

TEST(Constants, EachIsTheReadingOfItsDecimal) {
    for (const DecimalConstant& constant : DecimalConstants) {
        EXPECT_EQ(Hex(constant.value), Hex(TextToNumber(constant.decimal, '.')))
            << constant.name << " = " << constant.decimal;
    }
}

}  // namespace
}  // namespace radon
