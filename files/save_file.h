#pragma once

// What a save guarantees: it either completes or fails with a message and
// leaves the old file byte for byte as it was, never half-written or emptied.
// The saved file is still the same file to everyone: its owner, group,
// permissions, ACLs and other extended attributes and the symbolic links to
// it are kept, and nobody gains access they did not have. (Its other names,
// hard links, keep the old content: a file is never written in place, where
// a failure could leave it half old and half new.)
// A save that returns has reached the disk, and no save ever waits on a FIFO
// or a device that nobody reads. In a sticky folder that everyone may write
// to (/tmp), nothing another user planted there is followed or written: a
// link, a FIFO or a device of theirs refuses the save ("Dateizugriff
// verweigert") with nothing written, as the kernel's fs.protected_symlinks
// and fs.protected_fifos would have it.

#include <filesystem>
#include <memory>
#include <string_view>

#include "files/file_errors.h"

namespace radon {

// A file written whole or not at all, in three steps, as a program writes
// its results while it computes them:
//   SaveFile results(path);
//   results.Open();                 // refusals come here, before any work
//   results.Write(...); ...         // as many pieces as there are
//   results.Commit();               // only now does `path` change
// A SaveFile destroyed without Commit (an exception on the way) leaves an
// old file as it was and no temporary file behind.
//
// The route is chosen by what `path` is, at Open:
// - A new file or a regular file: replaced by rename. The bytes go to a
//   temporary file beside the target (its name fits however long the
//   target's is), which takes the old file's owner, group, permission bits
//   and exactly its extended attributes; Commit flushes it, renames it over
//   the target and flushes the folder. A failure part-way (disk full, no
//   inodes, a file-size limit) leaves the old file. A new file gets mode
//   0666 less the umask. A symbolic link stays a link and the file it points
//   to is replaced. Where the new file cannot get the old one's identity, or
//   the folder takes no new file, Open refuses (5): the file is never
//   written in place, which could leave it half old and half new.
// - What is not a regular file (a FIFO, a terminal, a device): written
//   straight, as a stream, as the pieces come; Commit only closes it. A
//   stream keeps what it was given before a failure.
// - A name of one of the process's own descriptors (/dev/stdout,
//   /dev/stderr, /dev/fd/N, /proc/self/fd/N): written through that
//   descriptor, whatever it is open on, at its offset and in its append
//   mode, so that `-o /dev/stdout >> all.csv` appends as the shell promised.
// Every step throws EInOutError: 5 for an existing file that cannot be
// opened for writing and for what a shared folder refuses, 3 for a missing
// folder, 101 for a full disk or a file-size limit, the mapped error
// otherwise (a FIFO nobody reads gives ENXIO's number, 6, at Open).
class SaveFile {
public:
    explicit SaveFile(std::filesystem::path path);
    SaveFile(SaveFile&&) noexcept;
    SaveFile& operator=(SaveFile&&) noexcept;
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;
    ~SaveFile();

    // Chooses the route and opens the target or the temporary file. Once
    // only, before Write.
    void Open();

    // Appends `bytes`. Only between Open and Commit.
    void Write(std::string_view bytes);

    // Makes the written bytes the file's content and closes it. Once only;
    // after a failure the SaveFile is done.
    void Commit();

    const std::filesystem::path& Path() const { return path_; }

private:
    struct State;
    std::filesystem::path path_;
    std::unique_ptr<State> state_;
};

// A SaveFile opened, given `bytes` and committed: a whole file in one call.
void SaveWholeFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace radon
