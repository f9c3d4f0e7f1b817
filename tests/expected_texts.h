#pragma once

#include <string>
#include <string_view>

// The texts the user reads, as the tests expect them. They are written out
// here rather than taken from the program, so that a message changed by
// mistake fails its tests instead of changing with them.
namespace radon::expected {

inline constexpr char ZeroDivide[] = "Gleitkommadivision durch Null";
inline constexpr char InvalidOp[] = "Ungültige Gleitkommaoperation";
inline constexpr char Overflow[] = "Gleitkommaüberlauf";

inline std::string InvalidNumber(std::string_view text) {
    return "'" + std::string(text) + "' ist kein gültiger Gleitkommawert";
}

// A sample time of no accepted form, which the message lists.
inline std::string InvalidTime(std::string_view text) {
    return "'" + std::string(text) +
           "' ist keine gültige Zeitangabe; möglich sind z. B. 2026-03-02T07:40, 2026-03-02 "
           "07:40:30, mit Z oder +01:00 dahinter, und 2.3.2026 7:40 oder 02.03.2026 07:40:30; "
           "ohne Zone gilt die Ortszeit";
}

inline constexpr char FileNotFound[] = "Datei nicht gefunden";
inline constexpr char PathNotFound[] = "Ungültiger Dateiname";
inline constexpr char TooManyOpenFiles[] = "Zu viele geöffnete Dateien";
inline constexpr char AccessDenied[] = "Dateizugriff verweigert";
inline constexpr char ReadPastEnd[] = "Versuch hinter dem Dateiende zu lesen";
inline constexpr char ShortWrite[] = "Zu wenig Speicherplatz";

inline constexpr char InOutErrorPrefix[] = "E/A-Fehler ";
inline std::string InOutError(int code) { return InOutErrorPrefix + std::to_string(code); }

inline std::string DescriptionTooLong(int excess) {
    return "Die Beschreibung ist um " + std::to_string(excess) +
           " Zeichen zu lang; eine Konfiguration speichert höchstens 255";
}

inline constexpr char UnknownError[] = "Unbekannter Fehler";

inline constexpr char ConfigurationFilter[] = "Configuration files (*.wsa)";
inline constexpr char OverwriteCaption[] = "Save Configuration";
inline constexpr char OverwriteQuestion[] = "Configuration already exist, overwrite?";

// A message as the error report shows it: every message above ends in a
// letter or a digit, so the report adds a full stop.
inline std::string Reported(std::string_view message) { return std::string(message) + "."; }

}  // namespace radon::expected
