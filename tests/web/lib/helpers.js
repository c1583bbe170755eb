// What the browser tests share: the build and the browsers, a page opened at a known state, the
// game's passes and scenes, the page's keys and taps, looks at the picture, sound, and the figures
// measured on the way (kept in <build>/screenshots/frame-rate.json). Each test file (one a concern,
// run by node's own test runner: scripts/test-web.sh) opens its own browser with startChromium().
// Needs Debian's chromium (and firefox-esr) and `npm ci` in tests/web (scripts/test-web.sh does
// both). PELMARK_HEADLESS names the native runner for the trace and replay checks (default
// build/src/pelmark-headless).
'use strict';

const assert = require('node:assert/strict');
const { before, after } = require('node:test');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { serve } = require('../serve');
const webkit = require('./webkit');

const ROOT = path.join(__dirname, '../../..');
const BUILD = path.resolve(process.env.PELMARK_WEB_BUILD || path.join(ROOT, 'build-web'));
const SHOTS = path.join(BUILD, 'screenshots');
const CHROMIUM = process.env.PELMARK_CHROMIUM || '/usr/bin/chromium';
const FIREFOX = process.env.PELMARK_FIREFOX || '/usr/bin/firefox-esr';
const HEADLESS = process.env.PELMARK_HEADLESS || path.join(ROOT, 'build/src/pelmark-headless');
// The engine the tests drive: Chromium (over CDP, the default) or WebKit (WebKitGTK over WebDriver,
// lib/webkit.js). Every test file runs in either; a check the engine cannot make is skipped with the
// reason (unsupported()).
const ENGINE = process.env.PELMARK_WEB_ENGINE || 'chromium';
if (!['chromium', 'webkit'].includes(ENGINE)) throw new Error(`PELMARK_WEB_ENGINE=${ENGINE}: chromium or webkit`);
const IN_WEBKIT = ENGINE === 'webkit';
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

// ---- checks: each a subtest of its own, so a failed one is reported and the test goes on ----
async function check(t, name, ok, detail) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
  await t.test(name, () => assert.ok(ok, detail || name));
  return ok;
}
async function skip(t, name, why) {
  console.log(`skip ${name}: ${why}`);
  await t.test(name, { skip: why }, () => {});
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Skips `name` when this engine's driver cannot do what it needs: `needs` is a list of what the
// check uses (the keys below). Returns true when skipped.
const WEBKIT_LACKS = {
  'cdp': 'its WebDriver speaks no CDP (network and CPU emulation, the page\'s metrics, the service worker\'s target)',
  'before-load': 'its WebDriver runs no script before the page\'s own',
  'no-js': 'its WebDriver cannot turn JavaScript off for a page',
  'offline': 'its WebDriver cannot take a page offline',
  'file-chooser': 'its WebDriver cannot pick a file for a page\'s file input',
  'downloads': 'its WebDriver cannot choose where downloads go',
};
async function unsupported(t, name, ...needs) {
  if (!IN_WEBKIT) return false;
  const lacked = needs.filter((n) => WEBKIT_LACKS[n]);
  if (lacked.length === 0) return false;
  await skip(t, `(WebKit) ${name}`, lacked.map((n) => WEBKIT_LACKS[n]).join('; '));
  return true;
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
  if (IN_WEBKIT) return Object.assign(await measureRate(page, ms), { mainThreadCpuPct: null });
  const cdp = await cdpOf(page);
  const m0 = await metrics(cdp);
  const rate = await measureRate(page, ms);
  const m1 = await metrics(cdp);
  const thread = m1.ThreadTime !== undefined ? 'ThreadTime' : 'TaskDuration';
  rate.mainThreadCpuPct = Math.round((m1[thread] - m0[thread]) / (m1.Timestamp - m0.Timestamp) * 100);
  return rate;
}

// The figures of this file's run, printed at its end and merged into
// <build>/screenshots/frame-rate.json (each file adds what it measured).
const figures = { load: {}, scenes: {}, titleRuns: [] };

// What a scene's pass costs the page (mean and 95th percentile, ms), as this machine runs it and
// with the CPU slowed down 4 times (CDP's CPU throttling: a phone's processor, roughly). Returns
// the unthrottled rate, for the rate checks.
async function measureScene(page, name) {
  const one = await measureWithCpu(page, 5000);
  if (IN_WEBKIT) {
    // No CPU throttling over WebDriver: the cost as this machine runs it.
    const cost = one.cost ? `${one.cost.meanMs.toFixed(2)} / ${one.cost.p95Ms.toFixed(2)} ms` : 'not measured';
    console.log(`figure (WebKit) ${name}: a pass costs the page ${cost} (mean / 95th percentile); load ${loadAvg()}`);
    figures.scenes[`webkit ${name}`] = { x1: one, x4: null, load: loadAvg() };
    return one;
  }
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
async function checkRate(t, name, rate) {
  const detail = describeRate(rate);
  if (rate.passes > 66) return check(t, name, false, detail + ' (faster than the game)');
  if (rate.shown < MIN_SHOWN_FOR_RATE) return skip(t, name, detail + ' (the browser shows too few frames here)');
  return check(t, name, rate.passes >= 50, detail);
}

// Every scene should show a frame for each of its 60 passes a second; a little below allows for the
// odd frame a busy machine drops. How many frames a shared machine lets a software-rendered browser
// show is a measurement, not a fault of the game: the figure is reported against the target, and
// only fails the test when PELMARK_WEB_REQUIRE_SHOWN=1 asks (a quiet machine kept for measuring).
const MIN_SHOWN = 58;
const REQUIRE_SHOWN = process.env.PELMARK_WEB_REQUIRE_SHOWN === '1';
async function checkShown(t, name, rate) {
  const met = rate.shown >= MIN_SHOWN;
  if (REQUIRE_SHOWN) return check(t, name, met, describeRate(rate));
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
// an analyser on SDL's audio node; -1 without an audio device. The wait ends as soon as sound
// comes: the long default is for a loaded machine, where a resumed context takes seconds to flow.
async function soundPeak(page, ms = 12000) {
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
  // WebKit keeps its own agent string (a phone's would claim another engine).
  await page.emulate(IN_WEBKIT ? { viewport: PHONE } : { viewport: PHONE, userAgent: PHONE_AGENT });
  return page;
}

// `page`'s WebAssembly made one without SIMD, as Safari's before 16.4, from its next document on: the
// page's feature test (WebAssembly.validate of a module with one SIMD instruction) says no. Chromium
// only (a script before the page's own).
async function hideSimd(page) {
  await page.evaluateOnNewDocument(() => {
    const validate = WebAssembly.validate;
    WebAssembly.validate = (bytes) => !new Uint8Array(bytes).includes(253) && validate(bytes);
  });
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
        // The dark blue rim of the result screen's wide button at the bottom: (16, 44, 92) as the game
        // draws it (WebKit's shot is the canvas' own pixels), a little lighter in a scaled shot.
        if (x >= 90 && x < 390 && y >= 520 && y < 600 && r < 40 && gr < 80 && b > 85) buttonRim++;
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

const describeRuns = (runs) => runs.map((r) => `${r.scene}@${r.from}`).join(' ');

// Stops a server and every connection it holds: the page has no network from then on.
function stopServer(server) {
  return new Promise((resolve) => {
    server.close(() => resolve());
    server.closeAllConnections();
  });
}


// A phone's page with its errors noted, opened at the title with the title drawn: the known state
// each test starts from. `before(page)` runs before the page loads (evaluateOnNewDocument).
async function titlePage(browser, url, { before: prepare, query = '' } = {}) {
  const page = await phonePage(browser);
  const errors = [];
  pageErrors(page, errors);
  if (prepare) await prepare(page);
  const loadStart = Date.now();
  await page.goto(url + PAGE + query, { waitUntil: 'load' });
  await waitForGame(page);
  const loadMs = Date.now() - loadStart;
  const title = await waitForScreen(page, 'title', (s) => s.nonBlack > 0.5, 30000);
  if (!title) throw new Error('the title was not drawn within 30 s');
  return { page, errors, loadMs, title };
}
// The end of a test's page: no errors on it, and closed.
async function noErrors(t, page, errors, what = 'the page') {
  await check(t, `no errors on ${what}`, errors.length === 0, errors.slice(0, 5).join(' | '));
  await page.close();
}

// The page's files (packaging/web/page_files.txt: what scripts/build-web.sh makes).
const APP_FILES = fs.readFileSync(path.join(ROOT, 'packaging/web/page_files.txt'), 'utf8').split('\n')
  .map((l) => l.trim()).filter((l) => l && !l.startsWith('#'));

// Chromium and the build served, for the tests of one file: started before them, stopped after,
// with the figures measured written out. `downloads` is where the browser saves files.
function startChromium() {
  const run = {};
  before(async () => {
    for (const f of APP_FILES) {
      const file = path.join(BUILD, f);
      if (!fs.existsSync(file)) throw new Error(`${file} is missing: run scripts/build-web.sh`);
    }
    fs.mkdirSync(SHOTS, { recursive: true });
    run.workDir = fs.mkdtempSync(path.join(os.tmpdir(), 'pelmark-web-test-'));
    run.downloads = path.join(run.workDir, 'downloads');
    fs.mkdirSync(run.downloads);
    Object.assign(run, await serve(BUILD, 0));
    if (IN_WEBKIT) {
      const lacking = webkit.missing();
      if (lacking) throw new Error(`WebKit: ${lacking}`);
      run.browser = await webkit.launch();
    } else {
      run.browser = await puppeteer.launch({
        executablePath: CHROMIUM, headless: true, userDataDir: path.join(run.workDir, 'chromium'), args: CHROMIUM_ARGS,
      });
      const cdp = await run.browser.target().createCDPSession();
      await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: run.downloads });
    }
    figures.load.start = loadAvg();
  });
  after(async () => {
    figures.load.end = loadAvg();
    writeFigures();
    if (run.browser) await run.browser.close();
    if (run.server) await stopServer(run.server);
    if (run.workDir) fs.rmSync(run.workDir, { recursive: true, force: true });
  });
  return run;
}

// The figures in one place, as benchmarks print them: measurements, not checks.
function writeFigures() {
  const file = path.join(SHOTS, IN_WEBKIT ? 'frame-rate-webkit.json' : 'frame-rate.json');
  let kept = {};
  try {
    kept = JSON.parse(fs.readFileSync(file, 'utf8'));
  } catch {
    kept = {};
  }
  const all = kept.figures || { scenes: {}, titleRuns: [] };
  Object.assign(all.scenes, figures.scenes);
  for (const key of ['timeToTitle', 'traceRun', 'firefoxTitle']) if (figures[key]) all[key] = figures[key];
  if (figures.titleRuns.length) all.titleRuns = figures.titleRuns;
  all.load = figures.load;
  fs.mkdirSync(SHOTS, { recursive: true });
  fs.writeFileSync(file, JSON.stringify({ present: PRESENT || 'default', figures: all }, null, 2) + '\n');
  printFigures();
}

function printFigures() {
  const shown = Object.keys(figures.scenes).length || figures.timeToTitle || figures.traceRun;
  if (!shown) return;
  console.log(`figures (load ${figures.load.start} at the start, ${figures.load.end} at the end):`);
  const t = figures.timeToTitle;
  if (t !== undefined) {
    const seconds = t ? `${(t.ms / 1000).toFixed(2)} s` : 'not drawn';
    console.log(`  time to the title over 9 Mbit/s, 150 ms, no cache, gzip: ${seconds}`);
    if (t && t.firstPlayPassMs) {
      console.log(`  first play pass, START tapped as the title showed: ${(t.firstPlayPassMs / 1000).toFixed(2)} s`);
    }
  }
  const runs = figures.titleRuns.filter((ms) => ms !== null).sort((a, b) => a - b);
  if (runs.length > 1) {
    const mid = runs.length >> 1;
    const median = runs.length % 2 ? runs[mid] : (runs[mid - 1] + runs[mid]) / 2;
    console.log(`    median of ${runs.length} runs ${(median / 1000).toFixed(2)} s ` +
      `(${runs.map((ms) => (ms / 1000).toFixed(2)).join(', ')})`);
  }
  if (Object.keys(figures.scenes).length) {
    console.log('  a pass costs the page, ms (mean / 95th percentile), this machine and CPU 4x slower:');
  }
  for (const [name, f] of Object.entries(figures.scenes)) {
    const c = (r) => r.cost ? `${r.cost.meanMs.toFixed(2)} / ${r.cost.p95Ms.toFixed(2)}` : '-';
    if (!f.x4) {
      console.log(`    ${name.padEnd(11)} 1x ${c(f.x1).padEnd(13)} (no CPU throttling here; load ${f.load})`);
      continue;
    }
    console.log(`    ${name.padEnd(11)} 1x ${c(f.x1).padEnd(13)} 4x ${c(f.x4).padEnd(13)} (main thread CPU ` +
      `${f.x1.mainThreadCpuPct}% / ${f.x4.mainThreadCpuPct}% of wall; load ${f.load})`);
  }
  if (figures.traceRun) {
    console.log(`  trace run: ${figures.traceRun.frames} passes in ${figures.traceRun.seconds.toFixed(1)} s, ` +
      `${figures.traceRun.same ? 'the same as Linux' : 'DIFFERENT from Linux'}`);
  }
}

module.exports = {
  ENGINE, IN_WEBKIT, unsupported,
  ROOT, BUILD, SHOTS, FIREFOX, HEADLESS, PHONE, PHONE_AGENT, DESKTOP, GAME_W, GAME_H, TITLE, GAME, ROOM, RESULT,
  PAGE, PRESENT, MIN_SHOWN, APP_FILES, figures,
  check, skip, sleep, checkRate, checkShown, describeRate, measureRate, measureScene, loadAvg,
  soundPeak, soundStops, waitForGame, passes, waitPasses, sceneNow, waitScene, pressKey, box, gamePoint,
  instantTap, openKeys, touchKey, shoot, waitForScreen, roomMarker, markerRow, pageErrors, phonePage, hideSimd,
  waitForDownload, analyse, readTrace, describeRuns, stopServer, titlePage, noErrors, startChromium,
};
