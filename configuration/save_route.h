#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "configuration/byte_writer.h"
#include "configuration/configuration_record.h"
#include "configuration/file_descriptor.h"

namespace radon {

// The ways a save reaches the disk, for the configuration files' public
// operations (configuration_file.h states what they guarantee); not for
// other layers. Each route is one function, chosen by ChooseSaveRoute.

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
// made.
SaveTarget OpenSaveTarget(const std::filesystem::path& path);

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

SaveRoute ChooseSaveRoute(const SaveTarget& target);

// The record in one non-blocking write, for a FIFO or a device.
void WriteToSpecialFile(SaveTarget& target, const ConfigurationBytes& bytes);

// One write over the old record where it is (see WriteInPlace's own note).
void WriteInPlace(SaveTarget& target, const ConfigurationBytes& bytes);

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
                            const std::function<void(const ByteWriter& write)>& produce);

}  // namespace radon
