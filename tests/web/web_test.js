// Plays the browser build in headless Chromium: the title screen is drawn, a click on the start
// button (through the page's scaling) starts the game, the countdown runs, drops come into the
// play field and the whole game plays out to the result screen (about a minute). The frame rates
// of every scene, and what the game's own code costs the page a pass, are measured on the way
// (<build>/screenshots/frame-rate.json). Screenshots go to <build>/screenshots/.
//   node tests/web/web_test.js [build folder, default build-web/]
// Needs Debian's chromium and `npm ci` in tests/web (scripts/test-web.sh does both checks).
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');
const { serve } = require('./serve');

const BUILD = path.resolve(process.argv[2] || process.env.PELMARK_WEB_BUILD || path.join(__dirname, '../../build-web'));
const SHOTS = path.join(BUILD, 'screenshots');
const CHROMIUM = process.env.PELMARK_CHROMIUM || '/usr/bin/chromium';
// Not the game's own size, so the page has to scale the canvas and map the pointer.
const VIEWPORT = { width: 720, height: 800 };
const GAME_W = 480;
const GAME_H = 640;

// Below this many shown frames a second even the catch-up passes cannot keep 60 passes a second
// (src/platform/system/web/pacing.cpp runs at most 8 passes per shown frame); a machine that slow (a
// software-rendered browser on a busy machine) skips the rate checks rather than failing them.
const MIN_SHOWN_FOR_RATE = 9;

const results = [];
function check(name, ok, detail) {
  results.push({ name, ok: !!ok });
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
  return ok;
}
function skip(name, why) {
  results.push({ name, ok: true, skipped: true });
  console.log(`skip ${name}: ${why}`);
}

// Game passes and shown animation frames per second on `page`, over `ms`. The game treats a stall
// of more than 1/4 s (a hidden tab, a machine busy elsewhere) as a pause rather than running the
// missed passes, so the time beyond 1/4 s of each gap between animation frames is left out.
// `browserFrames` counts the animation frames the browser gave (the most the game could show).
// `cost` is what the game's own code took a pass (update, draw, and the copy of the frame to the
// canvas), in milliseconds: the mean, the 95th percentile and the worst of the passes measured,
// and the mean time of the background jobs (decoding pictures and movies) run between passes.
async function measureRate(page, ms = 5000) {
  return page.evaluate(async (ms) => {
    const p0 = Module.pelmarkPasses, f0 = Module.pelmarkFramesShown || 0, t0 = performance.now();
    let last = t0, stalled = 0, frames = 0;
    await new Promise((resolve) => {
      function frame() {
        const now = performance.now();
        frames++;
        stalled += Math.max(0, now - last - 250);
        last = now;
        if (now - t0 < ms) requestAnimationFrame(frame); else resolve();
      }
      requestAnimationFrame(frame);
    });
    const dt = (performance.now() - t0 - stalled) / 1000;
    const p1 = Module.pelmarkPasses;
    const ring = Module.pelmarkPassMs, jobRing = Module.pelmarkJobMs;
    const costs = [];
    let jobs = 0;
    if (ring) {
      for (let p = Math.max(p0 + 1, p1 - ring.length + 1); p <= p1; p++) {
        costs.push(ring[p % ring.length]);
        jobs += jobRing[p % jobRing.length];
      }
    }
    costs.sort((a, b) => a - b);
    const round = (v) => Math.round(v * 100) / 100;
    return {
      passes: (p1 - p0) / dt,
      shown: ((Module.pelmarkFramesShown || 0) - f0) / dt,
      browserFrames: frames / dt,
      stalledMs: Math.round(stalled),
      cost: costs.length === 0 ? null : {
        meanMs: round(costs.reduce((a, b) => a + b, 0) / costs.length),
        p95Ms: round(costs[Math.min(costs.length - 1, Math.floor(costs.length * 0.95))]),
        worstMs: round(costs[costs.length - 1]),
        jobsMeanMs: round(jobs / costs.length),
      },
    };
  }, ms);
}

function describeRate(rate) {
  const cost = rate.cost ? `; game code ${rate.cost.meanMs.toFixed(2)} ms a pass (95% within ` +
    `${rate.cost.p95Ms.toFixed(2)}, worst ${rate.cost.worstMs.toFixed(2)}; background jobs ` +
    `${rate.cost.jobsMeanMs.toFixed(2)} ms a pass)` : '';
  return `${rate.passes.toFixed(1)} passes/s, ${rate.shown.toFixed(1)} frames shown/s ` +
    `(of ${rate.browserFrames.toFixed(1)} the browser gave)` + cost +
    (rate.stalledMs ? ` (stalls of ${rate.stalledMs} ms left out)` : '');
}

// A loop tied to the display would run at the display's rate (30, 120) or at the frames shown; the
// margin below 60 allows for a busy machine's hitches that the catch-up has not yet made up.
function checkRate(name, rate) {
  const detail = describeRate(rate);
  if (rate.passes > 66) return check(name, false, detail + ' (faster than the game)');
  if (rate.shown < MIN_SHOWN_FOR_RATE) return skip(name, detail + ' (the browser shows too few frames here)');
  return check(name, rate.passes >= 50, detail);
}

// Every scene should show a frame for each of its 60 passes a second; a little below allows for the
// odd frame a busy machine drops. How many frames a shared machine lets a software-rendered browser
// show is a measurement, not a fault of the game: the figure is reported against the target, and
// only fails the test when PELMARK_WEB_REQUIRE_SHOWN=1 asks (a quiet machine kept for measuring).
const MIN_SHOWN = 58;
const REQUIRE_SHOWN = process.env.PELMARK_WEB_REQUIRE_SHOWN === '1';
function checkShown(name, rate) {
  const met = rate.shown >= MIN_SHOWN;
  if (REQUIRE_SHOWN) return check(name, met, describeRate(rate));
  console.log(`${met ? 'met ' : 'MISS'} ${name} (measured, not required): ${describeRate(rate)}`);
  return met;
}

// How the page presents its frames (pelmark.html?present=webgl or canvas); the page's own default
// when unset. PELMARK_WEB_PRESENT=webgl runs the whole test through WebGL, for comparison.
const PRESENT = process.env.PELMARK_WEB_PRESENT || '';
const PAGE = 'pelmark.html' + (PRESENT ? `?present=${encodeURIComponent(PRESENT)}` : '');

const CHROMIUM_ARGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--enable-unsafe-swiftshader',
  '--autoplay-policy=no-user-gesture-required', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run',
];

// The loudest sample the game's audio output reaches within up to 3 s (stops at 0.02), read with an
// analyser on SDL's audio node; -1 without an audio device.
async function soundPeak(page) {
  return page.evaluate(async () => {
    const sdl = Module.SDL2;
    const node = sdl && sdl.audio && sdl.audio.scriptProcessorNode;
    if (!node) return -1;
    const analyser = sdl.audioContext.createAnalyser();
    node.connect(analyser);
    const buf = new Float32Array(analyser.fftSize);
    let peak = 0;
    const end = performance.now() + 3000;
    while (performance.now() < end && peak < 0.02) {
      await new Promise((r) => setTimeout(r, 50));
      analyser.getFloatTimeDomainData(buf);
      for (const v of buf) peak = Math.max(peak, Math.abs(v));
    }
    node.disconnect(analyser);
    return peak;
  });
}

// A browser without the autoplay exemption: the page's audio starts held back. The game runs
// meanwhile; the first click starts the sound.
async function audioHeldUntilClick(context, url) {
  const page = await context.newPage();
  try {
    await page.addInitScript(() => {
      const Native = window.AudioContext;
      window.AudioContext = function (...args) {
        const ctx = new Native(...args);
        ctx.suspend();
        return ctx;
      };
      window.AudioContext.prototype = Native.prototype;
    });
    await page.goto(url + PAGE, { waitUntil: 'load' });
    await page.waitForFunction(() => typeof Module !== 'undefined' && (Module.pelmarkPasses || 0) > 0, null, { timeout: 60000 });
    await sleep(1000);
    const before = await page.evaluate(() => ({ state: Module.SDL2.audioContext.state, passes: Module.pelmarkPasses }));
    await sleep(500);
    const passesLater = await page.evaluate(() => Module.pelmarkPasses);
    check('without a click the audio waits and the game runs', before.state === 'suspended' && passesLater > before.passes,
      `AudioContext ${before.state}, passes ${before.passes} -> ${passesLater}`);
    // A click away from the start button (the title only makes a ripple there).
    const box = await page.locator('#canvas').boundingBox();
    const scale = box.width / GAME_W;
    await page.mouse.click(box.x + 60 * scale, box.y + 300 * scale);
    const after = { peak: await soundPeak(page) };
    after.state = await page.evaluate(() => Module.SDL2.audioContext.state);
    check('the first click starts the sound (the title music)', after.state === 'running' && after.peak >= 0.02,
      `AudioContext ${after.state}, peak ${after.peak.toFixed(3)}`);
  } finally {
    await page.close();
  }
}

async function pressKey(page, key) {
  await page.keyboard.down(key);
  await sleep(100);
  await page.keyboard.up(key);
}

// Loads the game in a new page whose animation frames come `hz` times a second (a display of that
// refresh rate) and measures its pass rate in the sound room, which is cheap to draw even for a
// software-rendered browser, so what is measured is the pacing.
async function rateWithDisplayAt(context, url, hz) {
  const page = await context.newPage();
  try {
    await page.addInitScript((hz) => {
      window.requestAnimationFrame = (cb) => setTimeout(() => cb(performance.now()), 1000 / hz);
    }, hz);
    await page.goto(url + PAGE, { waitUntil: 'load' });
    await page.waitForFunction(() => typeof Module !== 'undefined' && (Module.pelmarkPasses || 0) > 0, null, { timeout: 60000 });
    await sleep(1000);
    await pressKey(page, 's');
    await sleep(1000);
    return await measureRate(page);
  } finally {
    await page.close();
  }
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Colour statistics of a screenshot of the canvas, computed in the page (no PNG decoder needed here).
// Fractions are of the whole picture; regions are in game pixels. With `maskName` the drop-coloured
// pixels are kept under that name, and `moved` counts those that differ from the mask `since`.
async function analyse(page, png, maskName, since) {
  return page.evaluate(async ({ b64, W, H, maskName, since }) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = W;
    c.height = H;
    const g = c.getContext('2d', { willReadFrequently: true });
    g.drawImage(img, 0, 0, W, H);
    const d = g.getImageData(0, 0, W, H).data;
    const mask = new Uint8Array(W * H);
    let nonBlack = 0, blue = 0, light = 0, countDigit = 0, dropLike = 0, headline = 0, verdict = 0, buttonRim = 0;
    for (let y = 0; y < H; y++) {
      for (let x = 0; x < W; x++) {
        const i = (y * W + x) * 4;
        const r = d[i], gr = d[i + 1], b = d[i + 2];
        if (r + gr + b > 30) nonBlack++;
        if (b > r + 60 && b > 150) blue++;
        if (r > 180 && gr > 180 && b > 180) {
          light++;
          // The result screen's big light headline across the top.
          if (x >= 60 && x < 420 && y >= 90 && y < 170) headline++;
          // Its verdict under the headline, revealed a little later.
          if (x >= 60 && x < 420 && y >= 220 && y < 290) verdict++;
        }
        // The dark blue rim of the result screen's wide button at the bottom.
        if (x >= 90 && x < 390 && y >= 520 && y < 600 && r < 40 && gr < 80 && b > 100) buttonRim++;
        // The countdown's big digits are yellow to orange, in the middle of the screen.
        if (x >= 140 && x < 340 && y >= 200 && y < 420 && r > 200 && gr > 120 && b < 110) countDigit++;
        // Drops in the upper field (not the clock box): red bodies, or the dark rim of blue ones.
        // The field is a lighter blue gradient with pale bubbles; the sea floor starts lower.
        if (y >= 20 && y < 440 && x >= 10 && x < 470 && !(x < 170 && y < 60)) {
          const red = r > 100 && gr < 70 && b < 90;
          const rim = r < 50 && gr >= 70 && gr <= 110 && b >= 120 && b <= 165;
          if (red || rim) {
            dropLike++;
            mask[y * W + x] = 1;
          }
        }
      }
    }
    let moved = 0;
    window.pelmarkMasks = window.pelmarkMasks || {};
    const prev = since ? window.pelmarkMasks[since] : null;
    if (prev) for (let k = 0; k < mask.length; k++) moved += mask[k] !== prev[k] ? 1 : 0;
    if (maskName) window.pelmarkMasks[maskName] = mask;
    return { nonBlack: nonBlack / (W * H), blue: blue / (W * H), light: light / (W * H), countDigit, dropLike, moved,
      headline, verdict, buttonRim };
  }, { b64: png.toString('base64'), W: GAME_W, H: GAME_H, maskName: maskName || null, since: since || null });
}

async function shoot(page, name) {
  const png = await page.locator('#canvas').screenshot();
  fs.writeFileSync(path.join(SHOTS, name + '.png'), png);
  return png;
}

// Shoots the canvas every `stepMs` until `pred(stats)` holds or `timeoutMs` passes. Each shot's drop
// mask is kept under `name` and compared with the one kept under `since`.
async function waitForScreen(page, name, pred, timeoutMs, stepMs = 150, since = null) {
  const end = Date.now() + timeoutMs;
  let stats = null;
  while (Date.now() < end) {
    const png = await page.locator('#canvas').screenshot();
    stats = await analyse(page, png, name, since);
    if (pred(stats)) {
      fs.writeFileSync(path.join(SHOTS, name + '.png'), png);
      return stats;
    }
    await sleep(stepMs);
  }
  await shoot(page, name + '-timeout');
  console.log(`  last look at ${name}: ${JSON.stringify(stats)}`);
  return null;
}

async function main() {
  for (const f of ['pelmark.html', 'pelmark.js', 'pelmark.wasm', 'pelmark.data']) {
    if (!fs.existsSync(path.join(BUILD, f))) throw new Error(`${path.join(BUILD, f)} is missing: run scripts/build-web.sh`);
  }
  fs.mkdirSync(SHOTS, { recursive: true });
  const { server, url } = await serve(BUILD, 0);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pelmark-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    viewport: VIEWPORT,
    args: CHROMIUM_ARGS,
  });
  const errors = [];
  try {
    const page = context.pages()[0] || (await context.newPage());
    page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
    page.on('console', (m) => {
      const text = m.text();
      if (m.type() === 'error' || /Aborted|RuntimeError|exception/i.test(text)) errors.push(`console: ${text}`);
      if (process.env.PELMARK_WEB_TEST_VERBOSE) console.log(`  [page] ${text}`);
    });

    const loadStart = Date.now();
    await page.goto(url + PAGE, { waitUntil: 'load' });
    await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun && (Module.pelmarkPasses || 0) > 0,
      null, { timeout: 60000 });
    check('page loads and the game loop runs', true, `${Date.now() - loadStart} ms to the first pass`);
    check('window caption becomes the page title', (await page.title()) === 'Pelmark!', await page.title());

    // The canvas fills the window at the game's aspect.
    const box = await page.locator('#canvas').boundingBox();
    const scale = box.width / GAME_W;
    check('canvas keeps the 3:4 aspect', Math.abs(box.height - GAME_H * scale) <= 1.5,
      `${box.width.toFixed(1)}x${box.height.toFixed(1)}`);
    check('canvas fills the window', Math.abs(box.height - VIEWPORT.height) <= 1.5 || Math.abs(box.width - VIEWPORT.width) <= 1.5,
      `viewport ${VIEWPORT.width}x${VIEWPORT.height}`);

    const title = await waitForScreen(page, 'title', (s) => s.nonBlack > 0.5, 30000);
    check('title screen is drawn', title, title && `non-black ${(title.nonBlack * 100).toFixed(0)}%`);

    // Frame rate on the title (the most drawing of any screen): game passes (60 a second by
    // design) and animation frames shown.
    const titleRate = await measureRate(page);
    checkRate('game runs 60 passes a second on the title', titleRate);
    checkShown(`the title shows ${MIN_SHOWN} frames a second`, titleRate);

    // The sound room (S on the title) draws its Japanese captions with the fonts the page ships;
    // Escape leads back to the title.
    await pressKey(page, 's');
    const room = await waitForScreen(page, 'sound-room', (s) => s.blue < 0.5 && s.light > 0.01 && s.light < 0.4, 8000);
    check('sound room shows its texts', room, room && `text pixels ${(room.light * 100).toFixed(1)}%`);
    await sleep(1000);  // past the room's first frames, which load its fonts and texts
    const roomRate = await measureRate(page);
    checkRate('game runs 60 passes a second in the sound room', roomRate);
    checkShown(`the sound room shows ${MIN_SHOWN} frames a second`, roomRate);
    await pressKey(page, 'Escape');
    const back = await waitForScreen(page, 'title-again', (s) => s.nonBlack > 0.5 && s.light > 0.4, 8000);
    check('Escape leads back to the title', back);
    await sleep(500);

    // The start button is at (240, 440) in the game picture. The title starts the game on the
    // second frame of a press, so the button is held for about three frames.
    const bx = box.x + 240 * scale;
    const by = box.y + 440 * scale;
    await page.mouse.move(bx, by);
    await sleep(200);
    await page.mouse.down();
    await sleep(50);
    await page.mouse.up();
    const audio = await page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext) ? Module.SDL2.audioContext.state : 'none');
    check('audio runs after the click', audio === 'running', `AudioContext ${audio}`);

    const countdown = await waitForScreen(page, 'countdown', (s) => s.blue > 0.5 && s.countDigit > 400, 8000, 100);
    check('countdown shows after the click', countdown, countdown && `digit pixels ${countdown.countDigit}`);

    const play = await waitForScreen(page, 'play', (s) => s.blue > 0.5 && s.countDigit === 0, 8000, 100);
    check('countdown ends and play starts', play);
    // What the mixer hands the browser is heard (the play's music is streamed).
    const peak = await soundPeak(page);
    check('sound comes out', peak >= 0.02, `peak ${peak.toFixed(3)}`);

    // Drops fall into the field: drop-coloured pixels appear and move (the mission banner does not).
    const drops = await waitForScreen(page, 'drops', (s) => s.countDigit === 0 && s.dropLike > 500, 10000, 200);
    check('drops come into the play field', drops, drops && `drop pixels ${drops.dropLike}`);
    await sleep(1000);
    const later = await waitForScreen(page, 'drops-later', (s) => s.moved > 200, 5000, 200, 'drops');
    check('the drops move', later, later && `${later.moved} drop pixels changed in about a second`);

    const playRate = await measureRate(page);
    checkRate('game runs 60 passes a second in play', playRate);
    checkShown(`play shows ${MIN_SHOWN} frames a second`, playRate);

    // Losing the focus holds the game (as the desktop game does) without hanging the page.
    const passes = () => page.evaluate(() => Module.pelmarkPasses);
    await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
    await sleep(300);
    const held0 = await passes();
    await sleep(700);
    const held1 = await passes();
    await page.evaluate(() => window.dispatchEvent(new FocusEvent('focus')));
    await sleep(700);
    const resumed = await passes();
    check('the game holds while the page has no focus, and goes on after', held1 === held0 && resumed > held1,
      `passes ${held0} -> ${held1} while blurred, ${resumed} after`);

    // The game plays out (about 55 s from the click at 60 passes a second, longer on a slower
    // page) and the result screen comes: its headline, then the verdict under it.
    const result = await waitForScreen(page, 'result', (s) => s.headline > 8000 && s.buttonRim > 1000, 180000, 1000);
    check('the game ends on the result screen', result, result && `headline pixels ${result.headline}`);
    let resultRate = null;
    if (result) {
      const verdict = await waitForScreen(page, 'result-verdict',
        (s) => s.headline > 8000 && s.buttonRim > 1000 && s.verdict > 3500, 10000, 200);
      check('the result screen shows its verdict', verdict, verdict && `verdict pixels ${verdict.verdict}`);
      resultRate = await measureRate(page);
      checkRate('game runs 60 passes a second on the result screen', resultRate);
      checkShown(`the result screen shows ${MIN_SHOWN} frames a second`, resultRate);
    }
    fs.writeFileSync(path.join(SHOTS, 'frame-rate.json'), JSON.stringify({
      present: PRESENT || 'default', title: titleRate, soundRoom: roomRate, play: playRate, result: resultRate,
    }, null, 2) + '\n');

    check('no errors on the page', errors.length === 0, errors.slice(0, 5).join(' | '));
    await page.close();

    await audioHeldUntilClick(context, url);

    // The same 60 passes a second on displays of other refresh rates.
    for (const hz of [30, 120]) {
      checkRate(`60 passes a second with a ${hz} Hz display`, await rateWithDisplayAt(context, url, hz));
    }
  } finally {
    await context.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

function summary(extraFailed) {
  const skipped = results.filter((r) => r.skipped).length;
  const failed = results.filter((r) => !r.ok).length + extraFailed;
  const passed = results.length - skipped - failed + extraFailed;
  console.log(`${passed} passed, ${failed} failed` + (skipped ? `, ${skipped} skipped` : ''));
  return failed;
}

main().then(() => {
  process.exit(summary(0) ? 1 : 0);
}, (err) => {
  console.error(`web test: ${err.stack || err}`);
  summary(1);
  process.exit(1);
});
