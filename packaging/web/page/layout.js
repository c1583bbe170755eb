// The picture: the game's 3:4 at the largest size the safe area allows with every control of the
// page still on the screen beside it, never over it. Upright the keys go below the picture (a phone
// held so has room there, within reach of a thumb); sideways beside it. The room kept for them is
// what they take as they are, folded behind their handle or open, so opening them shrinks the
// picture on a small phone rather than pushing a row of buttons off the screen.
//
// The canvas keeps its 480x640 pixels and the browser scales it; SDL divides pointer positions by
// the canvas' CSS size, so the pointer stays exact. The CSS size is set only once the game has made
// its window (fitCanvas()): SDL would otherwise take it as the window size.
import { GAME_HEIGHT, GAME_WIDTH } from './game.js';

const GAP = 6;
// The narrowest the keys go beside the picture: the handle and a row of two keys.
const MIN_BESIDE = 120;
const canvas = document.getElementById('canvas');
const safe = document.getElementById('safe');
const pad = document.getElementById('pad');
let fitted = false;

// The keys' height when laid out `width` px wide.
function padHeight(width) {
  pad.style.width = `${Math.floor(width)}px`;
  return pad.offsetHeight;
}

// The largest scale at most `most` at which `fits(scale)` holds (a few halvings: scale 0 always fits).
function largestScale(most, fits) {
  if (fits(most)) return most;
  let lo = 0;
  let hi = most;
  for (let i = 0; i < 12; i++) {
    const mid = (lo + hi) / 2;
    if (fits(mid)) lo = mid;
    else hi = mid;
  }
  return lo;
}

function fit() {
  const cs = getComputedStyle(safe);
  const insetL = parseFloat(cs.paddingLeft) || 0;
  const insetT = parseFloat(cs.paddingTop) || 0;
  const W = safe.clientWidth - insetL - (parseFloat(cs.paddingRight) || 0);
  const H = safe.clientHeight - insetT - (parseFloat(cs.paddingBottom) || 0);
  const most = Math.max(0, Math.min(W / GAME_WIDTH, H / GAME_HEIGHT));
  // Below: the keys take the full width under the picture.
  const below = padHeight(W) + GAP;
  const belowScale = Math.max(0, Math.min(W / GAME_WIDTH, (H - below) / GAME_HEIGHT));
  // Beside: the keys right of the picture, as tall as the screen; the picture centred, or moved to
  // the left when that lets it be larger (the keys open on a small phone held sideways).
  const room = (scale, centred) => (centred ? (W - GAME_WIDTH * scale) / 2 : W - GAME_WIDTH * scale) - GAP;
  const besideFits = (centred) => (scale) => {
    const r = room(scale, centred);
    return r >= MIN_BESIDE && padHeight(r) + GAP <= H;
  };
  const centredScale = W > H ? largestScale(most, besideFits(true)) : 0;
  const movedScale = W > H ? largestScale(most, besideFits(false)) : 0;
  const centred = centredScale >= movedScale * 0.98;
  const besideScale = centred ? centredScale : movedScale;
  const padBelow = belowScale >= besideScale;
  const scale = (padBelow ? belowScale : besideScale) || most || 1;
  const w = Math.floor(GAME_WIDTH * scale);
  const h = Math.floor(GAME_HEIGHT * scale);
  const left = insetL + (padBelow || centred ? Math.floor((W - w) / 2) : 0);
  const top = insetT + (padBelow ? 0 : Math.floor((H - h) / 2));
  if (fitted) {
    canvas.style.width = `${w}px`;
    canvas.style.height = `${h}px`;
    canvas.style.left = `${left}px`;
    canvas.style.top = `${top}px`;
  }
  const ps = pad.style;
  if (padBelow) {
    Object.assign(ps, { left: `${insetL}px`, right: '', width: `${Math.floor(W)}px`, top: `${top + h + GAP}px`,
      bottom: '' });
  } else {
    const width = Math.floor(room(scale, centred));
    Object.assign(ps, { left: '', right: cs.paddingRight, width: `${width}px`, top: '',
      bottom: `calc(${cs.paddingBottom} + ${Math.max(0, Math.min(8, H - padHeight(width)))}px)` });
  }
}

/** Lays the page out now and whenever the window, or the keys' state, changes. */
export function startLayout() {
  window.addEventListener('resize', fit);
  window.addEventListener('orientationchange', fit);
  if (typeof ResizeObserver === 'function') new ResizeObserver(fit).observe(safe);
  fit();
}

/** Lays the page out again (the keys opened or closed). */
export const relayout = fit;

/** The game has made its window: from now on the page sizes the canvas too. */
export function fitCanvas() {
  fitted = true;
  fit();
}
