// The browser edition's interface to the core, as plain C functions: each
// takes the page's texts as UTF-8 (pointer and length pairs in the module's
// memory) and leaves the core's texts, bytes and messages in Results, which
// web/core_interface.js reads into one object per call, so the page
// computes, encodes and words nothing itself. No embind: its registrations,
// made as the module starts, took longer than compiling the module, and its
// runtime was most of the loader.
#include <emscripten/em_macros.h>

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "arithmetic/errors.h"
#include "calculation/calculation.h"
#include "configuration/configuration_file.h"
#include "configuration/configuration_record.h"
#include "configuration/configuration_texts.h"
#include "configuration/messages.h"

namespace {

// What the last call left for the page: its texts and bytes in order, and
// its numbers.
std::vector<std::string> Results;
std::vector<double> Numbers;

// The page's texts: pairs of (address, length) in the module's memory.
struct Texts {
    const std::uint32_t* fields;

    [[nodiscard]] std::string operator[](int index) const {
        const std::uint32_t address = fields[2 * index];
        const std::uint32_t length = fields[2 * index + 1];
        if (length == 0) return {};
        // The address is one the page wrote into; wasm32 addresses are 32 bits.
        return {reinterpret_cast<const char*>(static_cast<std::uintptr_t>(address)), length};
    }
};

char Separator(const std::string& separator) { return separator.empty() ? '.' : separator[0]; }

radon::LineBreak LineBreakOf(int value) {
    switch (value) {
        case static_cast<int>(radon::LineBreak::Lf):
            return radon::LineBreak::Lf;
        case static_cast<int>(radon::LineBreak::Cr):
            return radon::LineBreak::Cr;
        default:
            return radon::LineBreak::CrLf;
    }
}

std::size_t Position(double position) {
    return position > 0 ? static_cast<std::size_t>(position) : 0;
}

}  // namespace

extern "C" {

// The last call's text or bytes number `index`.
EMSCRIPTEN_KEEPALIVE const char* radon_result(std::uint32_t index) {
    return Results.at(index).data();
}
EMSCRIPTEN_KEEPALIVE std::uint32_t radon_result_size(std::uint32_t index) {
    return static_cast<std::uint32_t>(Results.at(index).size());
}
EMSCRIPTEN_KEEPALIVE double radon_number(std::uint32_t index) { return Numbers.at(index); }

// The bytes of a configuration file that count, and the file dialogs' filter
// (a result).
EMSCRIPTEN_KEEPALIVE std::uint32_t radon_configuration_record_size() {
    return radon::ConfigurationRecordSize;
}
EMSCRIPTEN_KEEPALIVE void radon_configuration_filter() {
    Results = {std::string(radon::ConfigurationFilter)};
}

// CALCULATE on the five input texts; the results before it are the texts a
// failure leaves standing. Texts: water volume, air volume, water
// temperature, correction, air concentration, conversion factor, water
// concentration, separator. Results: conversion factor, water
// concentration, the message of a failure ("" when it succeeded).
EMSCRIPTEN_KEEPALIVE void radon_calculate(const std::uint32_t* fields) {
    const Texts request{fields};
    radon::CalculationTexts texts{request[0], request[1], request[2], request[3],
                                  request[4], request[5], request[6]};
    std::string error;
    try {
        radon::Calculate(texts, Separator(request[7]));
    } catch (const std::exception& failure) {
        error = radon::WithFullStop(failure.what());
    }
    Results = {texts.conversionFactor, texts.waterConcentration, error};
}

// SAVE's record from the three field texts and the memo text. Texts: water
// volume, air volume, correction, memo text, the description as loaded
// (used when `loaded` is not 0: the memo still shows it), separator. Results:
// the record's 280 bytes ("" on a failure), the message of a failure.
EMSCRIPTEN_KEEPALIVE void radon_encode_configuration(const std::uint32_t* fields, int lineBreak,
                                                     int loaded) {
    const Texts request{fields};
    try {
        radon::TConfigurationRecord record = radon::RecordFromTexts(
            {request[0], request[1], request[2], request[3], LineBreakOf(lineBreak)},
            Separator(request[5]));
        if (loaded != 0) record.Description = request[4];
        const radon::ConfigurationBytes bytes = radon::EncodeConfigurationRecord(record);
        Results = {std::string(bytes.begin(), bytes.end()), std::string()};
    } catch (const std::exception& failure) {
        Results = {std::string(), radon::WithFullStop(failure.what())};
    }
}

// OPEN's texts from a file's first 280 bytes, or all it has. Texts: the
// bytes, separator. Results: water volume, air volume, correction, memo
// text, the description as stored, the message of a failure ("" when the
// bytes held a record); the line break is the number.
EMSCRIPTEN_KEEPALIVE void radon_decode_configuration(const std::uint32_t* fields) {
    const Texts request{fields};
    const std::string bytes = request[0];
    if (bytes.size() < radon::ConfigurationRecordSize) {
        Results = {"", "", "",
                   "", "", radon::WithFullStop(radon::InOutErrorMessage(radon::ReadPastEndCode))};
        Numbers = {static_cast<double>(radon::LineBreak::CrLf)};
        return;
    }
    const radon::TConfigurationRecord record = radon::DecodeConfigurationRecord(
        std::span<const std::uint8_t, radon::ConfigurationRecordSize>(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), radon::ConfigurationRecordSize));
    const radon::ConfigurationTexts texts = radon::TextsFromRecord(record, Separator(request[1]));
    Results = {texts.WaterVolume, texts.AirVolume,    texts.Correction,
               texts.Description, record.Description, std::string()};
    Numbers = {static_cast<double>(texts.DescriptionLineBreak)};
}

// Where an edit put its text, from the change and the caret after it
// (positions in the page's UTF-16 code units). Numbers: start, end.
EMSCRIPTEN_KEEPALIVE void radon_inserted_span(double changeStart, double changeEnd, double caret) {
    const radon::TextSpan span =
        radon::InsertedSpan(Position(changeStart), Position(changeEnd), Position(caret));
    Numbers = {static_cast<double>(span.start), static_cast<double>(span.end)};
}

// What of a text put into the description the memo keeps (characters a file
// holds, within 255 stored characters), beside the rest of the memo's text.
// Texts: the rest, the insertion. Result: what is kept.
EMSCRIPTEN_KEEPALIVE void radon_fit_description_insertion(const std::uint32_t* fields,
                                                          int lineBreak) {
    const Texts request{fields};
    Results = {radon::FitDescriptionInsertion(request[0], request[1], LineBreakOf(lineBreak))};
}

}  // extern "C"
