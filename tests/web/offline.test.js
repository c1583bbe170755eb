// The page as an app: its manifest and icons; after one visit it starts and plays with no network;
// a new build waits in the background while a game is on and comes in at the title.
'use strict';

const { test } = require('node:test');
const fs = require('fs');
const path = require('path');
const h = require('./lib/helpers');
const { serve } = require('./serve');
const { check, APP_FILES, BUILD, GAME, TITLE } = h;

const run = h.startChromium();

test('the manifest and the icons make the page an installable app', async (t) => {
  const { page, errors } = await h.titlePage(run.browser, run.url);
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
  for (const [field, want] of FIELDS) await check(t, `the manifest's ${field} is ${want}`, m[field] === want, String(m[field]));
  await check(t, 'the manifest has theme and background colours', /^#[0-9a-f]{6}$/i.test(m.theme_color || '') &&
    /^#[0-9a-f]{6}$/i.test(m.background_color || ''), `${m.theme_color} ${m.background_color}`);
  const has = (sizes, purpose) => app.icons.some((i) => i.sizes === sizes && i.real === sizes && i.purpose.split(' ').includes(purpose));
  await check(t, 'the manifest\'s icons are 192 and 512 px and a maskable one, each its stated size',
    has('192x192', 'any') && has('512x512', 'any') && has('512x512', 'maskable'), JSON.stringify(app.icons));
  await check(t, 'the page has a 180-px apple-touch-icon', app.touchIcon === '180x180', app.touchIcon);

  await h.noErrors(t, page, errors);
});

// A copy of the build (a new build can be made in it without touching the real one) served, and
// one visit made, which installs the offline copy.
async function installedCopy(name) {
  const copy = path.join(run.workDir, name);
  for (const f of APP_FILES) {
    fs.mkdirSync(path.dirname(path.join(copy, f)), { recursive: true });
    fs.copyFileSync(path.join(BUILD, f), path.join(copy, f));
  }
  const served = await serve(copy, 0);
  const page = await h.phonePage(run.browser);
  const errors = [];
  h.pageErrors(page, errors);
  await page.goto(served.url + 'pelmark.html', { waitUntil: 'load' });
  await h.waitForGame(page);
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller) {
      await new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', r, { once: true }));
    }
  });
  await h.waitForScreen(page, 'update-title', (st) => st.nonBlack > 0.5, 30000);
  // A new build: another version of the worker.
  const sw = path.join(copy, 'sw.js');
  const html = path.join(copy, 'pelmark.html');
  const newBuild = () => {
    fs.writeFileSync(sw, fs.readFileSync(sw, 'utf8').replace(/const VERSION = '([^']*)'/, "const VERSION = '$1-next'"));
    fs.writeFileSync(html, fs.readFileSync(html, 'utf8').replace('<head>', '<head>\n<meta name="pelmark-build" content="next">'));
  };
  return { page, errors, server: served.server, newBuild };
}

// START tapped just as a new build becomes ready: the title's fade-out after START is still the
// title, and the update must not take the tap away by reloading the page then.
test('an update that becomes ready as START is tapped waits for the game', async (t) => {
  const { page, errors, server, newBuild } = await installedCopy('app-start');
  try {
    await h.waitPasses(page, 30);
    newBuild();
    await page.evaluate(() => { window.pelmarkSamePage = true; });
    const t0 = Date.now();
    await h.instantTap(page, await h.gamePoint(page, 240, 440));
    const update = page.evaluate(() => Module.pelmarkServiceWorker.update().then(() => true));
    const started = await h.waitScene(page, GAME, 10000);
    const startedMs = Date.now() - t0;
    const ready = await update.then(() => page.waitForFunction(() => Module.pelmarkUpdateReady === true, { timeout: 30000 }))
      .then(() => true, () => false);
    const readyMs = Date.now() - t0;
    await h.waitPasses(page, 120).catch(() => {});
    const kept = await page.evaluate(() => ({ same: window.pelmarkSamePage === true, scene: Module.pelmarkScenes.slice(-1)[0].scene }));
    await check(t, 'the tap started the game and the page was not reloaded', ready && started && kept.same && kept.scene !== TITLE,
      JSON.stringify({ started, startedMs, ready, readyMs, kept }));
    await h.noErrors(t, page, errors);
  } finally {
    await h.stopServer(server);
  }
});

// A visit after a new build was put up: the page comes from the same build as the code it runs
// (the one installed), and the new build comes in as a whole, page and code, at the idle title.
test('a page and its code always come from one build', async (t) => {
  const { page, errors, server, newBuild } = await installedCopy('app-build');
  try {
    newBuild();
    await page.reload({ waitUntil: 'load' });
    await h.waitForGame(page);
    const first = await page.evaluate(() => ({ marked: !!document.querySelector('meta[name=pelmark-build]'),
      controlled: !!navigator.serviceWorker.controller }));
    await check(t, 'the visit after a new build is put up is the installed build\'s page', first.controlled && !first.marked,
      JSON.stringify(first));
    const reloaded = await page.waitForNavigation({ waitUntil: 'load', timeout: 30000 }).then(() => true, () => false);
    await h.waitForGame(page).catch(() => {});
    const then = await page.evaluate(async () => ({ marked: !!document.querySelector('meta[name=pelmark-build]'),
      caches: (await caches.keys()).filter((k) => k.startsWith('pelmark-')) })).catch((e) => ({ error: e.message }));
    await check(t, 'at the idle title the new build comes in, its page with its code', reloaded && then.marked &&
      then.caches && then.caches.length === 1 && /-next$/.test(then.caches[0]), JSON.stringify({ reloaded, then }));
    await h.noErrors(t, page, errors);
  } finally {
    await h.stopServer(server);
  }
});

// Runs on a copy of the build, so the new build can be made without touching the real one.
test('one visit keeps the game for offline play; an update waits for the title', async (t) => {
  if (await h.unsupported(t, 'offline play', 'offline', 'cdp')) return;
  const copy = path.join(run.workDir, 'app');
  for (const f of APP_FILES) {
    fs.mkdirSync(path.dirname(path.join(copy, f)), { recursive: true });
    fs.copyFileSync(path.join(BUILD, f), path.join(copy, f));
  }
  const first = await serve(copy, 0);
  const { port, url } = first;
  let server = first.server;
  const page = await h.phonePage(run.browser);
  try {
    await page.goto(url + 'pelmark.html', { waitUntil: 'load' });
    await h.waitForGame(page);
    // One visit installs the offline copy.
    const version = await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller) {
        await new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', r, { once: true }));
      }
      const names = (await caches.keys()).filter((k) => k.startsWith('pelmark-'));
      const kept = names.length ? (await (await caches.open(names[0])).keys()).map((r) => r.url.split('/').pop()) : [];
      return { names, kept: kept.filter((n) => n.endsWith('.wasm')) };
    });
    await check(t, 'the first visit keeps the game for offline play', version.names.length === 1, version.names.join(' '));
    // This engine has WebAssembly's SIMD: the code built without it is not kept.
    await check(t, 'the offline copy keeps only the code this engine runs', version.kept.join() === 'pelmark.wasm',
      version.kept.join(', '));

    // No network at all: the server is gone, and the page and its worker are told they are offline.
    await h.stopServer(server);
    await page.setOfflineMode(true);
    const worker = await run.browser.waitForTarget((target) => target.type() === 'service_worker' && target.url().startsWith(url), { timeout: 5000 });
    const workerSession = await worker.createCDPSession();
    await workerSession.send('Network.enable').catch(() => {});
    await workerSession.send('Network.emulateNetworkConditions',
      { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 }).catch(() => {});
    await page.reload({ waitUntil: 'load' });
    await h.waitForGame(page);
    const offTitle = await h.waitForScreen(page, 'offline-title', (s) => s.nonBlack > 0.5, 30000);
    await check(t, 'with no network a second visit reaches the title', offTitle);
    await h.waitPasses(page, 30);
    await h.instantTap(page, await h.gamePoint(page, 240, 440));
    const offCountdown = await h.waitForScreen(page, 'offline-countdown', (s) => s.blue > 0.5 && s.countDigit > 400, 10000, 100);
    const offPlay = offCountdown && await h.waitForScreen(page, 'offline-play', (s) => s.blue > 0.5 && s.countDigit === 0, 10000, 100);
    await check(t, 'with no network a game starts and plays', offPlay && await h.waitScene(page, GAME, 1000));

    // A new build comes while the game (or its result, on a slow machine) is on: it waits, says so, and
    // comes in at the title.
    const sw = path.join(copy, 'sw.js');
    fs.writeFileSync(sw, fs.readFileSync(sw, 'utf8').replace(/const VERSION = '([^']*)'/, "const VERSION = '$1-next'"));
    ({ server } = await serve(copy, port));
    await page.setOfflineMode(false);
    await workerSession.send('Network.emulateNetworkConditions',
      { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 }).catch(() => {});
    await page.evaluate(() => { window.pelmarkSamePage = true; return Module.pelmarkServiceWorker.update(); });
    const ready = await page.waitForFunction(() => Module.pelmarkUpdateReady === true, { timeout: 20000 }).then(() => true, () => false);
    const shown = ready && await page.evaluate(() => getComputedStyle(document.getElementById('update')).display !== 'none');
    await h.waitPasses(page, 60);
    const during = await page.evaluate(() => ({ same: window.pelmarkSamePage === true, scene: Module.pelmarkScenes.slice(-1)[0].scene }));
    await check(t, 'an update found during a game waits, and the page says it is ready', ready && shown && during.same && during.scene !== TITLE,
      JSON.stringify({ ready, shown, during }));
    const over = await page.evaluate(() => {
      const a = document.getElementById('update').getBoundingClientRect();
      const c = document.getElementById('canvas').getBoundingClientRect();
      return { overlaps: a.left < c.right && c.left < a.right && a.top < c.bottom && c.top < a.bottom,
        notice: [a.left, a.top, a.right, a.bottom].map(Math.round), picture: [c.left, c.top, c.right, c.bottom].map(Math.round) };
    });
    await check(t, 'the update notice does not cover the picture in a game', shown && !over.overlaps, JSON.stringify(over));
    // Escape once play is on (the countdown lets it pass), and the title idle a while brings it in.
    await h.waitForScreen(page, 'update-play', (st) => st.blue > 0.5 && st.countDigit === 0, 15000, 100);
    await h.pressKey(page, 'Escape');
    const atTitle = await h.waitScene(page, TITLE, 8000);
    const reloaded = await page.waitForFunction(() => window.pelmarkSamePage !== true && typeof Module !== 'undefined' &&
      Module.pelmarkPasses > 0, { timeout: 30000 }).then(() => true, () => false);
    await check(t, 'back at the title, once it is idle, the page reloads into the update', atTitle && reloaded,
      JSON.stringify({ atTitle, reloaded }));
    const after = await page.evaluate(async () => ({
      same: window.pelmarkSamePage === true,
      caches: (await caches.keys()).filter((k) => k.startsWith('pelmark-')),
    })).catch((e) => ({ error: e.message }));
    await check(t, 'at the title the update comes in (the old copy removed)',
      after.same === false && after.caches && after.caches.length === 1 && /-next$/.test(after.caches[0]), JSON.stringify(after));
  } finally {
    await page.close();
    server.close();
    server.closeAllConnections();
  }
});
