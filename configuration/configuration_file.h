#pragma once

#include <filesystem>
#include <string>

#include "calculation/errors.h"
#include "configuration/configuration_record.h"

namespace radon {

// Failure codes of the file operations: the system's error number mapped onto
// these, or kept as it is for any other failure.
inline constexpr int FileNotFoundCode = 2;      // "Datei nicht gefunden"
inline constexpr int PathNotFoundCode = 3;      // "Ungültiger Dateiname"
inline constexpr int TooManyOpenFilesCode = 4;  // "Zu viele geöffnete Dateien"
inline constexpr int AccessDeniedCode = 5;      // "Dateizugriff verweigert"
inline constexpr int ReadPastEndCode = 100;     // "Versuch hinter dem Dateiende zu lesen"
inline constexpr int ShortWriteCode = 101;      // "Zu wenig Speicherplatz"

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
// EMFILE, ENFILE -> 4; EACCES, EPERM, EROFS -> 5; any other number unchanged.
int InOutErrorCode(int errorNumber, const std::filesystem::path& path);

// Saves a record (EncodeConfigurationRecord) as the whole content of `path`.
// The old file is replaced only once the new record is safely on disk: the
// record goes to a temporary file in the same folder, is flushed and renamed
// over the target, so a failure part-way (disk full, file-size limit) leaves
// the old file byte for byte as it was and no temporary file behind. An
// existing file keeps its permission bits; a symbolic link stays a link and
// the file it points to is replaced. Where the folder takes no new file but
// the target itself is writable, and for targets that are not regular files,
// the record is written in place.
// Throws EInOutError: 5 for an existing file that cannot be opened for
// writing (before anything is written), 3 for a missing folder, 101 when
// fewer than 280 bytes could be written, the mapped error otherwise.
void WriteConfigurationFile(const std::filesystem::path& path, const TConfigurationRecord& record);

// Loads the first 280 bytes of `path` (opened for reading only, so a
// write-protected file loads); bytes after them are never read.
// Throws EInOutError: 2 for a missing file, 3 for a missing folder, 100 for a
// file shorter than 280 bytes, the mapped error otherwise (a directory gives
// EISDIR's number, 21).
TConfigurationRecord ReadConfigurationFile(const std::filesystem::path& path);

// The overwrite probe: true when `path` names an existing file that opens for
// reading and writing. Never throws; opens nothing that it does not close.
bool ExistingFileOpens(const std::filesystem::path& path);

}  // namespace radon
