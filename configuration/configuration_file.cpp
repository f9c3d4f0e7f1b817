#include "configuration/configuration_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

namespace radon {

namespace {

namespace fs = std::filesystem;

constexpr int LinkFollowLimit = 40;  // as the kernel's own ELOOP limit
constexpr mode_t PermissionBits = 07777;
constexpr mode_t NewFileMode = 0666;  // narrowed by the umask, as for any new file

// Owns one open descriptor. Close() reports the failure of an explicit close;
// the destructor closes quietly on paths that are already failing.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }

    int get() const { return descriptor_; }
    bool valid() const { return descriptor_ >= 0; }

    // Returns 0, or the error number of a failed close.
    int Close() {
        const int result = ::close(std::exchange(descriptor_, -1));
        return result == 0 ? 0 : errno;
    }

private:
    int descriptor_;
};

[[noreturn]] void Fail(int errorNumber, const fs::path& path) {
    throw EInOutError(InOutErrorCode(errorNumber, path));
}

FileDescriptor OpenFile(const fs::path& path, int flags, mode_t mode = 0) {
    int descriptor = -1;
    do {
        descriptor = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (descriptor < 0 && errno == EINTR);
    return FileDescriptor(descriptor);
}

// Writes the record with one write, as one block: a write that stores fewer
// bytes (a full disk, a file-size limit) fails with ShortWriteCode.
void WriteRecord(FileDescriptor& file, const ConfigurationBytes& bytes, const fs::path& path) {
    ssize_t written = -1;
    do {
        written = ::write(file.get(), bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0) Fail(errno, path);
    if (static_cast<std::size_t>(written) != bytes.size()) throw EInOutError(ShortWriteCode);
}

void CloseOrFail(FileDescriptor& file, const fs::path& path) {
    if (const int error = file.Close(); error != 0) Fail(error, path);
}

// The file a chain of symbolic links ends at, existing or not, so that saving
// through a link replaces what it points to and keeps the link.
fs::path FollowLinks(fs::path path) {
    for (int hop = 0; hop < LinkFollowLimit; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error))) return path;
        const fs::path target = fs::read_symlink(path, error);
        if (error) return path;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The old behaviour, kept for where a temporary file cannot be made: truncate
// the target and write it.
void WriteInPlace(const fs::path& path, const ConfigurationBytes& bytes) {
    FileDescriptor file = OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC, NewFileMode);
    if (!file.valid()) Fail(errno, path);
    WriteRecord(file, bytes, path);
    CloseOrFail(file, path);
}

// Removes the temporary file unless the rename has consumed it.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string name) : name_(std::move(name)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!name_.empty()) ::unlink(name_.c_str());
    }
    const std::string& name() const { return name_; }
    void Release() { name_.clear(); }

private:
    std::string name_;
};

}  // namespace

std::string InOutErrorMessage(int code) {
    switch (code) {
        case FileNotFoundCode:
            return "Datei nicht gefunden";
        case PathNotFoundCode:
            return "Ungültiger Dateiname";
        case TooManyOpenFilesCode:
            return "Zu viele geöffnete Dateien";
        case AccessDeniedCode:
            return "Dateizugriff verweigert";
        case ReadPastEndCode:
            return "Versuch hinter dem Dateiende zu lesen";
        case ShortWriteCode:
            return "Zu wenig Speicherplatz";
        default:
            return "E/A-Fehler " + std::to_string(code);
    }
}

EInOutError::EInOutError(int code) : Exception(InOutErrorMessage(code)), code_(code) {}

int InOutErrorCode(int errorNumber, const fs::path& path) {
    switch (errorNumber) {
        case ENOENT: {
            const fs::path folder = path.parent_path();
            std::error_code error;
            if (!folder.empty() && !fs::is_directory(folder, error)) return PathNotFoundCode;
            return FileNotFoundCode;
        }
        case EMFILE:
        case ENFILE:
            return TooManyOpenFilesCode;
        case EACCES:
        case EPERM:
        case EROFS:
            return AccessDeniedCode;
        default:
            return errorNumber;
    }
}

void WriteConfigurationFile(const fs::path& path, const TConfigurationRecord& record) {
    const ConfigurationBytes bytes = EncodeConfigurationRecord(record);
    const fs::path target = FollowLinks(path);

    // An existing file must be writable before anything else happens, so that
    // a refused save fails the same way whether or not a temporary file could
    // be made. O_NONBLOCK keeps a FIFO from hanging the probe.
    struct stat existing {};
    bool targetExists = false;
    {
        FileDescriptor probe = OpenFile(target, O_WRONLY | O_NONBLOCK);
        if (probe.valid()) {
            targetExists = ::fstat(probe.get(), &existing) == 0;
        } else if (errno != ENOENT) {
            Fail(errno, path);
        }
    }
    if (targetExists && !S_ISREG(existing.st_mode)) {
        WriteInPlace(target, bytes);
        return;
    }

    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) Fail(error, target);
        WriteInPlace(target, bytes);
        return;
    }
    FileDescriptor file(descriptor);
    TemporaryFile temporary(pattern);

    WriteRecord(file, bytes, path);
    if (::fsync(file.get()) != 0) Fail(errno, path);
    if (targetExists) {
        // Best effort: only the owner or root may hand the file back.
        (void)::fchown(file.get(), existing.st_uid, existing.st_gid);
    }
    const mode_t mode =
        targetExists ? existing.st_mode & PermissionBits : NewFileMode & ~CurrentUmask();
    if (::fchmod(file.get(), mode) != 0) Fail(errno, path);
    CloseOrFail(file, path);
    if (::rename(temporary.name().c_str(), target.c_str()) != 0) Fail(errno, path);
    temporary.Release();
}

TConfigurationRecord ReadConfigurationFile(const fs::path& path) {
    // O_NONBLOCK only for the open, so that a FIFO without a writer cannot
    // hang the program; the read below then sees its end at once.
    FileDescriptor file = OpenFile(path, O_RDONLY | O_NONBLOCK);
    if (!file.valid()) Fail(errno, path);
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags >= 0) ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);

    ConfigurationBytes bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) Fail(errno, path);
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    if (filled < bytes.size()) throw EInOutError(ReadPastEndCode);
    CloseOrFail(file, path);
    return DecodeConfigurationRecord(bytes);
}

bool ExistingFileOpens(const fs::path& path) {
    FileDescriptor file = OpenFile(path, O_RDWR | O_NONBLOCK);
    return file.valid();
}

}  // namespace radon
