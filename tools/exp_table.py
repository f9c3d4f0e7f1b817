#!/usr/bin/env python3
"""Writes arithmetic/exp_table.h: the constants of e^x's table route
(exp_by_table.cpp) in 128-bit fixed point, with a unit of 2^-127.

Every constant is worked out here with Python's exact integers, independently
of the C++ code, and carries the error the bound in exp_by_table.cpp
counts on:
  - 2^(j/64) for j = 0..63, each the integer nearest 2^(127 + j/64): within
    half a unit;
  - ln 2 / 64 in 192 bits, cut (never rounded up) below 2^-191;
  - 64 / ln 2 in units of 2^-56, which only estimates the reduction's
    multiple of ln 2 / 64 and needs no particular accuracy.
Run

    tools/exp_table.py arithmetic/exp_table.h

`--check FILE` compares instead of writing and fails when FILE is not what
this script writes (the test suite runs it that way).
"""

import sys
from fractions import Fraction

# ln 2 from below, and the shared command line, as the constants' generator has them.
from extended_constants import LN2_ERROR, LN2_LOWER, write_or_check

TABLE_BITS = 6  # 64 entries: 2^(j/64)
FRACTION_BITS = 127
STEP_LOW_BITS = 64
INVERSE_BITS = 56



def integer_root(value, degree):
    """The largest integer y with y^degree <= value."""
    y = 1 << ((value.bit_length() + degree - 1) // degree)  # above the root
    while True:
        smaller = ((degree - 1) * y + value // y ** (degree - 1)) // degree
        if smaller >= y:
            break
        y = smaller
    while y ** degree > value:
        y -= 1
    while (y + 1) ** degree <= value:
        y += 1
    return y


def power_of_two_entry(j):
    """The integer nearest 2^(127 + j/64) = (2^(127 * 64 + j))^(1/64)."""
    degree = 1 << TABLE_BITS
    power = 1 << (FRACTION_BITS * degree + j)
    below = integer_root(power, degree)
    # below + 1/2 against the root: (2 below + 1)^64 against 2^64 * power.
    # Never equal (the root is irrational unless j = 0, then exact).
    return below + 1 if (2 * below + 1) ** degree < power << degree else below


def floor_of_scaled_ln2(bits):
    """floor(ln 2 * 2^bits), checked to be the same all over ln 2's interval."""
    low = LN2_LOWER * (1 << bits)
    high = (LN2_LOWER + LN2_ERROR) * (1 << bits)
    value = low.numerator // low.denominator
    if value != high.numerator // high.denominator:
        sys.exit("not enough bits of ln 2")
    return value


def halves(value):
    return value >> 64, value & ((1 << 64) - 1)


def wide(value):
    high, low = halves(value)
    return f"MakeWide(0x{high:016X}ULL, 0x{low:016X}ULL)"


def header():
    table = [power_of_two_entry(j) for j in range(1 << TABLE_BITS)]
    assert table[0] == 1 << FRACTION_BITS and all(entry < 1 << 128 for entry in table)
    # ln 2 / 64 * 2^(127 + 64) = ln 2 * 2^(185): the upper 128 bits and the 64 below.
    step = floor_of_scaled_ln2(FRACTION_BITS + STEP_LOW_BITS - TABLE_BITS)
    step_high, step_low = step >> STEP_LOW_BITS, step & ((1 << STEP_LOW_BITS) - 1)
    assert step_high < 1 << 122
    inverse = Fraction(1 << (TABLE_BITS + INVERSE_BITS)) / (LN2_LOWER + LN2_ERROR / 2)
    inverse = round(inverse)
    assert inverse < 1 << 63

    lines = [
        "// The constants of e^x's table route in exp_by_table.cpp, in fixed",
        "// point with a unit of 2^-127. Written by tools/exp_table.py, which works",
        "// them out with exact integers: change it and run it, never edit here.",
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        '#include "arithmetic/wide_integer.h"',
        "",
        "namespace radon::detail {",
        "",
        "constexpr Wide MakeWide(std::uint64_t high, std::uint64_t low) { return (Wide{high} << 64) | low; }",
        "",
        f"inline constexpr int ExpTableBits = {TABLE_BITS};",
        f"inline constexpr int ExpFractionBits = {FRACTION_BITS};",
        "",
        "// 2^(j/64) * 2^127 for j = 0..63, each rounded to the nearest integer.",
        f"inline constexpr Wide PowersOfTwo64th[{len(table)}] = {{",
    ]
    lines += [f"    {wide(entry)}," for entry in table]
    lines += [
        "};",
        "",
        "// ln 2 / 64 * 2^127 = ExpStepHigh + ExpStepLow * 2^-64 + d, 0 <= d < 2^-64.",
        f"inline constexpr Wide ExpStepHigh = {wide(step_high)};",
        f"inline constexpr std::uint64_t ExpStepLow = 0x{step_low:016X}ULL;",
        "",
        f"// 64 / ln 2 * 2^{INVERSE_BITS}, rounded: only an estimate of the multiple of",
        "// ln 2 / 64 nearest the argument, which the reduction then checks.",
        f"inline constexpr int ExpInverseStepBits = {INVERSE_BITS};",
        f"inline constexpr std::uint64_t ExpInverseStep = 0x{inverse:016X}ULL;",
        "",
        "}  // namespace radon::detail",
        "",
    ]
    return "\n".join(lines)


def main(arguments):
    write_or_check(arguments, header(), "exp_table.py", "arithmetic/exp_table.h")


if __name__ == "__main__":
    main(sys.argv[1:])
