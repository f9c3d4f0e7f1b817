/*
 * Wraps the system calls on descriptors so that their results are handled in one way. Opening
 * returns a FileDescriptor that may be invalid, with errno left for the caller to read, whereas
 * closing, syncing and writing throw through Fail, which maps the error number to a failure code.
 * Interrupted opens and writes are tried again.
 */
#include "files/file_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_errors.h"

namespace radon {

namespace fs = std::filesystem;

FileDescriptor::~FileDescriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

int FileDescriptor::Close() {
    // The member becomes -1 before the close, so the destructor cannot close the number again even
    // when this close fails.
    const int result = ::close(std::exchange(descriptor_, -1));
    return result == 0 ? 0 : errno;
}

[[noreturn]] void Fail(int errorNumber, const fs::path& path) {
    throw EInOutError(InOutErrorCode(errorNumber, path));
}

FileDescriptor OpenAt(int folder, const char* name, int flags, mode_t mode) {
    int descriptor = -1;
    do {
        descriptor = ::openat(folder, name, flags | O_CLOEXEC | O_NOCTTY, mode);
    } while (descriptor < 0 && errno == EINTR);
    return FileDescriptor(descriptor);
}

FileDescriptor OpenFile(const fs::path& path, int flags) {
    return OpenAt(AT_FDCWD, path.c_str(), flags);
}

void CloseOrFail(FileDescriptor& file, const fs::path& path) {
    if (const int error = file.Close(); error != 0) Fail(error, path);
}

void SyncOrFail(const FileDescriptor& file, const fs::path& path) {
    if (::fsync(file.Get()) != 0) Fail(errno, path);
}

void WriteAll(const FileDescriptor& file, std::string_view bytes, const fs::path& path) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(file.Get(), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) Fail(errno, path);
        if (written == 0) throw EInOutError(ShortWriteCode);
        // A write may take only part: after 4 of 10 bytes, the next turn sends the last 6.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace radon
