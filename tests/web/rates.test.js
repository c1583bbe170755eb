// The same 60 passes a second on displays of other refresh rates: the game in a page whose
// animation frames come `hz` times a second, its pass rate measured in the sound room, which is
// cheap to draw even for a software-rendered browser, so what is measured is the pacing.
'use strict';

const { test } = require('node:test');
const h = require('./lib/helpers');

const run = h.startChromium();

for (const hz of [30, 120]) {
  test(`60 passes a second with a ${hz} Hz display`, async (t) => {
    if (await h.unsupported(t, `a ${hz} Hz display`, 'before-load')) return;
    const { page, errors } = await h.titlePage(run.browser, run.url, {
      before: (p) => p.evaluateOnNewDocument((rate) => {
        window.requestAnimationFrame = (cb) => setTimeout(() => cb(performance.now()), 1000 / rate);
      }, hz),
    });
    await h.waitPasses(page, 30);
    await h.pressKey(page, 's');
    await h.waitScene(page, h.ROOM, 8000);
    await h.waitPasses(page, 60);
    await h.checkRate(t, `60 passes a second with a ${hz} Hz display`, await h.measureRate(page));
    await h.noErrors(t, page, errors);
  });
}
