// The sample-sheet page's results table: the rows of a view as the core
// made their texts, laid out a screenful at a time however long the sheet.

/**
 * @typedef {Object} SheetView the table's rows for one reference level
 * @property {Uint8Array} texts UTF-8 of every row's fields, one after another
 * @property {Uint32Array} ends where each field ends in `texts`
 * @property {string[]} fields the fields' names, in the core's order
 */

const $ = (id) => document.getElementById(id);

const results = $('Results');
const body = results.tBodies[0];
const scroller = $('ResultsScroller');
// Rows kept in the document above and below those in view, so that a
// scroll by a line or a page shows rows at once.
const ExtraRows = 20;

/** @type {SheetView|null} */ let shown = null;
// Where each named field stands in a row of the view shown.
let field = {};

// The table holds only the rows in view (and ExtraRows each side), however
// long the sheet: the rows above and below are the table body's spacers
// (samples.css), as tall as the rows they stand for. Readers learn each
// row's place from aria-rowindex and the table's size from aria-rowcount;
// the scroller scrolls by keyboard as before.
const decoder = new TextDecoder();
const rowFields = () => shown.fields.length;
const rowCount = () => (shown ? shown.ends.length / rowFields() : 0);
function text(row, name) {
  const at = row * rowFields() + field[name];
  const start = at === 0 ? 0 : shown.ends[at - 1];
  return decoder.decode(shown.texts.subarray(start, shown.ends[at]));
}

// Each column at least as wide as its longest text in the sheet, so that
// the columns keep their widths while the rows in view change.
function sizeColumns() {
  const widest = new Array(rowFields()).fill(0);
  const rows = rowCount();
  let start = 0;
  for (let at = 0; at < rows * rowFields(); at += 1) {
    const f = at % rowFields();
    widest[f] = Math.max(widest[f], shown.ends[at] - start);
    start = shown.ends[at];
  }
  const width = (name) => widest[field[name]];
  const heads = results.tHead.rows[0].cells;
  // A failed row's message spans the three columns after the sample.
  const spanned = width('windowConcentration') + width('concentration') + width('standing') + 6;
  const standing = Math.max(width('standing') + 2, width('error') - spanned + width('standing') + 2);
  const least = [width('line'), width('sample'), width('windowConcentration'), width('concentration'), standing];
  for (const [at, head] of [...heads].entries()) head.style.minWidth = `${least[at]}ch`;
}

function cell(row, content, className) {
  const td = row.insertCell();
  td.textContent = content;
  if (className) td.className = className;
  return td;
}

function tableRow(at) {
  const tr = document.createElement('tr');
  tr.setAttribute('aria-rowindex', String(at + 2));
  cell(tr, text(at, 'line'), 'number');
  const sample = document.createElement('th');
  sample.scope = 'row';
  sample.textContent = text(at, 'sample');
  // An evaluated row's warnings stand under its sample, in German as the
  // core words them.
  const warnings = text(at, 'warnings');
  if (warnings) {
    const note = document.createElement('div');
    note.className = 'warnings';
    note.lang = 'de';
    note.textContent = warnings;
    sample.append(note);
  }
  tr.append(sample);
  const error = text(at, 'error');
  if (error) {
    const message = cell(tr, error, 'message');
    message.colSpan = 3;
    message.lang = 'de';
  } else {
    cell(tr, text(at, 'windowConcentration'), 'number');
    cell(tr, text(at, 'concentration'), 'number');
    cell(tr, text(at, 'standing'), `standing ${text(at, 'standingClass')}`);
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

/** Shows a view's rows; the table's section is to be shown first. */
export function showTable(/** @type {SheetView} */ view) {
  const first = !shown;
  shown = view;
  field = Object.fromEntries(view.fields.map((name, at) => [name, at]));
  if (first) sizeColumns();
  layOut(true);
}

/** No rows: nothing of an earlier sheet stays in the table. */
export function clearTable() {
  shown = null;
  rendered = { first: 0, count: 0 };
  body.replaceChildren();
}
