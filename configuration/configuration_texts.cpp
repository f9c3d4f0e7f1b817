/*
 * Converts between the texts a front end edits and the record a configuration file holds, and
 * limits what an edit may add to the description. On the way in, number texts are parsed and each
 * memo line feed becomes the stored line break. On the way out, numbers are formatted and stored
 * breaks collapse to line feeds, with the detected kind returned beside them so that the next save
 * can reproduce it. Counting and fitting share one width rule, so both measure text by its stored
 * size.
 */
#include "configuration/configuration_texts.h"

#include <optional>

#include "arithmetic/number_text.h"

namespace radon {

namespace {

constexpr int VolumePrecision = 7;
constexpr int VolumeDecimals = 0;
constexpr int CorrectionPrecision = 7;
constexpr int CorrectionDecimals = 2;

constexpr char LineFeed = '\n';
constexpr char CarriageReturn = '\r';

// Only a line feed is ever expanded on storing, so a carriage return inside memo text counts one.
std::size_t StoredLength(char32_t character, LineBreak lineBreak) {
    return character == char32_t{LineFeed} && lineBreak == LineBreak::CrLf ? 2 : 1;
}

}  // namespace

TConfigurationRecord RecordFromTexts(const ConfigurationTexts& texts, char decimalSeparator) {
    TConfigurationRecord record;
    // Separate statements fix the order of conversion, so with several bad fields the first one's
    // exception surfaces.
    record.WaterVolume = RoundToDouble(TextToNumber(texts.WaterVolume, decimalSeparator));
    record.AirVolume = RoundToDouble(TextToNumber(texts.AirVolume, decimalSeparator));
    record.Correction = RoundToDouble(TextToNumber(texts.Correction, decimalSeparator));
    record.Description = DescriptionFromMemoText(texts.Description, texts.DescriptionLineBreak);
    return record;
}

// Formatting rounds, so the way back is not exact: 0.987 is shown as 0.99, and saving that text
// stores 0.99.
ConfigurationTexts TextsFromRecord(const TConfigurationRecord& record, char decimalSeparator) {
    return {
        NumberToText(record.WaterVolume, VolumePrecision, VolumeDecimals, decimalSeparator),
        NumberToText(record.AirVolume, VolumePrecision, VolumeDecimals, decimalSeparator),
        NumberToText(record.Correction, CorrectionPrecision, CorrectionDecimals, decimalSeparator),
        MemoTextFromDescription(record.Description), LineBreakOf(record.Description)};
}

LineBreak LineBreakOf(std::string_view description) {
    bool crLf = false, lf = false, cr = false;
    for (std::size_t i = 0; i < description.size(); ++i) {
        if (description[i] == LineFeed) {
            lf = true;
        } else if (description[i] == CarriageReturn) {
            const bool pair = i + 1 < description.size() && description[i + 1] == LineFeed;
            (pair ? crLf : cr) = true;
            // Skips the LF of the pair; otherwise the next pass would set lf and a pure CR LF text
            // would look mixed.
            if (pair) ++i;
        }
    }
    if (lf && !cr && !crLf) return LineBreak::Lf;
    if (cr && !lf && !crLf) return LineBreak::Cr;
    return LineBreak::CrLf;
}

std::string DescriptionFromMemoText(std::string_view memoText, LineBreak lineBreak) {
    std::string description;
    // The extra eighth is an estimate for added CRs; the string still grows if more than one byte
    // in eight is a line feed.
    description.reserve(memoText.size() + memoText.size() / 8);
    for (const char c : memoText) {
        if (c != LineFeed) {
            description += c;
        } else if (lineBreak == LineBreak::Lf) {
            description += LineFeed;
        } else {
            description += CarriageReturn;
            if (lineBreak == LineBreak::CrLf) description += LineFeed;
        }
    }
    return description;
}

std::string MemoTextFromDescription(std::string_view description) {
    std::string memoText;
    memoText.reserve(description.size());
    for (std::size_t i = 0; i < description.size(); ++i) {
        const char c = description[i];
        if (c == CarriageReturn) {
            if (i + 1 < description.size() && description[i + 1] == LineFeed) ++i;
            memoText += LineFeed;
        } else {
            memoText += c;
        }
    }
    return memoText;
}

std::size_t StoredDescriptionLength(std::string_view memoText, LineBreak lineBreak) {
    std::size_t length = 0;
    // The loop has no step of its own: Utf8CodePointAt moves position past what it read.
    for (std::size_t position = 0; position < memoText.size();) {
        // A malformed byte is one "?" in the file.
        const char32_t character = Utf8CodePointAt(memoText, position).value_or(U'?');
        length += StoredLength(character, lineBreak);
    }
    return length;
}

bool DescriptionCanHold(char32_t character) { return Windows1252ByteOf(character).has_value(); }

TextSpan InsertedSpan(std::size_t changeStart, std::size_t changeEnd, std::size_t caret) {
    // Both ends count as inside, so a caret at changeStart gives an empty span.
    if (caret >= changeStart && caret <= changeEnd) return {changeStart, caret};
    return {changeStart, changeEnd};
}

std::string FitDescriptionInsertion(std::string_view rest, std::string_view inserted,
                                    LineBreak lineBreak) {
    const std::size_t restLength = StoredDescriptionLength(rest, lineBreak);
    // Clamped, because the unsigned difference would wrap to a huge room when rest already exceeds
    // the capacity.
    std::size_t room = restLength < DescriptionCapacity ? DescriptionCapacity - restLength : 0;
    std::string kept;
    for (std::size_t position = 0; position < inserted.size();) {
        const std::size_t start = position;
        const std::optional<char32_t> character = Utf8CodePointAt(inserted, position);
        if (!character || !DescriptionCanHold(*character)) continue;
        const std::size_t width = StoredLength(*character, lineBreak);
        // Stops instead of skipping, so nothing later slips in behind a character that did not
        // fit: with room 1 and CrLf, "\nb" keeps nothing, not "b".
        if (width > room) break;
        room -= width;
        kept.append(inserted.substr(start, position - start));
    }
    return kept;
}

}  // namespace radon
