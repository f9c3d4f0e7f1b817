#include "files/save_route.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <csignal>
#include <ctime>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "files/file_errors.h"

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

// Whether a file owned by `owner` at `path` is one this user may trust in
// its folder: in a sticky folder that everyone may write to, only the
// user's own and the folder owner's are.
bool MayUseInItsFolder(const fs::path& path, uid_t owner) {
    struct stat folderStatus {};
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    if (::stat(folder.c_str(), &folderStatus) != 0) return true;  // the open reports it
    const bool sharedSticky =
        (folderStatus.st_mode & S_ISVTX) != 0 && (folderStatus.st_mode & S_IWOTH) != 0;
    return !sharedSticky || owner == ::geteuid() || owner == folderStatus.st_uid;
}

// Whether the kernel's protection of shared folders lets this user follow
// the link at `link`: in a sticky folder that everyone may write to (/tmp, a
// lab's shared folder) a link is followed only when it is the user's own or
// the folder owner's, so that a link planted by someone else cannot make
// the user overwrite a file of theirs it points to. The rule is kept here
// whatever fs.protected_symlinks says, as every current distribution sets it.
bool MayFollow(const fs::path& link) {
    struct stat linkStatus {};
    if (::lstat(link.c_str(), &linkStatus) != 0) {
        return true;  // gone meanwhile: the open that follows reports it
    }
    return MayUseInItsFolder(link, linkStatus.st_uid);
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
        const fs::path next = target.is_absolute() ? target : path.parent_path() / target;
        // A link of /proc (/proc/self/fd/1 naming a pipe) reads as no path
        // at all ("pipe:[1234]"), though the kernel resolves it: it is opened
        // as it is.
        struct stat status {};
        if (!fs::exists(fs::symlink_status(next, error)) && ::stat(path.c_str(), &status) == 0) {
            return path;
        }
        path = next;
    }
    return path;
}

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
    // A FIFO or a device somebody else planted in a shared folder is refused
    // before it is opened (a FIFO without a reader would fail otherwise, and
    // opening a device may already do something), and again by what was
    // opened, in case it was swapped in between.
    const auto planted = [&target](const struct stat& status) {
        return !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode) &&
               !MayUseInItsFolder(target.file, status.st_uid);
    };
    if (struct stat status{}; ::lstat(target.file.c_str(), &status) == 0 && planted(status)) {
        Fail(EACCES, path);
    }
    target.existing = OpenFile(target.file, O_WRONLY | O_NONBLOCK);
    if (target.existing.Valid()) {
        if (::fstat(target.existing.Get(), &target.status) != 0) Fail(errno, path);
        if (planted(target.status)) Fail(EACCES, path);
    } else if (errno != ENOENT) {
        Fail(errno, path);
    }
    return target;
}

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
void WriteToSpecialFile(SaveTarget& target, std::string_view bytes) {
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
void WriteInPlace(SaveTarget& target, std::string_view bytes) {
    FileDescriptor& file = target.existing;
    std::string old(bytes.size(), '\0');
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

TemporaryFile::~TemporaryFile() {
    if (!name_.empty()) ::unlinkat(folder_, name_.c_str(), 0);
}

ReplacementFile::ReplacementFile(const SaveTarget& target, FileDescriptor folder, bool folderSyncs,
                                 TemporaryFile temporary)
    : path_(target.path),
      name_(target.name),
      existing_(target.existing.Valid()),
      folder_(std::move(folder)),
      folderSyncs_(folderSyncs),
      temporary_(std::move(temporary)) {}

std::optional<ReplacementFile> ReplacementFile::Begin(const SaveTarget& target) {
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
        if (existing && (error == EACCES || error == EPERM)) return std::nullopt;
        Fail(error, target.file);
    }
    // The identity first, so that a refusal comes before anything is written.
    if (existing && !TakeOverIdentity(temporary->File(), target.existing, target.status)) {
        return std::nullopt;
    }
    return ReplacementFile(target, std::move(folder), folderSyncs, std::move(*temporary));
}

void ReplacementFile::Write(std::string_view bytes) { WriteAll(temporary_.File(), bytes, path_); }

Replacement ReplacementFile::Finish() {
    SyncOrFail(temporary_.File(), path_);
    CloseOrFail(temporary_.File(), path_);
    if (::renameat(folder_.Get(), temporary_.Name().c_str(), folder_.Get(), name_.c_str()) != 0) {
        const int error = errno;
        if (existing_ && (error == EACCES || error == EPERM)) return Replacement::Refused;
        Fail(error, path_);
    }
    temporary_.Release();
    // The new name must reach the disk too before the save counts as done.
    if (folderSyncs_ && ::fsync(folder_.Get()) != 0 && errno != EINVAL) Fail(errno, path_);
    return Replacement::Done;
}

Replacement ReplaceByRename(const SaveTarget& target, std::string_view bytes) {
    std::optional<ReplacementFile> replacement = ReplacementFile::Begin(target);
    if (!replacement) return Replacement::Refused;
    replacement->Write(bytes);
    return replacement->Finish();
}

}  // namespace radon
