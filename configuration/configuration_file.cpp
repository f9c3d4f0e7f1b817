#include "configuration/configuration_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>

#include "files/file_descriptor.h"
#include "files/messages.h"
#include "files/save_route.h"

namespace radon {

namespace fs = std::filesystem;

void WriteConfigurationFile(const fs::path& path, const TConfigurationRecord& configuration) {
    const ConfigurationBytes bytes = EncodeConfigurationRecord(configuration);
    const std::string_view record(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    SaveTarget target = OpenSaveTarget(path);
    switch (ChooseSaveRoute(target)) {
        case SaveRoute::SpecialFile:
            return WriteToSpecialFile(target, record);
        case SaveRoute::WriteInPlace:
            return WriteInPlace(target, record);
        case SaveRoute::ReplaceByRename:
            // A refused replacement has left the file as it was; it is
            // writable, so it takes the record in place and keeps all it is.
            if (ReplaceByRename(target, record) == Replacement::Refused) {
                WriteInPlace(target, record);
            }
            return;
    }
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
