// The seam between the page and the game (pelmark.js and pelmark.wasm, built from the C++): every
// name one side reads or calls on the other is declared here, and the page reaches the game only
// through this module.
//
// The game, Emscripten's classic script, reads the options it starts with from the global `Module`
// as it loads, so the page fills this object before it adds pelmark.js (see start()). Its command
// line is Module.arguments, the very array main gets once nothing holds the run (a run dependency):
// the board's challenge adds its --seed to it in preRun, before the first pass (board.js).

/** The object Emscripten's runtime and the game read and write. */
export const Module = {};
globalThis.Module = Module;

// ---- what the game reads or calls on Module (src/platform/system/web/*.cpp, EM_JS) ----
// Each is provided by the page with provide(); a name not listed here is refused, so this list is
// the whole of what the C++ may expect.
const FROM_PAGE = {
  // file_sync.cpp: a file in the settings folder changed; the page copies the folder to IndexedDB.
  pelmarkSaveSoon: 'function',
  // game_files.cpp: {arrived: whether every later package is in the game's files, has(name): whether
  // that file is, showWaiting(): the game waits for one}.
  pelmarkRest: 'object',
  // pacing.cpp: passes run back to back (the page's test run), no frame waited for.
  pelmarkUnpaced: 'boolean',
  // present.cpp: called with (the canvas' 2D context, the frame's ImageData, whether it was put whole)
  // after each frame is put (the browser test's look at what the canvas shows).
  pelmarkAfterPut: 'function',
};

// ---- what the game writes on Module for the page (and the browser tests) to read ----
//   pelmarkPasses       passes run so far (pacing.cpp)
//   pelmarkFramesShown  frames put on the canvas so far (pacing.cpp)
//   pelmarkPassMs       Float32Array(1024): the game's own time of pass p at [p % 1024], ms
//   pelmarkJobMs        Float32Array(1024): the background jobs run before pass p, the same way
//   pelmarkYielder      pacing.cpp's own MessageChannel for giving way to the browser
//   pelmarkPage         present.cpp's own 2D context and image for the canvas
export const passes = () => Module.pelmarkPasses || 0;

/** Gives the game one of the names it reads (FROM_PAGE). */
export function provide(name, value) {
  const want = FROM_PAGE[name];
  if (!want) throw new Error(`pelmark: the game reads no Module.${name}`);
  if (typeof value !== want) throw new Error(`pelmark: Module.${name} must be a ${want}`);
  Module[name] = value;
}

// ---- Emscripten's runtime, the globals pelmark.js defines once it runs ----
// The heap views are read each time: they are replaced when the memory grows.
export const fs = () => globalThis.FS;
export const idbfs = () => globalThis.IDBFS;
const heapU8 = () => globalThis.HEAPU8;
export const heapU32 = () => globalThis.HEAPU32;
export const addRunDependency = (id) => globalThis.addRunDependency(id);
export const removeRunDependency = (id) => globalThis.removeRunDependency(id);
/** SDL's resume of its AudioContext on the first touch (library function $autoResumeAudioContext). */
export function autoResumeAudio(context) {
  if (typeof globalThis.autoResumeAudioContext === 'function') globalThis.autoResumeAudioContext(context);
}

// ---- what the page calls in the game (-sEXPORTED_FUNCTIONS in cmake/web.cmake) ----
const encoder = new TextEncoder();
// Calls `fn` with each of `texts` as a NUL-ended UTF-8 string in the game's memory.
function withCStrings(texts, fn) {
  const pointers = texts.map((text) => {
    const bytes = encoder.encode(text);
    const at = Module._malloc(bytes.length + 1);
    heapU8().set(bytes, at);
    heapU8()[at + bytes.length] = 0;
    return at;
  });
  try {
    return fn(...pointers);
  } finally {
    pointers.forEach((at) => Module._free(at));
  }
}

export const GAME_WIDTH = 480;
export const GAME_HEIGHT = 640;

/**
 * The game's own pixels as they were last drawn (page_picture.cpp): GAME_WIDTH x GAME_HEIGHT
 * 0xAARRGGBB words, copied into a new Uint32Array; null when nothing has been drawn yet.
 */
export function readFrame() {
  const count = GAME_WIDTH * GAME_HEIGHT;
  const at = Module._malloc(count * 4);
  try {
    if (!Module._pelmark_read_frame(at, GAME_WIDTH, GAME_HEIGHT)) return null;
    return heapU32().slice(at >> 2, (at >> 2) + count);
  } finally {
    Module._free(at);
  }
}

/**
 * The session recorded so far as a whole replay, written to `path` in the game's files
 * (page_replay.cpp); the recording goes on. False when there is none or writing it failed.
 */
export function saveReplay(path) {
  return !!Module._pelmark_save_replay && withCStrings([path], (p) => Module._pelmark_save_replay(p)) === 1;
}

/**
 * Writes `path`: the input script `script` played from `seed` for `count` passes, as the game's
 * own replay (page_replay.cpp). Callable once the runtime is up (onRuntimeInitialized).
 */
export function writeReplay(script, seed, count, path) {
  return withCStrings([script, path], (s, p) => Module._pelmark_write_replay(s, seed >>> 0, count, p)) === 1;
}

/**
 * Why the replay in `path` cannot be played, in the game's own words with the line it is on
 * ("line 3: the check does not match: ..."); '' when it can be (page_replay.cpp).
 */
export function replayProblem(path) {
  const size = 512;
  const out = Module._malloc(size);
  try {
    if (withCStrings([path], (p) => Module._pelmark_replay_problem(p, out, size)) === 0) return '';
    const bytes = heapU8().subarray(out, out + size);
    return new TextDecoder().decode(bytes.subarray(0, bytes.indexOf(0) >= 0 ? bytes.indexOf(0) : size));
  } finally {
    Module._free(out);
  }
}

/** Runs the game's main with `args`, for a page started with Module.noInitialRun. */
export const runMain = (args) => globalThis.callMain(args);

/** The game's volume, 0 to 100, and whether it is muted, kept with its settings (page_volume.cpp). */
export function setVolume(level, muted) {
  return !!Module._pelmark_set_volume && Module._pelmark_set_volume(level, muted ? 1 : 0) === 1;
}

// The title's files as they come (pelmark.html's own request), shown on the page's bar as
// Emscripten's own download would show them; null when they did not come (Emscripten then asks for
// them itself, and says why they do not come).
async function readData(response) {
  if (!response.ok || !response.body) return null;
  const total = Number(response.headers.get('content-length')) || 0;
  const reader = response.body.getReader();
  const chunks = [];
  let loaded = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    chunks.push(value);
    loaded += value.length;
    if (total && Module.setStatus) Module.setStatus(`Downloading data... (${Math.min(loaded, total)}/${total})`);
  }
  const bytes = new Uint8Array(loaded);
  let at = 0;
  for (const c of chunks) {
    bytes.set(c, at);
    at += c.length;
  }
  return bytes.buffer;
}

// The game's code compiled as it comes (pelmark.html's own request of `name`).
async function compileCode(response, name) {
  if (!response.ok) throw new Error(`fetching ${name}: ${response.status} ${response.statusText}`);
  const streaming = typeof WebAssembly.compileStreaming === 'function' &&
    /^application\/wasm\b/.test(response.headers.get('content-type') || '');
  return streaming ? WebAssembly.compileStreaming(response) : WebAssembly.compile(await response.arrayBuffer());
}

/**
 * Starts the game: adds pelmark.js, which reads Module as it stands; `failed()` if it cannot load.
 * The code and the title's files asked for by pelmark.html (window.pelmarkEarly) are handed to it:
 * the code through Module.instantiateWasm (a fault said through Module.onAbort, as Emscripten's own
 * would be), the files through Module.getPreloadedPackage, which pelmark.js asks as it runs. The
 * code is the one pelmark.html chose for this engine (pelmarkEarly.code: pelmark.wasm, or
 * pelmark-scalar.wasm without SIMD), the name pelmark.js asks for too should it fetch the code itself.
 */
export async function start(failed) {
  const early = globalThis.pelmarkEarly;
  if (early && early.code) {
    Module.locateFile = (file, prefix) => prefix + (file === 'pelmark.wasm' ? early.code : file);
  }
  if (early && early.wasm) {
    const code = early.wasm.then((response) => compileCode(response, early.code));
    code.catch(() => {});
    Module.instantiateWasm = (imports, receive) => {
      code.then((compiled) => WebAssembly.instantiate(compiled, imports)
        .then((instance) => receive(instance, compiled)))
        .catch((err) => Module.onAbort(String(err)));
      return {};
    };
  }
  if (early && early.data) {
    const data = await early.data.then(readData, () => null).catch(() => null);
    if (data) {
      let given = false;
      Module.getPreloadedPackage = (name) => {
        if (given || !/pelmark\.data$/.test(name)) return null;
        given = true;
        return data;
      };
    }
  }
  const script = document.createElement('script');
  script.src = 'pelmark.js';
  script.async = true;
  script.addEventListener('error', failed);
  document.body.appendChild(script);
}
