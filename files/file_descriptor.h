#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>
#include <utility>

namespace radon {

// The handling of descriptors shared by the save routes, the files layer's
// public operations and the configuration files' operations built on them.

// Owns one open descriptor. Close() reports the failure of an explicit close;
// the destructor closes quietly on paths that are already failing.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    FileDescriptor(FileDescriptor&& other) noexcept
        : descriptor_(std::exchange(other.descriptor_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(descriptor_, other.descriptor_);
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int Get() const { return descriptor_; }
    bool Valid() const { return descriptor_ >= 0; }

    // Returns 0, or the error number of a failed close.
    int Close();

private:
    int descriptor_ = -1;
};

// Throws EInOutError with the code of `errorNumber` met on `path`.
[[noreturn]] void Fail(int errorNumber, const std::filesystem::path& path);

// Opens `name` below `folder` (or AT_FDCWD), close-on-exec and with
// O_NOCTTY: a terminal named as a configuration must not become the
// program's controlling terminal. An invalid descriptor and errno on failure.
FileDescriptor OpenAt(int folder, const char* name, int flags, mode_t mode = 0);
FileDescriptor OpenFile(const std::filesystem::path& path, int flags);

// Close and fsync, throwing EInOutError for `path` when they fail.
void CloseOrFail(FileDescriptor& file, const std::filesystem::path& path);
void SyncOrFail(const FileDescriptor& file, const std::filesystem::path& path);

// Writes all of `bytes`, however many writes it takes.
void WriteAll(const FileDescriptor& file, std::string_view bytes,
              const std::filesystem::path& path);

}  // namespace radon
