// The keys a phone lacks, by touch, as real key events on the element SDL listens to; they fold
// away behind a small handle, outside the picture.
import { passes } from './game.js';
import { relayout } from './layout.js';

const KEYS = {
  Escape: { code: 'Escape', keyCode: 27 }, Enter: { code: 'Enter', keyCode: 13 }, s: { code: 'KeyS', keyCode: 83 },
  ArrowUp: { code: 'ArrowUp', keyCode: 38 }, ArrowDown: { code: 'ArrowDown', keyCode: 40 },
  ArrowLeft: { code: 'ArrowLeft', keyCode: 37 }, ArrowRight: { code: 'ArrowRight', keyCode: 39 },
};

/** A key event of `type` ('keydown', 'keyup') for one of KEYS, as SDL reads it. */
export function sendKey(type, key) {
  const k = KEYS[key];
  const e = new KeyboardEvent(type, { key, code: k.code, keyCode: k.keyCode, which: k.keyCode,
    bubbles: true, cancelable: true });
  // Browsers that leave keyCode out of a made event still give SDL the one it maps from.
  if (e.keyCode !== k.keyCode) {
    Object.defineProperty(e, 'keyCode', { get: () => k.keyCode });
    Object.defineProperty(e, 'which', { get: () => k.keyCode });
  }
  document.body.dispatchEvent(e);
}

/** Lets `key` go no sooner than `count` passes from now, so a quick tap is one press the game sees. */
export function releaseAfterPasses(key, count) {
  const until = passes() + count;
  const wait = () => {
    if (passes() >= until || !passes()) sendKey('keyup', key);
    else requestAnimationFrame(wait);
  };
  wait();
}

function holdByTouch(button) {
  const key = button.dataset.key;
  let held = false;
  let downAt = 0;
  button.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    // Held by the button while the finger slides off it; a pointer the browser has already let go
    // of cannot be held, and its up event comes all the same.
    if (button.hasPointerCapture && !button.hasPointerCapture(e.pointerId)) {
      try {
        button.setPointerCapture(e.pointerId);
      } catch (err) {
        console.debug(`pelmark: key ${key} not held by the button: ${err.name}`);
      }
    }
    if (held) return;
    held = true;
    button.classList.add('down');
    downAt = passes();
    sendKey('keydown', key);
  });
  const up = () => {
    if (!held) return;
    held = false;
    button.classList.remove('down');
    releaseAfterPasses(key, Math.max(0, downAt + 2 - passes()));
  };
  button.addEventListener('pointerup', up);
  button.addEventListener('pointercancel', up);
  button.addEventListener('lostpointercapture', up);
}

/** The page's keys and their handle. */
export function startKeys() {
  document.querySelectorAll('.key').forEach(holdByTouch);
  const pad = document.getElementById('pad');
  const handle = document.getElementById('handle');
  handle.addEventListener('click', () => {
    const open = pad.classList.toggle('open');
    handle.setAttribute('aria-expanded', open ? 'true' : 'false');
    relayout();
  });
}
