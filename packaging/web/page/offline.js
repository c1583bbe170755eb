// Installed and offline: the service worker (sw.js). A new version installs beside the one running
// and waits; the page applies it only when the title is on show and idle (no touch, click or key
// for a while, and the title on show as long), so a START given as the update comes is never lost
// to the reload: the title's fade-out after START is still the title.
import { Module } from './game.js';
import { atTitle } from './scenes.js';
import { relayout } from './layout.js';

const IDLE_MS = 2500;
const updateBox = document.getElementById('update');
let waitingWorker = null;
let applying = false;
let reloadDue = false;
let lastInput = performance.now();
let titleSince = performance.now();
let recheck = 0;

const idleFor = () => Math.min(performance.now() - lastInput, atTitle() ? performance.now() - titleSince : 0);

function whenIdle(then) {
  clearTimeout(recheck);
  const left = IDLE_MS - idleFor();
  if (left <= 0) then();
  else recheck = setTimeout(() => whenIdle(then), atTitle() ? left : IDLE_MS);
}

function reload() {
  Module.pelmarkUpdateReloading = true;
  location.reload();
}

/** The scene changed: a waiting update is tried again once the title has been on show a while. */
export function sceneChanged() {
  if (atTitle()) titleSince = performance.now();
  applyWhenIdle();
}

function applyWhenIdle() {
  if (!waitingWorker && !reloadDue) return;
  whenIdle(() => {
    if (reloadDue) {
      reload();
    } else if (!applying) {
      applying = true;
      waitingWorker.postMessage('apply');
    }
  });
}

function updateReady(worker) {
  waitingWorker = worker;
  updateBox.style.display = 'block';
  relayout();
  Module.pelmarkUpdateReady = true;
  applyWhenIdle();
}

/** Registers the worker (after the rest of the files have come, so they do not come twice). */
export async function registerServiceWorker() {
  if (!('serviceWorker' in navigator)) return;
  ['pointerdown', 'touchstart', 'keydown'].forEach((type) => document.addEventListener(type, () => {
    lastInput = performance.now();
  }, true));
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (!applying) return;
    // The new version took over; the page reloads into it only while the title is still idle.
    reloadDue = true;
    applyWhenIdle();
  });
  try {
    const reg = await navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' });
    Module.pelmarkServiceWorker = reg;
    if (reg.waiting && navigator.serviceWorker.controller) updateReady(reg.waiting);
    reg.addEventListener('updatefound', () => {
      const worker = reg.installing;
      worker.addEventListener('statechange', () => {
        if (worker.state === 'installed' && navigator.serviceWorker.controller) updateReady(worker);
      });
    });
  } catch (err) {
    console.warn(`pelmark: no offline copy: ${err}`);
  }
}
