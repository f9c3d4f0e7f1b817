#pragma once

#include <cstddef>
#include <string>

namespace radon {

// The texts of the configuration files' failures and of the dialogs that
// save and open them, as the user reads them (German errors without the
// full stop the error report adds).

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

// A description longer than a configuration file holds, refused at SAVE:
//   3, 255 -> "Die Beschreibung ist um 3 Zeichen zu lang; eine Konfiguration
//              speichert höchstens 255"
inline std::string DescriptionTooLongMessage(std::size_t excess, std::size_t capacity) {
    return "Die Beschreibung ist um " + std::to_string(excess) +
           " Zeichen zu lang; eine Konfiguration speichert höchstens " + std::to_string(capacity);
}

// The file dialogs' one filter, for SAVE and OPEN alike.
inline constexpr char ConfigurationFilter[] = "Configuration files (*.wsa)";

// The question SAVE asks before it replaces an existing file, and its caption.
inline constexpr char OverwriteCaption[] = "Save Configuration";
inline constexpr char OverwriteQuestion[] = "Configuration already exist, overwrite?";

}  // namespace radon
