#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace radon {

// The SHA-256 digest (FIPS 180-4) of a file's bytes, so that a report names
// the exact sheet and configuration files it was made from. The bytes go in
// as pieces of any size, as a front end reads them; the digest is the same
// however they are cut, and on every machine (the words are put together
// from bytes by shifts, never read from memory in the machine's order).
//   Sha256 sha; sha.Add("ab"); sha.Add("c"); sha.HexDigest()
//     -> "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"
// A message of up to 2^61 - 1 bytes, as FIPS 180-4 bounds it (far more than
// any file a lab has). Never throws (beyond std::bad_alloc for the text).
class Sha256 {
public:
    Sha256();

    void Add(std::span<const std::uint8_t> bytes);
    void Add(std::string_view bytes);

    // The digest of every byte added so far, as 64 lowercase hexadecimal
    // digits, as sha256sum writes it. The object is left as it was: more
    // bytes may follow, and a later digest covers them too.
    std::string HexDigest() const;

private:
    static constexpr std::size_t BlockBytes = 64;

    void AddBlock(const std::uint8_t* block);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, BlockBytes> pending_{};  // the bytes of an unfinished block
    std::size_t pendingBytes_ = 0;
    std::uint64_t messageBytes_ = 0;
};

// The digest of bytes given at once: Sha256Hex("abc") -> "ba7816bf...20015ad".
std::string Sha256Hex(std::string_view bytes);

// The digest of the configuration file a sheet's cell names, found as
// ReadSheetConfiguration finds it (`name` itself when absolute, otherwise in
// `sheetFolder`) and read again whole, for the report's list of its inputs.
// Only a regular file; throws as RegularFileReader.
std::string SheetConfigurationSha256(const std::filesystem::path& sheetFolder,
                                     const std::string& name);

}  // namespace radon
