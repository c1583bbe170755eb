// Every control of the page on the screen, at least 44x44 CSS px (the touch target a finger needs),
// and none over the picture, on common phones from 320x568 up, upright and sideways, with the keys
// folded and open. Each size on a page of its own at the title.
'use strict';

const { test } = require('node:test');
const h = require('./lib/helpers');
const { check, PHONE } = h;

const run = h.startChromium();

const SIZES = [[320, 568], [360, 640], [375, 667], [390, 844]];
const MIN_TARGET = 44;

// The page's controls as they lie: those on show, with their boxes.
const controls = (page) => page.evaluate(() => {
  const c = document.getElementById('canvas').getBoundingClientRect();
  const shown = Array.from(document.querySelectorAll('#handle, .key, .tool, #volume'))
    .filter((e) => getComputedStyle(e).display !== 'none' && e.getClientRects().length > 0);
  return {
    viewport: [window.innerWidth, window.innerHeight],
    picture: [c.left, c.top, c.right, c.bottom].map(Math.round),
    controls: shown.map((e) => {
      const r = e.getBoundingClientRect();
      return { name: e.id || e.dataset.key || e.textContent, box: [r.left, r.top, r.right, r.bottom].map((v) => Math.round(v * 10) / 10) };
    }),
  };
});

function faults(layout) {
  const [W, H] = layout.viewport;
  const [pl, pt, pr, pb] = layout.picture;
  const found = [];
  for (const { name, box: [l, t, r, b] } of layout.controls) {
    if (l < 0 || t < 0 || r > W + 0.5 || b > H + 0.5) found.push(`${name} off the screen`);
    if (r - l < MIN_TARGET - 0.5 || b - t < MIN_TARGET - 0.5) found.push(`${name} ${Math.round(r - l)}x${Math.round(b - t)}`);
    if (l < pr && pl < r && t < pb && pt < b) found.push(`${name} over the picture`);
  }
  return found;
}

for (const [width, height] of SIZES) {
  for (const [w, hgt, how] of [[width, height, 'upright'], [height, width, 'sideways']]) {
    test(`${w}x${hgt} (${how}): every control on the screen, 44 px or more, none over the picture`, async (t) => {
      const { page, errors } = await h.titlePage(run.browser, run.url, {
        before: (p) => p.setViewport(Object.assign({}, PHONE, { width: w, height: hgt })),
      });
      const folded = await controls(page);
      const foldedFaults = faults(folded);
      await check(t, `${w}x${hgt}: the keys' handle, folded`, foldedFaults.length === 0 && folded.controls.length === 1,
        foldedFaults.join(', ') || JSON.stringify(folded.controls));
      await h.openKeys(page);
      await page.waitForFunction(() => document.querySelectorAll('.key').length > 0 &&
        getComputedStyle(document.getElementById('keys')).display !== 'none');
      const open = await controls(page);
      const openFaults = faults(open);
      await check(t, `${w}x${hgt}: every control with the keys open`, openFaults.length === 0 && open.controls.length >= 10,
        openFaults.join(', ') || `${open.controls.length} controls, picture ${open.picture}`);
      await h.noErrors(t, page, errors);
    });
  }
}
