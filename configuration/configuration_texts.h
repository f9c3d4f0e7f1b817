#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "configuration/configuration_record.h"

namespace radon {

// The texts of the fields a configuration covers, as a front end shows them:
// the two volumes and the correction as field texts, the description as memo
// text, its lines separated by "\n".
struct ConfigurationTexts {
    std::string WaterVolume, AirVolume, Correction, Description;

    bool operator==(const ConfigurationTexts&) const = default;
};

// SAVE's reading of the fields: the water volume, the air volume and the
// correction, in this order, with TextToNumber, each stored as a double; the
// description with its line breaks as a file stores them (DescriptionFromMemoText).
//   {"100.5", "130", "0.987", "a\nb"} -> {100.5, 130, 0.987, "a\r\nb"}
// Throws EConvertError for the first of the three that is not a number, and
// EOverflow for one beyond the double range ("1E400"); nothing is returned
// then.
TConfigurationRecord RecordFromTexts(const ConfigurationTexts& texts, char decimalSeparator);

// OPEN's texts for a record: the volumes as NumberToText(v, 7, 0), the
// correction as NumberToText(c, 7, 2), the description as the memo shows it
// (MemoTextFromDescription).
//   {100.5, 130, 0.987, "a\r\nb"} -> {"101", "130", "0.99", "a\nb"}
//   {inf, -inf, NaN, ""}          -> {"INF", "-INF", "NAN", ""}
// Never throws (beyond std::bad_alloc).
ConfigurationTexts TextsFromRecord(const TConfigurationRecord& record, char decimalSeparator);

// The description a file stores for a memo text: every "\n" becomes CR LF.
//   "a\nb\n" -> "a\r\nb\r\n"
std::string DescriptionFromMemoText(std::string_view memoText);

// The memo text a stored description is shown as: CR LF, a bare CR and a bare
// LF each become one line break "\n"; nothing else changes.
//   "a\r\nb" -> "a\nb"    "a\rb\nc" -> "a\nb\nc"
std::string MemoTextFromDescription(std::string_view description);

// How many characters a memo text takes in a file: a line break two (CR LF),
// every other character one. A character Windows-1252 cannot hold, or a
// malformed byte, also counts one (it would be stored as "?").
//   "abc" -> 3    "a\nb" -> 4    "Süd" -> 3
std::size_t StoredDescriptionLength(std::string_view memoText);

// True when a file can store the character as it is (Windows-1252 holds it);
// line breaks included.
//   'a', U+00E4 (ä), U+00A0 (no-break space), U+20AC (€) -> true
//   U+2248 (≈), U+010C (Č), U+2028 (line separator)      -> false
bool DescriptionCanHold(char32_t character);

// What of a memo text `inserted` the memo keeps when it goes in beside
// `rest`, the memo's text apart from it: characters a file cannot store are
// left out (the rest of the insertion still goes in), then the insertion is
// cut at its end so that rest and insertion together take at most 255
// characters in a file (DescriptionCapacity). Typing, pasting, dropping and
// replacing a selection all come down to this.
//   rest 250 "y", inserted "0123456789" -> "01234"
//   rest "Brunnen ", inserted "≈ 5 m³, Čapek" -> " 5 m³, apek"
//   rest 254 "y", inserted "\n" -> "" (a line break takes two)
std::string FitDescriptionInsertion(std::string_view rest, std::string_view inserted);

}  // namespace radon
