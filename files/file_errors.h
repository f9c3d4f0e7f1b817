#pragma once

#include <filesystem>
#include <string>

#include "arithmetic/errors.h"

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
    int Code() const noexcept { return code_; }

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

}  // namespace radon
