/*
 * Opens a file, checks its kind and then hands out its content through one reused buffer. Callers
 * repeat Read until it returns an empty view, and must finish with each view before the next call
 * overwrites it.
 */
#include "files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "arithmetic/errors.h"
#include "files/file_errors.h"
#include "files/messages.h"

namespace radon {

namespace {

constexpr std::size_t PieceBytes = std::size_t{64} << 10;

}  // namespace

RegularFileReader::RegularFileReader(const std::filesystem::path& path)
    : path_(path), file_(OpenFile(path, O_RDONLY | O_NONBLOCK)) {
    if (!file_.Valid()) Fail(errno, path_);
    struct stat status {};
    if (::fstat(file_.Get(), &status) != 0) Fail(errno, path_);
    // Tested on the open descriptor, not the path, so the file checked is the one read. When this
    // throws, file_ is already constructed and closes itself.
    if (!S_ISREG(status.st_mode)) throw Exception(NotARegularFileMessage);
    size_ = static_cast<std::uintmax_t>(status.st_size);
    // A regular file reads as it always does; the flag only kept the open
    // from waiting.
    const int flags = ::fcntl(file_.Get(), F_GETFL);
    if (flags >= 0) ::fcntl(file_.Get(), F_SETFL, flags & ~O_NONBLOCK);
}

std::string_view RegularFileReader::Read() {
    buffer_.resize(PieceBytes);
    ssize_t got = -1;
    do {
        got = ::read(file_.Get(), buffer_.data(), buffer_.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) Fail(errno, path_);
    return {buffer_.data(), static_cast<std::size_t>(got)};
}

}  // namespace radon
