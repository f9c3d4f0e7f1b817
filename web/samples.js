// The sample-sheet page's form: it moves bytes and texts between its
// controls and the C++ core: reading the sheet, the evaluation, the results
// file, the rows' texts, the report and every message are the core's, as in
// radon-in-water-cli. The core works in samples_worker.js, started once the
// page is idle (or by the first sheet), so the page is ready at once and
// answers while a long sheet is evaluated. The table is samples_table.js,
// the report's frame samples_report.js.
import { clearTable, showTable } from './samples_table.js';
import { showReport } from './samples_report.js';

const $ = (id) => document.getElementById(id);

// The share of the progress bar for the evaluation; the rest is the table.
const FedShare = 0.8;

const status = $('SheetStatus');
const sheetError = $('SheetError');
const progress = $('EvaluationProgress');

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
      if (busy()) {
        failed(navigator.onLine ? 'The page could not load its calculation; please reload it.'
          : 'This computer is offline, and the page was not kept for offline use yet: please connect to the '
            + 'internet and choose the sheet again.');
      }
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
  askedWith = null;
  clearTable();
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
  status.textContent = evaluatingText(sheet.name);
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

// The report's details typed into a control, each named as the core's
// fields name it: the one list the worker is asked with, a view compared
// with and the controls are heard by.
const TypedDetails = {
  reportNumber: 'ReportNumber', client: 'Client', requiredDetectionLimit: 'RequiredDetectionLimit',
  language: 'ReportLanguage', clientAddress: 'ClientAddress', received: 'Received', issued: 'Issued',
  remarks: 'Remarks',
};
// The report's language is the browser's where the report has it.
$('ReportLanguage').value = navigator.language?.toLowerCase().startsWith('de') ? 'de' : 'en';

// What the report is to say of who issues it and the detection limit it
// asks for, as the controls read now.
function reportDetails() {
  const details = { lab: $('LabFile').files[0] ?? null };
  for (const [name, id] of Object.entries(TypedDetails)) details[name] = $(id).value.trim();
  return details;
}
const sameDetails = (a, b) => a.level === b.level
  && Object.keys(a.details).every((name) => a.details[name] === b.details[name]);

// Asks the worker for the rows and the report as the controls read now.
function askView() {
  if (!evaluated) return;
  askedWith = { level: $('ReferenceLevel').value, details: reportDetails() };
  viewRequest += 1;
  evaluator().postMessage({ kind: 'view', job: generation, request: viewRequest, level: askedWith.level,
                            details: askedWith.details });
}

// Whether the worker's core has loaded: until it has, a sheet says it waits
// for it (on a slow link the first visit loads it for seconds).
let coreReady = false;
const evaluatingText = (name) => (coreReady
  ? `Evaluating ${name}…`
  : `Loading the page's calculation (once, on a first visit), then evaluating ${name}…`);

function heard(message) {
  if (message.kind === 'ready') {
    coreReady = true;
    if (busy() && sheetFile && !evaluated) status.textContent = evaluatingText(sheetFile.name);
    return;
  }
  if (message.job !== generation) return;
  if (message.kind === 'progress') {
    progress.value = FedShare * message.fraction;
  } else if (message.kind === 'failed') {
    failed(message.error);
  } else if (message.kind === 'evaluated') {
    revealResults = true;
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
  $('StandingHeading').textContent = rows.standingHeading;
  $('AtAnalysisHeading').textContent = rows.atAnalysisHeading;
  $('DownloadResults').disabled = !resultsFile;
  $('ResultsSection').hidden = false;
  showTable(rows);
  if (revealResults) reveal();
}

// A sheet's first table shows where the user looks: on a phone the controls
// above fill the screen, so the page scrolls to the status, with the first
// results under it. A page that shows them already stays still, and a new
// level or detail moves nothing.
let revealResults = false;
function reveal() {
  revealResults = false;
  const first = $('Results').tBodies[0].rows[0] ?? $('ResultsHeading');
  const statusTop = status.getBoundingClientRect().top;
  if (statusTop >= 0 && first.getBoundingClientRect().bottom <= window.innerHeight) return;
  status.scrollIntoView({ block: 'start' });
}

// The report of a view, or the error of the control whose content is at
// fault.
function showReportOf(made) {
  fieldError('LabFile', made.field === 'lab' ? made.error : '');
  fieldError('RequiredDetectionLimit', made.field === 'requiredDetectionLimit' ? made.error : '');
  fieldError('Received', made.field === 'received' ? made.error : '');
  fieldError('Issued', made.field === 'issued' ? made.error : '');
  if (made.error && !made.field) showError(made.error);
  // A report whose details are at fault is not made: what shows and prints
  // is always the report as the controls read. A sheet beyond what a report
  // shows has the core's word for it where the report would be.
  $('ReportSection').hidden = Boolean(made.error);
  $('PrintReport').disabled = !made.report;
  $('ReportLeft').textContent = made.left ?? '';
  $('ReportLeft').hidden = !made.left;
  $('ReportFrame').hidden = Boolean(made.left);
  showReport(made.report ?? null, evaluated?.rows ?? 0);
}

// What the status says of an evaluated sheet: its counts while its results
// are on show, and why they are not while the level is invalid.
function tellStatus() {
  if (!evaluated) return;
  status.textContent = shownLevel === null
    ? `${evaluated.name} is evaluated; its results show once the reference level is valid.`
    : `${evaluated.name}: ${evaluated.rows} samples, ${evaluated.failedRows} failed.`;
}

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
for (const id of ['ReferenceLevel', ...Object.values(TypedDetails)]) {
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

// Files dropped anywhere: .wsa files go to their control, as if chosen
// there; the first other file is the sheet (a workbook or any other file that
// is no CSV sheet gets the core's word for what it is). The sheet's control
// shows the file, as if chosen, and a second sheet dropped with it is named
// as left.
document.addEventListener('dragover', (event) => event.preventDefault());
function chosen(input, files) {
  const transfer = new DataTransfer();
  for (const file of files) transfer.items.add(file);
  input.files = transfer.files;
}
document.addEventListener('drop', (event) => {
  event.preventDefault();
  const files = [...(event.dataTransfer?.files ?? [])];
  const configurations = files.filter((f) => /\.wsa$/i.test(f.name));
  const [sheet, ...left] = files.filter((f) => !configurations.includes(f));
  const note = $('DropNote');
  note.textContent = left.length
    ? `One sheet at a time: ${sheet.name} is evaluated; ${left.map((f) => f.name).join(', ')} ${left.length > 1 ? 'were' : 'was'} left.`
    : '';
  note.hidden = !left.length;
  if (configurations.length) chosen($('ConfigurationFiles'), configurations);
  if (sheet) {
    chosen($('SampleSheet'), [sheet]);
    chooseSheet(sheet);
  } else if (configurations.length) {
    evaluate();
  }
});

$('DownloadResults').addEventListener('click', () => {
  if (!resultsFile || !sheetFile) return;
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([resultsFile], { type: 'text/csv' }));
  link.download = `${sheetFile.name.replace(/\.csv$/i, '')}-results.csv`;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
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

// A sheet the installed app is asked to open (the manifest's file handler
// for .csv) is the sheet, as if chosen.
if ('launchQueue' in window) {
  window.launchQueue.setConsumer(async ({ files }) => {
    if (!files?.length) return;
    const sheet = await files[0].getFile();
    chosen($('SampleSheet'), [sheet]);
    chooseSheet(sheet);
  });
}

for (const id of ['SampleSheet', 'ConfigurationFiles', 'TryExample', 'LabFile']) $(id).disabled = false;
status.textContent = 'Choose a sample sheet, or try the example.';
document.body.dataset.ready = 'true';
// Once the page is idle (it is ready before): the service worker, which
// keeps the page for offline use, and the core, so that the first sheet
// does not wait for it.
const whenIdle = window.requestIdleCallback ?? ((work) => setTimeout(work, 0));
// The page's own state at the foot of the view, as the calculator's: that
// it is ready to work offline once its service worker keeps it, and that a
// new version is ready once one has taken over this page (the user reloads
// when it suits them).
function showPageState(state, message) {
  $('StatusBar').dataset.state = state;
  $('StatusText').textContent = message;
  $('ReloadButton').hidden = state !== 'update';
}
$('ReloadButton').addEventListener('click', () => window.location.reload());
whenIdle(() => {
  if ('serviceWorker' in navigator) {
    const updating = Boolean(navigator.serviceWorker.controller);
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (updating) showPageState('update', 'A new version is ready.');
    });
    navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).catch(() => {});
    if (!updating) {
      navigator.serviceWorker.ready.then(() => {
        if ($('StatusBar').dataset.state !== 'update') showPageState('offline', 'Ready to work offline.');
      });
    }
  }
  evaluator().postMessage({ kind: 'load' });
}, { timeout: 2000 });
