// Plays the browser build as a phone plays it, in Debian's Chromium made a 390x844 touch phone: over
// an emulated phone's link (9 Mbit/s, 150 ms round trips, gzip) the time to the title is measured;
// the title screen is drawn, a tap on the start button (through the page's scaling) starts the game, the
// countdown runs, drops come into the play field and the whole game plays out to the result screen
// (about a minute). Every key a player uses is reached by touch (the page's fold-away keys) and the
// browser's back gesture leaves a game; sound starts after the first touch; the page installs as an
// app and plays offline, an update waits for the title; the volume survives a reload; a picture and
// a replay are saved as downloads, and the replay plays the same game in pelmark-headless. The
// frame rates of every scene, and what the game's own code costs the page a pass (as this machine
// runs it and with the CPU slowed 4x), are measured on the way (<build>/screenshots/frame-rate.json,
// and the figures printed at the end). A whole scripted game played in the page from a seed must
// leave the very trace pelmark-headless writes on Linux, also when the server holds back the files
// the title does not need (the game waits for them under the page's progress bar). Then Debian's
// Firefox ESR plays the title and a game (skipped, said so, when it is not installed). Screenshots go
// to <build>/screenshots/.
//   node tests/web/web_test.js [build folder, default build-web/]
// Needs Debian's chromium (and firefox-esr) and `npm ci` in tests/web (scripts/test-web.sh does
// both checks). PELMARK_HEADLESS names the native runner for the trace and replay checks (default
// build/src/pelmark-headless; scripts/test-web.sh builds it when it is missing; without it the trace
// check fails and the replay check is skipped, said so).
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');
const { serve } = require('./serve');

const ROOT = path.join(__dirname, '../..');
const BUILD = path.resolve(process.argv[2] || process.env.PELMARK_WEB_BUILD || path.join(ROOT, 'build-web'));
const SHOTS = path.join(BUILD, 'screenshots');
const CHROMIUM = process.env.PELMARK_CHROMIUM || '/usr/bin/chromium';
const FIREFOX = process.env.PELMARK_FIREFOX || '/usr/bin/firefox-esr';
const HEADLESS = process.env.PELMARK_HEADLESS || path.join(ROOT, 'build/src/pelmark-headless');
// A phone held upright: not the game's own size, so the page has to scale the canvas and map the
// pointer, with room below the picture for the keys.
const PHONE = { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
const PHONE_AGENT = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
  'Chrome/130.0.0.0 Mobile Safari/537.36';
const DESKTOP = { width: 720, height: 800 };
const GAME_W = 480;
const GAME_H = 640;
const TITLE = 'CMenuScene', GAME = 'CGameScene', ROOM = 'CConfigScene', RESULT = 'CResultScene';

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
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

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

// What the machine was doing meanwhile: the load average over 1, 5 and 15 minutes.
function loadAvg() {
  try {
    return fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
  } catch {
    return 'unknown';
  }
}

const sessions = new WeakMap();
async function cdpOf(page) {
  if (!sessions.has(page)) {
    const cdp = await page.createCDPSession();
    await cdp.send('Performance.enable');
    sessions.set(page, cdp);
  }
  return sessions.get(page);
}
async function metrics(cdp) {
  const m = {};
  for (const { name, value } of (await cdp.send('Performance.getMetrics')).metrics) m[name] = value;
  return m;
}

// measureRate, with the CPU time of the page's main thread beside the wall time (in %).
async function measureWithCpu(page, ms) {
  const cdp = await cdpOf(page);
  const m0 = await metrics(cdp);
  const rate = await measureRate(page, ms);
  const m1 = await metrics(cdp);
  const thread = m1.ThreadTime !== undefined ? 'ThreadTime' : 'TaskDuration';
  rate.mainThreadCpuPct = Math.round((m1[thread] - m0[thread]) / (m1.Timestamp - m0.Timestamp) * 100);
  return rate;
}

// The figures of this run (printed at the end, and kept in <build>/screenshots/frame-rate.json).
const figures = { load: {}, scenes: {}, titleRuns: [] };

// What a scene's pass costs the page (mean and 95th percentile, ms), as this machine runs it and
// with the CPU slowed down 4 times (CDP's CPU throttling: a phone's processor, roughly). Returns
// the unthrottled rate, for the rate checks.
async function measureScene(page, name) {
  const one = await measureWithCpu(page, 5000);
  const cdp = await cdpOf(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  let four;
  try {
    four = await measureWithCpu(page, 4000);
  } finally {
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  }
  const load = loadAvg();
  // The background jobs (a movie's next picture in bands, pictures read ahead) run between passes,
  // outside a pass's cost: their mean a pass is shown beside it.
  const cost = (r) => r.cost ? `${r.cost.meanMs.toFixed(2)} / ${r.cost.p95Ms.toFixed(2)} ms (jobs between ` +
    `passes ${r.cost.jobsMeanMs.toFixed(2)} ms a pass)` : 'not measured';
  console.log(`figure ${name}: a pass costs the page ${cost(one)} (mean / 95th percentile; main thread ` +
    `CPU ${one.mainThreadCpuPct}% of wall), with the CPU 4x slower ${cost(four)} (CPU ` +
    `${four.mainThreadCpuPct}% of wall, ${four.passes.toFixed(1)} passes/s); load ${load}`);
  figures.scenes[name] = { x1: one, x4: four, load };
  return one;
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
  '--no-sandbox', '--disable-gpu', '--enable-unsafe-swiftshader',
  '--autoplay-policy=no-user-gesture-required', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run',
];

// The loudest sample the game's audio output reaches within up to `ms` (stops at 0.02), read with
// an analyser on SDL's audio node; -1 without an audio device.
async function soundPeak(page, ms = 3000) {
  return page.evaluate(async (ms) => {
    const sdl = Module.SDL2;
    const node = sdl && sdl.audio && sdl.audio.scriptProcessorNode;
    if (!node) return -1;
    const analyser = sdl.audioContext.createAnalyser();
    node.connect(analyser);
    const buf = new Float32Array(analyser.fftSize);
    let peak = 0;
    const end = performance.now() + ms;
    while (performance.now() < end && peak < 0.02) {
      await new Promise((r) => setTimeout(r, 50));
      analyser.getFloatTimeDomainData(buf);
      for (const v of buf) peak = Math.max(peak, Math.abs(v));
    }
    node.disconnect(analyser);
    return peak;
  }, ms);
}

// Waits until the game's output stays below 0.01 for half a second (within `ms`); true when it did.
async function soundStops(page, ms = 5000) {
  return page.evaluate(async (ms) => {
    const sdl = Module.SDL2;
    const node = sdl && sdl.audio && sdl.audio.scriptProcessorNode;
    if (!node) return false;
    const analyser = sdl.audioContext.createAnalyser();
    node.connect(analyser);
    const buf = new Float32Array(analyser.fftSize);
    const end = performance.now() + ms;
    let quietSince = performance.now();
    let stopped = false;
    while (performance.now() < end) {
      await new Promise((r) => setTimeout(r, 50));
      analyser.getFloatTimeDomainData(buf);
      let peak = 0;
      for (const v of buf) peak = Math.max(peak, Math.abs(v));
      if (peak >= 0.01) quietSince = performance.now();
      if (performance.now() - quietSince >= 500) { stopped = true; break; }
    }
    node.disconnect(analyser);
    return stopped;
  }, ms);
}

async function waitForGame(page, timeout = 60000) {
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun && (Module.pelmarkPasses || 0) > 0,
    { timeout });
}
const passes = (page) => page.evaluate(() => Module.pelmarkPasses || 0);
// Waits until the game has run `n` more passes (a condition, not a fixed time).
async function waitPasses(page, n, timeout = 20000) {
  const until = (await passes(page)) + n;
  await page.waitForFunction((until) => (Module.pelmarkPasses || 0) >= until, { timeout }, until);
}
const sceneNow = (page) => page.evaluate(() => {
  const s = Module.pelmarkScenes || [];
  return s.length ? s[s.length - 1].scene : '';
});
// Waits for the game's scene to be `scene`; true when it came within `timeout`.
async function waitScene(page, scene, timeout = 10000) {
  try {
    await page.waitForFunction((scene) => {
      const s = Module.pelmarkScenes || [];
      return s.length > 0 && s[s.length - 1].scene === scene;
    }, { timeout }, scene);
    return true;
  } catch {
    return false;
  }
}

async function pressKey(page, key) {
  await page.keyboard.down(key);
  await waitPasses(page, 6);
  await page.keyboard.up(key);
}

async function box(page, selector) {
  const handle = await page.$(selector);
  const b = handle && (await handle.boundingBox());
  if (!b) throw new Error(`${selector} is not on the page`);
  return b;
}
// A point of the game picture in page coordinates.
async function gamePoint(page, gx, gy) {
  const b = await box(page, '#canvas');
  const scale = b.width / GAME_W;
  return { x: b.x + gx * scale, y: b.y + gy * scale };
}
// A tap as a finger gives it: touchstart and touchend at once, with no wait between.
async function instantTap(page, p) {
  await page.touchscreen.tap(p.x, p.y);
}
// The page's keys unfolded from their handle (by a tap), once.
async function openKeys(page) {
  if (await page.evaluate(() => document.getElementById('pad').classList.contains('open'))) return;
  const h = await box(page, '#handle');
  await page.touchscreen.tap(h.x + h.width / 2, h.y + h.height / 2);
  await page.waitForFunction(() => document.getElementById('pad').classList.contains('open'), { timeout: 5000 });
}
// Holds one of the page's keys with a finger until `until()` holds (or a few passes went by).
async function touchKey(page, key, until) {
  const b = await box(page, `.key[data-key="${key}"]`);
  await page.touchscreen.touchStart(b.x + b.width / 2, b.y + b.height / 2);
  try {
    if (until) await until();
    else await waitPasses(page, 4);
  } finally {
    await page.touchscreen.touchEnd();
  }
}

async function shoot(page, name) {
  const png = Buffer.from(await (await page.$('#canvas')).screenshot());
  fs.writeFileSync(path.join(SHOTS, name + '.png'), png);
  return png;
}

// Shoots the canvas every `stepMs` until `pred(stats)` holds or `timeoutMs` passes. Each shot's drop
// mask is kept under `name` and compared with the one kept under `since`.
async function waitForScreen(page, name, pred, timeoutMs, stepMs = 150, since = null) {
  const end = Date.now() + timeoutMs;
  let stats = null;
  while (Date.now() < end) {
    const png = Buffer.from(await (await page.$('#canvas')).screenshot());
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

// Light pixels where the sound room draws its marker beside each of its 5 tracks (game pixels).
async function roomMarker(page) {
  const png = Buffer.from(await (await page.$('#canvas')).screenshot());
  return page.evaluate(async (b64, W, H) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = W;
    c.height = H;
    const g = c.getContext('2d', { willReadFrequently: true });
    g.drawImage(img, 0, 0, W, H);
    const rows = [];
    for (let i = 0; i < 5; i++) {
      const d = g.getImageData(30, 300 + 50 * i, 28, 40).data;
      let n = 0;
      for (let k = 0; k < d.length; k += 4) if (d[k] > 180 && d[k + 1] > 180 && d[k + 2] > 180) n++;
      rows.push(n);
    }
    return rows;
  }, png.toString('base64'), GAME_W, GAME_H);
}
const markerRow = (rows) => rows.indexOf(Math.max(...rows));

function pageErrors(page, errors) {
  page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
  page.on('console', (m) => {
    const text = m.text();
    if (m.type() === 'error' || /Aborted|RuntimeError|exception/i.test(text)) errors.push(`console: ${text}`);
    if (process.env.PELMARK_WEB_TEST_VERBOSE) console.log(`  [page] ${text}`);
  });
}

async function phonePage(browser) {
  const page = await browser.newPage();
  await page.emulate({ viewport: PHONE, userAgent: PHONE_AGENT });
  return page;
}

// Files the browser downloads land in `folder`; resolves with the first new one whose name matches.
async function waitForDownload(folder, pattern, before, timeout = 15000) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    const found = fs.readdirSync(folder).filter((f) => pattern.test(f) && !before.includes(f));
    if (found.length) {
      const file = path.join(folder, found[0]);
      const size = fs.statSync(file).size;
      await sleep(100);
      if (size > 0 && fs.statSync(file).size === size) return file;
    }
    await sleep(100);
  }
  return null;
}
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

// The phone's whole visit: the title, the sound room by keyboard and by touch, a game started by an
// instant tap and played out to the result, games left by the browser's back gesture and by the
// page's Esc key. Returns the rates measured.
async function playOnPhone(browser, url) {
  const page = await phonePage(browser);
  const errors = [];
  pageErrors(page, errors);
  const loadStart = Date.now();
  await page.goto(url + PAGE, { waitUntil: 'load' });
  await waitForGame(page);
  check('page loads and the game loop runs', true, `${Date.now() - loadStart} ms to the first pass`);
  check('window caption becomes the page title', (await page.title()) === 'Pelmark!', await page.title());

  // The canvas fills the phone's width at the game's aspect, the keys' handle below it, all inside
  // the screen; the page does not scroll.
  const b = await box(page, '#canvas');
  const scale = b.width / GAME_W;
  check('canvas keeps the 3:4 aspect', Math.abs(b.height - GAME_H * scale) <= 1.5,
    `${b.width.toFixed(1)}x${b.height.toFixed(1)}`);
  check('canvas fills the window', Math.abs(b.height - PHONE.height) <= 1.5 || Math.abs(b.width - PHONE.width) <= 1.5,
    `viewport ${PHONE.width}x${PHONE.height}`);
  const h = await box(page, '#handle');
  const layout = await page.evaluate(() => ({
    scrollW: document.documentElement.scrollWidth, scrollH: document.documentElement.scrollHeight,
    viewport: document.querySelector('meta[name=viewport]').content,
  }));
  check('the keys\' handle lies below the picture, on the screen', h.y >= b.y + b.height && h.y + h.height <= PHONE.height,
    `handle at y ${h.y.toFixed(0)}, picture ends at ${(b.y + b.height).toFixed(0)}`);
  check('the page neither scrolls nor zooms', layout.scrollW <= PHONE.width && layout.scrollH <= PHONE.height &&
    /viewport-fit=cover/.test(layout.viewport) && /user-scalable=no/.test(layout.viewport),
    `${layout.scrollW}x${layout.scrollH}; ${layout.viewport}`);

  const title = await waitForScreen(page, 'title', (s) => s.nonBlack > 0.5, 30000);
  check('title screen is drawn', title, title && `non-black ${(title.nonBlack * 100).toFixed(0)}%`);

  // Frame rate on the title (the most drawing of any screen): game passes (60 a second by
  // design) and animation frames shown.
  const titleRate = await measureScene(page, 'title');
  checkRate('game runs 60 passes a second on the title', titleRate);
  checkShown(`the title shows ${MIN_SHOWN} frames a second`, titleRate);

  // The sound room (S on the title) draws its Japanese captions with the fonts the page ships;
  // Escape leads back to the title.
  await pressKey(page, 's');
  const room = await waitForScreen(page, 'sound-room', (s) => s.blue < 0.5 && s.light > 0.01 && s.light < 0.4, 8000);
  check('sound room shows its texts', room, room && `text pixels ${(room.light * 100).toFixed(1)}%`);
  await waitPasses(page, 60);  // past the room's first frames, which load its fonts and texts
  const roomRate = await measureScene(page, 'sound room');
  checkRate('game runs 60 passes a second in the sound room', roomRate);
  checkShown(`the sound room shows ${MIN_SHOWN} frames a second`, roomRate);
  await pressKey(page, 'Escape');
  const back = await waitForScreen(page, 'title-again', (s) => s.nonBlack > 0.5 && s.light > 0.4, 8000);
  check('Escape leads back to the title', back);

  // Every key a player uses, by touch. Each of the page's keys is a real key event with the code
  // SDL maps from (the arrows the game does not use included).
  await openKeys(page);
  const seen = await page.evaluate(() => {
    window.pelmarkSeenKeys = [];
    const note = (e) => window.pelmarkSeenKeys.push(`${e.type} ${e.key} ${e.keyCode} ${e.isTrusted ? 'real' : 'made'}`);
    window.addEventListener('keydown', note);
    window.addEventListener('keyup', note);
    return Array.from(document.querySelectorAll('.key')).map((k) => k.dataset.key);
  });
  const CODES = { Escape: 27, Enter: 13, s: 83, ArrowUp: 38, ArrowDown: 40, ArrowLeft: 37, ArrowRight: 39 };
  check('the page has a key for each key the game reads', Object.keys(CODES).every((k) => seen.includes(k)),
    seen.join(' '));
  await waitForScreen(page, 'keys-open', (s) => s.nonBlack > 0.5, 5000);
  // Holding S on the title opens the hidden room; the arrows move its marker; Enter plays the
  // track and Enter again stops it; Esc leaves.
  let roomByTouch = false;
  await touchKey(page, 's', async () => { roomByTouch = await waitScene(page, ROOM, 8000); });
  check('holding the page\'s S key opens the sound room', roomByTouch);
  const keyEvents = await page.evaluate(() => window.pelmarkSeenKeys.slice());
  check('the S key comes as the key SDL maps', keyEvents.includes('keydown s 83 made') && keyEvents.includes('keyup s 83 made'),
    keyEvents.join(', '));
  await waitPasses(page, 30);
  const marker0 = markerRow(await roomMarker(page));
  await touchKey(page, 'ArrowDown');
  await touchKey(page, 'ArrowDown');
  await touchKey(page, 'ArrowUp');
  await waitPasses(page, 4);
  const marker1 = markerRow(await roomMarker(page));
  check('the page\'s arrows move the sound room\'s marker', marker0 === 0 && marker1 === 1, `row ${marker0} -> ${marker1}`);
  await soundStops(page);
  await touchKey(page, 'Enter');
  const playing = await soundPeak(page);
  check('the page\'s Enter plays a track', playing >= 0.02, `peak ${playing.toFixed(3)}`);
  await touchKey(page, 'Enter');
  check('the page\'s Enter again stops it', await soundStops(page));
  for (const key of ['ArrowLeft', 'ArrowRight']) await touchKey(page, key);
  const arrows = await page.evaluate(() => window.pelmarkSeenKeys.slice());
  check('the page\'s left and right arrows come as the keys SDL maps',
    arrows.includes('keydown ArrowLeft 37 made') && arrows.includes('keydown ArrowRight 39 made'));
  let leftRoom = false;
  await touchKey(page, 'Escape', async () => { leftRoom = await waitScene(page, TITLE, 8000); });
  check('the page\'s Esc key leaves the sound room', leftRoom);
  await waitPasses(page, 30);

  // An instant tap (touchstart and touchend in one go) on the start button starts the game.
  await instantTap(page, await gamePoint(page, 240, 440));
  const audio = await page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext) ? Module.SDL2.audioContext.state : 'none');
  check('audio runs after the tap', audio === 'running', `AudioContext ${audio}`);
  check('an instant tap on the start button starts a game', await waitScene(page, GAME, 8000));

  const countdown = await waitForScreen(page, 'countdown', (s) => s.blue > 0.5 && s.countDigit > 400, 8000, 100);
  check('countdown shows after the tap', countdown, countdown && `digit pixels ${countdown.countDigit}`);

  const play = await waitForScreen(page, 'play', (s) => s.blue > 0.5 && s.countDigit === 0, 8000, 100);
  check('countdown ends and play starts', play);
  // What the mixer hands the browser is heard (the play's music is streamed).
  const peak = await soundPeak(page);
  check('sound comes out', peak >= 0.02, `peak ${peak.toFixed(3)}`);

  // Drops fall into the field: drop-coloured pixels appear and move (the mission banner does not).
  const drops = await waitForScreen(page, 'drops', (s) => s.countDigit === 0 && s.dropLike > 500, 10000, 200);
  check('drops come into the play field', drops, drops && `drop pixels ${drops.dropLike}`);
  await waitPasses(page, 60);
  const later = await waitForScreen(page, 'drops-later', (s) => s.moved > 200, 5000, 200, 'drops');
  check('the drops move', later, later && `${later.moved} drop pixels changed in about a second`);

  const playRate = await measureScene(page, 'play');
  checkRate('game runs 60 passes a second in play', playRate);
  checkShown(`play shows ${MIN_SHOWN} frames a second`, playRate);

  // Losing the focus holds the game (as the desktop game does) without hanging the page.
  await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
  const blurred = await page.evaluate(async () => {
    // The loop sees the blur at its next pass; from then on no pass runs.
    const start = Module.pelmarkPasses;
    await new Promise((r) => setTimeout(r, 300));
    const held0 = Module.pelmarkPasses;
    await new Promise((r) => setTimeout(r, 700));
    return { start, held0, held1: Module.pelmarkPasses };
  });
  await page.evaluate(() => window.dispatchEvent(new FocusEvent('focus')));
  await waitPasses(page, 10).catch(() => {});
  const resumed = await passes(page);
  check('the game holds while the page has no focus, and goes on after',
    blurred.held1 === blurred.held0 && resumed > blurred.held1,
    `passes ${blurred.held0} -> ${blurred.held1} while blurred, ${resumed} after`);

  // The game plays out (about 55 s from the tap at 60 passes a second, longer on a slower
  // page) and the result screen comes: its headline, then the verdict under it.
  const result = await waitForScreen(page, 'result', (s) => s.headline > 8000 && s.buttonRim > 1000, 180000, 1000);
  check('the game ends on the result screen', result, result && `headline pixels ${result.headline}`);
  let resultRate = null;
  if (result) {
    const verdict = await waitForScreen(page, 'result-verdict',
      (s) => s.headline > 8000 && s.buttonRim > 1000 && s.verdict > 3500, 10000, 200);
    check('the result screen shows its verdict', verdict, verdict && `verdict pixels ${verdict.verdict}`);
    resultRate = await measureScene(page, 'result');
    checkRate('game runs 60 passes a second on the result screen', resultRate);
    checkShown(`the result screen shows ${MIN_SHOWN} frames a second`, resultRate);
  }

  // The browser's back gesture is Escape while a game (or its result) is on; on the title it is
  // the browser's own again (the page's history entry is gone).
  await page.goBack({ timeout: 5000 }).catch(() => {});
  check('the browser\'s back leaves the result screen for the title', await waitScene(page, TITLE, 8000));
  await waitPasses(page, 30);
  await instantTap(page, await gamePoint(page, 240, 440));
  const again = await waitScene(page, GAME, 8000);
  // The countdown lets Escape pass (the game's own rule): a back gesture then leaves the page where it is.
  await page.goBack({ timeout: 5000 }).catch(() => {});
  await waitPasses(page, 10);
  const held = await page.evaluate(() => ({ state: history.state, scene: Module.pelmarkScenes.slice(-1)[0].scene }));
  check('a back gesture in the countdown keeps the game and the page', held.scene === GAME &&
    held.state && held.state.pelmark === 'inside', JSON.stringify(held));
  await waitForScreen(page, 'back-play', (s) => s.blue > 0.5 && s.countDigit === 0, 8000, 100);
  await page.goBack({ timeout: 5000 }).catch(() => {});
  check('the browser\'s back leaves a game for the title', again && await waitScene(page, TITLE, 8000));
  const pageStill = await page.evaluate(() => ({ href: location.href, state: history.state }));
  check('the back gesture stays on the game\'s page', /pelmark\.html/.test(pageStill.href) && !pageStill.state,
    JSON.stringify(pageStill));
  await waitPasses(page, 30);
  await instantTap(page, await gamePoint(page, 240, 440));
  const third = await waitScene(page, GAME, 8000);
  await waitForScreen(page, 'esc-play', (s) => s.blue > 0.5 && s.countDigit === 0, 8000, 100);
  let leftGame = false;
  await touchKey(page, 'Escape', async () => { leftGame = await waitScene(page, TITLE, 8000); });
  check('the page\'s Esc key leaves a game', third && leftGame);

  // Turned sideways the picture is letterboxed: the full height, centred, the keys beside it.
  await page.setViewport(Object.assign({}, PHONE, { width: PHONE.height, height: PHONE.width }));
  const sideways = await page.waitForFunction((h) => {
    const c = document.getElementById('canvas').getBoundingClientRect();
    const p = document.getElementById('pad').getBoundingClientRect();
    return Math.abs(c.height - h) <= 1.5 && { left: c.left, right: window.innerWidth - c.right, pad: p.left - c.right };
  }, { timeout: 5000 }, PHONE.width).then((r) => r.jsonValue(), () => null);
  check('held sideways the picture is letterboxed with the keys beside it', sideways &&
    Math.abs(sideways.left - sideways.right) <= 1.5 && sideways.pad >= 0, JSON.stringify(sideways));

  check('no errors on the page', errors.length === 0, errors.slice(0, 5).join(' | '));
  await page.close();
  return { title: titleRate, soundRoom: roomRate, play: playRate, result: resultRate };
}
// Browsers hold a page's audio back until a gesture; a phone's grants it only when a touch ends.
// With the context held (as such a browser holds it), each of the events the page listens to tries
// to resume it, and the first click starts the sound while the game has run all along.
async function audioResumes(browser, url) {
  const page = await phonePage(browser);
  try {
    await page.evaluateOnNewDocument(() => {
      const Native = window.AudioContext;
      window.AudioContext = function (...args) {
        const ctx = new Native(...args);
        ctx.suspend();
        return ctx;
      };
      window.AudioContext.prototype = Native.prototype;
    });
    await page.goto(url + PAGE, { waitUntil: 'load' });
    await waitForGame(page);
    await waitPasses(page, 60);
    const before = await page.evaluate(() => ({ state: Module.SDL2.audioContext.state, passes: Module.pelmarkPasses }));
    await waitPasses(page, 30);
    const passesLater = await passes(page);
    check('without a touch the audio waits and the game runs', before.state === 'suspended' && passesLater > before.passes,
      `AudioContext ${before.state}, passes ${before.passes} -> ${passesLater}`);
    // A tap away from the start button (the title only makes a ripple there).
    const away = await gamePoint(page, 60, 300);
    const cases = [
      { event: 'touchend', by: 'a tap', act: () => page.touchscreen.tap(away.x, away.y) },
      { event: 'pointerup', by: 'a click', act: () => page.mouse.click(away.x, away.y) },
      { event: 'click', by: 'a click', act: () => page.mouse.click(away.x, away.y) },
      { event: 'keydown', by: 'a key', act: () => page.keyboard.press('Shift') },
      { event: 'visibilitychange', by: 'coming back to the tab',
        act: () => page.evaluate(() => document.dispatchEvent(new Event('visibilitychange'))) },
    ];
    for (const c of cases) {
      const tries = await page.evaluate(async () => {
        await Module.SDL2.audioContext.suspend();
        return Object.assign({}, Module.pelmarkAudioTries);
      });
      await c.act();
      let state = 'suspended';
      try {
        await page.waitForFunction((event, n) => (Module.pelmarkAudioTries[event] || 0) > n &&
          Module.SDL2.audioContext.state === 'running', { timeout: 5000 }, c.event, tries[c.event] || 0);
        state = 'running';
      } catch {
        state = await page.evaluate(() => Module.SDL2.audioContext.state);
      }
      check(`${c.by} resumes the held audio (on ${c.event})`, state === 'running', `AudioContext ${state}`);
    }
    const peak = await soundPeak(page);
    check('the sound then comes out (the title music)', peak >= 0.02, `peak ${peak.toFixed(3)}`);
  } finally {
    await page.close();
  }
}

// Loads the game in a new page whose animation frames come `hz` times a second (a display of that
// refresh rate) and measures its pass rate in the sound room, which is cheap to draw even for a
// software-rendered browser, so what is measured is the pacing.
async function rateWithDisplayAt(browser, url, hz) {
  const page = await phonePage(browser);
  try {
    await page.evaluateOnNewDocument((hz) => {
      window.requestAnimationFrame = (cb) => setTimeout(() => cb(performance.now()), 1000 / hz);
    }, hz);
    await page.goto(url + PAGE, { waitUntil: 'load' });
    await waitForGame(page);
    await waitPasses(page, 30);
    await pressKey(page, 's');
    await waitScene(page, ROOM, 8000);
    await waitPasses(page, 60);
    return await measureRate(page);
  } finally {
    await page.close();
  }
}
// Scene runs ({scene, from}) of a headless trace.
function readTrace(file) {
  const runs = [];
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (!line) continue;
    const pass = JSON.parse(line);
    if (!runs.length || runs[runs.length - 1].scene !== pass.scene) runs.push({ scene: pass.scene, from: pass.frame });
  }
  return { runs };
}

// Whether the taps in the field (every press of the left button after the first, which started the
// game) fired shots: pelmark-headless draws the replay and the same input without those taps, and
// a shot is a picture a few passes after its tap that differs between the two. `control` says the
// two runs drew the same picture just before the first of those taps.
function shotsFired(text, replayFile, dir) {
  const lines = text.split('\n');
  const seed = /seed (\d+)/.exec(lines[0])[1];
  const passesRun = /# end (\d+)/.exec(text)[1];
  const passOf = (l) => Number(l.split(' ')[0]);
  const field = lines.filter((l) => / press left$/.test(l)).slice(1);
  const dropped = new Set(field);
  for (const press of field) {
    const release = lines.find((l) => / release left$/.test(l) && passOf(l) > passOf(press));
    if (release) dropped.add(release);
  }
  const plain = path.join(dir, 'without-taps.txt');
  fs.writeFileSync(plain, lines.filter((l) => l && !l.startsWith('#') && !dropped.has(l)).join('\n') + '\n');
  const frames = [passOf(field[0]) - 1].concat(field.map((l) => passOf(l) + 8));
  const pictures = (name, args) => {
    const shots = frames.map((f) => path.join(dir, `${name}-${f}.png`));
    execFileSync(HEADLESS, args.concat(...frames.map((f, i) => ['--screenshot', `${f}:${shots[i]}`])),
      { cwd: ROOT, stdio: ['ignore', 'ignore', 'pipe'] });
    return shots.map((f) => fs.readFileSync(f));
  };
  const withTaps = pictures('with', ['--input', replayFile]);
  const without = pictures('without', ['--input', plain, '--seed', seed, '--frames', passesRun]);
  return {
    control: withTaps[0].equals(without[0]),
    shots: field.filter((_, i) => !withTaps[i + 1].equals(without[i + 1])).length,
  };
}
const describeRuns = (runs) => runs.map((r) => `${r.scene}@${r.from}`).join(' ');

// A short session on the phone: a game started and shot in by instant taps, left by the page's Esc
// key; the picture and the replay saved as downloads; the replay played by pelmark-headless and
// watched in the page; then the volume set, muted, and found again after a reload.
async function filesOfASession(browser, url, downloads) {
  const page = await phonePage(browser);
  const errors = [];
  pageErrors(page, errors);
  try {
    await page.goto(url + PAGE, { waitUntil: 'load' });
    await waitForGame(page);
    await waitForScreen(page, 'session-title', (s) => s.nonBlack > 0.5, 30000);
    await instantTap(page, await gamePoint(page, 240, 440));
    check('(session) an instant tap starts the game', await waitScene(page, GAME, 8000));
    await waitForScreen(page, 'session-play', (s) => s.blue > 0.5 && s.countDigit === 0, 15000, 100);
    // Instant taps in the field each fire a shot (a shot waits half a second after the last).
    const TAPS = 3;
    for (let i = 0; i < TAPS; i++) {
      await waitPasses(page, 45);
      await instantTap(page, await gamePoint(page, 240, 200));
    }
    await waitPasses(page, 30);
    await openKeys(page);
    await touchKey(page, 'Escape', async () => { await waitScene(page, TITLE, 8000); });
    await waitPasses(page, 20);

    // The picture: the game's own 480x640 pixels as a PNG download.
    const before = fs.readdirSync(downloads);
    const shot = await box(page, '#shot');
    await page.touchscreen.tap(shot.x + shot.width / 2, shot.y + shot.height / 2);
    const png = await waitForDownload(downloads, /^pelmark-.*\.png$/, before);
    const head = png ? fs.readFileSync(png) : Buffer.alloc(0);
    const size = head.length >= 24 && head.toString('latin1', 12, 16) === 'IHDR' ? `${head.readUInt32BE(16)}x${head.readUInt32BE(20)}` : 'none';
    check('the page\'s Picture saves the game\'s 480x640 pixels as a PNG', size === '480x640', `${png ? path.basename(png) : 'no download'}: ${size}`);

    // The replay of the session so far.
    const save = await box(page, '#save-replay');
    await page.touchscreen.tap(save.x + save.width / 2, save.y + save.height / 2);
    const replay = await waitForDownload(downloads, /^pelmark-.*\.replay$/, before);
    check('the page\'s Save replay downloads the session', replay, replay && path.basename(replay));
    if (!replay) return;
    const text = fs.readFileSync(replay, 'utf8');
    const end = /# end (\d+) check [0-9a-f]{8}\n$/.exec(text);
    const presses = (text.match(/ press left\n/g) || []).length;
    check('the replay is whole and holds every instant tap', end && presses >= TAPS + 1,
      `${end ? end[1] + ' passes' : 'no end line'}, ${presses} presses of the left button`);
    const passesRecorded = end ? Number(end[1]) : 0;
    const browserRuns = (await page.evaluate(() => Module.pelmarkScenes)).filter((r) => r.from < passesRecorded);

    // The same game in pelmark-headless on Linux: the same scenes, changing at the same passes,
    // and a shot for each tap in the field.
    if (!fs.existsSync(HEADLESS)) {
      skip('the replay plays the same game in pelmark-headless', `${HEADLESS} is not built`);
    } else {
      const trace = path.join(downloads, 'replay-trace.jsonl');
      let ran = '';
      try {
        execFileSync(HEADLESS, ['--input', replay, '--trace', trace, '--trace-ops', 'change_scene'],
          { cwd: ROOT, stdio: ['ignore', 'ignore', 'pipe'] });
      } catch (e) {
        ran = `${HEADLESS} failed: ${e.stderr || e.message}`;
      }
      const headless = ran ? { runs: [] } : readTrace(trace);
      check('the replay plays the same game in pelmark-headless',
        !ran && describeRuns(headless.runs) === describeRuns(browserRuns),
        ran || `browser ${describeRuns(browserRuns)}; headless ${describeRuns(headless.runs)}`);
      let fired = null;
      try {
        if (!ran) fired = shotsFired(text, replay, downloads);
      } catch (e) {
        ran = `${HEADLESS} failed: ${e.stderr || e.message}`;
      }
      check('each instant tap in the field fired a shot', fired && fired.control && fired.shots === TAPS,
        fired ? `${fired.shots} of ${TAPS} taps changed the picture${fired.control ? '' : ' (the runs differ before the taps)'}` : ran);
    }

    // The volume: set and muted, written at once, found again after a reload, and heard so.
    await page.evaluate(() => {
      const v = document.getElementById('volume');
      v.value = '40';
      v.dispatchEvent(new Event('input'));
    });
    const mute = await box(page, '#mute');
    await page.touchscreen.tap(mute.x + mute.width / 2, mute.y + mute.height / 2);
    // Written, and the copy in IndexedDB arrived, before the reload.
    const keptInTime = await page.waitForFunction(() => document.getElementById('mute').getAttribute('aria-pressed') === 'true' &&
      !Module.pelmarkSavePending() && Module.pelmarkSaved > 0, { timeout: 5000 }).then(() => true, () => false);
    check('the volume is kept at once', keptInTime);
    await page.reload({ waitUntil: 'load' });
    await waitForGame(page);
    const kept = await page.evaluate(() => ({
      level: document.getElementById('volume').value,
      muted: document.getElementById('mute').getAttribute('aria-pressed'),
      settings: FS.readFile('/libsdl/pelmark/settings.ini', { encoding: 'utf8' }),
    }));
    check('the volume and the mute survive a reload', kept.level === '40' && kept.muted === 'true' &&
      /volume = 0\n/.test(kept.settings), `slider ${kept.level}, muted ${kept.muted}; ${kept.settings.split('\n').filter((l) => /volume/.test(l))}`);
    const mutedPeak = await soundPeak(page, 1500);
    check('muted, the title is silent', mutedPeak >= 0 && mutedPeak < 0.01, `peak ${mutedPeak.toFixed(3)}`);
    await openKeys(page);
    const mute2 = await box(page, '#mute');
    await page.touchscreen.tap(mute2.x + mute2.width / 2, mute2.y + mute2.height / 2);
    await page.waitForFunction(() => document.getElementById('mute').getAttribute('aria-pressed') === 'false' &&
      !Module.pelmarkSavePending(), { timeout: 5000 }).catch(() => {});
    const unmuted = await page.evaluate(() => FS.readFile('/libsdl/pelmark/settings.ini', { encoding: 'utf8' }));
    const loud = await soundPeak(page);
    check('unmuted, the remembered level is heard', /volume = 40\n/.test(unmuted) && loud >= 0.02,
      `peak ${loud.toFixed(3)}`);

    // Watching the replay in the page: the file opened plays the same scenes to its end.
    const [chooser] = await Promise.all([
      page.waitForFileChooser({ timeout: 5000 }),
      (async () => {
        const w = await box(page, '#watch-replay');
        await page.touchscreen.tap(w.x + w.width / 2, w.y + w.height / 2);
      })(),
    ]);
    await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), chooser.accept([replay])]);
    await waitForGame(page);
    const ended = await page.waitForFunction(() => /replay has ended/.test(document.getElementById('status').textContent),
      { timeout: passesRecorded / 60 * 1000 * 4 + 30000 }).then(() => true, () => false);
    const watchedRuns = await page.evaluate(() => Module.pelmarkScenes);
    check('a replay opened in the page plays the same game to its end',
      ended && describeRuns(watchedRuns) === describeRuns(browserRuns),
      `${ended ? 'ended' : 'did not end'}; watched ${describeRuns(watchedRuns)}`);
    check('no errors on the session\'s page', errors.length === 0, errors.slice(0, 5).join(' | '));
  } finally {
    await page.close();
  }
}
// Stops a server and every connection it holds: the page has no network from then on.
function stopServer(server) {
  return new Promise((resolve) => {
    server.close(() => resolve());
    server.closeAllConnections();
  });
}

// The page as an app: its manifest and icons; after one visit it starts and plays with no network;
// a new build waits in the background while a game is on and comes in at the title. Runs on a copy
// of the build, so the new build can be made without touching the real one.
async function installedAndOffline(browser, workDir) {
  const copy = path.join(workDir, 'app');
  fs.mkdirSync(copy);
  for (const f of APP_FILES) fs.copyFileSync(path.join(BUILD, f), path.join(copy, f));
  let { server, port, url } = await serve(copy, 0);
  const page = await phonePage(browser);
  try {
    await page.goto(url + 'pelmark.html', { waitUntil: 'load' });
    await waitForGame(page);

    const app = await page.evaluate(async () => {
      const link = document.querySelector('link[rel=manifest]');
      const manifest = await (await fetch(link.href)).json();
      const size = async (src) => {
        const img = new Image();
        img.src = new URL(src, link.href).href;
        await img.decode();
        return `${img.naturalWidth}x${img.naturalHeight}`;
      };
      const icons = [];
      for (const icon of manifest.icons || []) icons.push({ sizes: icon.sizes, purpose: icon.purpose || 'any', real: await size(icon.src) });
      const touch = document.querySelector('link[rel=apple-touch-icon]');
      return { manifest, icons, touchIcon: touch ? await size(touch.href) : 'none' };
    });
    const m = app.manifest;
    const FIELDS = [
      ['name', 'Pelmark!'], ['short_name', 'Pelmark'], ['display', 'standalone'], ['orientation', 'portrait'],
      ['start_url', './pelmark.html'], ['scope', './'], ['id', './pelmark.html'],
    ];
    for (const [field, want] of FIELDS) check(`the manifest's ${field} is ${want}`, m[field] === want, String(m[field]));
    check('the manifest has theme and background colours', /^#[0-9a-f]{6}$/i.test(m.theme_color || '') &&
      /^#[0-9a-f]{6}$/i.test(m.background_color || ''), `${m.theme_color} ${m.background_color}`);
    const has = (sizes, purpose) => app.icons.some((i) => i.sizes === sizes && i.real === sizes && i.purpose.split(' ').includes(purpose));
    check('the manifest\'s icons are 192 and 512 px and a maskable one, each its stated size',
      has('192x192', 'any') && has('512x512', 'any') && has('512x512', 'maskable'), JSON.stringify(app.icons));
    check('the page has a 180-px apple-touch-icon', app.touchIcon === '180x180', app.touchIcon);

    // One visit installs the offline copy.
    const version = await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller) {
        await new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', r, { once: true }));
      }
      return (await caches.keys()).filter((k) => k.startsWith('pelmark-'));
    });
    check('the first visit keeps the game for offline play', version.length === 1, version.join(' '));

    // No network at all: the server is gone, and the page and its worker are told they are offline.
    await stopServer(server);
    await page.setOfflineMode(true);
    const worker = await browser.waitForTarget((t) => t.type() === 'service_worker' && t.url().startsWith(url), { timeout: 5000 });
    const workerSession = await worker.createCDPSession();
    await workerSession.send('Network.enable').catch(() => {});
    await workerSession.send('Network.emulateNetworkConditions',
      { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 }).catch(() => {});
    await page.reload({ waitUntil: 'load' });
    await waitForGame(page);
    const offTitle = await waitForScreen(page, 'offline-title', (s) => s.nonBlack > 0.5, 30000);
    check('with no network a second visit reaches the title', offTitle);
    await waitPasses(page, 30);
    await instantTap(page, await gamePoint(page, 240, 440));
    const offCountdown = await waitForScreen(page, 'offline-countdown', (s) => s.blue > 0.5 && s.countDigit > 400, 10000, 100);
    const offPlay = offCountdown && await waitForScreen(page, 'offline-play', (s) => s.blue > 0.5 && s.countDigit === 0, 10000, 100);
    check('with no network a game starts and plays', offPlay && await waitScene(page, GAME, 1000));

    // A new build comes while the game is on: it waits, says so, and comes in at the title.
    const sw = path.join(copy, 'sw.js');
    fs.writeFileSync(sw, fs.readFileSync(sw, 'utf8').replace(/const VERSION = '([^']*)'/, "const VERSION = '$1-next'"));
    ({ server } = await serve(copy, port));
    await page.setOfflineMode(false);
    await workerSession.send('Network.emulateNetworkConditions',
      { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 }).catch(() => {});
    await page.evaluate(() => { window.pelmarkSamePage = true; return Module.pelmarkServiceWorker.update(); });
    const ready = await page.waitForFunction(() => Module.pelmarkUpdateReady === true, { timeout: 20000 }).then(() => true, () => false);
    const shown = ready && await page.evaluate(() => getComputedStyle(document.getElementById('update')).display !== 'none');
    await waitPasses(page, 60);
    const during = await page.evaluate(() => ({ same: window.pelmarkSamePage === true, scene: Module.pelmarkScenes.slice(-1)[0].scene }));
    check('an update found during a game waits, and the page says it is ready', ready && shown && during.same && during.scene === GAME,
      JSON.stringify({ ready, shown, during }));
    await Promise.all([
      page.waitForNavigation({ waitUntil: 'load', timeout: 20000 }),
      pressKey(page, 'Escape'),
    ]).catch(() => {});
    await waitForGame(page).catch(() => {});
    const after = await page.evaluate(async () => ({
      same: window.pelmarkSamePage === true,
      caches: (await caches.keys()).filter((k) => k.startsWith('pelmark-')),
    })).catch((e) => ({ error: e.message }));
    check('at the title the update comes in (the old copy removed)',
      after.same === false && after.caches && after.caches.length === 1 && /-next$/.test(after.caches[0]), JSON.stringify(after));
  } finally {
    await page.close();
    server.close();
    server.closeAllConnections();
  }
}

// Debian's Firefox ESR, over WebDriver BiDi: the title, a game started by a click, and 60 passes
// (and frames) a second on the title.
async function playInFirefox(url, workDir) {
  if (!fs.existsSync(FIREFOX)) {
    skip('Firefox ESR plays the game', `${FIREFOX} is not installed (apt-get install firefox-esr)`);
    return null;
  }
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: FIREFOX, headless: true, userDataDir: path.join(workDir, 'firefox'),
    extraPrefsFirefox: { 'media.autoplay.default': 0, 'media.autoplay.block-webaudio': false },
  });
  try {
    const page = await browser.newPage();
    await page.setViewport(DESKTOP);
    const errors = [];
    pageErrors(page, errors);
    await page.goto(url + PAGE, { waitUntil: 'load' });
    await waitForGame(page);
    const title = await waitForScreen(page, 'firefox-title', (s) => s.nonBlack > 0.5, 30000);
    check('(Firefox) title screen is drawn', title);
    const rate = await measureRate(page);
    checkRate('(Firefox) game runs 60 passes a second on the title', rate);
    checkShown(`(Firefox) the title shows ${MIN_SHOWN} frames a second`, rate);
    const start = await gamePoint(page, 240, 440);
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    await waitPasses(page, 3);
    await page.mouse.up();
    const countdown = await waitForScreen(page, 'firefox-countdown', (s) => s.blue > 0.5 && s.countDigit > 400, 10000, 100);
    check('(Firefox) a click starts a game', countdown && await waitScene(page, GAME, 1000));
    const play = await waitForScreen(page, 'firefox-drops', (s) => s.countDigit === 0 && s.dropLike > 500, 15000, 200);
    check('(Firefox) drops come into the play field', play);
    check('(Firefox) no errors on the page', errors.length === 0, errors.slice(0, 5).join(' | '));
    return rate;
  } finally {
    await browser.close();
  }
}

// A phone's first visit over a phone's link: Chromium's network emulation (9 Mbit/s down, 3 up, 150 ms
// round trips, no cache) on a page served gzip-compressed as a common static host serves it, in a
// browser context of its own (nothing kept from before). The figure is the time from the navigation
// to the first title picture more than half drawn, as the game's own pixels show it; on the way,
// when each of the page's files had arrived and when the game ran its first pass.
const LINK = { offline: false, latency: 150, downloadThroughput: 9e6 / 8, uploadThroughput: 3e6 / 8 };
async function timeToTitle(browser) {
  const { server, url } = await serve(BUILD, 0, { gzip: true });
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.emulate({ viewport: PHONE, userAgent: PHONE_AGENT });
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    await cdp.send('Network.emulateNetworkConditions', LINK);
    await page.evaluateOnNewDocument((W, H) => {
      const seen = window.pelmarkLook = {};
      function look() {
        const M = window.Module;
        if (M && M.pelmarkPasses > 0 && M._pelmark_read_frame) {
          if (!seen.firstPass) seen.firstPass = performance.now();
          if (!seen.ptr) seen.ptr = M._malloc(W * H * 4);
          if (M._pelmark_read_frame(seen.ptr, W, H)) {
            // eslint-disable-next-line no-undef
            const px = HEAPU32, from = seen.ptr >> 2;
            let lit = 0, n = 0;
            for (let i = 0; i < W * H; i += 7, n++) {
              const v = px[from + i];
              if (((v >>> 16) & 255) + ((v >>> 8) & 255) + (v & 255) > 30) lit++;
            }
            if (lit > n / 2) {
              seen.title = performance.now();
              M._free(seen.ptr);
              return;
            }
          }
        }
        requestAnimationFrame(look);
      }
      requestAnimationFrame(look);
    }, GAME_W, GAME_H);
    const errors = [];
    pageErrors(page, errors);
    const start = Date.now();
    await page.goto(url + PAGE, { waitUntil: 'load', timeout: 120000 });
    const drawn = await page.waitForFunction(() => window.pelmarkLook.title, { timeout: 120000 }).then(() => true, () => false);
    const seen = await page.evaluate(() => {
      const files = {};
      for (const e of performance.getEntriesByType('resource')) {
        const name = e.name.split('/').pop().split('?')[0];
        if (/^pelmark(-rest)?\.(js|wasm|data)$/.test(name) && !files[name]) {
          files[name] = { doneMs: Math.round(e.responseEnd), wireKiB: Math.round(e.transferSize / 1024),
            fileKiB: Math.round(e.decodedBodySize / 1024) };
        }
      }
      const nav = performance.getEntriesByType('navigation')[0];
      files['pelmark.html'] = { doneMs: Math.round(nav.responseEnd), wireKiB: Math.round(nav.transferSize / 1024),
        fileKiB: Math.round(nav.decodedBodySize / 1024) };
      return { title: window.pelmarkLook.title, firstPass: window.pelmarkLook.firstPass, files };
    });
    // The offline copy (which fetches every file again) waits for the rest of the files: at the title
    // on a phone's link they have not come yet, and no service worker may share the link.
    const worker = await page.evaluate(async () => ({ rest: !!(Module.pelmarkRest && Module.pelmarkRest.arrived),
      registered: !!(await navigator.serviceWorker.getRegistration()) }));
    check('(phone\'s link) the offline copy is not made before the rest of the files have come',
      !worker.registered || worker.rest, JSON.stringify(worker));
    const wall = Date.now() - start;
    const files = Object.entries(seen.files).sort((a, b) => a[1].doneMs - b[1].doneMs)
      .map(([f, v]) => `${f} ${v.wireKiB} KiB on the wire (${v.fileKiB} KiB) by ${(v.doneMs / 1000).toFixed(2)} s`);
    const detail = drawn ? `${(seen.title / 1000).toFixed(2)} s to the title drawn (first pass at ` +
      `${(seen.firstPass / 1000).toFixed(2)} s; ${files.join(', ')}); load ${loadAvg()}` : `not drawn within ${wall} ms`;
    console.log(`figure time to the title over a phone's link: ${detail}`);
    figures.timeToTitle = drawn ? { ms: Math.round(seen.title), firstPassMs: Math.round(seen.firstPass), files: seen.files,
      link: LINK, load: loadAvg() } : null;
    figures.titleRuns.push(drawn ? Math.round(seen.title) : null);
    check('over a phone\'s link the title is drawn', drawn, drawn ? '' : detail);
    check('(phone\'s link) no errors on the page', errors.length === 0, errors.slice(0, 5).join(' | '));
  } finally {
    await context.close();
    server.close();
    server.closeAllConnections();
  }
}

// The page plays a whole scripted game (title, play, result, then the sound room and a track in it)
// from a seed, passes back to back (pelmark.html?trace-run), and hands back its trace, which must be
// byte for byte the trace pelmark-headless writes on Linux for the same script and seed: the same
// game, the same sounds, the same pictures and texts drawn where they were, frame by frame. On a
// difference tests/windows/compare_traces.py names the first frame that differs.
const TRACE_RUN = {
  inputs: ['tests/game/whole_game.input', 'tests/windows/after_the_game.input'],
  seed: 11,
  frames: 3900,
  ops: 'play_sound,stop_sound,change_scene,set_mouse,movie,draw_image,draw_text,release_all_images,release_all_sounds',
};
// The same run again with pelmark-rest.data (what the title does not need) held back by the server:
// the first scene after the title waits for it with the page's progress bar shown, no pass runs
// meanwhile, and the trace is still the Linux build's.
const REST_HELD_MS = 4000;
async function traceMatchesLinux(browser, url, workDir) {
  const name = 'the page\'s trace of a whole game is the Linux build\'s';
  const heldName = 'with the rest of the files held back, the game waits for them and its trace is the Linux build\'s';
  if (!fs.existsSync(HEADLESS)) {
    check(name, false, `${HEADLESS} is not built (scripts/test-web.sh builds it)`);
    return;
  }
  const script = TRACE_RUN.inputs.map((f) => fs.readFileSync(path.join(ROOT, f), 'utf8')).join('');
  const input = path.join(workDir, 'trace-run.input');
  const linux = path.join(workDir, 'linux.jsonl');
  const page = path.join(workDir, 'browser.jsonl');
  fs.writeFileSync(input, script);
  try {
    execFileSync(HEADLESS, ['--frames', String(TRACE_RUN.frames), '--seed', String(TRACE_RUN.seed), '--input', input,
      '--trace', linux, '--trace-ops', TRACE_RUN.ops], { cwd: workDir, stdio: ['ignore', 'ignore', 'pipe'],
      env: Object.assign({}, process.env, { SDL_AUDIODRIVER: 'dummy' }) });
  } catch (e) {
    check(name, false, `${HEADLESS} failed: ${e.stderr || e.message}`);
    return;
  }
  await tracePageRun(browser, url, workDir, name, script, linux, page, false);
  const held = await serve(BUILD, 0, { hold: { 'pelmark-rest.data': REST_HELD_MS } });
  try {
    await tracePageRun(browser, held.url, workDir, heldName, script, linux, path.join(workDir, 'browser-held.jsonl'), true);
  } finally {
    held.server.close();
    held.server.closeAllConnections();
  }
}

async function tracePageRun(browser, url, workDir, name, script, linux, page, held) {
  const context = await browser.createBrowserContext();
  try {
    const tab = await context.newPage();
    const errors = [];
    pageErrors(tab, errors);
    await tab.evaluateOnNewDocument((run) => sessionStorage.setItem('pelmark-trace-run', JSON.stringify(run)),
      { script, seed: TRACE_RUN.seed, frames: TRACE_RUN.frames, ops: TRACE_RUN.ops });
    const start = Date.now();
    await tab.goto(url + 'pelmark.html?trace-run', { waitUntil: 'load' });
    await tab.bringToFront();
    let bar = null;
    if (held) {
      // The bar over the game while it waits: shown, and the passes stand still.
      bar = await tab.waitForFunction(() => Module.pelmarkRest && Module.pelmarkRest.waiting, { timeout: 60000, polling: 50 })
        .then(() => tab.evaluate(async () => {
          const passes = Module.pelmarkPasses;
          await new Promise((r) => setTimeout(r, 1000));
          const status = document.getElementById('status');
          return { shown: getComputedStyle(status).display !== 'none' && status.querySelector('progress') !== null,
            still: Module.pelmarkPasses === passes && !Module.pelmarkRest.arrived };
        }), () => null);
      if (bar && bar.shown) await shoot(tab, 'rest-held');
    }
    const done = await tab.waitForFunction(() => Module.pelmarkTraceDone === true, { timeout: 600000, polling: 500 })
      .then(() => true, () => false);
    const seconds = (Date.now() - start) / 1000;
    if (!done) {
      check(name, false, `the page's run did not end within ${seconds.toFixed(0)} s ` +
        `(${await tab.evaluate(() => Module.pelmarkPasses)} passes); ${errors.slice(0, 3).join(' | ')}`);
      return;
    }
    const text = await tab.evaluate(() => Module.pelmarkTrace.join(''));
    fs.writeFileSync(page, text);
    let out = '';
    let same = true;
    try {
      out = execFileSync('/usr/bin/python3', [path.join(ROOT, 'tests/windows/compare_traces.py'), linux, page,
        '--names', 'linux', 'browser'], { encoding: 'utf8' });
    } catch (e) {
      same = false;
      out = `${e.stdout || ''}${e.stderr || e.message}`;
      fs.copyFileSync(linux, path.join(SHOTS, 'trace-linux.jsonl'));
      fs.copyFileSync(page, path.join(SHOTS, 'trace-browser.jsonl'));
    }
    if (!held) figures.traceRun = { seconds, frames: TRACE_RUN.frames, same };
    const waited = held ? await tab.evaluate(() => ({ waited: Module.pelmarkRest.waited, arrivedMs: Math.round(Module.pelmarkRest.arrivedMs) })) : null;
    const ok = same && (!held || (bar && bar.shown && bar.still && waited.waited));
    check(name, ok, `${out.trim()} (${TRACE_RUN.frames} passes in the page in ${seconds.toFixed(1)} s)` +
      (held ? `; the progress bar ${JSON.stringify(bar)}, ${JSON.stringify(waited)}` : '') +
      (same ? '' : `; both traces kept in ${SHOTS}`));
    check('(trace run) no errors on the page', errors.length === 0, errors.slice(0, 5).join(' | '));
  } finally {
    await context.close();
  }
}

// What the page is made of (what scripts/build-web.sh makes).
const APP_FILES = ['pelmark.html', 'pelmark.js', 'pelmark.wasm', 'pelmark.data', 'pelmark-rest.data', 'sw.js',
  'pelmark.webmanifest',
  'icon-192.png', 'icon-512.png', 'icon-maskable-512.png', 'apple-touch-icon.png'];

// PELMARK_WEB_ONLY=title-time,trace,... runs only those groups of checks (phone, audio, rates, files,
// offline, firefox are the others), the rest skipped and said so; PELMARK_WEB_TITLE_RUNS=N measures
// the time to the title N times.
const ONLY = process.env.PELMARK_WEB_ONLY ? process.env.PELMARK_WEB_ONLY.split(',') : null;
const TITLE_RUNS = Math.max(1, Number(process.env.PELMARK_WEB_TITLE_RUNS) || 1);
function wanted(name) {
  if (!ONLY || ONLY.includes(name)) return true;
  skip(`the ${name} checks`, 'not in PELMARK_WEB_ONLY');
  return false;
}

async function main() {
  for (const f of APP_FILES) {
    if (!fs.existsSync(path.join(BUILD, f))) throw new Error(`${path.join(BUILD, f)} is missing: run scripts/build-web.sh`);
  }
  fs.mkdirSync(SHOTS, { recursive: true });
  const workDir = fs.mkdtempSync(path.join(os.tmpdir(), 'pelmark-web-test-'));
  const downloads = path.join(workDir, 'downloads');
  fs.mkdirSync(downloads);
  const { server, url } = await serve(BUILD, 0);
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM, headless: true, userDataDir: path.join(workDir, 'chromium'), args: CHROMIUM_ARGS,
  });
  try {
    const cdp = await browser.target().createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });

    if (wanted('title-time')) {
      for (let i = 0; i < TITLE_RUNS; i++) await timeToTitle(browser);
    }
    figures.load.start = loadAvg();
    const rates = wanted('phone') ? await playOnPhone(browser, url) : {};
    if (wanted('trace')) await traceMatchesLinux(browser, url, workDir);
    if (wanted('audio')) await audioResumes(browser, url);
    // The same 60 passes a second on displays of other refresh rates.
    for (const hz of wanted('rates') ? [30, 120] : []) {
      checkRate(`60 passes a second with a ${hz} Hz display`, await rateWithDisplayAt(browser, url, hz));
    }
    if (wanted('files')) await filesOfASession(browser, url, downloads);
    if (wanted('offline')) await installedAndOffline(browser, workDir);
    if (wanted('firefox')) rates.firefoxTitle = await playInFirefox(url, workDir);
    figures.load.end = loadAvg();
    fs.writeFileSync(path.join(SHOTS, 'frame-rate.json'),
      JSON.stringify(Object.assign({ present: PRESENT || 'default' }, rates, { figures }), null, 2) + '\n');
    printFigures();
  } finally {
    await browser.close();
    server.close();
    server.closeAllConnections();
    fs.rmSync(workDir, { recursive: true, force: true });
  }
}

// The run's figures in one place, as benchmarks print them: measurements, not checks.
function printFigures() {
  console.log(`figures (load ${figures.load.start} at the start, ${figures.load.end} at the end):`);
  const t = figures.timeToTitle;
  console.log(`  time to the title over 9 Mbit/s, 150 ms, no cache, gzip: ${t ? (t.ms / 1000).toFixed(2) + ' s' : 'not drawn'}`);
  const runs = figures.titleRuns.filter((ms) => ms !== null).sort((a, b) => a - b);
  if (runs.length > 1) {
    const mid = runs.length >> 1;
    const median = runs.length % 2 ? runs[mid] : (runs[mid - 1] + runs[mid]) / 2;
    console.log(`    median of ${runs.length} runs ${(median / 1000).toFixed(2)} s (${runs.map((ms) => (ms / 1000).toFixed(2)).join(', ')})`);
  }
  console.log('  a pass costs the page, ms (mean / 95th percentile), this machine and CPU 4x slower:');
  for (const [name, f] of Object.entries(figures.scenes)) {
    const c = (r) => r.cost ? `${r.cost.meanMs.toFixed(2)} / ${r.cost.p95Ms.toFixed(2)}` : '-';
    console.log(`    ${name.padEnd(11)} 1x ${c(f.x1).padEnd(13)} 4x ${c(f.x4).padEnd(13)} (main thread CPU ` +
      `${f.x1.mainThreadCpuPct}% / ${f.x4.mainThreadCpuPct}% of wall; load ${f.load})`);
  }
  if (figures.traceRun) {
    console.log(`  trace run: ${figures.traceRun.frames} passes in ${figures.traceRun.seconds.toFixed(1)} s, ` +
      `${figures.traceRun.same ? 'the same as Linux' : 'DIFFERENT from Linux'}`);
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
