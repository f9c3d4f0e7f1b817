#include "sheets/sha256.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace radon {
namespace {

// The example messages of FIPS 180-4 (and of the NIST example file for
// SHA-256, the one million "a"), with the digests printed there.
TEST(Sha256, GivesTheStandardsExampleDigests) {
    const struct {
        const char* name;
        std::string message;
        const char* digest;
    } cases[] = {
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"one million a", std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(Sha256Hex(example.message), example.digest) << example.name;
    }
}

// Where the padding's mark, its zeros and the length field fall on either
// side of a block's end: messages of "a" whose length is just short of, at
// and just past 56 and 64 bytes. Digests by sha256sum, from
//   head -c N /dev/zero | tr '\0' a | sha256sum
TEST(Sha256, PadsAtEveryPlaceInTheLastBlock) {
    const struct {
        std::size_t length;
        const char* digest;
    } cases[] = {
        {0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {55, "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {56, "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {63, "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {64, "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {65, "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
        {119, "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
        {120, "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(Sha256Hex(std::string(row.length, 'a')), row.digest) << row.length << " bytes";
    }
}

// Every byte value, 0x00 to 0xFF, once: bytes above 0x7F go in as the
// values they are, however the machine's char is signed. Digest by
//   python3 -c "import sys; sys.stdout.buffer.write(bytes(range(256)))" | sha256sum
constexpr char EveryByteDigest[] =
    "40aff2e9d2d8922e47afd4648e6967497158785fbd1da870e7110266bf944880";

std::string EveryByte() {
    std::string bytes;
    for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
    return bytes;
}

// The same digest however a file's bytes are cut into the pieces a front end
// reads: in two pieces and in three, at every place.
TEST(Sha256, GivesTheSameDigestForEveryCutIntoPieces) {
    const std::string bytes = EveryByte();
    const std::string_view all = bytes;
    ASSERT_EQ(Sha256Hex(all), EveryByteDigest);
    for (std::size_t first = 0; first <= all.size(); ++first) {
        for (std::size_t second = first; second <= all.size(); ++second) {
            Sha256 sha;
            sha.Add(all.substr(0, first));
            sha.Add(all.substr(first, second - first));
            sha.Add(all.substr(second));
            ASSERT_EQ(sha.HexDigest(), EveryByteDigest) << "cut at " << first << " and " << second;
        }
    }
    // Byte by byte, asking for the digest between the pieces: asking leaves
    // the bytes so far as they were.
    Sha256 sha;
    for (const char byte : all) {
        (void)sha.HexDigest();
        sha.Add(std::string_view(&byte, 1));
    }
    EXPECT_EQ(sha.HexDigest(), EveryByteDigest);
    EXPECT_EQ(sha.HexDigest(), EveryByteDigest);

    // The bytes as numbers, the way a configuration file's record is held.
    std::vector<std::uint8_t> numbers(bytes.begin(), bytes.end());
    Sha256 fromNumbers;
    fromNumbers.Add(std::span<const std::uint8_t>(numbers));
    EXPECT_EQ(fromNumbers.HexDigest(), EveryByteDigest);
}

// A file as it lies on disk, read in the pieces a front end reads. The
// digest was made by sha256sum:
//   sha256sum tests/data/startup.wsa
TEST(Sha256, GivesTheDigestSha256sumGivesForAFile) {
    const std::string path = std::string(RADON_TEST_DATA_DIR) + "/startup.wsa";
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << "cannot open " << path;
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 280U) << path;
    Sha256 sha;
    constexpr std::size_t PieceBytes = 100;  // not a whole number of blocks
    for (std::size_t at = 0; at < bytes.size(); at += PieceBytes) {
        sha.Add(std::string_view(bytes).substr(at, PieceBytes));
    }
    EXPECT_EQ(sha.HexDigest(), "05ec192ade26467096d3e760ee91cd7619e5be5ff1f5af061fd94c138fe45aac");
}

}  // namespace
}  // namespace radon
