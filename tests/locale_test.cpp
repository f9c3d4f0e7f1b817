// Numbers must not depend on the C library's locale: the GUI toolkit calls
// setlocale(), and a German locale switches printf, strtod and iostreams to a
// decimal comma. This program runs everything under de_DE.UTF-8 and expects
// the same texts as under the "C" locale.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "arithmetic/number_text.h"
#include "calculation/calculation.h"
#include "configuration/configuration_file.h"
#include "expected_texts.h"

namespace radon {
namespace {

struct Observed {
    std::string factor, concentration, fixed, scientific, message;
    Extended read;
    bool operator==(const Observed&) const = default;
};

Observed Observe() {
    Observed observed;
    CalculationTexts texts{"100", "130", "0", "1", "2000.5", "", ""};
    Calculate(texts, '.');
    observed.factor = texts.conversionFactor;
    observed.concentration = texts.waterConcentration;
    observed.fixed = NumberToText(-1234.5678, 7, 3, '.');
    observed.scientific = NumberToText(1.2345678e7, 7, 2, '.');
    observed.read = TextToNumber(" 1.25E2 ", '.');
    observed.message = InOutErrorMessage(1234);
    return observed;
}

TEST(Locale, GermanLocaleChangesNoText) {
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    const Observed underC = Observe();
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
#ifdef RADON_LOCALES_MAY_BE_MISSING
        GTEST_SKIP() << "a static executable of another processor cannot load the German locale";
#else
        FAIL() << "the de_DE.UTF-8 locale is missing; `make test` generates it";
#endif
    }
    const Observed underGerman = Observe();
    std::setlocale(LC_ALL, "C");

    EXPECT_EQ(underGerman.factor, "1.825");
    EXPECT_EQ(underGerman.concentration, "3.651");
    EXPECT_EQ(underGerman.fixed, "-1234.568");
    EXPECT_EQ(underGerman.scientific, "1.234568E07");
    EXPECT_EQ(underGerman.read, Extended(125));
    EXPECT_EQ(underGerman.message, expected::InOutError(1234));
    EXPECT_TRUE(underGerman == underC);
}

}  // namespace
}  // namespace radon
