// The sample-sheet page's report frame: the core's report shown as it
// prints, and printed from there.

const $ = (id) => document.getElementById(id);

const report = $('Report');
const decoder = new TextDecoder();

// The browser lays out the whole report as it loads, about a third of a
// millisecond a sample, on the page's own thread. So a report of more than
// LongReportSamples samples goes into the frame only when the frame comes
// into view, and then into a sandboxed frame, which the browser lays out
// apart from the page (in a process of its own), so the page goes on
// answering meanwhile; such a frame has a fixed height and scrolls within
// itself, since the page cannot measure what it holds. Printed, or reached
// by the keyboard, the report goes into the page's own frame, which prints
// it as it is and grows to it, so that the keys scroll the page through it
// as through any report.
// Whether the report in the frame has loaded is kept here, since a press of
// Print must print at once then and otherwise on its load.
const LongReportSamples = 200;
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

/**
 * The report in the frame.
 * @param {Uint8Array|null} made the report's UTF-8, or null for none
 * @param {number} samples the samples of its sheet
 */
export function showReport(made, samples = 0) {
  reportLoaded = false;
  reportBytes = made;
  reportSamples = samples;
  reportPut = false;
  const long = made !== null && samples > LongReportSamples;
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
  if (reportInView && !reportPut && reportBytes) showReport(reportBytes, reportSamples);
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
