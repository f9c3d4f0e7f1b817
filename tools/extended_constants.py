#!/usr/bin/env python3
"""Writes calculation/constants.h: the calculation's constants as 80-bit images.

Each constant is the extended value nearest its exact value (ties to even),
worked out here with Python's exact integers and fractions, independently of
the C++ code. Edit the table below, then run

    tools/extended_constants.py calculation/constants.h

`--check FILE` compares instead of writing and fails when FILE is not what
this script writes (the test suite runs it that way).
"""

import math
import sys
from fractions import Fraction

SIGNIFICAND_BITS = 64
EXPONENT_BIAS = 16383

# ln 2 to 400 bits: sum over k >= 1 of 1 / (k * 2^k), each term truncated,
# so the sum lies below ln 2 by less than 2^-390.
LN2_BITS = 400
LN2_LOWER = Fraction(
    sum((1 << LN2_BITS) // (k << k) for k in range(1, LN2_BITS + 1)), 1 << LN2_BITS)
LN2_ERROR = Fraction(1, 1 << (LN2_BITS - 10))

# 1 / sqrt(2 pi) to 400 bits, the normal density's factor: pi by Machin's
# formula, pi = 16 atan(1/5) - 4 atan(1/239), its series truncated term by
# term (pi is known within 2^16 units of 2^-420, 2^-404), then the integer
# square roots of the bounds of 1 / (2 pi).
def atan_inverse(n, bits):
    """2^bits * atan(1/n) by its series, each power and each term truncated:
    within two units per term of the true value (about 200 terms for n = 5)."""
    total, power, k, sign = 0, (1 << bits) // n, 1, 1
    while power:
        total += sign * (power // k)
        power //= n * n
        k += 2
        sign = -sign
    return total


PI_BITS = 420
PI_SCALED = 16 * atan_inverse(5, PI_BITS) - 4 * atan_inverse(239, PI_BITS)
PI_LOWER = Fraction(PI_SCALED - (1 << 16), 1 << PI_BITS)
PI_UPPER = Fraction(PI_SCALED + (1 << 16), 1 << PI_BITS)


def inverse_sqrt_two_pi_bounds(bits=400):
    """Bounds [lower, lower + error] of 1 / sqrt(2 pi): the integer square
    roots of 2^(2 bits) / (2 pi) at pi's two bounds, rounded outward."""
    scale = 1 << (2 * bits)
    low = Fraction(math.isqrt(math.floor(scale / (2 * PI_UPPER))), 1 << bits)
    high = Fraction(math.isqrt(math.ceil(scale / (2 * PI_LOWER))) + 1, 1 << bits)
    return low, high - low


INVERSE_SQRT_TWO_PI_LOWER, INVERSE_SQRT_TWO_PI_ERROR = inverse_sqrt_two_pi_bounds()

# The half-life of radon-222 as texts state it, in days; the calculation uses
# it in seconds.
HALF_LIFE_DAYS_DECIMAL = "3.8235"
HALF_LIFE_DAYS = Fraction(HALF_LIFE_DAYS_DECIMAL)
SECONDS_PER_DAY = 86400

# name, exact value (or a lower bound and the width of the interval it is
# known in), the decimal it is written as (read back by the tests; None where
# the value has no finite decimal), comment.
CONSTANTS = [
    ("TemperatureScale", Fraction(20), "20",
     "The temperature scale of the distribution coefficient, in °C."),
    ("CoefficientAmplitude", Fraction("0.425"), "0.425",
     "The distribution coefficient's amplitude: k = 0.425 * e^(-T/20) + 0.1."),
    ("CoefficientFloor", Fraction("0.1"), "0.1",
     "The distribution coefficient's floor, the 0.1 in k."),
    ("LitresPerCubicMetre", Fraction(1000), "1000",
     "Bq/m³ per Bq/L."),
    ("HalfLifeSeconds", HALF_LIFE_DAYS * SECONDS_PER_DAY, "330350.4",
     "The half-life of radon-222, 3.8235 d, in seconds."),
    ("BecquerelsPerPicocurie", Fraction("0.037"), "0.037",
     "Bq per pCi, exactly: 1 pCi = 0.037 Bq."),
    ("Ln2", (LN2_LOWER, LN2_ERROR), None,
     "ln 2 = 0.69314718055994530941723212145817656807..., the natural logarithm of 2."),
    ("InverseSqrtTwoPi", (INVERSE_SQRT_TWO_PI_LOWER, INVERSE_SQRT_TWO_PI_ERROR), None,
     "1 / sqrt(2 pi) = 0.39894228040143267793994605993438186847..., the normal density at 0."),
]


def nearest_extended(value, error=Fraction(0)):
    """The image (significand, sign and exponent) of the extended value nearest
    a positive normal `value`; with `error`, value is known only to lie in
    [value, value + error], and the rounding must be the same everywhere
    there."""
    exponent = value.numerator.bit_length() - value.denominator.bit_length()
    while Fraction(2) ** exponent > value:
        exponent -= 1
    while Fraction(2) ** (exponent + 1) <= value:
        exponent += 1
    unit = Fraction(2) ** (exponent - SIGNIFICAND_BITS + 1)

    def rounded(x):
        scaled = x / unit
        significand = scaled.numerator // scaled.denominator
        rest = scaled - significand
        if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and significand % 2 == 1):
            significand += 1
        return significand

    significand = rounded(value)
    if error and rounded(value + error) != significand:
        sys.exit("not enough bits to round a constant")
    biased = exponent + EXPONENT_BIAS
    if significand == 1 << SIGNIFICAND_BITS:
        significand >>= 1
        biased += 1
    assert 0 < biased < 0x7FFF
    return significand, biased


def header():
    lines = [
        "// The calculation's constants, each the extended value nearest its exact",
        "// value (ties to even), as its 80-bit image: exact, and known at compile",
        "// time. Written by tools/extended_constants.py, which works the images out",
        "// with exact fractions: change a value there and run it, never here.",
        "#pragma once",
        "",
        "#include <string_view>",
        "",
        '#include "arithmetic/extended.h"',
        "",
        "namespace radon {",
        "",
    ]
    decimals = []
    for name, value, decimal, comment in CONSTANTS:
        if isinstance(value, tuple):  # known within bounds
            significand, biased = nearest_extended(*value)
        else:
            significand, biased = nearest_extended(value)
        lines.append(f"// {comment}")
        definition = f"inline constexpr Extended {name} ="
        image = f"Extended::FromBits(0x{significand:016X}ULL, 0x{biased:04X});"
        if len(definition) + 1 + len(image) <= 100:  # the line length clang-format keeps
            lines.append(f"{definition} {image}")
        else:
            lines += [definition, f"    {image}"]
        if decimal:
            assert Fraction(decimal) == value, name
            lines.append(f'inline constexpr std::string_view {name}Decimal = "{decimal}";')
            decimals.append((name, decimal))
    lines += [
        "",
        "// Each constant that is a decimal, by name and decimal: reading the decimal",
        "// as a field text gives exactly the constant. The texts that state a",
        "// constant (a report's model) take its ...Decimal from here as well.",
        "struct DecimalConstant {",
        "    std::string_view name;",
        "    std::string_view decimal;",
        "    Extended value;",
        "};",
        "inline constexpr DecimalConstant DecimalConstants[] = {",
    ]
    lines += [f'    {{"{name}", {name}Decimal, {name}}},' for name, decimal in decimals]
    lines += [
        "};",
        "",
        "// The half-life in days, as a report states it: HalfLifeSeconds / 86400.",
        f'inline constexpr std::string_view HalfLifeDaysDecimal = "{HALF_LIFE_DAYS_DECIMAL}";',
        "",
        "}  // namespace radon",
        "",
    ]
    return "\n".join(lines)


def write_or_check(arguments, header, script, target):
    """The generators' one command line: write `header` to the file named, or
    with --check fail unless the file already holds it."""
    if len(arguments) == 2 and arguments[0] == "--check":
        with open(arguments[1], encoding="utf-8") as file:
            if file.read() != header:
                sys.exit(f"{arguments[1]} is not what tools/{script} writes: "
                         "run it to bring the file up to date")
        return
    if len(arguments) != 1:
        sys.exit(f"usage: {script} [--check] {target}")
    with open(arguments[0], "w", encoding="utf-8") as file:
        file.write(header)


def main(arguments):
    write_or_check(arguments, header(), "extended_constants.py", "calculation/constants.h")


if __name__ == "__main__":
    main(sys.argv[1:])
