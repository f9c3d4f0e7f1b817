#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "files/file_descriptor.h"

namespace radon {

// Reads a file the user names that must be a regular file (a lab's details,
// a sheet the desktop evaluates in the background), in pieces. It is opened
// without blocking and refused unless it is a regular file, as configuration
// files are: a FIFO without a writer, a terminal or a device would hang the
// open or the reads, and nothing could cancel them.
class RegularFileReader {
public:
    // Throws Exception "Keine reguläre Datei" for a FIFO, a device or a
    // folder, and EInOutError for a file that cannot be opened (2 for a
    // missing one, 3 for a missing folder, 5 for one that may not be read).
    explicit RegularFileReader(const std::filesystem::path& path);

    // The next piece (up to 64 KiB), empty at the end. Throws
    // EInOutError when reading fails.
    std::string_view Read();

    // The size the file had when it was opened.
    std::uintmax_t Size() const { return size_; }

private:
    std::filesystem::path path_;
    FileDescriptor file_;
    std::uintmax_t size_ = 0;
    std::string buffer_;
};

}  // namespace radon
