#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace radon {

// The texts of the sample sheets' failures, as the user reads them (German,
// without the full stop the error report adds).

// The evaluation of a sample sheet: a row's failures, quoting the cell as it
// was written ("'viel' ist keine gültige Unsicherheit").
inline std::string InvalidUncertaintyMessage(std::string_view text) {
    return "'" + std::string(text) + "' ist keine gültige Unsicherheit";
}
inline constexpr char AnalysisBeforeSamplingMessage[] = "Die Analyse liegt vor der Probenahme";
inline constexpr char OneTimeOnlyMessage[] =
    "Es braucht sampled_at und analysed_at, oder keines von beiden";
// A time of none of the forms ReadSampleTime reads, which it lists by
// example.
inline std::string InvalidTimeMessage(std::string_view text) {
    return "'" + std::string(text) +
           "' ist keine gültige Zeitangabe; möglich sind z. B. 2026-03-02T07:40, 2026-03-02 "
           "07:40:30, mit Z oder +01:00 dahinter, und 2.3.2026 7:40 oder 02.03.2026 07:40:30; "
           "ohne Zone gilt die Ortszeit";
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
// A row's failure that is about one cell, after the name of its column as
// the sheet's header wrote it:
//   "water_volume_ml", "'' ist kein gültiger Gleitkommawert"
//     -> "water_volume_ml: '' ist kein gültiger Gleitkommawert"
inline std::string ColumnMessage(std::string_view column, std::string_view message) {
    return std::string(column) + ": " + std::string(message);
}
// A value no water sample can have (sheets/plausibility.h), quoting the
// cell; the column's name comes before it.
inline std::string NotAboveZeroMessage(std::string_view text) {
    return "'" + std::string(text) + "' liegt nicht über 0";
}
inline std::string BelowZeroMessage(std::string_view text) {
    return "'" + std::string(text) + "' liegt unter 0";
}
//   "150", -2, 100 -> "'150' liegt nicht zwischen -2 und 100 °C"
inline std::string TemperatureOutOfRangeMessage(std::string_view text, int lowest, int highest) {
    return "'" + std::string(text) + "' liegt nicht zwischen " + std::to_string(lowest) + " und " +
           std::to_string(highest) + " °C";
}
// After the analysed_at column's name, with five half-lives in days:
//   "19,1" -> "die Analyse liegt mehr als fünf Halbwertszeiten (19,1 Tage) nach der
//   Probenahme"
inline std::string DecayTooLongMessage(std::string_view days) {
    return "die Analyse liegt mehr als fünf Halbwertszeiten (" + std::string(days) +
           " Tage) nach der Probenahme";
}
// The reading's characteristic limits: both or neither, the detection limit
// above the decision threshold (quoted as the sheet wrote them).
inline constexpr char OneLimitOnlyMessage[] =
    "Es braucht decision_threshold_bq_m3 und detection_limit_bq_m3, oder keines von beiden";
inline constexpr char LimitsOutOfOrderMessage[] =
    "Die Nachweisgrenze liegt nicht über der Erkennungsgrenze";
// After the empty one's column name, where the other limit is given.
inline constexpr char EmptyLimitMessage[] =
    "leer, aber die andere Grenze ist angegeben; es braucht beide oder keine";
//   "50", "60" -> "'50' liegt nicht über der Erkennungsgrenze von 60"
inline std::string LimitNotAboveThresholdMessage(std::string_view limit,
                                                 std::string_view threshold) {
    return "'" + std::string(limit) + "' liegt nicht über der Erkennungsgrenze von " +
           std::string(threshold);
}
// An evaluated row's warnings: what its numbers may hide.
inline constexpr char LongHoldingWarning[] =
    "die Analyse liegt mehr als 96 h nach der Probenahme (Einwachsen aus Radium-226 und die "
    "Hebelwirkung des Zerfalls)";
inline constexpr char SmallWaterVolumeWarning[] =
    "Wasservolumen unter 10 ml (Liter statt Milliliter eingegeben?)";
inline constexpr char WarmWaterWarning[] = "Wassertemperatur über 40 °C";
//   "W1" -> "der Probenname 'W1' steht schon in einer früheren Zeile"
inline std::string RepeatedSampleWarning(std::string_view sample) {
    return "der Probenname '" + std::string(sample) + "' steht schon in einer früheren Zeile";
}
inline constexpr char NoDetectionLimitWarning[] =
    "keine Nachweisgrenze (k · u_rel(w) ≥ 1: die Umrechnung allein streut so weit wie das "
    "Ergebnis)";
inline constexpr char TooManyCellsMessage[] = "Die Zeile hat mehr Zellen als die Kopfzeile";

// A reference level that is a number but no level: "'0' ist kein
// Referenzwert über 0 Bq/L".
inline std::string ReferenceLevelNotAboveZeroMessage(std::string_view text) {
    return "'" + std::string(text) + "' ist kein Referenzwert über 0 Bq/L";
}
// The same for the detection limit a report requires.
inline std::string DetectionLimitNotAboveZeroMessage(std::string_view text) {
    return "'" + std::string(text) + "' ist keine Nachweisgrenze über 0 Bq/L";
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
// A file given as a sheet that is no CSV sheet, after what it is
// (sheets/sheet_file_kind.h):
//   "eine Arbeitsmappe (.xlsx oder .ods)" -> "Die Datei ist eine Arbeitsmappe (.xlsx oder
//   .ods), keine CSV-Tabelle; bitte im Tabellenprogramm als CSV speichern (Komma oder Semikolon
//   als Trennzeichen, UTF-8)"
inline std::string NotACsvSheetMessage(std::string_view what) {
    return "Die Datei ist " + std::string(what) +
           ", keine CSV-Tabelle; bitte im Tabellenprogramm als CSV speichern (Komma oder "
           "Semikolon als Trennzeichen, UTF-8)";
}
inline constexpr char UnclosedQuoteMessage[] = "Ein Anführungszeichen wird nicht geschlossen";
// A record beyond the reader's bound, which is stated in whole MiB:
//   64 << 20 -> "Datensatz länger als 64 MiB"
inline std::string RecordTooLongMessage(std::size_t maxRecordBytes) {
    return "Datensatz länger als " + std::to_string(maxRecordBytes >> 20) + " MiB";
}

// A header line beyond the reader's bound on columns:
//   1024 -> "Die Kopfzeile hat mehr als 1024 Spalten"
inline std::string TooManyColumnsMessage(std::size_t maxColumns) {
    return "Die Kopfzeile hat mehr als " + std::to_string(maxColumns) + " Spalten";
}

// A report asked for a sheet of more samples than a report shows:
//   (12000, 10000) -> "Ein Bericht zeigt höchstens 10000 Proben; die Tabelle hat 12000"
inline std::string TooManySamplesForReportMessage(std::size_t samples, std::size_t maxSamples) {
    return "Ein Bericht zeigt höchstens " + std::to_string(maxSamples) +
           " Proben; die Tabelle hat " + std::to_string(samples);
}

// A lab file's line that cannot be read, after its number:
//   3, "'Telefon 123' ist keine Zeile der Form Schlüssel: Wert"
//     -> "Zeile 3: 'Telefon 123' ist keine Zeile der Form Schlüssel: Wert"
inline std::string LabLineMessage(std::size_t line, std::string_view message) {
    return "Zeile " + std::to_string(line) + ": " + std::string(message);
}
inline constexpr char LabFileTooLongMessage[] = "Die Datei ist länger als 64 KiB";
inline std::string NoKeyValueMessage(std::string_view line) {
    return "'" + std::string(line) + "' ist keine Zeile der Form Schlüssel: Wert";
}
inline std::string UnknownLabKeyMessage(std::string_view key) {
    return "unbekannter Schlüssel '" + std::string(key) +
           "'; möglich sind Name, Address, Accreditation und Method";
}
inline std::string RepeatedLabKeyMessage(std::string_view key) {
    return "'" + std::string(key) + "' kommt mehr als einmal vor";
}

// A date given for a report (the samples' receipt, the date of issue) that
// is in neither form or no day of the calendar, quoted as given.
inline std::string InvalidReportDateMessage(std::string_view text) {
    return "'" + std::string(text) +
           "' ist kein gültiges Datum; möglich sind z. B. 2026-03-04 und 04.03.2026";
}
// A report language no report is written in:
//   "fr" -> "'fr' ist keine Berichtssprache; möglich sind de und en."
inline std::string UnknownReportLanguageMessage(std::string_view text) {
    return "'" + std::string(text) + "' ist keine Berichtssprache; möglich sind de und en.";
}
// An environment variable SOURCE_DATE_EPOCH that is set but holds no
// instant a report can be dated with, and the largest value read:
//   "1.5", 253402300799 -> "SOURCE_DATE_EPOCH: '1.5' ist keine gültige Zeitangabe; erwartet
//   wird eine ganze Zahl von Sekunden seit 1970-01-01 00:00 UTC, höchstens 253402300799"
inline std::string InvalidSourceDateEpochMessage(std::string_view text, long long maxSeconds) {
    return "SOURCE_DATE_EPOCH: '" + std::string(text) +
           "' ist keine gültige Zeitangabe; erwartet wird eine ganze Zahl von Sekunden seit "
           "1970-01-01 00:00 UTC, höchstens " +
           std::to_string(maxSeconds);
}
// A result so far below zero, in its standard uncertainties, that it is
// a slip rather than a measurement: its best estimate is not computed.
inline constexpr char FarBelowZeroMessage[] =
    "Das Ergebnis liegt mehr als 100 Standardunsicherheiten unter 0";

// A file whose volumes or correction no water sample has (any 280 bytes
// read as a configuration record), after the file's name.
inline constexpr char NotAConfigurationMessage[] =
    "Keine Konfigurationsdatei (Volumen oder Korrektur unmöglich)";

// A failure named by the file, and the line, where it lies; a configuration
// file a row names, a sheet, a results file:
//   "a.wsa", "Datei nicht gefunden" -> "a.wsa: Datei nicht gefunden"
//   "a.csv", 3, "Die Tabelle ist leer" -> "a.csv:3: Die Tabelle ist leer"
inline std::string FileMessage(std::string_view file, std::string_view message) {
    return std::string(file) + ": " + std::string(message);
}
inline std::string FileLineMessage(std::string_view file, std::size_t line,
                                   std::string_view message) {
    return std::string(file) + ":" + std::to_string(line) + ": " + std::string(message);
}

}  // namespace radon
