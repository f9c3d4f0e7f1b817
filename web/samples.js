// The sample-sheet page moves bytes and texts between its controls and the
// C++ core (radon_core.js): reading the sheet, the evaluation, the results
// file, the rows' texts, the report and every message are the core's, as in
// radon-in-water-cli.
import RadonCore from './radon_core.js';

/**
 * @typedef {Object} SheetRowTexts One row of the table.
 * @property {number} line where the row starts in the sheet
 * @property {string} sample
 * @property {string} windowConcentration the window's text, Bq/L
 * @property {string} [concentration] rounded to U's digits
 * @property {string} [uncertainty] U (k = 2)
 * @property {boolean} [notDetected] below its decision threshold
 * @property {string} [notDetectedWords] what the report shows for it instead
 * @property {string} [standing] "above", "below" or "not distinguishable"
 * @property {string} [standingClass] "above", "below" or "unclear"
 * @property {string} error empty when the row was evaluated
 */
/**
 * @typedef {Object} SheetSession the core's evaluation of one sheet
 * @property {(piece: Uint8Array) => (null|{error: string})} feed
 * @property {() => ({results: Uint8Array, rows: number, failedRows: number}|{error: string})} finish
 * @property {(level: string, separator: string) => ({rows: SheetRowTexts[], report: string}|{error: string})} view
 * @property {() => void} delete frees it
 */

const $ = (id) => document.getElementById(id);

// A piece of the sheet per turn of the event loop: small enough that a click
// is answered at once, large enough that the turns cost nothing.
const PieceBytes = 16 * 1024;
// The share of the progress bar for the evaluation; the rest is the table.
const FedShare = 0.8;

if ('serviceWorker' in navigator) {
  navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).catch(() => {});
}

// The decimal separator of the browser's language, as the calculator page
// reads its numbers.
function decimalSeparatorOf(language) {
  const part = new Intl.NumberFormat(language).formatToParts(1.5).find((p) => p.type === 'decimal');
  const separator = part ? part.value : '.';
  return separator.length === 1 && separator.charCodeAt(0) < 0x80 ? separator : '.';
}
const separator = decimalSeparatorOf(navigator.language);

const status = $('SheetStatus');
const sheetError = $('SheetError');
const progress = $('EvaluationProgress');
let table = $('Results').tBodies[0];
const report = $('Report');

let core;
try {
  core = await RadonCore();
} catch (error) {
  status.textContent = 'The page could not load its calculation; please reload it.';
  throw error;
}

/** @type {File|null} */ let sheetFile = null;
/** @type {SheetSession|null} */ let session = null;
/** @type {Uint8Array|null} */ let results = null;
// The sheet's name and counts once it is evaluated, for the status.
/** @type {{name: string, rows: number, failedRows: number}|null} */ let evaluated = null;
// Each evaluation's number: an evaluation that finds a newer one started
// stops where it is.
let generation = 0;

function showError(message) {
  sheetError.textContent = message;
  sheetError.hidden = !message;
}

// Nothing of an earlier sheet stays on show while another is evaluated or
// when it fails.
function clearResults() {
  if (session) session.delete();
  session = null;
  results = null;
  evaluated = null;
  table.replaceChildren();
  $('ResultsSection').hidden = true;
  $('ReportSection').hidden = true;
  showReport('');
  $('DownloadResults').disabled = true;
  $('PrintReport').disabled = true;
}

async function configurationFiles() {
  const files = {};
  for (const file of $('ConfigurationFiles').files) {
    files[file.name] = new Uint8Array(await file.arrayBuffer());
  }
  return files;
}

const nextTurn = () => new Promise((resolve) => { setTimeout(resolve, 0); });

async function evaluate() {
  const mine = ++generation;
  clearResults();
  showError('');
  if (!sheetFile) return;
  const file = sheetFile;
  const tooLarge = core.sheetSizeError(file.name, file.size);
  if (tooLarge) {
    status.textContent = 'The sheet was not evaluated.';
    showError(tooLarge);
    return;
  }
  status.textContent = `Evaluating ${file.name}…`;
  progress.value = 0;
  $('Progress').hidden = false;
  $('Output').setAttribute('aria-busy', 'true');
  let evaluation = null;
  try {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const configurations = await configurationFiles();
    if (mine !== generation) return;
    evaluation = new core.SheetSession(file.name, configurations);
    for (let at = 0; at < bytes.length; at += PieceBytes) {
      const failure = evaluation.feed(bytes.subarray(at, at + PieceBytes));
      if (failure) throw failure;
      progress.value = FedShare * Math.min(at + PieceBytes, bytes.length) / bytes.length;
      await nextTurn();
      if (mine !== generation) return;
    }
    const finished = evaluation.finish();
    if (finished.error) throw finished;
    session = evaluation;
    evaluation = null;
    results = finished.results;
    status.textContent = `Showing ${file.name}…`;
    if (!(await show(true))) return;
    // A level typed while the table was built.
    if ($('ReferenceLevel').value !== shownLevel && !(await show())) return;
    evaluated = { name: file.name, rows: finished.rows, failedRows: finished.failedRows };
    tellStatus();
  } catch (failure) {
    if (mine !== generation) return;
    status.textContent = 'The sheet was not evaluated.';
    showError(failure.error ?? String(failure));
  } finally {
    if (evaluation) evaluation.delete();
    if (mine === generation) {
      $('Progress').hidden = true;
      $('Output').setAttribute('aria-busy', 'false');
    }
  }
}

function cell(row, text, className) {
  const td = row.insertCell();
  td.textContent = text;
  if (className) td.className = className;
  return td;
}

function tableRow(body, row) {
  const tr = body.insertRow();
  cell(tr, String(row.line), 'number');
  const sample = document.createElement('th');
  sample.scope = 'row';
  sample.textContent = row.sample;
  tr.append(sample);
  if (row.error) {
    const message = cell(tr, row.error, 'message');
    message.colSpan = 3;
    message.lang = 'de';
  } else {
    cell(tr, row.windowConcentration, 'number');
    cell(tr, row.notDetected ? row.notDetectedWords : `${row.concentration} ± ${row.uncertainty}`,
      'number');
    cell(tr, row.standing, `standing ${row.standingClass}`);
  }
}

// Rows put into the table per turn of the event loop: a long sheet's table
// grows while the page goes on answering.
const RowsPerTurn = 500;

// The table and the report against the reference level as it reads now.
// The first time for a sheet (`first`) the table is built, in turns that
// stop when a newer evaluation starts; after that a changed level only
// changes the standings.
let shownLevel = null;
async function show(first = false) {
  if (!session) return false;
  const level = $('ReferenceLevel').value;
  const view = session.view(level, separator);
  const levelError = $('ReferenceLevelError');
  levelError.textContent = view.error ?? '';
  levelError.hidden = !view.error;
  $('ReferenceLevel').setAttribute('aria-invalid', String(Boolean(view.error)));
  if (view.error) {
    // Nothing stands against a level that is not one: no table, no report,
    // nothing to download or print until the level is valid again.
    shownLevel = null;
    $('ResultsSection').hidden = true;
    $('ReportSection').hidden = true;
    $('DownloadResults').disabled = true;
    $('PrintReport').disabled = true;
    return true;
  }
  $('StandingHeading').textContent = `Against ${level} Bq/L`;
  shownLevel = level;
  const sameRows = !first && table.rows.length === view.rows.length;
  if (sameRows) {
    const cells = table.querySelectorAll('td.standing');
    let at = 0;
    for (const row of view.rows) {
      if (row.error) continue;
      cells[at].textContent = row.standing;
      cells[at].className = `standing ${row.standingClass}`;
      at += 1;
    }
  } else {
    const turn = generation;
    const body = document.createElement('tbody');
    table.replaceWith(body);
    table = body;
    $('ResultsSection').hidden = false;
    for (let at = 0; at < view.rows.length; at += RowsPerTurn) {
      for (const row of view.rows.slice(at, at + RowsPerTurn)) tableRow(body, row);
      progress.value = FedShare + (1 - FedShare) * Math.min(at + RowsPerTurn, view.rows.length) / view.rows.length;
      await nextTurn();
      if (turn !== generation) return false;
    }
  }
  showReport(view.report);
  $('ResultsSection').hidden = false;
  $('ReportSection').hidden = false;
  $('DownloadResults').disabled = !results;
  $('PrintReport').disabled = false;
  return true;
}

// What the status says of an evaluated sheet: its counts while its results
// are on show, and why they are not while the level is invalid.
function tellStatus() {
  if (!evaluated) return;
  status.textContent = shownLevel === null
    ? `${evaluated.name} is evaluated; its results show once the reference level is valid.`
    : `${evaluated.name}: ${evaluated.rows} samples, ${evaluated.failedRows} failed.`;
}

// The report's frame: it loads lazily, when it comes near the view (a long
// sheet's report takes a while to lay out), or at once when printed. Whether
// the report in it has loaded is kept here, since a press of Print must
// print at once then and otherwise on its load.
let reportLoaded = false;
let printOnLoad = false;
let reportSizer = null;
function showReport(html) {
  reportLoaded = false;
  report.srcdoc = html;
}
function printReport() {
  printOnLoad = false;
  report.contentWindow?.print();
}
// The frame grows to the report, so the page scrolls instead of the frame;
// it follows the report's height when the report reflows to a new width.
report.addEventListener('load', () => {
  const page = report.contentDocument?.documentElement;
  reportSizer?.disconnect();
  reportSizer = null;
  // The empty document of a cleared frame is no report.
  if (!page || !report.contentDocument.querySelector('main')) return;
  reportLoaded = true;
  const fit = () => { report.style.height = `${page.scrollHeight + 20}px`; };
  fit();
  reportSizer = new ResizeObserver(fit);
  reportSizer.observe(report.contentDocument.body);
  if (printOnLoad) printReport();
});

function chooseSheet(file) {
  sheetFile = file;
  evaluate();
}

$('SampleSheet').addEventListener('change', (event) => {
  if (event.target.files.length) chooseSheet(event.target.files[0]);
});
$('ConfigurationFiles').addEventListener('change', () => evaluate());
// The level is read once typing pauses: a long sheet's report takes a moment.
let levelTimer = 0;
$('ReferenceLevel').addEventListener('input', () => {
  clearTimeout(levelTimer);
  // While a sheet is evaluated, its table takes the level when it is done.
  if (!$('Progress').hidden) return;
  levelTimer = setTimeout(async () => {
    if (await show()) tellStatus();
  }, 200);
});

// A .csv dropped anywhere is the sheet; .wsa files dropped with it are
// ignored (they are chosen with their own control).
document.addEventListener('dragover', (event) => event.preventDefault());
document.addEventListener('drop', (event) => {
  event.preventDefault();
  const file = [...(event.dataTransfer?.files ?? [])].find((f) => /\.csv$/i.test(f.name));
  if (file) chooseSheet(file);
});

$('DownloadResults').addEventListener('click', () => {
  if (!results || !sheetFile) return;
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([results], { type: 'text/csv' }));
  link.download = `${sheetFile.name.replace(/\.csv$/i, '')}-results.csv`;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
});
$('PrintReport').addEventListener('click', () => {
  if (reportLoaded) {
    printReport();
    return;
  }
  printOnLoad = true;
  report.loading = 'eager';
});

// The example sheet, as if chosen: a first visit can see what a sheet gives.
$('TryExample').addEventListener('click', async () => {
  try {
    const response = await fetch('example-sheet.csv');
    if (!response.ok) throw new Error(String(response.status));
    chooseSheet(new File([await response.blob()], 'example-sheet.csv', { type: 'text/csv' }));
  } catch {
    showError('The example sheet could not be loaded; please reload the page.');
  }
});

$('SampleSheet').disabled = false;
$('ConfigurationFiles').disabled = false;
$('TryExample').disabled = false;
status.textContent = 'Choose a sample sheet, or try the example.';
document.body.dataset.ready = 'true';
