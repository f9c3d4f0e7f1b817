// The sample-sheet page's evaluation, in a worker of its own: the core's
// sheets module (radon_sheets.js, apart from the calculator's radon_core.js)
// reads the sheet, evaluates it and makes the rows' texts and the report
// here, so that the page goes on answering however long a sheet is. The page
// starts this worker once it is idle, or when a sheet comes first.
//
// The page asks (each message with its job's number):
//   {kind: 'evaluate', job, sheet: File, configurations: {name: Uint8Array},
//    reportColumns: the field's text}
//   {kind: 'view', job, request, level, details} (the level and the details
//    as the controls hold them)
//   {kind: 'load'} (the core loads now, before the first sheet)
// and hears back:
//   {kind: 'ready'} (the core has loaded)
//   {kind: 'progress', job, fraction}
//   {kind: 'evaluated', job, results: Uint8Array, rows, failedRows}
//   {kind: 'failed', job, error}
//   {kind: 'rows', job, request, texts, ends, fields, standingHeading} or
//   {..., error, field}
//   {kind: 'report', job, request, report (its UTF-8)} or {..., error, field}
//   or {..., left} (the report is left to the command line, and why)
// A newer 'evaluate' cancels the one in progress: it stops at its next piece.
import RadonSheets from './radon_sheets.js';

// A piece of the sheet per step: the progress moves and a newer sheet is
// heard between pieces.
const PieceBytes = 64 * 1024;

/** @type {Promise<any>|null} */ let loading = null;
// The newest job and, once evaluated, its session with the core.
let newest = 0;
let session = null;
let sessionJob = 0;

// The core, loaded once; a load that failed (offline before the page was
// kept for it) is tried again next time.
// The page hears {kind: 'ready'} once it has loaded, so that a sheet chosen
// before can say what it waits for.
function core() {
  loading ??= RadonSheets().then((radon) => {
    postMessage({ kind: 'ready' });
    return radon;
  }, (error) => {
    loading = null;
    throw error;
  });
  return loading;
}

// Why the core did not load: offline before the page was kept for offline
// use a reload fails too, so the reader is told to connect first.
const notLoaded = () => (navigator.onLine
  ? 'The page could not load its calculation; please reload it.'
  : 'This computer is offline, and the page was not kept for offline use yet: please connect to the '
    + 'internet and choose the sheet again.');

function drop() {
  if (session) session.delete();
  session = null;
  sessionJob = 0;
}

async function evaluate({ job, sheet, configurations, reportColumns }) {
  newest = job;
  drop();
  let radon;
  try {
    radon = await core();
  } catch {
    postMessage({ kind: 'failed', job, error: notLoaded() });
    return;
  }
  if (job !== newest) return;
  const tooLarge = radon.sheetSizeError(sheet.name, sheet.size);
  if (tooLarge) {
    postMessage({ kind: 'failed', job, error: tooLarge });
    return;
  }
  let evaluation = new radon.SheetSession(sheet.name, configurations, reportColumns);
  try {
    for (let at = 0; at < sheet.size; at += PieceBytes) {
      const piece = new Uint8Array(await sheet.slice(at, at + PieceBytes).arrayBuffer());
      if (job !== newest) return;
      const failure = evaluation.feed(piece);
      if (failure) {
        postMessage({ kind: 'failed', job, error: failure.error });
        return;
      }
      postMessage({ kind: 'progress', job, fraction: Math.min(at + PieceBytes, sheet.size) / sheet.size });
    }
    const finished = evaluation.finish();
    if (finished.error) {
      postMessage({ kind: 'failed', job, error: finished.error });
      return;
    }
    session = evaluation;
    sessionJob = job;
    evaluation = null;
    postMessage({ kind: 'evaluated', job, results: finished.results, rows: finished.rows,
                  failedRows: finished.failedRows }, [finished.results.buffer]);
  } catch (error) {
    // The sheet could not be read (it changed or went away meanwhile).
    if (job === newest) postMessage({ kind: 'failed', job, error: String(error?.message ?? error) });
  } finally {
    if (evaluation) evaluation.delete();
  }
}

// The table's rows first, then the report: a long sheet's table shows while
// its report is made. Both read the same fields (the core's ReportFields).
async function view({ job, request, level, details }) {
  if (!session || job !== sessionJob) return;
  const fields = { level, requiredDetectionLimit: details.requiredDetectionLimit,
                   reportNumber: details.reportNumber, client: details.client, labName: '', lab: null,
                   language: details.language, clientAddress: details.clientAddress,
                   received: details.received, issued: details.issued, remarks: details.remarks };
  const rows = session.rows(fields);
  postMessage({ kind: 'rows', job, request, ...rows }, rows.error ? [] : [rows.texts.buffer, rows.ends.buffer]);
  if (rows.error) return;
  // The lab's file goes to the core as its bytes, no more of them than the
  // core reads of such a file and one more, so that it can tell one too long.
  const maxLabBytes = (await core()).maxLabFileBytes;
  const lab = details.lab
    ? new Uint8Array(await details.lab.slice(0, maxLabBytes + 1).arrayBuffer())
    : null;
  if (!session || job !== sessionJob) return;
  const made = session.report({ ...fields, lab, labName: details.lab?.name ?? '' });
  postMessage({ kind: 'report', job, request, ...made }, made.report ? [made.report.buffer] : []);
}

onmessage = ({ data }) => {
  if (data.kind === 'evaluate') evaluate(data);
  else if (data.kind === 'view') view(data);
  else if (data.kind === 'load') core().catch(() => {});
};
