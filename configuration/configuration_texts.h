#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "configuration/configuration_record.h"

namespace radon {

// How a file separates the lines of its description. A loaded description
// keeps its own form, so that an edit changes no other line.
enum class LineBreak { CrLf, Lf, Cr };

// The texts of the fields a configuration covers, as a front end shows them:
// the two volumes and the correction as field texts, the description as memo
// text, its lines separated by "\n", and the line break a save stores them
// with.
struct ConfigurationTexts {
    std::string WaterVolume, AirVolume, Correction, Description;
    LineBreak DescriptionLineBreak = LineBreak::CrLf;

    bool operator==(const ConfigurationTexts&) const = default;
};

// SAVE's reading of the fields: the water volume, the air volume and the
// correction, in this order, with TextToNumber, each stored as a double; the
// description with its line breaks as a file stores them
// (DescriptionFromMemoText with DescriptionLineBreak).
//   {"100.5", "130", "0.987", "a\nb"} -> {100.5, 130, 0.987, "a\r\nb"}
// Throws EConvertError for the first of the three that is not a number, and
// EOverflow for one beyond the double range ("1E400"); nothing is returned
// then.
TConfigurationRecord RecordFromTexts(const ConfigurationTexts& texts, char decimalSeparator);

// OPEN's texts for a record: the volumes as NumberToText(v, 7, 0), the
// correction as NumberToText(c, 7, 2), the description as the memo shows it
// (MemoTextFromDescription) and its line break (LineBreakOf).
//   {100.5, 130, 0.987, "a\r\nb"} -> {"101", "130", "0.99", "a\nb", CrLf}
//   {inf, -inf, NaN, "a\nb"}       -> {"INF", "-INF", "NAN", "a\nb", Lf}
// Never throws (beyond std::bad_alloc).
ConfigurationTexts TextsFromRecord(const TConfigurationRecord& record, char decimalSeparator);

// The line break a loaded description is saved with again: its own when all
// its breaks are of one kind, CR LF when it has none or mixes kinds.
//   "a\nb\n" -> Lf    "a\rb" -> Cr    "a\r\nb", "ab", "a\nb\r\n" -> CrLf
LineBreak LineBreakOf(std::string_view description);

// The description a file stores for a memo text: every "\n" becomes the
// line break given.
//   "a\nb\n" -> "a\r\nb\r\n" (CrLf), "a\nb\n" (Lf), "a\rb\r" (Cr)
std::string DescriptionFromMemoText(std::string_view memoText,
                                    LineBreak lineBreak = LineBreak::CrLf);

// The memo text a stored description is shown as: CR LF, a bare CR and a bare
// LF each become one line break "\n"; nothing else changes.
//   "a\r\nb" -> "a\nb"    "a\rb\nc" -> "a\nb\nc"
std::string MemoTextFromDescription(std::string_view description);

// How many characters a memo text takes in a file: a line break two (CR LF)
// or one (a bare LF or CR), every other character one. A character
// Windows-1252 cannot hold, or a malformed byte, also counts one (it would be
// stored as "?").
//   "abc" -> 3    "a\nb" -> 4 (CrLf), 3 (Lf)    "Süd" -> 3
std::size_t StoredDescriptionLength(std::string_view memoText,
                                    LineBreak lineBreak = LineBreak::CrLf);

// True when a file can store the character as it is (Windows-1252 holds it);
// line breaks included.
//   'a', U+00E4 (ä), U+00A0 (no-break space), U+20AC (€) -> true
//   U+2248 (≈), U+010C (Č), U+2028 (line separator)      -> false
bool DescriptionCanHold(char32_t character);

// Where an edit of the memo put its text, as positions in the memo's text
// after the edit, in whatever unit the front end counts (both count UTF-16
// code units). The editor reports the stretch its change covers, from
// `changeStart` to `changeEnd` (it may report more than it wrote, never
// less), and leaves its caret right after what it wrote: the inserted text
// runs from the change's start to the caret. A caret outside the change (an
// edit made elsewhere, by assistive technology say) leaves the change's end.
// Finding the insertion by comparing the texts before and after instead goes
// wrong where the inserted text repeats its neighbours.
//   change 252..255, caret 255 -> 252..255
//   change 0..300 (a whole block), caret 255 -> 0..255
//   change 10..12, caret 40 -> 10..12
struct TextSpan {
    std::size_t start = 0, end = 0;

    bool operator==(const TextSpan&) const = default;
};
TextSpan InsertedSpan(std::size_t changeStart, std::size_t changeEnd, std::size_t caret);

// What of a memo text `inserted` the memo keeps when it goes in beside
// `rest`, the memo's text apart from it: characters a file cannot store are
// left out (the rest of the insertion still goes in), then the insertion is
// cut at its end so that rest and insertion together take at most 255
// characters in a file (DescriptionCapacity, line breaks counted in the form
// they are stored). Typing, pasting, dropping and replacing a selection all
// come down to this. Unchanged text taken into `inserted` before the real
// insertion is kept whole (the cut is at the end), so a change reported from
// too early a start cuts the same.
//   rest 250 "y", inserted "0123456789" -> "01234"
//   rest "Brunnen ", inserted "≈ 5 m³, Čapek" -> " 5 m³, apek"
//   rest 254 "y", inserted "\n" -> "" (CrLf: a line break takes two)
//   rest 254 "y", inserted "\n" -> "\n" (Lf)
std::string FitDescriptionInsertion(std::string_view rest, std::string_view inserted,
                                    LineBreak lineBreak = LineBreak::CrLf);

}  // namespace radon
