// The page as an app: its manifest and icons; after one visit it starts and plays with no network;
// a new build waits in the background while a game is on and comes in at the title.
'use strict';

const { test } = require('node:test');
const fs = require('fs');
const path = require('path');
const h = require('./lib/helpers');
const { serve } = require('./serve');
const { check, APP_FILES, BUILD, GAME } = h;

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

// Runs on a copy of the build, so the new build can be made without touching the real one.
test('one visit keeps the game for offline play; an update waits for the title', async (t) => {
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
      return (await caches.keys()).filter((k) => k.startsWith('pelmark-'));
    });
    await check(t, 'the first visit keeps the game for offline play', version.length === 1, version.join(' '));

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
    await h.waitPasses(page, 60);
    const during = await page.evaluate(() => ({ same: window.pelmarkSamePage === true, scene: Module.pelmarkScenes.slice(-1)[0].scene }));
    await check(t, 'an update found during a game waits, and the page says it is ready', ready && shown && during.same && during.scene === GAME,
      JSON.stringify({ ready, shown, during }));
    await Promise.all([
      page.waitForNavigation({ waitUntil: 'load', timeout: 20000 }),
      h.pressKey(page, 'Escape'),
    ]).catch(() => {});
    await h.waitForGame(page).catch(() => {});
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
