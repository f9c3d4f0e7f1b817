#include "configuration/configuration_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

#include "configuration/file_descriptor.h"
#include "configuration/messages.h"
#include "configuration/save_route.h"

namespace radon {

namespace fs = std::filesystem;

void WriteConfigurationFile(const fs::path& path, const TConfigurationRecord& record) {
    const ConfigurationBytes bytes = EncodeConfigurationRecord(record);
    SaveTarget target = OpenSaveTarget(path);
    switch (ChooseSaveRoute(target)) {
        case SaveRoute::SpecialFile:
            return WriteToSpecialFile(target, bytes);
        case SaveRoute::WriteInPlace:
            return WriteInPlace(target, bytes);
        case SaveRoute::ReplaceByRename:
            // A refused replacement has left the file as it was; it is
            // writable, so it takes the record in place and keeps all it is.
            if (ReplaceByRename(target, [&](const ByteWriter& write) {
                    write({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
                }) == Replacement::Refused) {
                WriteInPlace(target, bytes);
            }
            return;
    }
}

namespace {

// The descriptor a name stands for when it names one the process holds:
// /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N. The kernel would
// resolve such a name to whatever the descriptor is open on, a regular file
// included, and a save by rename would then replace that file instead of
// writing where the shell pointed the descriptor (appending, say).
std::optional<int> OwnDescriptorOf(const fs::path& path) {
    const std::string name = path.lexically_normal().string();
    if (name == "/dev/stdout") return STDOUT_FILENO;
    if (name == "/dev/stderr") return STDERR_FILENO;
    for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
        if (!name.starts_with(folder) || name.size() == folder.size()) continue;
        int descriptor = 0;
        const char* digits = name.c_str() + folder.size();
        const auto [end, error] = std::from_chars(digits, name.c_str() + name.size(), descriptor);
        if (error == std::errc() && *end == '\0') return descriptor;
    }
    return std::nullopt;
}

}  // namespace

void WriteWholeFile(const fs::path& path,
                    const std::function<void(const ByteWriter& write)>& produce) {
    // A descriptor of the process's own is written through a copy of it, at
    // its offset and with its append mode, as the shell promised.
    if (const std::optional<int> own = OwnDescriptorOf(path)) {
        FileDescriptor stream(::fcntl(*own, F_DUPFD_CLOEXEC, 0));
        if (!stream.Valid()) Fail(errno, path);
        produce([&](std::string_view bytes) { WriteAll(stream, bytes, path); });
        CloseOrFail(stream, path);
        return;
    }
    // A stream is opened as the kernel resolves its name, so that names like
    // /dev/stdout (a link to a pipe the process holds) reach it; its reader
    // takes the bytes as they come.
    if (FileDescriptor stream = OpenFile(path, O_WRONLY | O_NONBLOCK); stream.Valid()) {
        struct stat status {};
        if (::fstat(stream.Get(), &status) == 0 && !S_ISREG(status.st_mode)) {
            const int flags = ::fcntl(stream.Get(), F_GETFL);
            if (flags >= 0) ::fcntl(stream.Get(), F_SETFL, flags & ~O_NONBLOCK);
            produce([&](std::string_view bytes) { WriteAll(stream, bytes, path); });
            CloseOrFail(stream, path);
            return;
        }
    }
    SaveTarget target = OpenSaveTarget(path);
    // Never in place: that could leave a file half old and half new.
    if (ReplaceByRename(target, produce) == Replacement::Refused) Fail(EACCES, path);
}

TConfigurationRecord ReadConfigurationFile(const fs::path& path) {
    // O_NONBLOCK so that a FIFO without a writer cannot hang the program. A
    // file that is not a regular file stays non-blocking: what it has to give
    // at once is all that is read, so a silent writer ends the load at once.
    FileDescriptor file = OpenFile(path, O_RDONLY | O_NONBLOCK);
    if (!file.Valid()) Fail(errno, path);
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) Fail(errno, path);
    const bool regular = S_ISREG(status.st_mode);
    if (regular) {
        const int flags = ::fcntl(file.Get(), F_GETFL);
        if (flags >= 0) ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK);
    }

    ConfigurationBytes bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(file.Get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && !regular && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (got < 0) Fail(errno, path);
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    if (filled < bytes.size()) throw EInOutError(ReadPastEndCode);
    CloseOrFail(file, path);
    return DecodeConfigurationRecord(bytes);
}

TConfigurationRecord ReadSheetConfiguration(const fs::path& sheetFolder, const std::string& name) {
    const fs::path given(name);
    const fs::path file = given.is_absolute() ? given : sheetFolder / given;
    std::error_code error;
    if (const fs::file_status status = fs::status(file, error);
        fs::exists(status) && !fs::is_regular_file(status)) {
        throw Exception(NotARegularFileMessage);
    }
    return ReadConfigurationFile(file);
}

bool ExistingFileOpens(const fs::path& path) {
    FileDescriptor file = OpenFile(path, O_WRONLY | O_NONBLOCK);
    return file.Valid();
}

}  // namespace radon
