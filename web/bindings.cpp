// The browser edition's JavaScript interface to the core: each function takes
// one object of the page's texts and returns one object of the core's texts,
// bytes and messages, so the page computes, encodes and words nothing itself
// and no call can swap two arguments. web/core_types.js describes every
// object for an editor.
#include <emscripten/bind.h>
#include <emscripten/em_macros.h>
#include <emscripten/val.h>

#include <exception>
#include <string>
#include <vector>

#include "arithmetic/errors.h"
#include "calculation/calculation.h"
#include "configuration/configuration_file.h"
#include "configuration/configuration_record.h"
#include "configuration/configuration_texts.h"
#include "configuration/messages.h"

namespace {

using emscripten::val;

char Separator(const std::string& separator) { return separator.empty() ? '.' : separator[0]; }

struct CalculateRequest {
    std::string waterVolume, airVolume, waterTemperature, correction, airConcentration,
        conversionFactor, waterConcentration, separator;
};

struct CalculateResult {
    std::string conversionFactor, waterConcentration;
    std::string error;  // empty when the calculation succeeded
};

// CALCULATE on the five input texts; the results before it are the texts a
// failure leaves standing.
CalculateResult Calculate(const CalculateRequest& request) {
    radon::CalculationTexts texts{request.waterVolume,       request.airVolume,
                                  request.waterTemperature,  request.correction,
                                  request.airConcentration,  request.conversionFactor,
                                  request.waterConcentration};
    CalculateResult result;
    try {
        radon::Calculate(texts, Separator(request.separator));
    } catch (const std::exception& error) {
        result.error = radon::WithFullStop(error.what());
    }
    result.conversionFactor = texts.conversionFactor;
    result.waterConcentration = texts.waterConcentration;
    return result;
}

struct EncodeRequest {
    std::string waterVolume, airVolume, correction, memoText;
    radon::LineBreak lineBreak = radon::LineBreak::CrLf;
    // The description exactly as it was loaded while the memo still shows
    // it, null otherwise.
    val loadedDescription = val::null();
    std::string separator;
};

struct EncodeResult {
    val bytes = val::null();  // a Uint8Array of 280, null on a failure
    std::string error;
};

// SAVE's record from the three field texts and the memo text.
EncodeResult EncodeConfiguration(const EncodeRequest& request) {
    EncodeResult result;
    try {
        radon::TConfigurationRecord record =
            radon::RecordFromTexts({request.waterVolume, request.airVolume, request.correction,
                                    request.memoText, request.lineBreak},
                                   Separator(request.separator));
        if (request.loadedDescription.isString()) {
            record.Description = request.loadedDescription.as<std::string>();
        }
        const radon::ConfigurationBytes bytes = radon::EncodeConfigurationRecord(record);
        result.bytes =
            val(emscripten::typed_memory_view(bytes.size(), bytes.data())).call<val>("slice");
    } catch (const std::exception& error) {
        result.error = radon::WithFullStop(error.what());
    }
    return result;
}

struct DecodeRequest {
    val bytes = val::null();  // a Uint8Array: a file's first 280 bytes, or all it has
    std::string separator;
};

struct DecodeResult {
    std::string waterVolume, airVolume, correction, memoText, description;
    radon::LineBreak lineBreak = radon::LineBreak::CrLf;
    std::string error;  // empty when the bytes are a record
};

// OPEN's texts from a file's bytes.
DecodeResult DecodeConfiguration(const DecodeRequest& request) {
    const std::vector<std::uint8_t> bytes =
        emscripten::convertJSArrayToNumberVector<std::uint8_t>(request.bytes);
    DecodeResult result;
    if (bytes.size() < radon::ConfigurationRecordSize) {
        result.error = radon::WithFullStop(radon::InOutErrorMessage(radon::ReadPastEndCode));
        return result;
    }
    const radon::TConfigurationRecord record = radon::DecodeConfigurationRecord(
        std::span<const std::uint8_t, radon::ConfigurationRecordSize>(
            bytes.data(), radon::ConfigurationRecordSize));
    const radon::ConfigurationTexts texts =
        radon::TextsFromRecord(record, Separator(request.separator));
    result.waterVolume = texts.WaterVolume;
    result.airVolume = texts.AirVolume;
    result.correction = texts.Correction;
    result.memoText = texts.Description;
    result.lineBreak = texts.DescriptionLineBreak;
    result.description = record.Description;
    return result;
}

// Positions in the memo's text, in the page's UTF-16 code units.
struct ChangeReport {
    double changeStart = 0, changeEnd = 0, caret = 0;
};

struct TextSpan {
    double start = 0, end = 0;
};

std::size_t Position(double position) {
    return position > 0 ? static_cast<std::size_t>(position) : 0;
}

// Where an edit put its text, from the change and the caret after it.
TextSpan InsertedSpan(const ChangeReport& change) {
    const radon::TextSpan span = radon::InsertedSpan(
        Position(change.changeStart), Position(change.changeEnd), Position(change.caret));
    return {static_cast<double>(span.start), static_cast<double>(span.end)};
}

struct Insertion {
    std::string rest, inserted;
    radon::LineBreak lineBreak = radon::LineBreak::CrLf;
};

struct Fit {
    std::string kept;
};

// What of a text put into the description the memo keeps (characters a file
// holds, within 255 stored characters), beside the rest of the memo's text.
Fit FitDescriptionInsertion(const Insertion& insertion) {
    return {
        radon::FitDescriptionInsertion(insertion.rest, insertion.inserted, insertion.lineBreak)};
}

// The interface's functions, types and constants, registered when the page
// first asks for them (app.js: once it is idle, or at the first action that
// needs the core) rather than as the module starts: embind's registrations
// take longer than compiling and instantiating the module, and nothing the
// page shows before its first action needs them.
void RegisterInterface() {
    using emscripten::value_object;
    emscripten::constant("ConfigurationRecordSize", radon::ConfigurationRecordSize);
    emscripten::enum_<radon::LineBreak>("LineBreak")
        .value("CrLf", radon::LineBreak::CrLf)
        .value("Lf", radon::LineBreak::Lf)
        .value("Cr", radon::LineBreak::Cr);

    value_object<CalculateRequest>("CalculateRequest")
        .field("waterVolume", &CalculateRequest::waterVolume)
        .field("airVolume", &CalculateRequest::airVolume)
        .field("waterTemperature", &CalculateRequest::waterTemperature)
        .field("correction", &CalculateRequest::correction)
        .field("airConcentration", &CalculateRequest::airConcentration)
        .field("conversionFactor", &CalculateRequest::conversionFactor)
        .field("waterConcentration", &CalculateRequest::waterConcentration)
        .field("separator", &CalculateRequest::separator);
    value_object<CalculateResult>("CalculateResult")
        .field("conversionFactor", &CalculateResult::conversionFactor)
        .field("waterConcentration", &CalculateResult::waterConcentration)
        .field("error", &CalculateResult::error);
    emscripten::function("calculate", &Calculate);

    value_object<EncodeRequest>("EncodeRequest")
        .field("waterVolume", &EncodeRequest::waterVolume)
        .field("airVolume", &EncodeRequest::airVolume)
        .field("correction", &EncodeRequest::correction)
        .field("memoText", &EncodeRequest::memoText)
        .field("lineBreak", &EncodeRequest::lineBreak)
        .field("loadedDescription", &EncodeRequest::loadedDescription)
        .field("separator", &EncodeRequest::separator);
    value_object<EncodeResult>("EncodeResult")
        .field("bytes", &EncodeResult::bytes)
        .field("error", &EncodeResult::error);
    emscripten::function("encodeConfiguration", &EncodeConfiguration);

    value_object<DecodeRequest>("DecodeRequest")
        .field("bytes", &DecodeRequest::bytes)
        .field("separator", &DecodeRequest::separator);
    value_object<DecodeResult>("DecodeResult")
        .field("waterVolume", &DecodeResult::waterVolume)
        .field("airVolume", &DecodeResult::airVolume)
        .field("correction", &DecodeResult::correction)
        .field("memoText", &DecodeResult::memoText)
        .field("description", &DecodeResult::description)
        .field("lineBreak", &DecodeResult::lineBreak)
        .field("error", &DecodeResult::error);
    emscripten::function("decodeConfiguration", &DecodeConfiguration);

    value_object<ChangeReport>("ChangeReport")
        .field("changeStart", &ChangeReport::changeStart)
        .field("changeEnd", &ChangeReport::changeEnd)
        .field("caret", &ChangeReport::caret);
    value_object<TextSpan>("TextSpan")
        .field("start", &TextSpan::start)
        .field("end", &TextSpan::end);
    emscripten::function("insertedSpan", &InsertedSpan);

    value_object<Insertion>("Insertion")
        .field("rest", &Insertion::rest)
        .field("inserted", &Insertion::inserted)
        .field("lineBreak", &Insertion::lineBreak);
    value_object<Fit>("Fit").field("kept", &Fit::kept);
    emscripten::function("fitDescriptionInsertion", &FitDescriptionInsertion);
    emscripten::constant("configurationFilter", std::string(radon::ConfigurationFilter));
}

}  // namespace

// Registers the interface once; later calls do nothing.
extern "C" EMSCRIPTEN_KEEPALIVE void radon_register_interface() {
    static bool registered = false;
    if (!registered) {
        registered = true;
        RegisterInterface();
    }
}
