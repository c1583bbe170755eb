// What play's pass costs the page, without a profiler's own weight, on the same game every time: a
// replay (pelmark-headless --record) watched in a phone-sized Chromium, once as the machine runs it
// and once with the CPU slowed 4x, each printed as the mean, 95th percentile and worst of the pass's
// cost over the play scene's passes, beside the machine's load. For comparing two builds: run them
// in turn, on the same machine, more than once.
//   build/src/pelmark-headless --input tests/game/whole_game.input --frames 4000 --seed 5 --record R
//   node tests/web/pass-cost.js BUILD_FOLDER R [rates=1,4]
'use strict';

const fs = require('fs');
const puppeteer = require('puppeteer-core');
const { serve } = require('./serve');
const { loadAvg } = require('./lib/helpers');

// Every pass's cost while the replay plays, read from the page's ring of the last 1024 often
// enough that none is missed; each pass is given the scene it ran in.
async function watch(page, cdp, url, replay, rate) {
  await page.goto(url + 'pelmark.html?no-offline');
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.pelmarkPasses > 30, { timeout: 60000 });
  await page.evaluate((text) => {
    sessionStorage.setItem('pelmark-watch', text);
    location.href = `${location.pathname}?watch&no-offline`;
  }, replay);
  await page.waitForFunction(() => /[?&]watch/.test(location.search) && typeof Module !== 'undefined' &&
    Module.pelmarkPasses > 0, { timeout: 60000 });
  await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  const end = Number(/# end (\d+)/.exec(replay)[1]);
  const costs = new Map();
  let scenes = [];
  for (;;) {
    const got = await page.evaluate((from) => {
      const ring = Module.pelmarkPassMs, p1 = Module.pelmarkPasses || 0, out = [];
      if (ring) for (let p = Math.max(from + 1, p1 - ring.length + 1); p <= p1; p++) out.push([p, ring[p % ring.length]]);
      return { out, p1, scenes: Module.pelmarkScenes || [], watching: /[?&]watch/.test(location.search) };
    }, costs.size === 0 ? 0 : Math.max(...costs.keys()));
    for (const [p, c] of got.out) costs.set(p, c);
    scenes = got.scenes;
    if (got.p1 >= end - 5 || !got.watching) break;
    await new Promise((r) => setTimeout(r, 250));
  }
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  const sceneAt = (p) => {
    let s = '';
    for (const r of scenes) if (r.from <= p) s = r.scene;
    return s;
  };
  const play = [...costs.entries()].filter(([p]) => sceneAt(p) === 'CGameScene').map(([, c]) => c).sort((a, b) => a - b);
  return { play, passes: costs.size };
}

(async () => {
  if (process.argv.length < 4) {
    console.error('usage: node tests/web/pass-cost.js BUILD_FOLDER REPLAY [rates=1,4]');
    process.exit(2);
  }
  const replay = fs.readFileSync(process.argv[3], 'utf8');
  const rates = (process.argv[4] || '1,4').split(',').map(Number);
  const s = await serve(process.argv[2], 0);
  const b = await puppeteer.launch({
    executablePath: '/usr/bin/chromium', headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'],
  });
  try {
    const page = await b.newPage();
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
    const cdp = await page.createCDPSession();
    for (const rate of rates) {
      const load = loadAvg();
      const { play, passes } = await watch(page, cdp, s.url, replay, rate);
      if (play.length === 0) throw new Error(`no pass of play seen in ${passes} passes`);
      const mean = play.reduce((a, c) => a + c, 0) / play.length;
      const p95 = play[Math.min(play.length - 1, Math.floor(play.length * 0.95))];
      console.log(`${rate}x: play's pass ${mean.toFixed(2)} ms mean, ${p95.toFixed(2)} ms 95th percentile ` +
        `(worst ${play[play.length - 1].toFixed(2)}) over ${play.length} passes; load ${load} -> ${loadAvg()}`);
    }
  } finally {
    await b.close();
    s.server.close();
    s.server.closeAllConnections();
  }
})().catch((e) => {
  console.error(`pass-cost: ${e.message}`);
  process.exit(1);
});
