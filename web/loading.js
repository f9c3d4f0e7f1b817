// What the calculator page does before its core is in: the status line, the
// service worker, the order of the phone layout, the printout's additions,
// and the keys held until the core can answer them. A script of its own, run
// as soon as it arrives, so that all of this holds while app.js still waits
// for the core's bytes on a slow link.
const $ = (id) => document.getElementById(id);
const statusBar = $('StatusBar');

// One line at the foot of the page for the page's own state: loading, a
// failed load, a new version. Its text is a polite live region.
export function showStatus(state, message) {
  statusBar.dataset.state = state;
  $('StatusText').textContent = message;
  $('ReloadButton').hidden = state !== 'update';
}
$('ReloadButton').addEventListener('click', () => window.location.reload());

// The service worker keeps the page for offline use and installs each
// published version; once a new one has taken over this page, the user is
// told and reloads when it suits them (never under their typing).
if ('serviceWorker' in navigator) {
  const updating = Boolean(navigator.serviceWorker.controller);
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (updating) showStatus('update', 'A new version is ready.');
  });
  navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).catch(() => {});
}

// The phone layout shows the window's parts in another order (style.css's
// `order`); the elements are put in that order too, so that Tab and a phone
// keyboard's Next go down the screen. Back at desktop width they return to
// the window's own order. Whatever has the focus keeps it.
const mainWindow = $('MainWindow');
const windowOrder = [...mainWindow.children];
const phoneLayout = window.matchMedia('(max-width: 420px)');
function followLayout() {
  const focused = document.activeElement;
  const order = phoneLayout.matches
    ? [...windowOrder].sort((a, b) => getComputedStyle(a).order - getComputedStyle(b).order)
    : windowOrder;
  if (order.every((element, index) => mainWindow.children[index] === element)) return;
  mainWindow.append(...order);
  if (focused && focused !== document.activeElement) focused.focus({ preventScroll: true });
}
phoneLayout.addEventListener('change', followLayout);
followLayout();

// What a printout adds: the title, the date and time, and the whole
// description (the box shows only what fits).
window.addEventListener('beforeprint', () => {
  $('PrintTitle').textContent = document.title;
  $('PrintDate').textContent = new Date().toLocaleString(navigator.language);
  $('PrintDescription').textContent = $('ConfigurationMemo').value;
});

// Until the core is compiled the page says "Loading…" and its buttons are
// disabled (both set in the page itself, so they hold before this script).
// Enter in a field waits for the core and then calculates; Ctrl+S and
// Ctrl+O, whose file dialogs need the key press itself, do nothing until the
// buttons are enabled (rather than the browser's own save and open).
let calculateWhenReady = false;
function holdKeys(event) {
  if (event.key === 'Enter' && event.target.matches('input:not([type])')) {
    event.preventDefault();
    calculateWhenReady = true;
  } else if ((event.ctrlKey || event.metaKey) && ['s', 'o'].includes(event.key.toLowerCase())) {
    event.preventDefault();
  }
}
document.addEventListener('keydown', holdKeys);
// From here on the page answers keys; it is marked ready ("true") once its
// core is in.
document.body.dataset.ready = 'false';

// Once the page answers keys itself: whether Enter was pressed meanwhile.
export function releaseKeys() {
  document.removeEventListener('keydown', holdKeys);
  return calculateWhenReady;
}
