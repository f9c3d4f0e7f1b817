#include "configuration/save_route.h"

#include <fcntl.h>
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

#include "configuration/file_errors.h"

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

// Whether the kernel's protection of shared folders lets this user follow
// the link at `link`: in a sticky folder that everyone may write to (/tmp, a
// lab's shared folder) a link is followed only when it is the user's own or
// the folder owner's, so that a link planted by someone else cannot make
// the user overwrite a file of theirs it points to. The rule is kept here
// whatever fs.protected_symlinks says, as every current distribution sets it.
bool MayFollow(const fs::path& link) {
    struct stat linkStatus {};
    struct stat folderStatus {};
    const fs::path folder = link.parent_path().empty() ? fs::path(".") : link.parent_path();
    if (::lstat(link.c_str(), &linkStatus) != 0 || ::stat(folder.c_str(), &folderStatus) != 0) {
        return true;  // gone meanwhile: the open that follows reports it
    }
    const bool sharedSticky =
        (folderStatus.st_mode & S_ISVTX) != 0 && (folderStatus.st_mode & S_IWOTH) != 0;
    return !sharedSticky || linkStatus.st_uid == ::geteuid() ||
           linkStatus.st_uid == folderStatus.st_uid;
}

// The file a chain of symbolic links ends at, existing or not, so that saving
// through a link replaces what it points to and keeps the link. A link the
// kernel would not follow for this user refuses the save (5) with nothing
// written.
fs::path FollowLinks(fs::path path) {
    const fs::path given = path;
    for (int hop = 0; hop < LinkFollowLimit; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error))) return path;
        if (!MayFollow(path)) Fail(EACCES, given);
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

}  // namespace

namespace fs = std::filesystem;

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

}  // namespace radon
