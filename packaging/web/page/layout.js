// The picture: the game's 3:4 at the largest size the safe area allows, the keys' handle below it
// (a phone held upright has room there), else beside it, else the picture leaves room.
//
// The canvas keeps its 480x640 pixels and the browser scales it; SDL divides pointer positions by
// the canvas' CSS size, so the pointer stays exact. The CSS size is set only once the game has made
// its window (fitCanvas()): SDL would otherwise take it as the window size.
import { GAME_HEIGHT, GAME_WIDTH } from './game.js';

const HANDLE = 40;
const canvas = document.getElementById('canvas');
const safe = document.getElementById('safe');
const pad = document.getElementById('pad');
let fitted = false;

function fit() {
  const cs = getComputedStyle(safe);
  const insetL = parseFloat(cs.paddingLeft) || 0;
  const insetT = parseFloat(cs.paddingTop) || 0;
  const W = safe.clientWidth - insetL - (parseFloat(cs.paddingRight) || 0);
  const H = safe.clientHeight - insetT - (parseFloat(cs.paddingBottom) || 0);
  let scale = Math.min(W / GAME_WIDTH, H / GAME_HEIGHT);
  if (!(scale > 0)) scale = 1;
  let w = GAME_WIDTH * scale;
  let h = GAME_HEIGHT * scale;
  let below = H - h;
  const beside = (W - w) / 2;
  const padBelow = below >= HANDLE || beside < 56;
  if (padBelow && below < HANDLE) {
    scale = Math.min(W / GAME_WIDTH, (H - HANDLE) / GAME_HEIGHT);
    w = GAME_WIDTH * scale;
    h = GAME_HEIGHT * scale;
    below = H - h;
  }
  w = Math.floor(w);
  h = Math.floor(h);
  const left = insetL + Math.floor((W - w) / 2);
  // Upright with room below: the picture at the top, the keys under it within reach of a thumb.
  const top = insetT + (padBelow ? 0 : Math.floor((H - h) / 2));
  if (fitted) {
    canvas.style.width = `${w}px`;
    canvas.style.height = `${h}px`;
    canvas.style.left = `${left}px`;
    canvas.style.top = `${top}px`;
  }
  const ps = pad.style;
  if (padBelow) {
    Object.assign(ps, { left: '0', right: '0', width: '', top: `${top + h + 6}px`, bottom: '' });
  } else {
    Object.assign(ps, { left: '', right: cs.paddingRight, width: `${Math.floor(beside)}px`, top: '',
      bottom: `calc(${cs.paddingBottom} + 8px)` });
  }
}

/** Lays the page out now and whenever the window changes. */
export function startLayout() {
  window.addEventListener('resize', fit);
  window.addEventListener('orientationchange', fit);
  fit();
}

/** The game has made its window: from now on the page sizes the canvas too. */
export function fitCanvas() {
  fitted = true;
  fit();
}
