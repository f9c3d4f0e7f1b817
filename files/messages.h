#pragma once

#include <string>

namespace radon {

// The texts of the file operations' failures, as the user reads them (German,
// without the full stop the error report adds).

// The file operations' failures with a text of their own.
inline constexpr char FileNotFoundMessage[] = "Datei nicht gefunden";
inline constexpr char PathNotFoundMessage[] = "Ungültiger Dateiname";
inline constexpr char TooManyOpenFilesMessage[] = "Zu viele geöffnete Dateien";
inline constexpr char AccessDeniedMessage[] = "Dateizugriff verweigert";
inline constexpr char ReadPastEndMessage[] = "Versuch hinter dem Dateiende zu lesen";
inline constexpr char ShortWriteMessage[] = "Zu wenig Speicherplatz";

// A name that must be a file but is a FIFO, a device or a folder (a
// sample sheet's configuration cell naming /dev/stdin).
inline constexpr char NotARegularFileMessage[] = "Keine reguläre Datei";

// Any other failure of a file operation, by its number:
//   28 -> "E/A-Fehler 28"
inline std::string NumberedInOutErrorMessage(int code) {
    return "E/A-Fehler " + std::to_string(code);
}

}  // namespace radon
