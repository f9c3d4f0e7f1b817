#include "sheets/sha256.h"

#include <algorithm>

#include "files/regular_file.h"

namespace radon {

namespace {

// The first 32 bits of the fractional parts of the cube roots of the first
// 64 primes (FIPS 180-4, 4.2.2).
constexpr std::array<std::uint32_t, 64> RoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// The first 32 bits of the fractional parts of the square roots of the
// first 8 primes (FIPS 180-4, 5.3.3).
constexpr std::array<std::uint32_t, 8> InitialState = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// The length field at the end of the padding: the message's length in bits,
// a 64-bit big-endian number.
constexpr std::size_t LengthFieldBytes = 8;

constexpr std::uint32_t RotateRight(std::uint32_t word, int bits) {
    return (word >> bits) | (word << (32 - bits));
}

// Four bytes as one word, the first byte the most significant, whatever the
// machine's own byte order.
constexpr std::uint32_t BigEndianWord(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
}

}  // namespace

Sha256::Sha256() : state_(InitialState) {}

void Sha256::AddBlock(const std::uint8_t* block) {
    std::array<std::uint32_t, 64> schedule{};
    for (std::size_t t = 0; t < 16; ++t) schedule[t] = BigEndianWord(block + 4 * t);
    for (std::size_t t = 16; t < 64; ++t) {
        const std::uint32_t s0 = RotateRight(schedule[t - 15], 7) ^
                                 RotateRight(schedule[t - 15], 18) ^ (schedule[t - 15] >> 3);
        const std::uint32_t s1 = RotateRight(schedule[t - 2], 17) ^
                                 RotateRight(schedule[t - 2], 19) ^ (schedule[t - 2] >> 10);
        schedule[t] = schedule[t - 16] + s0 + schedule[t - 7] + s1;
    }
    auto [a, b, c, d, e, f, g, h] = state_;
    for (std::size_t t = 0; t < 64; ++t) {
        const std::uint32_t sum1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
        const std::uint32_t choice = (e & f) ^ (~e & g);
        const std::uint32_t t1 = h + sum1 + choice + RoundConstants[t] + schedule[t];
        const std::uint32_t sum0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
        const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const std::uint32_t t2 = sum0 + majority;
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    const std::array<std::uint32_t, 8> working = {a, b, c, d, e, f, g, h};
    for (std::size_t i = 0; i < state_.size(); ++i) state_[i] += working[i];
}

void Sha256::Add(std::span<const std::uint8_t> bytes) {
    messageBytes_ += bytes.size();
    if (pendingBytes_ > 0) {
        const std::size_t taken = std::min(BlockBytes - pendingBytes_, bytes.size());
        std::copy_n(bytes.begin(), taken,
                    pending_.begin() + static_cast<std::ptrdiff_t>(pendingBytes_));
        pendingBytes_ += taken;
        bytes = bytes.subspan(taken);
        if (pendingBytes_ < BlockBytes) return;
        AddBlock(pending_.data());
        pendingBytes_ = 0;
    }
    // Whole blocks straight from the caller's bytes, without a copy.
    while (bytes.size() >= BlockBytes) {
        AddBlock(bytes.data());
        bytes = bytes.subspan(BlockBytes);
    }
    std::copy(bytes.begin(), bytes.end(), pending_.begin());
    pendingBytes_ = bytes.size();
}

void Sha256::Add(std::string_view bytes) {
    // A char and a std::uint8_t have the same size and representation, so
    // the text's bytes are read as they are, whether char is signed or not.
    Add(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                      bytes.size()));
}

std::string Sha256::HexDigest() const {
    // The padding (FIPS 180-4, 5.1.1): one bit 1, zero bits up to 8 bytes
    // short of a block's end, then the length in bits. Added to a copy, so
    // that this object can take more bytes.
    Sha256 finished = *this;
    const std::uint64_t messageBits = messageBytes_ * 8;
    std::array<std::uint8_t, 2 * BlockBytes> padding{};
    padding[0] = 0x80;
    const std::size_t afterMark = (pendingBytes_ + 1) % BlockBytes;
    const std::size_t zeros = (afterMark <= BlockBytes - LengthFieldBytes ? 0 : BlockBytes) +
                              BlockBytes - LengthFieldBytes - afterMark;
    std::size_t length = 1 + zeros;
    for (int shift = 56; shift >= 0; shift -= 8) {
        padding[length++] = static_cast<std::uint8_t>(messageBits >> shift);
    }
    finished.Add(std::span<const std::uint8_t>(padding.data(), length));

    constexpr char HexDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(64);
    for (const std::uint32_t word : finished.state_) {
        for (int shift = 28; shift >= 0; shift -= 4) text += HexDigits[(word >> shift) & 0xF];
    }
    return text;
}

std::string Sha256Hex(std::string_view bytes) {
    Sha256 sha;
    sha.Add(bytes);
    return sha.HexDigest();
}

std::string SheetConfigurationSha256(const std::filesystem::path& sheetFolder,
                                     const std::string& name) {
    const std::filesystem::path path(name);
    RegularFileReader file(path.is_absolute() ? path : sheetFolder / path);
    Sha256 digest;
    for (std::string_view piece = file.Read(); !piece.empty(); piece = file.Read()) {
        digest.Add(piece);
    }
    return digest.HexDigest();
}

}  // namespace radon
