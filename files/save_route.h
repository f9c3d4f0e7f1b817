#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "files/file_descriptor.h"

namespace radon {

// The ways a save reaches the disk, for the files layer's public operations
// (save_file.h) and the configuration files (configuration_file.h, which
// states what a save guarantees); not for other layers. Each route is one
// function, chosen by ChooseSaveRoute.

// The file a save goes to: the end of any chain of symbolic links, its name
// in its folder, and the file that is there, opened for writing without
// blocking (a FIFO must not hang the save), with its status; no file for a
// new one. `path` is the name the user gave, for the error codes.
struct SaveTarget {
    std::filesystem::path path;
    std::filesystem::path file;
    std::string name;
    FileDescriptor existing;
    struct stat status {};
};

// An existing file must be writable before anything else happens, so that a
// refused save fails the same way whether or not a temporary file could be
// made. In a sticky folder that everyone may write to (/tmp), the rule the
// kernel's fs.protected_symlinks and fs.protected_fifos keep holds for every
// kind of file: a link is followed, and a file that is not a regular file
// (a FIFO, a device) is written, only when it is the user's own or the
// folder owner's; anything another user planted there refuses the save (5)
// with nothing written.
SaveTarget OpenSaveTarget(const std::filesystem::path& path);

// The descriptor a name stands for when it names one the process holds:
// /dev/stdout -> 1, /dev/stderr -> 2, /dev/fd/N and /proc/self/fd/N -> N.
// The kernel would resolve such a name to whatever the descriptor is open
// on, a regular file included, and a save by rename would then replace that
// file instead of writing where the shell pointed the descriptor (appending,
// say).
std::optional<int> OwnDescriptorOf(const std::filesystem::path& path);

// How a save reaches the disk.
enum class SaveRoute {
    // A new file beside the target, renamed over it once it is whole: a
    // failure leaves the old file untouched. Every regular file starts here.
    ReplaceByRename,
    // One write over the old record, for a file a rename would split from
    // its other names (hard links).
    WriteInPlace,
    // Written straight, for what is not a regular file (a FIFO, a device):
    // there is nothing to rename over.
    SpecialFile,
};

SaveRoute ChooseSaveRoute(const SaveTarget& target);

// The bytes in one non-blocking write, for a FIFO or a device.
void WriteToSpecialFile(SaveTarget& target, std::string_view bytes);

// One write over the old bytes where they are (see WriteInPlace's own note).
void WriteInPlace(SaveTarget& target, std::string_view bytes);

enum class Replacement { Done, Refused };

// Removes the temporary file unless the rename has consumed it.
class TemporaryFile {
public:
    TemporaryFile(int folder, std::string name, FileDescriptor file)
        : folder_(folder), name_(std::move(name)), file_(std::move(file)) {}
    TemporaryFile(TemporaryFile&& other) noexcept
        : folder_(other.folder_),
          name_(std::exchange(other.name_, {})),
          file_(std::move(other.file_)) {}
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();
    const std::string& Name() const { return name_; }
    FileDescriptor& File() { return file_; }
    void Release() { name_.clear(); }

private:
    int folder_;
    std::string name_;
    FileDescriptor file_;
};

// A new file in the target's folder that takes the target's place once it
// is whole: Begin makes it and gives it the old file's identity, Write fills
// it, Finish flushes it and renames it over the target, then flushes the
// folder. Until Finish has renamed it, the target is untouched, and a
// replacement dropped unfinished removes its file.
class ReplacementFile {
public:
    // Nothing, with nothing changed, when the rename would change the file
    // while the file itself is writable: the folder takes no new file (a
    // shared folder, a file handed out for editing), or the new file cannot
    // get the old one's owner, group or exactly its attributes (somebody
    // else's file in a shared folder, a group-shared file, an ACL that
    // cannot be copied). Any other failure, and any failure for a new file,
    // throws EInOutError before the target is touched.
    static std::optional<ReplacementFile> Begin(const SaveTarget& target);

    void Write(std::string_view bytes);

    // Refused, with the target as it was, when the folder refuses the rename
    // of an existing file; throws EInOutError for any other failure.
    Replacement Finish();

private:
    ReplacementFile(const SaveTarget& target, FileDescriptor folder, bool folderSyncs,
                    TemporaryFile temporary);

    std::filesystem::path path_;
    std::string name_;
    bool existing_;
    FileDescriptor folder_;
    bool folderSyncs_;
    TemporaryFile temporary_;
};

// The whole of a replacement in one call: `bytes` as the target's new content.
Replacement ReplaceByRename(const SaveTarget& target, std::string_view bytes);

}  // namespace radon
