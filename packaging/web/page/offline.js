// Installed and offline: the service worker (sw.js). A new version installs beside the one running
// and waits; the page applies it only with the title on show, never in a game.
import { Module } from './game.js';
import { atTitle } from './scenes.js';

const updateBox = document.getElementById('update');
let waitingWorker = null;
let applying = false;

/** Applies a waiting update if the title is on show. */
export function applyUpdateAtTitle() {
  if (!waitingWorker || applying || !atTitle()) return;
  applying = true;
  waitingWorker.postMessage('apply');
}

function updateReady(worker) {
  waitingWorker = worker;
  updateBox.style.display = 'block';
  Module.pelmarkUpdateReady = true;
  applyUpdateAtTitle();
}

/** Registers the worker (after the rest of the files have come, so they do not come twice). */
export async function registerServiceWorker() {
  if (!('serviceWorker' in navigator)) return;
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (applying) location.reload();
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
