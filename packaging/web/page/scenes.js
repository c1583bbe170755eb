// The scene on show, from the game's own trace through a device that keeps nothing, and the
// browser's back gesture, which is Escape while a game, its result or the sound room is on.
//
// The page passes --trace /dev/pelmark-scenes --trace-ops change_scene: a line a pass naming its
// scene. Module.pelmarkScenes keeps the runs of passes per scene ({scene, from} in trace frames).
import { Module, fs } from './game.js';
import { releaseAfterPasses, sendKey } from './keys.js';

export const TITLE = 'CMenuScene';
export const SCENE_DEVICE = '/dev/pelmark-scenes';

let sceneNow = '';
let withHistory = true;
const listeners = [];
let skipPop = false;

/** The scene on show ('' before the first pass). */
export const scene = () => sceneNow;
/** Whether the title is on show (or nothing yet). */
export const atTitle = () => !sceneNow || sceneNow === TITLE;
/** Calls `fn(scene)` at each change of scene. */
export const onSceneChange = (fn) => listeners.push(fn);

function sceneChanged() {
  const inside = sceneNow !== TITLE;
  const marked = history.state && history.state.pelmark === 'inside';
  if (inside && !marked && withHistory) {
    history.pushState({ pelmark: 'inside' }, '');
  } else if (!inside && marked) {
    skipPop = true;
    history.back();
  }
  listeners.forEach((fn) => fn(sceneNow));
}

function sceneLine(line) {
  const m = /^\{"frame":(\d+),"scene":"([^"]*)"/.exec(line);
  if (!m || m[2] === sceneNow) return;
  sceneNow = m[2];
  Module.pelmarkScenes.push({ scene: sceneNow, from: Number(m[1]) });
  sceneChanged();
}

/**
 * Makes the trace device (in preRun, before main opens it). `onText(text)` gets the trace's text as
 * it comes, `onClose()` the end of the run.
 */
export function makeSceneDevice({ onText, onClose }) {
  Module.pelmarkScenes = [];
  const utf8 = new TextDecoder();
  let pending = '';
  const FS = fs();
  const dev = FS.makedev(64, 0);
  FS.registerDevice(dev, {
    open() {},
    close() {
      onClose();
    },
    read() {
      return 0;
    },
    write(stream, buffer, offset, length) {
      // A character cut between two writes is put together again (stream).
      const text = utf8.decode(buffer.subarray(offset, offset + length), { stream: true });
      onText(text);
      pending += text;
      let nl;
      while ((nl = pending.indexOf('\n')) >= 0) {
        sceneLine(pending.slice(0, nl));
        pending = pending.slice(nl + 1);
      }
      return length;
    },
  });
  FS.mkdev(SCENE_DEVICE, dev);
}

/**
 * The back gesture as Escape inside the game (`history` false: a replay or a test run, which keep
 * the browser's own back).
 */
export function startBackGesture(history_) {
  withHistory = history_;
  // The entry is put back at once: the game may let Escape pass (its countdown does), and the next
  // back gesture must still be the game's. The title's arrival takes the entry away.
  window.addEventListener('popstate', () => {
    if (skipPop) {
      skipPop = false;
      return;
    }
    if (sceneNow && sceneNow !== TITLE) {
      history.pushState({ pelmark: 'inside' }, '');
      sendKey('keydown', 'Escape');
      releaseAfterPasses('Escape', 2);
    }
  });
}
