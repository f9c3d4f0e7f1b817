#pragma once

// What a save guarantees: it either completes or fails with a message and
// leaves the old file byte for byte as it was, never half-written or emptied.
// The saved file is still the same file to everyone: its owner, group,
// permissions, ACLs and other extended attributes, its other names and the
// symbolic links to it are kept, and nobody gains access they did not have.
// A save that returns has reached the disk, and no save or load ever waits
// on a FIFO or a device.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "calculation/errors.h"
#include "configuration/configuration_record.h"

namespace radon {

// Failure codes of the file operations: the system's error number mapped onto
// these, or kept as it is for any other failure. A system error number that
// happens to equal one of these codes without meaning its condition (EIO is
// 5, EINTR 4, ESRCH 3, ENETDOWN 100, ENETUNREACH 101 on Linux) is moved to
// CollidingErrorCodeBase + its number, so that no failure ever shows the text
// of a condition it is not: EIO gives "E/A-Fehler 1005", never "Dateizugriff
// verweigert".
inline constexpr int FileNotFoundCode = 2;      // "Datei nicht gefunden"
inline constexpr int PathNotFoundCode = 3;      // "Ungültiger Dateiname"
inline constexpr int TooManyOpenFilesCode = 4;  // "Zu viele geöffnete Dateien"
inline constexpr int AccessDeniedCode = 5;      // "Dateizugriff verweigert"
inline constexpr int ReadPastEndCode = 100;     // "Versuch hinter dem Dateiende zu lesen"
inline constexpr int ShortWriteCode = 101;      // "Zu wenig Speicherplatz"
inline constexpr int CollidingErrorCodeBase = 1000;

// The message of a failure code; any code without a text of its own gives
// "E/A-Fehler <code>", e.g. InOutErrorMessage(28) -> "E/A-Fehler 28".
std::string InOutErrorMessage(int code);

// A file operation that failed, carrying its code and InOutErrorMessage(code).
class EInOutError : public Exception {
public:
    explicit EInOutError(int code);
    int code() const noexcept { return code_; }

private:
    int code_;
};

// The failure code of a system error number met while working on `path`:
// ENOENT -> 2, or 3 when the folder that should hold `path` does not exist;
// EMFILE, ENFILE -> 4; EACCES, EPERM, EROFS -> 5; a full disk, a full quota
// or a file-size limit (ENOSPC, EDQUOT, EFBIG) -> 101, like a short write;
// a number equal to one of the codes above -> CollidingErrorCodeBase + it;
// any other number unchanged (EISDIR -> 21).
int InOutErrorCode(int errorNumber, const std::filesystem::path& path);

// Saves a record (EncodeConfigurationRecord) as the whole content of `path`,
// by one of three routes, chosen from what `path` is:
// - Replace by rename, for a new file and for a regular file: the record goes
//   to a temporary file in the same folder (its name fits however long the
//   target's name is), which takes the old file's owner, group, permission
//   bits and exactly its extended attributes (none that it was born with,
//   such as a folder's default ACL, survives), is flushed and renamed over
//   the target, and the folder is flushed. A failure part-way (disk full, no
//   inodes, file-size limit) leaves the old file and no temporary file
//   behind. A new file gets mode 0666 less the umask, applied by the kernel.
//   A symbolic link stays a link and the file it points to is replaced.
// - Write in place, for a file with more than one name (hard links), and for
//   a writable file whose replacement the rename route finds would change
//   it: the folder refuses new files or renames (EACCES, EPERM), or the new
//   file cannot get the old one's owner, group or exactly its attributes.
//   One write over the first 280 bytes, without emptying the file first,
//   then a cut to 280 if it was longer, then a flush; a short write puts the
//   old bytes back.
// - Special file, for what is not a regular file (a FIFO, a device): one
//   non-blocking write, so the save finishes or fails at once.
// Throws EInOutError: 5 for an existing file that cannot be opened for
// writing (before anything is written), 3 for a missing folder, 101 when
// fewer than 280 bytes could be written or the disk is full, the mapped error
// otherwise.
void WriteConfigurationFile(const std::filesystem::path& path, const TConfigurationRecord& record);

// Writes a file of any length whole or not at all, by SAVE's replacement
// route: `produce` hands its bytes, in pieces, to the writer it is given;
// they go to a temporary file beside the target, which is flushed and
// renamed over it once `produce` has returned, and the folder is flushed.
// When `produce` throws, or writing fails (a full disk, a file-size limit),
// the temporary file is removed, an old file stays as it was, and the
// exception goes on. An existing file keeps its owner, group, permission
// bits and extended attributes; where the new file cannot get them, the
// write is refused (5) before `produce` runs, as it is never written in
// place. A target that is not a regular file (a FIFO, a terminal) is written
// straight, as a stream.
// Throws EInOutError with the codes of WriteConfigurationFile.
using ByteWriter = std::function<void(std::string_view bytes)>;
void WriteWholeFile(const std::filesystem::path& path,
                    const std::function<void(const ByteWriter& write)>& produce);

// Loads the first 280 bytes of `path` (opened for reading only, so a
// write-protected file loads); bytes after them are never read. A file that
// is not a regular file gives only what it has at once: a FIFO whose writer
// stays silent ends the load at once with 100, it never blocks.
// Throws EInOutError: 2 for a missing file, 3 for a missing folder, 100 for a
// file shorter than 280 bytes, the mapped error otherwise (a directory gives
// EISDIR's number, 21).
TConfigurationRecord ReadConfigurationFile(const std::filesystem::path& path);

// The overwrite probe: true when `path` names an existing file that opens for
// writing (read access is not needed: a save replaces the file all the
// same). Never blocks, never throws; opens nothing that it does not close.
bool ExistingFileOpens(const std::filesystem::path& path);

}  // namespace radon
