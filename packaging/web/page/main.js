// The page: lays out the picture and the keys, fills Module with the game's options and the page's
// hooks, and starts the game (pelmark.js). Each part of the page is a module of its own; the seam
// with the game is game.js.
import {
  Module, addRunDependency, fs, idbfs, provide, removeRunDependency, replayProblem, runMain, start, writeReplay,
} from './game.js';
import { pageAddress, say, sayAtTitle, showKeptNotice } from './notice.js';
import { boardOf, startBoard } from './board.js';
import { fetchRest, provideRest } from './rest.js';
import { registerServiceWorker, sceneChanged as updateAtSceneChange } from './offline.js';
import { audioAtPreRun, prepareAudio, showKeptSound, startAudioResume, startVolume } from './sound.js';
import { SCENE_DEVICE, makeSceneDevice, onSceneChange, startBackGesture } from './scenes.js';
import { fitCanvas, startLayout } from './layout.js';
import { startFiles } from './files.js';
import { startKeys } from './keys.js';

const statusBox = document.getElementById('status');
const progress = document.getElementById('progress');
const params = new URLSearchParams(window.location.search);
const watching = params.has('watch');

// A test run (pelmark.html?trace-run): an input script played from its seed for a number of passes,
// back to back, its trace kept for whoever asked (Module.pelmarkTrace, Module.pelmarkTraceDone).
// The run comes from sessionStorage 'pelmark-trace-run' as {script, seed, frames, ops}.
function readTraceRun() {
  if (!params.has('trace-run')) return null;
  let run = null;
  try {
    run = JSON.parse(sessionStorage.getItem('pelmark-trace-run'));
  } catch (err) {
    console.error(`pelmark: trace-run: ${err}`);
  }
  if (!run || typeof run.script !== 'string' || !(run.frames >= 0) || !(run.seed >= 0)) {
    console.error('pelmark: trace-run: no run given (sessionStorage pelmark-trace-run: {script, seed, frames, ops})');
    return false;
  }
  return run;
}
const traceRun = readTraceRun();


// What the player is told when the game stops.
function stoppedSentence(what) {
  if (/CompileError|LinkError|wasm|WebAssembly/i.test(what)) {
    return 'The game\'s code arrived damaged or cut short. Reload the page; if this happens again, ' +
      'try another browser.';
  }
  if (/fetch|network|download|\.data/i.test(what)) {
    return 'The game\'s files did not arrive. Check the connection and reload the page.';
  }
  return 'The game stopped unexpectedly. Reload the page to play again.';
}

// ---- the game's settings folder, kept in IndexedDB ----
const PREFS = '/libsdl';
// Each write reaches IndexedDB at once (Module.pelmarkSaveSoon from the game's file sync);
// Module.pelmarkSaved counts the copies that arrived, and pelmarkSavePending() says whether one is
// still on its way (the browser test waits for it before reloading).
let saving = false;
let saveAgain = false;
Module.pelmarkSaved = 0;
Module.pelmarkSavePending = () => saving || saveAgain;
function saveSoon() {
  if (saving) {
    saveAgain = true;
    return;
  }
  saving = true;
  setTimeout(() => {
    fs().syncfs(false, (err) => {
      saving = false;
      if (err) console.error(`pelmark: settings not kept: ${err}`);
      else Module.pelmarkSaved++;
      if (saveAgain) {
        saveAgain = false;
        saveSoon();
      }
    });
  }, 0);
}
provide('pelmarkSaveSoon', saveSoon);

// ---- the game's options, read by pelmark.js as it loads ----
// The scenes' trace, and the session recorded, or the replay chosen played back.
const RECORDING = '/pelmark-session.replay';
const WATCHED = '/watch.replay';
const watchText = watching ? sessionStorage.getItem('pelmark-watch') : null;
const args = ['--trace', SCENE_DEVICE, '--trace-ops', 'change_scene'].concat(
  watching ? ['--replay', WATCHED] : ['--record', RECORDING]);
Module.arguments = args.slice();
// A replay is looked at by the game's own reader before the game starts with it (postRun).
if (watching) Module.noInitialRun = true;
// The largest replay the page takes: an hour's session with the pointer moving all the time is
// about 3 MB, and the browser keeps the file for the next page in its session storage (5 MB).
const MAX_REPLAY_BYTES = 4 * 1024 * 1024;
// The test run's script, seed and length become a replay (written by the game's own code once its
// runtime is up), which the game plays with its player's input ignored; the pacing gives way to the
// browser between passes but waits for no frame.
const RUN = '/trace-run.replay';
if (traceRun) {
  Module.arguments = ['--replay', RUN, '--trace', SCENE_DEVICE, '--trace-ops', traceRun.ops || 'change_scene'];
  provide('pelmarkUnpaced', true);
  Module.pelmarkTrace = [];
  Module.onRuntimeInitialized = () => {
    if (!writeReplay(traceRun.script, traceRun.seed, traceRun.frames, RUN)) {
      console.error(`pelmark: ${RUN} not written`);
    }
  };
} else if (traceRun === false) {
  Module.noInitialRun = true;
}
// The world score board, when one is named: a session played for it starts from its challenge.
const boardPart = startBoard({
  board: boardOf(params), active: !watching && traceRun === null, args: Module.arguments,
});

function preRun() {
  audioAtPreRun();
  // Emscripten's run() starts main with Module.arguments once nothing holds it: a --seed added
  // before then is the session's.
  boardPart.beforeFirstPass({
    hold: () => addRunDependency('pelmark-challenge'),
    release: () => removeRunDependency('pelmark-challenge'),
  });
  makeSceneDevice({
    onText: (text) => {
      if (traceRun) Module.pelmarkTrace.push(text);
    },
    onClose: () => {
      if (traceRun) Module.pelmarkTraceDone = true;
      if (watching) say('The replay has ended.', { playLink: true });
    },
  });
  const FS = fs();
  if (watching && watchText !== null) FS.writeFile(WATCHED, watchText);
  FS.mkdir(PREFS);
  FS.mount(idbfs(), {}, PREFS);
  addRunDependency('pelmark-settings');
  FS.syncfs(true, (err) => {
    if (err) console.warn(`pelmark: remembered settings not read: ${err}`);
    showKeptSound(PREFS);
    removeRunDependency('pelmark-settings');
  });
}

Module.canvas = document.getElementById('canvas');
Module.print = (text) => console.log(text);
Module.printErr = (text) => console.warn(text);
Module.setStatus = (text) => {
  // "Downloading data... (loaded/total)" while the pictures, sounds and fonts arrive.
  const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
  if (m) progress.value = Number(m[1]) / Number(m[2]);
  if (!text) statusBox.style.display = 'none';
};
Module.preRun = [preRun];
// Whether the game may start with the replay chosen: said at the title when it may not.
function replayPlayable() {
  if (watchText === null) {
    say('There is no replay to watch.', { playLink: true });
    return false;
  }
  const problem = replayProblem(WATCHED);
  if (!problem) return true;
  sayAtTitle(`This replay cannot be played: ${problem}. Choose another file with Watch replay.`);
  return false;
}

Module.postRun = [() => {
  const started = watching ? replayPlayable() : traceRun !== false;
  if (watching && started) runMain(args.slice());
  fitCanvas();
  if (traceRun === false) say('There is no run to trace.', { playLink: true });
  if (!started) return;
  // The service worker is registered after the rest, so a first visit's files do not come twice
  // over the link while the title needs it.
  fetchRest(() => {
    if (!params.has('no-offline') && traceRun === null) registerServiceWorker();
  });
}];
Module.monitorRunDependencies = (left) => {
  if (left === 0) Module.setStatus('');
};
// The game could not go on: said as a player understands it, the technical reason kept for the
// console.
Module.onAbort = (what) => {
  console.error(`pelmark: the game stopped: ${what}`);
  say(stoppedSentence(String(what)));
};

// ---- the page around the picture ----
// No long-press or right-click menu over the game.
document.body.addEventListener('contextmenu', (e) => e.preventDefault());
// Nor a pinch: Safari on iOS takes no notice of the viewport's user-scalable=no, and touch-action
// holds off only the touches that start on the page's own elements; its gesture events are the rest.
['gesturestart', 'gesturechange', 'gestureend'].forEach((type) =>
  document.addEventListener(type, (e) => e.preventDefault(), { passive: false }));
startLayout();
startKeys();
startBackGesture(!watching && traceRun === null);
onSceneChange(updateAtSceneChange);
startAudioResume();
startVolume();
startFiles({
  watching,
  watchFile: async (file) => {
    if (file.size > MAX_REPLAY_BYTES) {
      say(`${file.name} is ${(file.size / 1048576).toFixed(1)} MB: a replay of this game is at most ` +
        `${MAX_REPLAY_BYTES / 1048576} MB. Choose another file.`);
      return;
    }
    try {
      sessionStorage.setItem('pelmark-watch', await file.text());
    } catch (err) {
      say(`${file.name} could not be read or kept for playing (${err.name}). Choose another file.`);
      return;
    }
    location.href = pageAddress('watch');
  },
});
const fsButton = document.getElementById('fullscreen');
const root = document.documentElement;
const requestFs = root.requestFullscreen || root.webkitRequestFullscreen;
if (!requestFs || window.matchMedia('(display-mode: standalone)').matches) fsButton.style.display = 'none';
fsButton.addEventListener('click', async () => {
  if (document.fullscreenElement || document.webkitFullscreenElement) {
    (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    return;
  }
  try {
    await requestFs.call(root, { navigationUI: 'hide' });
    if (screen.orientation && screen.orientation.lock) await screen.orientation.lock('portrait');
  } catch (err) {
    // Full screen without the turn held is still full screen.
    console.debug(`pelmark: full screen: ${err.name}`);
  }
});

// Before the game runs, a failure of Emscripten's loader (a package that does not come) is an
// error of the page's own: said as well.
const beforeStart = (e) => {
  if (Module.calledRun) return;
  const what = e.reason || e.error || e.message;
  console.error(`pelmark: the game could not start: ${what}`);
  say(stoppedSentence(String(what)));
};
window.addEventListener('error', beforeStart);
window.addEventListener('unhandledrejection', beforeStart);

if (!watching && traceRun === null) showKeptNotice();
if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
  say('This browser cannot run the game: it has no WebAssembly (or it is turned off). ' +
    'Open the page in a current Chrome, Firefox, Safari or Edge.');
} else {
  prepareAudio();
  provideRest();
  start(() => say('The game\'s code did not arrive. Check the connection and reload the page.'));
}
