// The browser edition's JavaScript interface to the core: each function hands
// the page's texts to the C++ core and its texts, bytes and messages back, so
// the page computes, encodes and words nothing itself.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <exception>
#include <string>
#include <vector>

#include "calculation/calculation.h"
#include "calculation/errors.h"
#include "calculation/messages.h"
#include "configuration/configuration_file.h"
#include "configuration/configuration_record.h"
#include "configuration/configuration_texts.h"

namespace {

using emscripten::val;

char Separator(const std::string& separator) { return separator.empty() ? '.' : separator[0]; }

// CALCULATE on the five input texts; the results before it as the texts a
// failure leaves standing. -> {conversionFactor, waterConcentration, error}
val Calculate(const std::string& waterVolume, const std::string& airVolume,
              const std::string& waterTemperature, const std::string& correction,
              const std::string& airConcentration, const std::string& conversionFactor,
              const std::string& waterConcentration, const std::string& separator) {
    radon::CalculationTexts texts{waterVolume,      airVolume,        waterTemperature,  correction,
                                  airConcentration, conversionFactor, waterConcentration};
    val result = val::object();
    result.set("error", val::null());
    try {
        radon::Calculate(texts, Separator(separator));
    } catch (const std::exception& error) {
        result.set("error", radon::WithFullStop(error.what()));
    }
    result.set("conversionFactor", texts.conversionFactor);
    result.set("waterConcentration", texts.waterConcentration);
    return result;
}

// SAVE's record: the three field texts and the memo text, or the description
// exactly as it was loaded when the memo still shows it.
// -> {bytes: Uint8Array of 280} or {error}
val EncodeConfiguration(const std::string& waterVolume, const std::string& airVolume,
                        const std::string& correction, const std::string& memoText,
                        const val& loadedDescription, const std::string& separator) {
    val result = val::object();
    try {
        radon::TConfigurationRecord record = radon::RecordFromTexts(
            {waterVolume, airVolume, correction, memoText}, Separator(separator));
        if (loadedDescription.isString()) record.Description = loadedDescription.as<std::string>();
        const radon::ConfigurationBytes bytes = radon::EncodeConfigurationRecord(record);
        result.set(
            "bytes",
            val(emscripten::typed_memory_view(bytes.size(), bytes.data())).call<val>("slice"));
    } catch (const std::exception& error) {
        result.set("error", radon::WithFullStop(error.what()));
    }
    return result;
}

// OPEN's texts from a file's bytes (the first 280 count).
// -> {waterVolume, airVolume, correction, memoText, description} or {error}
val DecodeConfiguration(const val& fileBytes, const std::string& separator) {
    const std::vector<std::uint8_t> bytes =
        emscripten::convertJSArrayToNumberVector<std::uint8_t>(fileBytes);
    val result = val::object();
    if (bytes.size() < radon::ConfigurationRecordSize) {
        result.set("error", radon::WithFullStop(radon::InOutErrorMessage(radon::ReadPastEndCode)));
        return result;
    }
    const radon::TConfigurationRecord record = radon::DecodeConfigurationRecord(
        std::span<const std::uint8_t, radon::ConfigurationRecordSize>(
            bytes.data(), radon::ConfigurationRecordSize));
    const radon::ConfigurationTexts texts = radon::TextsFromRecord(record, Separator(separator));
    result.set("waterVolume", texts.WaterVolume);
    result.set("airVolume", texts.AirVolume);
    result.set("correction", texts.Correction);
    result.set("memoText", texts.Description);
    result.set("description", record.Description);
    return result;
}

// What of a text put into the description the memo keeps (characters a file
// holds, within 255 stored characters), beside the rest of the memo's text.
std::string FitDescriptionInsertion(const std::string& rest, const std::string& inserted) {
    return radon::FitDescriptionInsertion(rest, inserted);
}

}  // namespace

EMSCRIPTEN_BINDINGS(radon_core) {
    emscripten::function("calculate", &Calculate);
    emscripten::function("encodeConfiguration", &EncodeConfiguration);
    emscripten::function("decodeConfiguration", &DecodeConfiguration);
    emscripten::function("fitDescriptionInsertion", &FitDescriptionInsertion);
    emscripten::constant("configurationFilter", std::string(radon::ConfigurationFilter));
}
