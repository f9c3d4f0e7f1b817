#pragma once

// On x86 the hardware's long double is the x87 extended format itself: an
// independent reference for radon::Extended. These move a value between the
// two by its 80-bit image (significand, then sign and exponent, little-endian).
#if defined(__x86_64__) || defined(__i386__)

#include <cstdint>
#include <cstring>
#include <limits>

#include "arithmetic/extended.h"

static_assert(std::numeric_limits<long double>::digits == 64, "x87 long double expected");

inline long double ToHardware(radon::Extended value) {
    unsigned char bytes[sizeof(long double)] = {};
    const std::uint64_t significand = value.Significand();
    const std::uint16_t signAndExponent = value.SignAndExponent();
    std::memcpy(bytes, &significand, sizeof significand);
    std::memcpy(bytes + sizeof significand, &signAndExponent, sizeof signAndExponent);
    long double result = 0;
    std::memcpy(&result, bytes, sizeof result);
    return result;
}

inline radon::Extended FromHardware(long double value) {
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &value, sizeof value);
    std::uint64_t significand = 0;
    std::uint16_t signAndExponent = 0;
    std::memcpy(&significand, bytes, sizeof significand);
    std::memcpy(&signAndExponent, bytes + sizeof significand, sizeof signAndExponent);
    return radon::Extended::FromBits(significand, signAndExponent);
}

#define RADON_HAVE_HARDWARE_EXTENDED 1
#endif
