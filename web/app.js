// The page moves texts between its controls and the C++ core (radon_core.js,
// WebAssembly); every number text, calculation, record and message comes
// from the core, as in the desktop program.
import RadonCore from './radon_core.js';
import wasmBinary from './radon_core_wasm.js';
import { coreInterface } from './core_interface.js';
import { releaseKeys, showStatus } from './loading.js';

const $ = (id) => document.getElementById(id);
const mainWindow = $('MainWindow');

// The core compiled and instantiated as this script runs, so that the page
// is ready in the same task: a fetch or an asynchronous compile would each
// finish in a task of its own, behind the page's first style and layout.
// Chromium refuses to compile a module above a size synchronously on the
// page's thread (4 KB in older versions, 8 MB in newer ones); there the core
// is compiled asynchronously instead.
let failed;
const failure = new Promise((_, reject) => { failed = reject; });
function instantiateWasm(imports, receiveInstance) {
  let instance;
  try {
    instance = new WebAssembly.Instance(new WebAssembly.Module(wasmBinary), imports);
  } catch (error) {
    if (!(error instanceof RangeError)) throw error;
    WebAssembly.instantiate(wasmBinary, imports)
      .then((result) => receiveInstance(result.instance), failed);
    return {};
  }
  receiveInstance(instance);
  return instance.exports;
}

/** @type {import('./core_types.js').RadonCore} */
let core;
try {
  core = coreInterface(await Promise.race([RadonCore({ instantiateWasm }), failure]));
} catch (error) {
  showStatus('failed', 'The calculator could not be loaded. Check the connection and reload the page.');
  throw error;
}

// The decimal separator of the browser's language, as the desktop program
// takes its locale's: one ASCII character, "." otherwise.
function decimalSeparatorOf(language) {
  const part = new Intl.NumberFormat(language).formatToParts(1.5).find((p) => p.type === 'decimal');
  const found = part ? part.value : '.';
  return found.length === 1 && found.charCodeAt(0) < 0x80 ? found : '.';
}
// Found when first needed, or once the page is ready and idle: the browser's
// first number format loads its language data, which takes longer than
// compiling the core, and nothing before the first click needs it.
let decimalSeparator = null;
const separator = () => (decimalSeparator ??= decimalSeparatorOf(navigator.language));

const text = (id) => $(id).value;
const memo = $('ConfigurationMemo');
const openDialog = $('OpenDialog');
const errorReport = $('ErrorReport');

// The error report: a modal dialog titled with the application title; the
// focus goes back where it was once it is closed.
// The core's messages are German; a browser's own are in its language.
function showError(message, language = 'de') {
  const focused = document.activeElement;
  $('ErrorText').textContent = message;
  $('ErrorText').lang = language;
  errorReport.addEventListener('close', () => focused?.focus(), { once: true });
  errorReport.showModal();
}

// What a CALCULATE did, for screen readers: after a failure the failure;
// the results only when this CALCULATE wrote them.
function announce(result) {
  const announcement = $('Announcement');
  if (result.error) {
    announcement.lang = 'de';
    announcement.textContent = result.error;
  } else {
    announcement.removeAttribute('lang');
    announcement.textContent = `Conversion Factor ${result.conversionFactor}, ` +
      `Radon in Water Concentration ${result.waterConcentration} Bq/L`;
  }
}

function Calculate() {
  const result = core.calculate({
    waterVolume: text('WaterVolumeEdit'), airVolume: text('AirVolumeEdit'),
    waterTemperature: text('WaterTemperatureEdit'), correction: text('CorrectionEdit'),
    airConcentration: text('AirConcentrationEdit'), conversionFactor: text('ConversionFactorEdit'),
    waterConcentration: text('WaterConcentrationEdit'), separator: separator(),
  });
  // A result written before a failure stays, as on the desktop.
  $('ConversionFactorEdit').value = result.conversionFactor;
  $('WaterConcentrationEdit').value = result.waterConcentration;
  announce(result);
  if (result.error) showError(result.error);
}

// What the last OPEN loaded: kept byte for byte while the memo shows it.
let loaded = null;
// The line break the description is saved with: the loaded file's own.
let lineBreak = core.LineBreak.CrLf;
let lastFileName = 'configuration.wsa';

async function SaveConfiguration() {
  const memoText = memo.value;
  const result = core.encodeConfiguration({
    waterVolume: text('WaterVolumeEdit'), airVolume: text('AirVolumeEdit'),
    correction: text('CorrectionEdit'), memoText, lineBreak,
    loadedDescription: loaded && loaded.memoText === memoText ? loaded.description : null,
    separator: separator(),
  });
  if (result.error) {
    showError(result.error);
    return;
  }
  const file = new Blob([result.bytes], { type: 'application/octet-stream' });
  if (window.showSaveFilePicker) {
    let handle;
    try {
      handle = await window.showSaveFilePicker({
        suggestedName: lastFileName,
        types: [{ description: core.configurationFilter, accept: { 'application/octet-stream': ['.wsa'] } }],
      });
    } catch {
      return;  // cancelled
    }
    try {
      const writable = await handle.createWritable();
      await writable.write(file);
      await writable.close();
      lastFileName = handle.name;
    } catch (error) {
      showError(`${error.message}`, '');
    }
    return;
  }
  const link = document.createElement('a');
  link.href = URL.createObjectURL(file);
  link.download = lastFileName;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

function OpenConfiguration() {
  openDialog.click();
}

// OPEN's file, or one the installed app was opened with.
async function openFile(file) {
  const bytes = new Uint8Array(await file.slice(0, core.ConfigurationRecordSize).arrayBuffer());
  const result = core.decodeConfiguration({ bytes, separator: separator() });
  if (result.error) {
    showError(result.error);
    return;
  }
  $('WaterVolumeEdit').value = result.waterVolume;
  $('AirVolumeEdit').value = result.airVolume;
  $('CorrectionEdit').value = result.correction;
  memo.value = result.memoText;
  loaded = { memoText: memo.value, description: result.description };
  lineBreak = result.lineBreak;
  lastFileName = file.name;
}

openDialog.addEventListener('change', () => {
  const file = openDialog.files[0];
  openDialog.value = '';
  if (file) openFile(file);
});

// A .wsa file opened with the installed app from the file manager: loaded as
// OPEN loads it (one at a time, as OPEN picks one).
if ('launchQueue' in window) {
  window.launchQueue.setConsumer(async (launch) => {
    if (launch.files?.length) openFile(await launch.files[0].getFile());
  });
}

// The description keeps what a configuration file can hold: 255 stored
// characters (a line break as the file stores it) of Windows-1252. What an
// edit adds is cut by the core before it goes in, through the editing command
// so that undo keeps working; undo and redo only go back to texts the memo
// has held. The edit's place is the selection before it, never a comparison
// of texts, which goes wrong where the inserted text repeats its neighbours.
const fit = (rest, inserted) => core.fitDescriptionInsertion({ rest, inserted, lineBreak }).kept;
let before = { start: 0, end: 0, length: memo.value.length };
memo.addEventListener('beforeinput', (event) => {
  before = { start: memo.selectionStart, end: memo.selectionEnd, length: memo.value.length };
  if (event.inputType.startsWith('history')) return;
  let inserted = null;
  if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') inserted = '\n';
  else if (event.data !== null && event.data !== undefined) inserted = event.data;
  else if (event.dataTransfer) inserted = event.dataTransfer.getData('text/plain');
  if (inserted === null) return;
  inserted = inserted.replace(/\r\n?/g, '\n');
  const value = memo.value;
  const kept = fit(value.slice(0, memo.selectionStart) + value.slice(memo.selectionEnd), inserted);
  if (kept === inserted) return;
  event.preventDefault();
  document.execCommand('insertText', false, kept);
});
// Text whose beforeinput did not carry it (a drop): the same cut once it is
// in, from where the change began to the caret the browser leaves after it.
memo.addEventListener('input', (event) => {
  if (event.inputType.startsWith('history')) return;
  const value = memo.value;
  const span = core.insertedSpan({ changeStart: before.start,
    changeEnd: before.end + value.length - before.length, caret: memo.selectionEnd });
  const inserted = value.slice(span.start, span.end);
  const kept = inserted ? fit(value.slice(0, span.start) + value.slice(span.end), inserted) : inserted;
  if (kept === inserted) return;
  memo.setSelectionRange(span.start, span.end);
  document.execCommand(kept ? 'insertText' : 'delete', false, kept);
});

$('CalculateButton').addEventListener('click', Calculate);
$('SaveButton').addEventListener('click', SaveConfiguration);
$('OpenButton').addEventListener('click', OpenConfiguration);
for (const field of document.querySelectorAll('input:not([type])')) {
  field.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      Calculate();
    }
  });
}
document.addEventListener('keydown', (event) => {
  if (!(event.ctrlKey || event.metaKey) || event.altKey || errorReport.open) return;
  const key = event.key.toLowerCase();
  if (key === 's') {
    event.preventDefault();
    SaveConfiguration();
  } else if (key === 'o') {
    event.preventDefault();
    OpenConfiguration();
  }
});

const calculateWhenReady = releaseKeys();
for (const button of document.querySelectorAll('main button')) button.disabled = false;
mainWindow.removeAttribute('aria-busy');
showStatus('ready', '');
document.body.dataset.ready = 'true';
(window.requestIdleCallback ?? setTimeout)(separator);
if (calculateWhenReady) Calculate();
