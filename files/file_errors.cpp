/*
 * Turns system error numbers into the codes EInOutError carries, and those codes into the text the
 * user reads. InOutErrorCode runs before the exception is built, because the message lookup
 * understands codes, not raw error numbers.
 */
#include "files/file_errors.h"

#include <cerrno>
#include <system_error>

#include "files/messages.h"

namespace radon {

namespace fs = std::filesystem;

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
            // For "a/b.txt", a missing "a" gives 3 and an existing one gives 2. A bare name has an
            // empty parent, meaning the current folder, so it stays 2. The error_code overload
            // keeps a failed check from throwing here.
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
    // Must come after the first switch: on Linux ENOENT is 2 as well, but has already returned
    // there with its real meaning. Only numbers that equal a code by accident get this far.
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

}  // namespace radon
