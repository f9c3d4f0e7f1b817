// The core's JavaScript interface over the plain C functions of
// web/bindings.cpp: each function takes one object of the page's texts and
// returns one object of the core's texts, bytes and messages, as
// web/core_types.js describes them. Texts go in and come out as UTF-8.

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// How a file separates the lines of its description, as the core numbers
// them (radon::LineBreak); a loaded description keeps its own.
const LineBreak = Object.freeze({
  CrLf: Object.freeze({ value: 0 }), Lf: Object.freeze({ value: 1 }), Cr: Object.freeze({ value: 2 }),
});
const lineBreaks = [LineBreak.CrLf, LineBreak.Lf, LineBreak.Cr];

/** @returns {import('./core_types.js').RadonCore} */
export function coreInterface(module) {
  // Calls FUNCTION with the texts (strings, or Uint8Arrays of bytes) as
  // (address, length) pairs in the module's memory, then frees them.
  function withTexts(texts, call) {
    const encoded = texts.map((text) => (typeof text === 'string' ? encoder.encode(text) : text));
    const size = encoded.reduce((sum, bytes) => sum + bytes.length, 0);
    const fields = module._malloc(8 * encoded.length + size);
    try {
      let address = fields + 8 * encoded.length;
      const pairs = new Uint32Array(module.HEAPU8.buffer, fields, 2 * encoded.length);
      encoded.forEach((bytes, index) => {
        module.HEAPU8.set(bytes, address);
        pairs[2 * index] = address;
        pairs[2 * index + 1] = bytes.length;
        address += bytes.length;
      });
      return call(fields);
    } finally {
      module._free(fields);
    }
  }
  const bytes = (index) => {
    const address = module._radon_result(index);
    return module.HEAPU8.slice(address, address + module._radon_result_size(index));
  };
  const text = (index) => decoder.decode(bytes(index));
  const number = (index) => module._radon_number(index);

  module._radon_configuration_filter();
  return {
    ConfigurationRecordSize: module._radon_configuration_record_size(),
    configurationFilter: text(0),
    LineBreak,
    calculate(request) {
      withTexts([request.waterVolume, request.airVolume, request.waterTemperature,
        request.correction, request.airConcentration, request.conversionFactor,
        request.waterConcentration, request.separator], module._radon_calculate);
      return { conversionFactor: text(0), waterConcentration: text(1), error: text(2) };
    },
    encodeConfiguration(request) {
      const loaded = typeof request.loadedDescription === 'string';
      withTexts([request.waterVolume, request.airVolume, request.correction, request.memoText,
        loaded ? request.loadedDescription : '', request.separator],
      (fields) => module._radon_encode_configuration(fields, request.lineBreak.value, loaded ? 1 : 0));
      const error = text(1);
      return { bytes: error ? null : bytes(0), error };
    },
    decodeConfiguration(request) {
      withTexts([request.bytes, request.separator], module._radon_decode_configuration);
      return { waterVolume: text(0), airVolume: text(1), correction: text(2), memoText: text(3),
        description: text(4), lineBreak: lineBreaks[number(0)], error: text(5) };
    },
    insertedSpan(change) {
      module._radon_inserted_span(change.changeStart, change.changeEnd, change.caret);
      return { start: number(0), end: number(1) };
    },
    fitDescriptionInsertion(insertion) {
      withTexts([insertion.rest, insertion.inserted],
        (fields) => module._radon_fit_description_insertion(fields, insertion.lineBreak.value));
      return { kept: text(0) };
    },
  };
}
