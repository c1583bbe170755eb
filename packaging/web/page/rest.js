// The rest of the game's files, fetched once the game has started.
//
// pelmark.data holds what the title needs; then come pelmark-play.data, what the play scene opens
// (packaging/web/play_files.txt), and pelmark-rest.data, the other pictures, sounds and movies
// (packaging/web/pack_rest.py makes both). They come one after the other while the title shows,
// each file going into the game's files as soon as its bytes are in; a file opened before it is in
// is waited for (src/platform/ports/web/game_files.cpp asks `has` and calls showWaiting), with the
// bar showing how far the package on its way has come.
import { fs, provide } from './game.js';

// In the order the game needs them: play first, then the result's and the sound room's.
const PACKAGES = ['pelmark-play.data', 'pelmark-rest.data'];
const statusBox = document.getElementById('status');
const progress = document.getElementById('progress');

// Also read by the browser tests: waited (a scene waited), arrivedMs (every package in), tries, and
// in: the time each package came, by name.
const rest = { arrived: false, loaded: 0, total: 0, waited: false, waiting: false, tries: 0, arrivedMs: 0, in: {} };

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

// Whether the game file `name` ("pic/back.png") is in the game's files yet.
rest.has = (name) => fs().analyzePath(`/${name}`).exists;

rest.showWaiting = () => {
  rest.waited = true;
  if (rest.waiting) return;
  rest.waiting = true;
  showRestProgress();
};

// The package: a 4-byte little-endian length, that much JSON ([{name, start, size}]), then the files
// in the index's order. Each is written into the game's files as soon as its last byte is in, so a
// scene waiting for one file goes on before the whole package has come.
class Unpacker {
  constructor() {
    this.parts = [];
    this.have = 0;
    this.headLength = -1;
    this.files = null;
    this.next = 0;
  }

  // The first n bytes of what has come, taken off it.
  take(n) {
    const out = new Uint8Array(n);
    let at = 0;
    while (at < n) {
      const part = this.parts[0];
      const k = Math.min(part.length, n - at);
      out.set(part.subarray(0, k), at);
      at += k;
      if (k === part.length) this.parts.shift();
      else this.parts[0] = part.subarray(k);
    }
    this.have -= n;
    return out;
  }

  add(bytes) {
    this.parts.push(bytes);
    this.have += bytes.length;
    for (;;) {
      if (this.headLength < 0) {
        if (this.have < 4) return;
        const head = this.take(4);
        this.headLength = new DataView(head.buffer).getUint32(0, true);
      } else if (this.files === null) {
        if (this.have < this.headLength) return;
        this.files = JSON.parse(new TextDecoder().decode(this.take(this.headLength)));
      } else if (this.next < this.files.length) {
        const f = this.files[this.next];
        if (this.have < f.size) return;
        const name = `/${f.name}`;
        const FS = fs();
        FS.mkdirTree(name.slice(0, name.lastIndexOf('/')));
        FS.writeFile(name, this.take(f.size), { canOwn: true });
        this.next++;
      } else {
        return;
      }
    }
  }

  get whole() {
    return this.files !== null && this.next === this.files.length;
  }
}

async function download(name) {
  const response = await fetch(name);
  if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`.trim());
  rest.total = Number(response.headers.get('Content-Length')) || 0;
  rest.loaded = 0;
  const unpacker = new Unpacker();
  if (!response.body || !response.body.getReader) {
    unpacker.add(new Uint8Array(await response.arrayBuffer()));
  } else {
    const reader = response.body.getReader();
    for (;;) {
      const part = await reader.read();
      if (part.done) break;
      unpacker.add(part.value);
      rest.loaded += part.value.length;
      showRestProgress();
    }
  }
  if (!unpacker.whole) throw new Error(`${name}: cut short`);
}

/** Gives the game the package's state (before it starts). */
export function provideRest() {
  provide('pelmarkRest', rest);
}

/** Fetches the packages in turn (each asked again a little later while it fails); `arrived()` once all are in. */
export async function fetchRest(arrived) {
  for (const name of PACKAGES) {
    rest.tries = 0;
    lastError = '';
    for (;;) {
      rest.tries++;
      try {
        await download(name);
        break;
      } catch (err) {
        // A phone's link comes and goes: asked again after a pause that grows with each try.
        lastError = err.message || String(err);
        console.warn(`pelmark: the game's files are not all here yet (${err}); trying again`);
        showRestProgress();
        await new Promise((resolve) => setTimeout(resolve, Math.min(10000, 1000 * rest.tries)));
      }
    }
    rest.in[name] = performance.now();
    if (rest.waiting) {
      // What the game waited for may have come with this package; it asks again and says so if not.
      rest.waiting = false;
      statusBox.style.display = 'none';
    }
  }
  rest.arrived = true;
  rest.arrivedMs = performance.now();
  arrived();
}
