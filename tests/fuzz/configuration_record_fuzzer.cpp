// The record: any 280 bytes decode, and encoding the result gives back bytes
// 0 to 24 + n unchanged. Any file (short, long, a directory) either loads or
// fails with EInOutError.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>

#include "configuration/configuration_file.h"
#include "configuration/configuration_record.h"

namespace {

const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path Folder = [] {
        auto path = std::filesystem::temp_directory_path() /
                    ("radon-record-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path / "a-directory.wsa");
        return path;
    }();
    return Folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= radon::ConfigurationRecordSize) {
        const std::span<const std::uint8_t, radon::ConfigurationRecordSize> bytes(
            data, radon::ConfigurationRecordSize);
        const radon::ConfigurationBytes again =
            radon::EncodeConfigurationRecord(radon::DecodeConfigurationRecord(bytes));
        const std::size_t meaningful =
            radon::DescriptionOffset + bytes[radon::DescriptionLengthOffset];
        if (!std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(meaningful),
                        again.begin())) {
            std::fprintf(stderr, "record bytes changed by a decode and encode\n");
            std::abort();
        }
    }

    // The same bytes as a whole file, or (for inputs starting with 0xFF) a
    // directory in place of a file.
    std::filesystem::path file = ScratchFolder() / "input.wsa";
    if (size > 0 && data[0] == 0xFF) {
        file = ScratchFolder() / "a-directory.wsa";
    } else {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        const radon::TConfigurationRecord record = radon::ReadConfigurationFile(file);
        if (size < radon::ConfigurationRecordSize) {
            std::fprintf(stderr, "a %zu-byte file loaded\n", size);
            std::abort();
        }
        (void)record;
    } catch (const radon::EInOutError&) {
        // the one failure allowed
    }
    return 0;
}
