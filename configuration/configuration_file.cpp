#include "configuration/configuration_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <ctime>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "calculation/messages.h"

namespace radon {

namespace {

namespace fs = std::filesystem;

constexpr int LinkFollowLimit = 40;  // as the kernel's own ELOOP limit
constexpr mode_t PermissionBits = 07777;
constexpr mode_t NewFileMode = 0666;  // narrowed by the kernel with the umask
constexpr std::size_t FileNameLimit = NAME_MAX;
// ".<name>.<8 random characters>": whatever the target's name, the temporary
// name fits the folder's limit once the name is cut to the room left.
constexpr std::size_t TemporarySuffixLength = 8;
constexpr std::size_t TemporaryNameRoom = FileNameLimit - 2 - TemporarySuffixLength;
constexpr int TemporaryNameAttempts = 64;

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
    ~FileDescriptor() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }

    int Get() const { return descriptor_; }
    bool Valid() const { return descriptor_ >= 0; }

    // Returns 0, or the error number of a failed close.
    int Close() {
        const int result = ::close(std::exchange(descriptor_, -1));
        return result == 0 ? 0 : errno;
    }

private:
    int descriptor_ = -1;
};

[[noreturn]] void Fail(int errorNumber, const fs::path& path) {
    throw EInOutError(InOutErrorCode(errorNumber, path));
}

// O_NOCTTY: a terminal named as a configuration must not become the
// program's controlling terminal.
FileDescriptor OpenAt(int folder, const char* name, int flags, mode_t mode = 0) {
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

// Removes the temporary file unless the rename has consumed it.
class TemporaryFile {
public:
    TemporaryFile(int folder, std::string name, FileDescriptor file)
        : folder_(folder), name_(std::move(name)), file_(std::move(file)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!name_.empty()) ::unlinkat(folder_, name_.c_str(), 0);
    }
    const std::string& Name() const { return name_; }
    FileDescriptor& File() { return file_; }
    void Release() { name_.clear(); }

private:
    int folder_;
    std::string name_;
    FileDescriptor file_;
};

// The first bytes of `name` that fit `room`, never ending inside a UTF-8
// sequence, so that a file manager that shows the temporary file shows a
// readable name.
std::string CutName(const std::string& name, std::size_t room) {
    if (name.size() <= room) return name;
    std::size_t end = room;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return name.substr(0, end);
}

std::string RandomSuffix() {
    static std::atomic<std::uint64_t> counter{0};
    constexpr char Alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    constexpr std::uint64_t AlphabetSize = sizeof Alphabet - 1;
    // Unique enough to make a clash rare; O_EXCL makes a clash harmless.
    std::uint64_t seed =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<std::uint64_t>(::getpid()) << 40) ^ (counter++ * 0x9E3779B97F4A7C15ULL);
    seed ^= seed >> 31;
    seed *= 0xBF58476D1CE4E5B9ULL;
    seed ^= seed >> 29;
    std::string suffix;
    for (std::size_t i = 0; i < TemporarySuffixLength; ++i) {
        suffix += Alphabet[seed % AlphabetSize];
        seed /= AlphabetSize;
    }
    return suffix;
}

// Creates a new, empty temporary file next to the target. The kernel applies
// the umask (and a default ACL of the folder) to its mode 0666, exactly as for
// any new file; the process umask is never touched. Returns no file and sets
// errno when the folder refuses it.
std::optional<TemporaryFile> CreateTemporaryFile(int folder, const std::string& targetName) {
    const std::string stem = "." + CutName(targetName, TemporaryNameRoom) + ".";
    for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
        std::string name = stem + RandomSuffix();
        FileDescriptor file =
            OpenAt(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, NewFileMode);
        if (file.Valid())
            return std::optional<TemporaryFile>(std::in_place, folder, name, std::move(file));
        if (errno != EEXIST) return std::nullopt;
    }
    errno = EEXIST;
    return std::nullopt;
}

// The names of a file's extended attributes; none on a file system that
// keeps none. No list when it cannot be read.
std::optional<std::vector<std::string>> AttributeNames(int file) {
    std::vector<std::string> names;
    ssize_t listSize = ::flistxattr(file, nullptr, 0);
    if (listSize < 0 && errno == ENOTSUP) return names;
    if (listSize < 0) return std::nullopt;
    std::vector<char> list(static_cast<std::size_t>(listSize));
    listSize = ::flistxattr(file, list.data(), list.size());
    if (listSize < 0) return std::nullopt;
    for (std::size_t at = 0; at < static_cast<std::size_t>(listSize);) {
        names.emplace_back(list.data() + at);
        at += names.back().size() + 1;
    }
    return names;
}

// Makes the new file's extended attributes (ACLs included) exactly the old
// file's: each of the old one's is copied, and each the new file has of its
// own is removed. A new file is born with the folder's default ACL, which
// may let in users the old file never did; a rename that kept it would hand
// them the configuration. False when one of them cannot be read, set or
// removed: the caller then writes in place, which keeps them all.
bool CopyExtendedAttributes(int from, int to) {
    const std::optional<std::vector<std::string>> oldNames = AttributeNames(from);
    const std::optional<std::vector<std::string>> newNames = AttributeNames(to);
    if (!oldNames || !newNames) return false;
    std::vector<char> value;
    for (const std::string& name : *oldNames) {
        ssize_t valueSize = ::fgetxattr(from, name.c_str(), nullptr, 0);
        if (valueSize < 0) return false;
        value.resize(static_cast<std::size_t>(valueSize));
        valueSize = ::fgetxattr(from, name.c_str(), value.data(), value.size());
        if (valueSize < 0) return false;
        if (::fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(valueSize), 0) !=
            0) {
            return false;
        }
    }
    for (const std::string& name : *newNames) {
        if (std::find(oldNames->begin(), oldNames->end(), name) != oldNames->end()) continue;
        if (::fremovexattr(to, name.c_str()) != 0 && errno != ENODATA) return false;
    }
    return true;
}

// Gives the new file the old one's owner, group, permission bits and
// extended attributes. False when that cannot be done in full, so that the
// rename would change who owns the file or what it allows.
bool TakeOverIdentity(const FileDescriptor& newFile, const FileDescriptor& oldFile,
                      const struct stat& old) {
    struct stat created {};
    if (::fstat(newFile.Get(), &created) != 0) return false;
    if (created.st_uid != old.st_uid || created.st_gid != old.st_gid) {
        const uid_t owner = created.st_uid == old.st_uid ? static_cast<uid_t>(-1) : old.st_uid;
        if (::fchown(newFile.Get(), owner, old.st_gid) != 0) return false;
    }
    if (!CopyExtendedAttributes(oldFile.Get(), newFile.Get())) return false;
    // Last: fchown clears the set-id bits, and setting or removing an access
    // ACL rewrites the group bits.
    return ::fchmod(newFile.Get(), old.st_mode & PermissionBits) == 0;
}

// The file a save goes to: the end of any chain of symbolic links, its name
// in its folder, and the file that is there, opened for writing without
// blocking (a FIFO must not hang the save), with its status; no file for a
// new one. `path` is the name the user gave, for the error codes.
struct SaveTarget {
    fs::path path;
    fs::path file;
    std::string name;
    FileDescriptor existing;
    struct stat status {};
};

// An existing file must be writable before anything else happens, so that a
// refused save fails the same way whether or not a temporary file could be
// made.
SaveTarget OpenSaveTarget(const fs::path& path) {
    SaveTarget target{path, FollowLinks(path), {}, {}, {}};
    target.name = target.file.filename().string();
    if (target.name.empty() || target.name == "." || target.name == "..") Fail(EISDIR, path);
    target.existing = OpenFile(target.file, O_WRONLY | O_NONBLOCK);
    if (target.existing.Valid()) {
        if (::fstat(target.existing.Get(), &target.status) != 0) Fail(errno, path);
    } else if (errno != ENOENT) {
        Fail(errno, path);
    }
    return target;
}

// How a save reaches the disk.
enum class SaveRoute {
    // A new file beside the target, renamed over it once it is whole: a
    // failure leaves the old file untouched. Every regular file starts here.
    ReplaceByRename,
    // One write over the old record, for a file a rename would split from
    // its other names (hard links).
    WriteInPlace,
    // One non-blocking write, for what is not a regular file (a FIFO, a
    // device): there is nothing to rename over.
    SpecialFile,
};

SaveRoute ChooseSaveRoute(const SaveTarget& target) {
    if (!target.existing.Valid()) return SaveRoute::ReplaceByRename;
    if (!S_ISREG(target.status.st_mode)) return SaveRoute::SpecialFile;
    // Replacing one name of a file with several would split it off from the
    // others: every name must see the new record.
    if (target.status.st_nlink > 1) return SaveRoute::WriteInPlace;
    return SaveRoute::ReplaceByRename;
}

// The record in one write on the descriptor the probe opened without
// blocking: the save finishes or fails at once, whether or not anybody reads.
// A reader that has gone away must not end the program with SIGPIPE either,
// so the signal is held back for this one write and a pending one is taken
// again.
void WriteToSpecialFile(SaveTarget& target, const ConfigurationBytes& bytes) {
    sigset_t pipeSignal;
    sigset_t previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    const bool wasPending = [&] {
        sigset_t pending;
        return ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    }();
    ssize_t written = -1;
    do {
        written = ::write(target.existing.Get(), bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    const int error = errno;
    if (written < 0 && error == EPIPE && !wasPending) {
        const timespec noWait{};
        while (::sigtimedwait(&pipeSignal, nullptr, &noWait) < 0 && errno == EINTR) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (written < 0) Fail(error, target.path);
    if (static_cast<std::size_t>(written) != bytes.size()) throw EInOutError(ShortWriteCode);
    CloseOrFail(target.existing, target.path);
}

// Overwrites the record where it is. Nothing is truncated before the new
// record is there: it goes in with one positioned write over the first 280
// bytes, the file is cut to 280 only when it was longer, then flushed. An
// interruption leaves the old record or the new one, never an empty file.
// When the write itself comes back short (a file-size limit), the bytes it
// did change are put back. Its cost: a power cut in the middle of the one
// write may leave a record that is part old, part new.
void WriteInPlace(SaveTarget& target, const ConfigurationBytes& bytes) {
    FileDescriptor& file = target.existing;
    ConfigurationBytes old{};
    ssize_t oldSize = -1;
    if (FileDescriptor reader = OpenFile(target.file, O_RDONLY | O_NONBLOCK); reader.Valid()) {
        do {
            oldSize = ::pread(reader.Get(), old.data(), old.size(), 0);
        } while (oldSize < 0 && errno == EINTR);
    }

    ssize_t written = -1;
    do {
        written = ::pwrite(file.Get(), bytes.data(), bytes.size(), 0);
    } while (written < 0 && errno == EINTR);
    const int error = errno;
    if (written >= 0 && static_cast<std::size_t>(written) == bytes.size()) {
        if (target.status.st_size > static_cast<off_t>(bytes.size()) &&
            ::ftruncate(file.Get(), static_cast<off_t>(bytes.size())) != 0) {
            Fail(errno, target.path);
        }
        SyncOrFail(file, target.path);
        CloseOrFail(file, target.path);
        return;
    }
    if (written > 0 && oldSize >= written) {
        // Putting the old bytes back is all that can be tried; the write's
        // own failure is what gets reported either way.
        if (::pwrite(file.Get(), old.data(), static_cast<std::size_t>(written), 0) != written) {
            // Nothing more to do.
        }
    }
    if (written < 0) Fail(error, target.path);
    throw EInOutError(ShortWriteCode);
}

// Writes all of `bytes`, however many writes it takes.
void WriteAll(const FileDescriptor& file, std::string_view bytes, const fs::path& path) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(file.Get(), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) Fail(errno, path);
        if (written == 0) throw EInOutError(ShortWriteCode);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

enum class Replacement { Done, Refused };

// Writes the record to a temporary file in the same folder, gives it the old
// file's identity, flushes it and renames it over the target, then flushes
// the folder. Refused, with nothing changed, when the rename would change the
// file while the file itself is writable: the folder takes no new file (a
// shared folder, a file handed out for editing) or no rename, or the new file
// cannot get the old one's owner, group or exactly its attributes (somebody
// else's file in a shared folder, a group-shared file, an ACL that cannot be
// copied). Any other failure, and any failure for a new file, throws before
// the target is touched.
Replacement ReplaceByRename(const SaveTarget& target,
                            const std::function<void(const ByteWriter& write)>& produce) {
    const bool existing = target.existing.Valid();
    const fs::path folderPath =
        target.file.parent_path().empty() ? fs::path(".") : target.file.parent_path();
    // The folder is opened once, so that a long path is resolved once and
    // every name below is short; O_RDONLY so that it can be flushed.
    FileDescriptor folder = OpenFile(folderPath, O_RDONLY | O_DIRECTORY);
    const bool folderSyncs = folder.Valid();
    if (!folder.Valid() && errno == EACCES) folder = OpenFile(folderPath, O_PATH | O_DIRECTORY);
    if (!folder.Valid()) Fail(errno, target.file);

    std::optional<TemporaryFile> temporary = CreateTemporaryFile(folder.Get(), target.name);
    if (!temporary) {
        const int error = errno;
        if (existing && (error == EACCES || error == EPERM)) return Replacement::Refused;
        Fail(error, target.file);
    }

    // The identity first, so that a refusal comes before anything is written.
    if (existing && !TakeOverIdentity(temporary->File(), target.existing, target.status)) {
        return Replacement::Refused;
    }
    produce([&](std::string_view bytes) { WriteAll(temporary->File(), bytes, target.path); });
    SyncOrFail(temporary->File(), target.path);
    CloseOrFail(temporary->File(), target.path);
    if (::renameat(folder.Get(), temporary->Name().c_str(), folder.Get(), target.name.c_str()) !=
        0) {
        const int error = errno;
        if (existing && (error == EACCES || error == EPERM)) return Replacement::Refused;
        Fail(error, target.path);
    }
    temporary->Release();
    // The new name must reach the disk too before the save counts as done.
    if (folderSyncs && ::fsync(folder.Get()) != 0 && errno != EINVAL) Fail(errno, target.path);
    return Replacement::Done;
}

}  // namespace

std::string InOutErrorMessage(int code) {
    switch (code) {
        case FileNotFoundCode:
            return FileNotFoundMessage;
        case PathNotFoundCode:
            return PathNotFoundMessage;
        case TooManyOpenFilesCode:
            return TooManyOpenFilesMessage;
        case AccessDeniedCode:
            return AccessDeniedMessage;
        case ReadPastEndCode:
            return ReadPastEndMessage;
        case ShortWriteCode:
            return ShortWriteMessage;
        default:
            return NumberedInOutErrorMessage(code);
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
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return ShortWriteCode;
        default:
            break;
    }
    switch (errorNumber) {
        case FileNotFoundCode:
        case PathNotFoundCode:
        case TooManyOpenFilesCode:
        case AccessDeniedCode:
        case ReadPastEndCode:
        case ShortWriteCode:
            return CollidingErrorCodeBase + errorNumber;
        default:
            return errorNumber;
    }
}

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

void WriteWholeFile(const fs::path& path,
                    const std::function<void(const ByteWriter& write)>& produce) {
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

bool ExistingFileOpens(const fs::path& path) {
    FileDescriptor file = OpenFile(path, O_WRONLY | O_NONBLOCK);
    return file.Valid();
}

}  // namespace radon
