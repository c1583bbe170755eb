// The rest of the game's files, fetched once the game has started.
//
// pelmark.data holds what the title needs; pelmark-rest.data (packaging/web/pack_rest.py) the other
// pictures, sounds and movies. It comes while the title shows and goes into the game's files whole;
// a scene due before that waits for it (src/platform/system/web/game_files.cpp asks `arrived` and
// calls showWaiting), with the bar showing how far it has come.
import { fs, provide } from './game.js';

const REST = 'pelmark-rest.data';
const statusBox = document.getElementById('status');
const progress = document.getElementById('progress');

// Also read by the browser tests: waited (a scene waited), arrivedMs, tries.
const rest = { arrived: false, loaded: 0, total: 0, waited: false, waiting: false, tries: 0, arrivedMs: 0 };

// After this many failed tries a waiting player is told what is going on.
const TRIES_BEFORE_SAYING = 3;
let lastError = '';

function showRestProgress() {
  if (!rest.waiting) return;
  statusBox.style.display = 'block';
  if (rest.tries >= TRIES_BEFORE_SAYING && lastError) {
    statusBox.firstChild.textContent = `The rest of the game's files have not come (${lastError}). ` +
      'Trying again; check the connection, or reload the page. ';
    return;
  }
  // A host that gzips the package gives its size on the wire: a little less than what arrives.
  const part = rest.total > 0 ? Math.min(1, rest.loaded / rest.total) : 0;
  progress.value = part;
  statusBox.firstChild.textContent = `Loading… ${Math.floor(part * 100)} %`;
}

rest.showWaiting = () => {
  rest.waited = true;
  if (rest.waiting) return;
  rest.waiting = true;
  showRestProgress();
};

// The package: a 4-byte little-endian length, that much JSON ([{name, start, size}]), the files.
function unpack(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const headLength = view.getUint32(0, true);
  const files = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + headLength)));
  const from = 4 + headLength;
  const FS = fs();
  files.forEach((f) => {
    const name = `/${f.name}`;
    FS.mkdirTree(name.slice(0, name.lastIndexOf('/')));
    FS.writeFile(name, bytes.subarray(from + f.start, from + f.start + f.size), { canOwn: true });
  });
}

async function download() {
  const response = await fetch(REST);
  if (!response.ok) throw new Error(`${REST}: ${response.status} ${response.statusText}`.trim());
  rest.total = Number(response.headers.get('Content-Length')) || 0;
  if (!response.body || !response.body.getReader) return new Uint8Array(await response.arrayBuffer());
  const reader = response.body.getReader();
  const parts = [];
  rest.loaded = 0;
  for (;;) {
    const part = await reader.read();
    if (part.done) break;
    parts.push(part.value);
    rest.loaded += part.value.length;
    showRestProgress();
  }
  const whole = new Uint8Array(rest.loaded);
  let at = 0;
  parts.forEach((p) => {
    whole.set(p, at);
    at += p.length;
  });
  return whole;
}

/** Gives the game the package's state (before it starts). */
export function provideRest() {
  provide('pelmarkRest', rest);
}

/** Fetches the package (asked again a little later while it fails); `arrived()` once it is in. */
export async function fetchRest(arrived) {
  for (;;) {
    rest.tries++;
    try {
      unpack(await download());
      break;
    } catch (err) {
      // A phone's link comes and goes: asked again after a pause that grows with each try.
      lastError = err.message || String(err);
      console.warn(`pelmark: the game's files are not all here yet (${err}); trying again`);
      showRestProgress();
      await new Promise((resolve) => setTimeout(resolve, Math.min(10000, 1000 * rest.tries)));
    }
  }
  rest.arrived = true;
  rest.arrivedMs = performance.now();
  if (rest.waiting) {
    rest.waiting = false;
    statusBox.style.display = 'none';
  }
  arrived();
}
