// A phone's first visit over a phone's link, the time to the title measured
// (PELMARK_WEB_TITLE_RUNS=N measures it N times and prints the median).
'use strict';

const { test } = require('node:test');
const h = require('./lib/helpers');
const { serve } = require('./serve');
const { check, BUILD, GAME_H, GAME_W, PAGE, PHONE, PHONE_AGENT } = h;

const run = h.startChromium();
const TITLE_RUNS = Math.max(1, Number(process.env.PELMARK_WEB_TITLE_RUNS) || 1);

// A phone's first visit over a phone's link: Chromium's network emulation (9 Mbit/s down, 3 up, 150 ms
// round trips, no cache) on a page served gzip-compressed as a common static host serves it, in a
// browser context of its own (nothing kept from before). The figure is the time from the navigation
// to the first title picture more than half drawn, as the game's own pixels show it; on the way,
// when each of the page's files had arrived and when the game ran its first pass.
const LINK = { offline: false, latency: 150, downloadThroughput: 9e6 / 8, uploadThroughput: 3e6 / 8 };
async function timeToTitle(t, browser) {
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
              requestAnimationFrame(play);
              return;
            }
          }
        }
        requestAnimationFrame(look);
      }
      // Then the first pass of play: the play scene on and a pass run (the scene's set-up waits for
      // the files it opens, so no pass of it runs before they are in).
      function play() {
        const M = window.Module;
        const scenes = M.pelmarkScenes || [];
        const inPlay = scenes.length > 0 && scenes[scenes.length - 1].scene === 'CGameScene';
        if (inPlay) {
          if (seen.playFrom === undefined) seen.playFrom = M.pelmarkPasses;
          else if (M.pelmarkPasses > seen.playFrom) {
            seen.play = performance.now();
            // From here on, each time play stands still for a file still on its way.
            const rest = M.pelmarkRest;
            seen.waitsInPlay = [];
            if (rest && rest.showWaiting) {
              const show = rest.showWaiting;
              // Called again and again while a pass waits: once a pass is counted.
              rest.showWaiting = () => {
                const pass = M.pelmarkPasses - seen.playFrom, last = seen.waitsInPlay[seen.waitsInPlay.length - 1];
                if (!last || last.pass !== pass) seen.waitsInPlay.push({ ms: Math.round(performance.now()), pass });
                return show();
              };
            }
            return;
          }
        }
        requestAnimationFrame(play);
      }
      requestAnimationFrame(look);
    }, GAME_W, GAME_H);
    const errors = [];
    h.pageErrors(page, errors);
    const start = Date.now();
    await page.goto(url + PAGE, { waitUntil: 'load', timeout: 120000 });
    const drawn = await page.waitForFunction(() => window.pelmarkLook.title, { timeout: 120000, polling: 'raf' })
      .then(() => true, () => false);
    // START tapped as soon as the title shows, as a new player does: the time to the first pass of play.
    let played = false;
    if (drawn) {
      await h.instantTap(page, await h.gamePoint(page, 240, 440));
      played = await page.waitForFunction(() => window.pelmarkLook.play, { timeout: 120000 }).then(() => true, () => false);
    }
    // Play's first seconds (past the countdown, when the music starts): whether play stood still
    // for a file after its first pass (the files its first pass does not open come meanwhile).
    const PLAY_PASSES = 300;
    const playedOn = played && await page.waitForFunction((n) => window.Module.pelmarkPasses >= window.pelmarkLook.playFrom + n,
      { timeout: 120000 }, PLAY_PASSES).then(() => true, () => false);
    const seen = await page.evaluate(() => {
      const files = {};
      for (const e of performance.getEntriesByType('resource')) {
        const name = e.name.split('/').pop().split('?')[0];
        if (/^pelmark(-play|-rest)?\.(js|wasm|data)$/.test(name) && !files[name]) {
          files[name] = { doneMs: Math.round(e.responseEnd), wireKiB: Math.round(e.transferSize / 1024),
            fileKiB: Math.round(e.decodedBodySize / 1024) };
        }
      }
      const nav = performance.getEntriesByType('navigation')[0];
      files['pelmark.html'] = { doneMs: Math.round(nav.responseEnd), wireKiB: Math.round(nav.transferSize / 1024),
        fileKiB: Math.round(nav.decodedBodySize / 1024) };
      return { title: window.pelmarkLook.title, firstPass: window.pelmarkLook.firstPass, play: window.pelmarkLook.play,
        waitsInPlay: window.pelmarkLook.waitsInPlay, files };
    });
    // The offline copy (which fetches every file again) waits for the rest of the files: at the title
    // on a phone's link they have not come yet, and no service worker may share the link.
    const worker = await page.evaluate(async () => ({ rest: !!(Module.pelmarkRest && Module.pelmarkRest.arrived),
      registered: !!(await navigator.serviceWorker.getRegistration()) }));
    await check(t, '(phone\'s link) the offline copy is not made before the rest of the files have come',
      !worker.registered || worker.rest, JSON.stringify(worker));
    const wall = Date.now() - start;
    const files = Object.entries(seen.files).sort((a, b) => a[1].doneMs - b[1].doneMs)
      .map(([f, v]) => `${f} ${v.wireKiB} KiB on the wire (${v.fileKiB} KiB) by ${(v.doneMs / 1000).toFixed(2)} s`);
    const detail = drawn ? `${(seen.title / 1000).toFixed(2)} s to the title drawn (first pass at ` +
      `${(seen.firstPass / 1000).toFixed(2)} s; ${files.join(', ')}); load ${h.loadAvg()}` : `not drawn within ${wall} ms`;
    console.log(`figure time to the title over a phone's link: ${detail}`);
    const playDetail = played ? `${(seen.play / 1000).toFixed(2)} s from opening the page (goal 4.0 s)` : 'play did not start';
    console.log(`figure first play pass over a phone's link, START tapped as the title showed: ${playDetail}`);
    const waitDetail = !playedOn ? `play did not run ${PLAY_PASSES} passes` : seen.waitsInPlay.length === 0 ? 'never' :
      seen.waitsInPlay.map((w) => `at ${(w.ms / 1000).toFixed(2)} s (its pass ${w.pass})`).join(', ');
    console.log(`figure play stood still for a file in its first ${PLAY_PASSES} passes: ${waitDetail}`);
    h.figures.timeToTitle = drawn ? { ms: Math.round(seen.title), firstPassMs: Math.round(seen.firstPass), files: seen.files,
      firstPlayPassMs: played ? Math.round(seen.play) : null, waitsInPlay: playedOn ? seen.waitsInPlay : null,
      link: LINK, load: h.loadAvg() } : null;
    h.figures.titleRuns.push(drawn ? Math.round(seen.title) : null);
    await check(t, 'over a phone\'s link the title is drawn', drawn, drawn ? '' : detail);
    await check(t, '(phone\'s link) START tapped at once leads to play', played, playDetail);
    await check(t, '(phone\'s link) no errors on the page', errors.length === 0, errors.slice(0, 5).join(' | '));
  } finally {
    await context.close();
    server.close();
    server.closeAllConnections();
  }
}

test('over a phone\'s link the title is drawn, and the offline copy waits for the rest of the files', async (t) => {
  if (await h.unsupported(t, 'the time to the title over a phone\'s link', 'cdp')) return;
  for (let i = 0; i < TITLE_RUNS; i++) await timeToTitle(t, run.browser);
});
