// The core's JavaScript interface (web/core_interface.js over the functions of
// web/bindings.cpp), described for an editor:
// app.js names RadonCore as the type of the loaded module, so every call and
// every field it reads is checked against these. Types only: the page never
// loads this file.

/**
 * How a file separates the lines of its description; a loaded description
 * keeps its own form.
 * @typedef {{ value: number }} LineBreak
 */

/**
 * @typedef {object} CalculateRequest
 * @property {string} waterVolume
 * @property {string} airVolume
 * @property {string} waterTemperature
 * @property {string} correction
 * @property {string} airConcentration
 * @property {string} conversionFactor the result field's text before the calculation
 * @property {string} waterConcentration the result field's text before the calculation
 * @property {string} separator the decimal separator, one character
 */

/**
 * @typedef {object} CalculateResult
 * @property {string} conversionFactor
 * @property {string} waterConcentration
 * @property {string} error the German message of a failure, "" when there was none
 */

/**
 * @typedef {object} EncodeRequest
 * @property {string} waterVolume
 * @property {string} airVolume
 * @property {string} correction
 * @property {string} memoText the description as the memo shows it, lines separated by "\n"
 * @property {LineBreak} lineBreak the line break a file stores
 * @property {string | null} loadedDescription the description as loaded, while the memo shows it unchanged
 * @property {string} separator
 */

/**
 * @typedef {object} EncodeResult
 * @property {Uint8Array | null} bytes the record's 280 bytes, null on a failure
 * @property {string} error
 */

/**
 * @typedef {object} DecodeRequest
 * @property {Uint8Array} bytes a file's first bytes (a record needs 280)
 * @property {string} separator
 */

/**
 * @typedef {object} DecodeResult
 * @property {string} waterVolume
 * @property {string} airVolume
 * @property {string} correction
 * @property {string} memoText
 * @property {string} description the description as stored, for saving it back unchanged
 * @property {LineBreak} lineBreak
 * @property {string} error "" when the bytes held a record
 */

/**
 * Positions in the memo's text, in UTF-16 code units.
 * @typedef {object} ChangeReport
 * @property {number} changeStart where the edit began
 * @property {number} changeEnd where its change ends in the text after it
 * @property {number} caret the caret after the edit
 */

/**
 * @typedef {object} TextSpan
 * @property {number} start
 * @property {number} end
 */

/**
 * @typedef {object} Insertion
 * @property {string} rest the memo's text apart from the insertion
 * @property {string} inserted
 * @property {LineBreak} lineBreak
 */

/**
 * @typedef {object} Fit
 * @property {string} kept what of the insertion the memo keeps
 */

/**
 * @typedef {object} RadonCore
 * @property {number} ConfigurationRecordSize the bytes of a configuration file that count
 * @property {string} configurationFilter the file dialogs' filter, "Configuration files (*.wsa)"
 * @property {{ CrLf: LineBreak, Lf: LineBreak, Cr: LineBreak }} LineBreak
 * @property {(request: CalculateRequest) => CalculateResult} calculate
 * @property {(request: EncodeRequest) => EncodeResult} encodeConfiguration
 * @property {(request: DecodeRequest) => DecodeResult} decodeConfiguration
 * @property {(change: ChangeReport) => TextSpan} insertedSpan
 * @property {(insertion: Insertion) => Fit} fitDescriptionInsertion
 */

export {};
