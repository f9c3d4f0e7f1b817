#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace radon {

// Every text the program puts before its user, in one place: the error
// messages of the core (German, as the program has always shown them, each
// without the full stop the error report adds) and the texts of the desktop
// program's dialogs. The window's own labels and captions belong to its form
// (application/main_window.ui), as the design made them.

// The calculation's failures.
inline constexpr char ZeroDivideMessage[] = "Gleitkommadivision durch Null";
inline constexpr char InvalidOpMessage[] = "Ungültige Gleitkommaoperation";
inline constexpr char OverflowMessage[] = "Gleitkommaüberlauf";

// A field text that is not a number, quoted as it was typed:
//   "abc" -> "'abc' ist kein gültiger Gleitkommawert"
inline std::string InvalidNumberMessage(std::string_view text) {
    return "'" + std::string(text) + "' ist kein gültiger Gleitkommawert";
}

// The file operations' failures with a text of their own.
inline constexpr char FileNotFoundMessage[] = "Datei nicht gefunden";
inline constexpr char PathNotFoundMessage[] = "Ungültiger Dateiname";
inline constexpr char TooManyOpenFilesMessage[] = "Zu viele geöffnete Dateien";
inline constexpr char AccessDeniedMessage[] = "Dateizugriff verweigert";
inline constexpr char ReadPastEndMessage[] = "Versuch hinter dem Dateiende zu lesen";
inline constexpr char ShortWriteMessage[] = "Zu wenig Speicherplatz";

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

// The evaluation of a sample sheet: a row's failures, quoting the cell as it
// was written ("'viel' ist keine gültige Unsicherheit").
inline std::string InvalidUncertaintyMessage(std::string_view text) {
    return "'" + std::string(text) + "' ist keine gültige Unsicherheit";
}
inline constexpr char AnalysisBeforeSamplingMessage[] = "Die Analyse liegt vor der Probenahme";
inline std::string InvalidTimeMessage(std::string_view text) {
    return "'" + std::string(text) + "' ist keine gültige Zeitangabe";
}
// A local time the clocks skip or repeat when they change.
inline std::string NonexistentLocalTimeMessage(std::string_view text) {
    return "'" + std::string(text) +
           "' gibt es in der Ortszeit nicht (Zeitumstellung); bitte mit Zeitzone angeben, z. B. "
           "+01:00";
}
inline std::string AmbiguousLocalTimeMessage(std::string_view text) {
    return "'" + std::string(text) +
           "' ist in der Ortszeit mehrdeutig (Zeitumstellung); bitte mit Zeitzone angeben, z. B. "
           "+01:00";
}
inline constexpr char TooManyCellsMessage[] = "Die Zeile hat mehr Zellen als die Kopfzeile";
// A configuration file a row names that cannot be read: "a.wsa: Datei nicht gefunden".
inline std::string ConfigurationFileMessage(std::string_view name, std::string_view message) {
    return std::string(name) + ": " + std::string(message);
}

// A sample sheet that cannot be evaluated at all. `columns` is a list of
// quoted names: "'sample', 'correction'".
inline constexpr char EmptySheetMessage[] = "Die Tabelle ist leer";
inline std::string MissingColumnMessage(std::string_view column) {
    return "Es fehlt die Spalte " + std::string(column);
}
inline std::string MissingColumnsMessage(std::string_view columns) {
    return "Es fehlen die Spalten " + std::string(columns);
}
inline std::string RepeatedColumnMessage(std::string_view column) {
    return "Die Spalte '" + std::string(column) + "' kommt mehr als einmal vor";
}
inline constexpr char UnclosedQuoteMessage[] = "Ein Anführungszeichen wird nicht geschlossen";
inline constexpr char RecordTooLongMessage[] = "Datensatz länger als 64 MiB";

// The report's text for a failure that carries no message of its own.
inline constexpr char UnknownErrorMessage[] = "Unbekannter Fehler";

// The file dialogs' one filter, for SAVE and OPEN alike.
inline constexpr char ConfigurationFilter[] = "Configuration files (*.wsa)";

// The question SAVE asks before it replaces an existing file, and its caption.
inline constexpr char OverwriteCaption[] = "Save Configuration";
inline constexpr char OverwriteQuestion[] = "Configuration already exist, overwrite?";

}  // namespace radon
