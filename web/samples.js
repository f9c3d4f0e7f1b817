// The sample-sheet page moves bytes and texts between its controls and the
// C++ core: reading the sheet, the evaluation, the results file, the rows'
// texts, the report and every message are the core's, as in
// radon-in-water-cli. The core works in samples_worker.js, started once the
// page is idle (or by the first sheet), so the page is ready at once and
// answers while a long sheet is evaluated.

/**
 * @typedef {Object} SheetView the table's rows for one reference level
 * @property {Uint8Array} texts UTF-8 of every row's fields, one after another
 * @property {Uint32Array} ends where each field ends in `texts`
 */

const $ = (id) => document.getElementById(id);

// The fields of a row in a SheetView, in the core's order (rowFields).
const Field = { line: 0, sample: 1, windowConcentration: 2, concentration: 3, standing: 4, standingClass: 5,
                error: 6 };
const RowFields = 7;
// The share of the progress bar for the evaluation; the rest is the table.
const FedShare = 0.8;
// Rows kept in the document above and below those in view, so that a
// scroll by a line or a page shows rows at once.
const ExtraRows = 20;

// The decimal separator of the browser's language, as the calculator page
// reads its numbers.
function decimalSeparatorOf(language) {
  const part = new Intl.NumberFormat(language).formatToParts(1.5).find((p) => p.type === 'decimal');
  const separator = part ? part.value : '.';
  return separator.length === 1 && separator.charCodeAt(0) < 0x80 ? separator : '.';
}
// Read when first needed: the language's number format takes a moment to
// load, which the page's start need not wait for.
let separator = null;
const decimalSeparator = () => (separator ??= decimalSeparatorOf(navigator.language));

const status = $('SheetStatus');
const sheetError = $('SheetError');
const progress = $('EvaluationProgress');
const results = $('Results');
const body = results.tBodies[0];
const scroller = $('ResultsScroller');
const report = $('Report');

/** @type {File|null} */ let sheetFile = null;
/** @type {Uint8Array|null} */ let resultsFile = null;
// The sheet's name and counts once it is evaluated, for the status.
/** @type {{name: string, rows: number, failedRows: number}|null} */ let evaluated = null;
// Each evaluation's number: what the worker says of an older one is past.
let generation = 0;
// Each view asked of the worker: only the newest one's answer is shown.
let viewRequest = 0;
// What the newest view was asked with, to ask again when a field changed
// while it was being made.
let askedWith = null;

// The worker, started once the page is idle, by the first sheet or by the
// first sign that one is coming; it loads the core as it starts.
let worker = null;
function evaluator() {
  if (!worker) {
    worker = new Worker(new URL('samples_worker.js', import.meta.url), { type: 'module' });
    worker.addEventListener('message', ({ data }) => heard(data));
    // A worker whose script could not load is given up: the next sheet
    // starts another.
    worker.addEventListener('error', () => {
      worker = null;
      if (busy()) failed('The page could not load its calculation; please reload it.');
    });
  }
  return worker;
}

const busy = () => $('Output').getAttribute('aria-busy') === 'true';
function setBusy(on) {
  $('Progress').hidden = !on;
  $('Output').setAttribute('aria-busy', String(on));
}

function showError(message) {
  sheetError.textContent = message;
  sheetError.hidden = !message;
}

// A control's error beside it, read with it (aria-describedby) and marked
// invalid; '' clears it.
function fieldError(id, message) {
  const error = $(`${id}Error`);
  error.textContent = message;
  error.hidden = !message;
  $(id).setAttribute('aria-invalid', String(Boolean(message)));
}

// Nothing of an earlier sheet stays on show while another is evaluated or
// when it fails.
function clearResults() {
  resultsFile = null;
  evaluated = null;
  shown = null;
  askedWith = null;
  rendered = { first: 0, count: 0 };
  body.replaceChildren();
  $('ResultsSection').hidden = true;
  $('ReportSection').hidden = true;
  showReport(null);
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

async function evaluate() {
  const job = ++generation;
  clearResults();
  showError('');
  if (!sheetFile) {
    setBusy(false);
    return;
  }
  const sheet = sheetFile;
  status.textContent = `Evaluating ${sheet.name}…`;
  progress.value = 0;
  setBusy(true);
  const configurations = await configurationFiles();
  if (job !== generation) return;
  evaluator().postMessage({ kind: 'evaluate', job, sheet, configurations, reportColumns: $('ReportColumns').value });
}

function failed(message) {
  status.textContent = 'The sheet was not evaluated.';
  showError(message);
  setBusy(false);
}

// What the report is to say of who issues it and the detection limit it
// asks for, as the controls read now.
function reportDetails() {
  return {
    lab: $('LabFile').files[0] ?? null,
    reportNumber: $('ReportNumber').value.trim(),
    client: $('Client').value.trim(),
    requiredDetectionLimit: $('RequiredDetectionLimit').value.trim(),
  };
}
const sameDetails = (a, b) => a.level === b.level && a.details.lab === b.details.lab
  && a.details.reportNumber === b.details.reportNumber && a.details.client === b.details.client
  && a.details.requiredDetectionLimit === b.details.requiredDetectionLimit;

// Asks the worker for the rows and the report as the controls read now.
function askView() {
  if (!evaluated) return;
  askedWith = { level: $('ReferenceLevel').value, details: reportDetails() };
  viewRequest += 1;
  evaluator().postMessage({ kind: 'view', job: generation, request: viewRequest, level: askedWith.level,
                            separator: decimalSeparator(), details: askedWith.details });
}

function heard(message) {
  if (message.job !== generation) return;
  if (message.kind === 'progress') {
    progress.value = FedShare * message.fraction;
  } else if (message.kind === 'failed') {
    failed(message.error);
  } else if (message.kind === 'evaluated') {
    resultsFile = message.results;
    evaluated = { name: sheetFile.name, rows: message.rows, failedRows: message.failedRows };
    status.textContent = `Showing ${sheetFile.name}…`;
    progress.value = FedShare;
    askView();
  } else if (message.request !== viewRequest) {
    // An answer to a view asked before the newest one.
  } else if (message.kind === 'rows') {
    showRows(message);
    if (message.error) finishView();
  } else if (message.kind === 'report') {
    showReportOf(message);
    finishView();
  }
}

// Once a view is shown: it is asked again for a field that changed while it
// was made, or else the page is done.
function finishView() {
  const now = { level: $('ReferenceLevel').value, details: reportDetails() };
  if (!sameDetails(askedWith, now)) {
    askView();
    return;
  }
  tellStatus();
  setBusy(false);
}

/** @type {SheetView|null} */ let shown = null;
// The level the table and the report stand against, null while it is invalid.
let shownLevel = null;

// The table of a view's rows, or the level's error. The report follows in
// its own message: a long sheet's table shows while its report is made.
function showRows(rows) {
  fieldError('ReferenceLevel', rows.field === 'level' ? rows.error : '');
  if (rows.error) {
    if (!rows.field) showError(rows.error);
    // Nothing stands against a level that is not one: no table, no report,
    // nothing to download or print until the level is valid again.
    shownLevel = null;
    $('ResultsSection').hidden = true;
    $('ReportSection').hidden = true;
    $('DownloadResults').disabled = true;
    $('PrintReport').disabled = true;
    return;
  }
  shownLevel = askedWith.level;
  $('StandingHeading').textContent = `Against ${shownLevel} Bq/L`;
  $('DownloadResults').disabled = !resultsFile;
  $('ResultsSection').hidden = false;
  const first = !shown;
  shown = rows;
  if (first) sizeColumns();
  layOut(true);
}

// The report of a view, or the error of the control whose content is at
// fault.
function showReportOf(made) {
  fieldError('LabFile', made.field === 'lab' ? made.error : '');
  fieldError('RequiredDetectionLimit', made.field === 'requiredDetectionLimit' ? made.error : '');
  if (made.error && !made.field) showError(made.error);
  // A report whose details are at fault is not made: what shows and prints
  // is always the report as the controls read.
  $('ReportSection').hidden = Boolean(made.error);
  $('PrintReport').disabled = Boolean(made.error);
  showReport(made.error ? null : made.report);
}

// What the status says of an evaluated sheet: its counts while its results
// are on show, and why they are not while the level is invalid.
function tellStatus() {
  if (!evaluated) return;
  status.textContent = shownLevel === null
    ? `${evaluated.name} is evaluated; its results show once the reference level is valid.`
    : `${evaluated.name}: ${evaluated.rows} samples, ${evaluated.failedRows} failed.`;
}

// The results table holds only the rows in view (and ExtraRows each side),
// however long the sheet: the rows above and below are the table body's
// spacers (samples.css), as tall as the rows they stand for. Readers learn
// each row's place from aria-rowindex and the table's size from
// aria-rowcount; the scroller scrolls by keyboard as before.
const decoder = new TextDecoder();
const rowCount = () => (shown ? shown.ends.length / RowFields : 0);
function text(row, field) {
  const at = row * RowFields + field;
  const start = at === 0 ? 0 : shown.ends[at - 1];
  return decoder.decode(shown.texts.subarray(start, shown.ends[at]));
}

// Each column at least as wide as its longest text in the sheet, so that
// the columns keep their widths while the rows in view change.
function sizeColumns() {
  const widest = new Array(RowFields).fill(0);
  const rows = rowCount();
  let start = 0;
  for (let at = 0; at < rows * RowFields; at += 1) {
    const field = at % RowFields;
    widest[field] = Math.max(widest[field], shown.ends[at] - start);
    start = shown.ends[at];
  }
  const heads = results.tHead.rows[0].cells;
  // A failed row's message spans the three columns after the sample.
  const spanned = widest[Field.windowConcentration] + widest[Field.concentration] + widest[Field.standing] + 6;
  const standing = Math.max(widest[Field.standing] + 2, widest[Field.error] - spanned + widest[Field.standing] + 2);
  const least = [widest[Field.line], widest[Field.sample], widest[Field.windowConcentration],
    widest[Field.concentration], standing];
  for (const [at, head] of [...heads].entries()) head.style.minWidth = `${least[at]}ch`;
}

function cell(row, text, className) {
  const td = row.insertCell();
  td.textContent = text;
  if (className) td.className = className;
  return td;
}

function tableRow(at) {
  const tr = document.createElement('tr');
  tr.setAttribute('aria-rowindex', String(at + 2));
  cell(tr, text(at, Field.line), 'number');
  const sample = document.createElement('th');
  sample.scope = 'row';
  sample.textContent = text(at, Field.sample);
  tr.append(sample);
  const error = text(at, Field.error);
  if (error) {
    const message = cell(tr, error, 'message');
    message.colSpan = 3;
    message.lang = 'de';
  } else {
    cell(tr, text(at, Field.windowConcentration), 'number');
    cell(tr, text(at, Field.concentration), 'number');
    cell(tr, text(at, Field.standing), `standing ${text(at, Field.standingClass)}`);
  }
  return tr;
}

// The rows in the document now, and the height of one (all rows are one
// line high).
let rendered = { first: 0, count: 0 };
// (A first guess, measured on the first row laid out.)
let rowHeight = 20;
function layOut(again = false, remeasured = false) {
  if (!shown || $('ResultsSection').hidden) return;
  const rows = rowCount();
  results.setAttribute('aria-rowcount', String(rows + 1));
  const headHeight = results.tHead.getBoundingClientRect().height;
  const top = Math.max(0, scroller.scrollTop - headHeight);
  // Until the scroller has its height (its rows make it), a screenful.
  const view = Math.max(scroller.clientHeight, window.innerHeight * 0.6);
  const first = Math.max(0, Math.floor(top / rowHeight) - ExtraRows);
  const count = Math.min(rows - first, Math.ceil(view / rowHeight) + 2 * ExtraRows);
  if (!again && first === rendered.first && count === rendered.count) return;
  rendered = { first, count };
  const fragment = document.createDocumentFragment();
  for (let at = first; at < first + count; at += 1) fragment.append(tableRow(at));
  body.replaceChildren(fragment);
  body.style.setProperty('--rows-before', `${first * rowHeight}px`);
  body.style.setProperty('--rows-after', `${(rows - first - count) * rowHeight}px`);
  // A row's height follows the reader's zoom and text size: the spacers
  // follow it.
  const measured = count > 0 ? body.rows[0].getBoundingClientRect().height : 0;
  if (!remeasured && measured > 0 && Math.abs(measured - rowHeight) > 0.25) {
    rowHeight = measured;
    layOut(true, true);
  }
}
let layOutFrame = 0;
const layOutSoon = () => {
  if (!layOutFrame) {
    layOutFrame = requestAnimationFrame(() => {
      layOutFrame = 0;
      layOut();
    });
  }
};
scroller.addEventListener('scroll', layOutSoon, { passive: true });
new ResizeObserver(layOutSoon).observe(scroller);

// The report's frame. The browser lays out the whole report as it loads,
// about a third of a millisecond a sample, on the page's own thread. So a
// report of more than LongReportSamples samples goes into the frame only when
// the frame comes into view, and then into a sandboxed frame, which the
// browser lays out apart from the page (in a process of its own), so the page
// goes on answering meanwhile; such a frame has a fixed height and scrolls
// within itself, since the page cannot measure what it holds. Printed, or
// reached by the keyboard, the report goes into the page's own frame, which
// prints it as it is and grows to it, so that the keys scroll the page
// through it as through any report.
// Whether the report in the frame has loaded is kept here, since a press of
// Print must print at once then and otherwise on its load.
const LongReportSamples = 200;
let reportLoaded = false;
let printOnLoad = false;
let reportSizer = null;
// The report for the frame, as the core's UTF-8 (decoded only when it goes
// into the frame: a long sheet's report is megabytes), and whether the frame
// holds it already.
/** @type {Uint8Array|null} */ let reportBytes = null;
let reportPut = false;
let reportInView = false;
// `made`: the report's UTF-8, or null for none.
function showReport(made) {
  reportLoaded = false;
  reportBytes = made;
  reportPut = false;
  const long = made !== null && evaluated !== null && evaluated.rows > LongReportSamples;
  if (!long || reportInView) putReport(long);
}
function putReport(apart) {
  reportPut = true;
  reportSizer?.disconnect();
  reportSizer = null;
  if (apart) {
    // No permissions at all: the report has no script, needs none, and
    // prints through the page's own frame.
    report.setAttribute('sandbox', '');
  } else {
    report.removeAttribute('sandbox');
  }
  report.classList.toggle('apart', apart);
  if (apart) report.style.height = '';
  report.srcdoc = reportBytes ? decoder.decode(reportBytes) : '';
}
new IntersectionObserver((entries) => {
  reportInView = entries[entries.length - 1].isIntersecting;
  if (reportInView && !reportPut && reportBytes) showReport(reportBytes);
}).observe(report);
function printReport() {
  printOnLoad = false;
  report.contentWindow?.print();
}
// The frame grows to the report, so the page scrolls instead of the frame;
// it follows the report's height when the report reflows to a new width.
report.addEventListener('load', () => {
  // A sandboxed frame's document is not the page's to read.
  const page = report.contentDocument?.documentElement;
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
// The level and the report's details are read once typing pauses: a long
// sheet's report takes a moment. While a sheet is evaluated, its table
// takes them when it is done.
let fieldTimer = 0;
const fieldChanged = (delay) => () => {
  clearTimeout(fieldTimer);
  if (busy()) return;
  fieldTimer = setTimeout(() => {
    if (evaluated) {
      setBusy(true);
      askView();
    }
  }, delay);
};
for (const id of ['ReferenceLevel', 'ReportNumber', 'Client', 'RequiredDetectionLimit']) {
  $(id).addEventListener('input', fieldChanged(200));
}
$('LabFile').addEventListener('change', fieldChanged(0));
// The columns a report shows are taken from the sheet as it is read: the
// sheet is read again with them, once typing pauses.
let columnsTimer = 0;
$('ReportColumns').addEventListener('input', () => {
  clearTimeout(columnsTimer);
  columnsTimer = setTimeout(() => {
    if (sheetFile) evaluate();
  }, 400);
});

// The core loads while the user is on the way to choosing a sheet.
for (const event of ['pointerover', 'focusin', 'dragenter']) {
  document.addEventListener(event, () => evaluator().postMessage({ kind: 'load' }), { once: true, passive: true });
}

// A .csv dropped anywhere is the sheet; .wsa files dropped with it are
// ignored (they are chosen with their own control).
document.addEventListener('dragover', (event) => event.preventDefault());
document.addEventListener('drop', (event) => {
  event.preventDefault();
  const file = [...(event.dataTransfer?.files ?? [])].find((f) => /\.csv$/i.test(f.name));
  if (file) chooseSheet(file);
});

$('DownloadResults').addEventListener('click', () => {
  if (!resultsFile || !sheetFile) return;
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([resultsFile], { type: 'text/csv' }));
  link.download = `${sheetFile.name.replace(/\.csv$/i, '')}-results.csv`;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
});
$('ReportFrame').addEventListener('focus', () => {
  if (report.hasAttribute('sandbox')) putReport(false);
});
$('PrintReport').addEventListener('click', () => {
  if (reportLoaded) {
    printReport();
    return;
  }
  printOnLoad = true;
  // Not in the frame yet, or in a sandboxed one that cannot print.
  if (!reportPut || report.hasAttribute('sandbox')) putReport(false);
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

for (const id of ['SampleSheet', 'ConfigurationFiles', 'TryExample', 'LabFile']) $(id).disabled = false;
status.textContent = 'Choose a sample sheet, or try the example.';
document.body.dataset.ready = 'true';
// Once the page is idle (it is ready before): the service worker, which
// keeps the page for offline use, and the core, so that the first sheet
// does not wait for it.
const whenIdle = window.requestIdleCallback ?? ((work) => setTimeout(work, 0));
whenIdle(() => {
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).catch(() => {});
  }
  evaluator().postMessage({ kind: 'load' });
}, { timeout: 2000 });
