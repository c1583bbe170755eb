// Browsers hold a page's audio back until a gesture; a phone's grants it only when a touch ends.
// With the context held (as such a browser holds it), each of the events the page listens to tries
// to resume it, and the first click starts the sound while the game has run all along. Each case
// starts from the title of a page of its own, its audio held.
'use strict';

const { test } = require('node:test');
const h = require('./lib/helpers');
const { check } = h;

const run = h.startChromium();

// The page's AudioContext made suspended, as a browser that waits for a gesture makes it.
const heldAudio = (page) => page.evaluateOnNewDocument(() => {
  const Native = window.AudioContext;
  window.AudioContext = function (...args) {
    const ctx = new Native(...args);
    ctx.suspend();
    return ctx;
  };
  window.AudioContext.prototype = Native.prototype;
});

test('without a touch the audio waits and the game runs', async (t) => {
  if (await h.unsupported(t, 'the audio made suspended as the page starts', 'before-load')) return;
  const { page, errors } = await h.titlePage(run.browser, run.url, { before: heldAudio });
  await h.waitPasses(page, 60);
  const before = await page.evaluate(() => ({ state: Module.SDL2.audioContext.state, passes: Module.pelmarkPasses }));
  await h.waitPasses(page, 30);
  const passesLater = await h.passes(page);
  await check(t, 'without a touch the audio waits and the game runs',
    before.state === 'suspended' && passesLater > before.passes,
    `AudioContext ${before.state}, passes ${before.passes} -> ${passesLater}`);
  await h.noErrors(t, page, errors);
});

// A tap away from the start button (the title only makes a ripple there).
const CASES = [
  { event: 'touchend', by: 'a tap', act: (page, p) => page.touchscreen.tap(p.x, p.y) },
  { event: 'pointerup', by: 'a click', act: (page, p) => page.mouse.click(p.x, p.y) },
  { event: 'click', by: 'a click', act: (page, p) => page.mouse.click(p.x, p.y) },
  { event: 'keydown', by: 'a key', act: (page) => page.keyboard.press('Shift') },
  { event: 'visibilitychange', by: 'coming back to the tab',
    act: (page) => page.evaluate(() => document.dispatchEvent(new Event('visibilitychange'))),
    // WebKit starts sound from a gesture only (the page asks; the engine waits for the next touch).
    notInWebKit: true },
];
for (const c of CASES) {
  test(`${c.by} resumes the held audio (on ${c.event})`, async (t) => {
    if (c.notInWebKit && h.IN_WEBKIT) {
      await h.skip(t, `(WebKit) ${c.by} resumes the held audio`, 'WebKit lets sound start from a gesture only');
      return;
    }
    // (WebKit: the context is suspended once the page runs, below, as for the other engines.)
    const { page, errors } = await h.titlePage(run.browser, run.url, { before: h.IN_WEBKIT ? null : heldAudio });
    const tries = await page.evaluate(async () => {
      // (A context never let run yet, as WebKit's before a gesture, is held already: its suspend()
      // would wait for the gesture too.)
      if (Module.SDL2.audioContext.state === 'running') await Module.SDL2.audioContext.suspend();
      return Object.assign({}, Module.pelmarkAudioTries);
    });
    await c.act(page, await h.gamePoint(page, 60, 300));
    let state = 'suspended';
    try {
      await page.waitForFunction((event, n) => (Module.pelmarkAudioTries[event] || 0) > n &&
        Module.SDL2.audioContext.state === 'running', { timeout: 5000 }, c.event, tries[c.event] || 0);
      state = 'running';
    } catch {
      state = await page.evaluate(() => Module.SDL2.audioContext.state);
    }
    await check(t, `${c.by} resumes the held audio (on ${c.event})`, state === 'running', `AudioContext ${state}`);
    if (c.event === 'click') {
      const peak = await h.soundPeak(page);
      await check(t, 'the sound then comes out (the title music)', peak >= 0.02, `peak ${peak.toFixed(3)}`);
    }
    await h.noErrors(t, page, errors);
  });
}
