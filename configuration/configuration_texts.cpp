#include "configuration/configuration_texts.h"

#include <optional>

#include "calculation/number_text.h"

namespace radon {

namespace {

constexpr int VolumePrecision = 7;
constexpr int VolumeDecimals = 0;
constexpr int CorrectionPrecision = 7;
constexpr int CorrectionDecimals = 2;

constexpr char LineFeed = '\n';
constexpr char CarriageReturn = '\r';
// A line break is stored as CR LF.
constexpr std::size_t StoredLineBreakLength = 2;

}  // namespace

TConfigurationRecord RecordFromTexts(const ConfigurationTexts& texts, char decimalSeparator) {
    TConfigurationRecord record;
    record.WaterVolume = RoundToDouble(TextToNumber(texts.WaterVolume, decimalSeparator));
    record.AirVolume = RoundToDouble(TextToNumber(texts.AirVolume, decimalSeparator));
    record.Correction = RoundToDouble(TextToNumber(texts.Correction, decimalSeparator));
    record.Description = DescriptionFromMemoText(texts.Description);
    return record;
}

ConfigurationTexts TextsFromRecord(const TConfigurationRecord& record, char decimalSeparator) {
    return {
        NumberToText(record.WaterVolume, VolumePrecision, VolumeDecimals, decimalSeparator),
        NumberToText(record.AirVolume, VolumePrecision, VolumeDecimals, decimalSeparator),
        NumberToText(record.Correction, CorrectionPrecision, CorrectionDecimals, decimalSeparator),
        MemoTextFromDescription(record.Description)};
}

std::string DescriptionFromMemoText(std::string_view memoText) {
    std::string description;
    description.reserve(memoText.size() + memoText.size() / 8);
    for (const char c : memoText) {
        if (c == LineFeed) description += CarriageReturn;
        description += c;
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

std::size_t StoredDescriptionLength(std::string_view memoText) {
    std::size_t length = 0;
    for (std::size_t position = 0; position < memoText.size();) {
        const std::optional<char32_t> character = Utf8CodePointAt(memoText, position);
        length += character == char32_t{LineFeed} ? StoredLineBreakLength : 1;
    }
    return length;
}

bool DescriptionCanHold(char32_t character) { return Windows1252ByteOf(character).has_value(); }

std::string FitDescriptionInsertion(std::string_view rest, std::string_view inserted) {
    const std::size_t restLength = StoredDescriptionLength(rest);
    std::size_t room = restLength < DescriptionCapacity ? DescriptionCapacity - restLength : 0;
    std::string kept;
    for (std::size_t position = 0; position < inserted.size();) {
        const std::size_t start = position;
        const std::optional<char32_t> character = Utf8CodePointAt(inserted, position);
        if (!character || !DescriptionCanHold(*character)) continue;
        const std::size_t width = *character == char32_t{LineFeed} ? StoredLineBreakLength : 1;
        if (width > room) break;
        room -= width;
        kept.append(inserted.substr(start, position - start));
    }
    return kept;
}

}  // namespace radon
