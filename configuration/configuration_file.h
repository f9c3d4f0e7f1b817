#pragma once

// What a save guarantees: it either completes or fails with a message and
// leaves the old file byte for byte as it was, never half-written or emptied.
// The saved file is still the same file to everyone: its owner, group,
// permissions, ACLs and other extended attributes, its other names and the
// symbolic links to it are kept, and nobody gains access they did not have.
// A save that returns has reached the disk, and no save or load ever waits
// on a FIFO or a device. In a sticky folder that everyone may write to
// (/tmp), nothing another user planted there is followed or written: a link,
// a FIFO or a device of theirs refuses the save (5) with nothing written.
// Files other than configurations are saved by files/save_file.h, which
// keeps the same promises but for hard links.

#include <filesystem>
#include <string>

#include "configuration/configuration_record.h"
#include "files/file_errors.h"

namespace radon {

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

// Loads the first 280 bytes of `path` (opened for reading only, so a
// write-protected file loads); bytes after them are never read. A file that
// is not a regular file gives only what it has at once: a FIFO whose writer
// stays silent ends the load at once with 100, it never blocks.
// Throws EInOutError: 2 for a missing file, 3 for a missing folder, 100 for a
// file shorter than 280 bytes, the mapped error otherwise (a directory gives
// EISDIR's number, 21).
TConfigurationRecord ReadConfigurationFile(const std::filesystem::path& path);

// Reads the configuration file a sample sheet's cell names, as every front
// end reads it: `name` itself when absolute, otherwise beside the sheet in
// `sheetFolder` (empty: the working folder). Only a regular file: a FIFO, a
// device, a folder or standard input named in a cell would hang the run or
// take bytes of the sheet itself.
// Throws Exception "Keine reguläre Datei" for those, and otherwise what
// ReadConfigurationFile throws.
//   ("/lab/day1", "a.wsa") reads /lab/day1/a.wsa     ("", "/dev/stdin") throws
TConfigurationRecord ReadSheetConfiguration(const std::filesystem::path& sheetFolder,
                                            const std::string& name);

// The overwrite probe: true when `path` names an existing file that opens for
// writing (read access is not needed: a save replaces the file all the
// same). Never blocks, never throws; opens nothing that it does not close.
bool ExistingFileOpens(const std::filesystem::path& path);

}  // namespace radon
