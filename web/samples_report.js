// The sample-sheet page's report frame: the core's report shown as it
// prints, and printed from there.

const $ = (id) => document.getElementById(id);

const report = $('Report');
const decoder = new TextDecoder();

// The browser lays out the whole report as it loads, about a third of a
// millisecond a sample, on the thread of the frame's page. So a report of
// more than LongReportSamples samples goes into a sandboxed frame of its own
// origin, which the browser lays out and prints apart from the page (in a
// process of its own), so the page goes on answering however long the
// report: it is written there by the frame's one script, FrameScript, which
// the page's policy admits by its hash (samples.html), and printed there when
// the page asks. Such a frame has a fixed height and scrolls within itself,
// since the page cannot measure what it holds: it is then the keyboard's
// stop, so that PageDown and End scroll through the report (its body takes
// the focus, since Tab passes over a frame with nothing to focus; the
// wrapper draws the ring). A short report
// goes into the page's own frame, which grows to it, so that the keys
// scroll the page through it.
const LongReportSamples = 200;
// Kept byte for byte as samples.html's policy hashes it.
const FrameScript = "addEventListener('message',function got(e){if(e.source!==parent)return;"
  + "if(e.data==='print'){print();return;}document.open();document.write(e.data);document.close();"
  + "document.body.tabIndex=0;document.body.style.outline='none';"
  + "addEventListener('message',got);parent.postMessage('written','*');});";
const frameShell = `<!DOCTYPE html><html lang="en"><title>Report</title><script>${FrameScript}</script></html>`;
// Whether the report in the frame has loaded is kept here, since a press of
// Print must print at once then and otherwise on its load.
let reportLoaded = false;
let printOnLoad = false;
let reportSizer = null;
// The report for the frame, as the core's UTF-8 (decoded only when it goes
// into the frame: a long sheet's report is megabytes), its sheet's samples,
// and whether the frame holds it already.
/** @type {Uint8Array|null} */ let reportBytes = null;
let reportSamples = 0;
let reportPut = false;
let reportInView = false;
// Whether the sandboxed frame's shell has loaded and been handed the report.
let shellWritten = false;

/**
 * The report in the frame.
 * @param {Uint8Array|null} made the report's UTF-8, or null for none
 * @param {number} samples the samples of its sheet
 */
export function showReport(made, samples = 0) {
  reportLoaded = false;
  printOnLoad = false;
  reportBytes = made;
  reportSamples = samples;
  reportPut = false;
  const long = made !== null && samples > LongReportSamples;
  // The long report's frame is the keyboard's stop, the short one's its
  // wrapper (samples.html), from the start: Tab may reach it before it
  // comes into view and is filled.
  report.tabIndex = long ? 0 : -1;
  $('ReportFrame').tabIndex = long ? -1 : 0;
  if (!long || reportInView) putReport(long);
}
// Whether the frame had the focus when its report was put there: a frame
// loses it as it loads.
let focusOnLoad = false;
function putReport(apart) {
  reportPut = true;
  shellWritten = false;
  focusOnLoad = document.activeElement === report;
  reportSizer?.disconnect();
  reportSizer = null;
  if (apart) {
    // Scripts for its own one, and print(); no access to the page.
    report.setAttribute('sandbox', 'allow-scripts allow-modals');
  } else {
    report.removeAttribute('sandbox');
  }
  report.classList.toggle('apart', apart);
  if (apart) report.style.height = '';
  if (!reportBytes) report.srcdoc = '';
  else report.srcdoc = apart ? frameShell : decoder.decode(reportBytes);
}
new IntersectionObserver((entries) => {
  reportInView = entries[entries.length - 1].isIntersecting;
  if (reportInView && !reportPut && reportBytes) showReport(reportBytes, reportSamples);
}).observe(report);
function printReport() {
  printOnLoad = false;
  if (report.hasAttribute('sandbox')) report.contentWindow?.postMessage('print', '*');
  else report.contentWindow?.print();
}
// The sandboxed frame's shell says when it has written the report.
window.addEventListener('message', (event) => {
  if (event.source !== report.contentWindow || event.data !== 'written' || !report.hasAttribute('sandbox')) return;
  reportLoaded = true;
  if (focusOnLoad) report.focus();
  if (printOnLoad) printReport();
});
report.addEventListener('load', () => {
  if (report.hasAttribute('sandbox')) {
    // The shell has loaded: it writes the report it is handed.
    if (reportBytes && !shellWritten) {
      shellWritten = true;
      report.contentWindow.postMessage(decoder.decode(reportBytes), '*');
    }
    return;
  }
  // The frame grows to the report, so the page scrolls instead of the
  // frame; it follows the report's height when the report reflows to a new
  // width.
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

$('PrintReport').addEventListener('click', () => {
  if (reportLoaded) {
    printReport();
    return;
  }
  printOnLoad = true;
  // Not in the frame yet: it prints once there.
  if (!reportPut) putReport(reportBytes !== null && reportSamples > LongReportSamples);
});
