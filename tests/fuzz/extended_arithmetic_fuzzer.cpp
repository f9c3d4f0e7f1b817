// The long sweep of the extended arithmetic against the x87 unit: two 80-bit
// operands from the input, and + - * /, the square root of the first and its
// conversion to double must agree with the hardware bit for bit (`make fuzz`;
// the suite's own test runs a fixed sample of this).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "arithmetic/extended.h"
#include "long_double_reference.h"

namespace {

constexpr std::size_t OperandSize = 10;

radon::Extended Operand(const std::uint8_t* data) {
    std::uint64_t significand = 0;
    std::uint16_t signAndExponent = 0;
    std::memcpy(&significand, data, sizeof significand);
    std::memcpy(&signAndExponent, data + sizeof significand, sizeof signAndExponent);
    return radon::Extended::FromBits(significand, signAndExponent);
}

void Expect(const char* operation, radon::Extended a, radon::Extended b, radon::Extended actual,
            long double expected) {
    const radon::Extended reference = FromHardware(expected);
    if (actual.Significand() == reference.Significand() &&
        actual.SignAndExponent() == reference.SignAndExponent()) {
        return;
    }
    std::fprintf(stderr, "%04X:%016llX %s %04X:%016llX = %04X:%016llX, hardware %04X:%016llX\n",
                 a.SignAndExponent(), static_cast<unsigned long long>(a.Significand()), operation,
                 b.SignAndExponent(), static_cast<unsigned long long>(b.Significand()),
                 actual.SignAndExponent(), static_cast<unsigned long long>(actual.Significand()),
                 reference.SignAndExponent(),
                 static_cast<unsigned long long>(reference.Significand()));
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 * OperandSize) return 0;
    const radon::Extended a = Operand(data);
    const radon::Extended b = Operand(data + OperandSize);
    volatile long double x = ToHardware(a);
    volatile long double y = ToHardware(b);
    Expect("+", a, b, a + b, x + y);
    Expect("-", a, b, a - b, x - y);
    Expect("*", a, b, a * b, x * y);
    Expect("/", a, b, a / b, x / y);
    Expect("sqrt", a, radon::Extended(), radon::Sqrt(a), sqrtl(x));
    const double narrowed = static_cast<double>(x);
    const double software = a.ToDouble();
    if (std::memcmp(&narrowed, &software, sizeof software) != 0) {
        std::fprintf(stderr, "%04X:%016llX to double differs\n", a.SignAndExponent(),
                     static_cast<unsigned long long>(a.Significand()));
        std::abort();
    }
    return 0;
}
