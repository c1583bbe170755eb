// Where the page's time goes in play: a game started in a phone-sized Chromium, then 5 s of
// Chromium's sampling profiler as the machine runs it and 5 s with the CPU slowed 4x, each printed
// as the functions' own time, largest first, under the pass's cost over the same 5 s (mean and 95th
// percentile, the main thread's CPU time as a share of wall time) and the machine's load. Function names need a build linked with them:
//   emcmake cmake -S . -B build-web-prof -DCMAKE_EXE_LINKER_FLAGS=--profiling-funcs
//   cmake --build build-web-prof --target pelmark_web_app
//   node tests/web/profile-play.js build-web-prof [--inclusive] [--under NAME]
// --inclusive adds each function's time with what it called (a sample counted once for every
// function on its stack), which shows where a pass's time goes through the scene's own calls;
// --under NAME counts only the samples with a function of that name (a part of it) on their stack.
'use strict';

const puppeteer = require('puppeteer-core');
const { serve } = require('./serve');
const { measureRate, loadAvg } = require('./lib/helpers');
async function metrics(cdp) {
  const m = {};
  for (const { name, value } of (await cdp.send('Performance.getMetrics')).metrics) m[name] = value;
  return m;
}

(async () => {
  const under = process.argv.includes('--under') ? process.argv[process.argv.indexOf('--under') + 1] : null;
  const inclusive = process.argv.includes('--inclusive') || under !== null;
  if (!process.argv[2]) {
    console.error('usage: node tests/web/profile-play.js BUILD_FOLDER [--inclusive]');
    process.exit(2);
  }
  const s = await serve(process.argv[2], 0);
  const b = await puppeteer.launch({
    executablePath: '/usr/bin/chromium', headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'],
  });
  try {
    const p = await b.newPage();
    await p.setViewport({ width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
    await p.goto(s.url + 'pelmark.html?no-offline');
    await p.waitForFunction(() => typeof Module !== 'undefined' && Module.pelmarkPasses > 60 &&
      Module.pelmarkRest && Module.pelmarkRest.arrived, { timeout: 60000 });
    const c = await (await p.$('#canvas')).boundingBox();
    await p.touchscreen.tap(c.x + c.width / 2, c.y + 440 * c.width / 480);
    await p.waitForFunction(() => Module.pelmarkScenes[Module.pelmarkScenes.length - 1].scene === 'CGameScene',
      { timeout: 20000 });
    // Into the game, past the countdown, with the drops falling.
    await p.waitForFunction((n) => Module.pelmarkPasses > n, { timeout: 30000 }, (await p.evaluate(() => Module.pelmarkPasses)) + 480);
    const cdp = await p.createCDPSession();
    await cdp.send('Performance.enable');
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
    for (const rate of [1, 4]) {
      await cdp.send('Emulation.setCPUThrottlingRate', { rate });
      await cdp.send('Profiler.start');
      const m0 = await metrics(cdp);
      const rated = await measureRate(p, 5000);
      const m1 = await metrics(cdp);
      const { profile } = await cdp.send('Profiler.stop');
      // Each sample's time goes to the function it was in (its own time), summed by name.
      const byNode = new Map();
      profile.samples.forEach((id, i) => byNode.set(id, (byNode.get(id) || 0) + (profile.timeDeltas[i] || 0)));
      const own = new Map();
      let total = 0;
      for (const n of profile.nodes) {
        const t = byNode.get(n.id) || 0;
        total += t;
        const name = n.callFrame.functionName || '(anonymous)';
        own.set(name, (own.get(name) || 0) + t);
      }
      const cpu = Math.round((m1.ThreadTime - m0.ThreadTime) / (m1.Timestamp - m0.Timestamp) * 100);
      console.log(`== CPU ${rate}x: ${(total / 1000).toFixed(0)} ms sampled over 5 s; a pass ` +
        `${rated.cost.meanMs.toFixed(2)} ms mean, ${rated.cost.p95Ms.toFixed(2)} ms 95th percentile ` +
        `(worst ${rated.cost.worstMs.toFixed(2)}), ${rated.passes.toFixed(1)} passes/s; main thread CPU ` +
        `${cpu}% of wall; load ${loadAvg()}`);
      for (const [name, t] of [...own.entries()].sort((x, y) => y[1] - x[1]).slice(0, 22)) {
        console.log(`${(t / total * 100).toFixed(1).padStart(5)}%  ${(t / 1000).toFixed(0).padStart(5)} ms  ${name}`);
      }
      if (inclusive) {
        const parent = new Map();
        const nameOf = new Map();
        for (const n of profile.nodes) {
          nameOf.set(n.id, n.callFrame.functionName || '(anonymous)');
          for (const c of n.children || []) parent.set(c, n.id);
        }
        const withCalls = new Map();
        for (const [id, t] of byNode) {
          const seen = new Set();
          for (let at = id; at !== undefined; at = parent.get(at)) seen.add(nameOf.get(at));
          if (under !== null && ![...seen].some((n) => n.includes(under))) continue;
          for (const name of seen) withCalls.set(name, (withCalls.get(name) || 0) + t);
        }
        console.log(`-- with what they call${under === null ? '' : `, under ${under}`} ` +
          `(ms over the 5 s; ${rated.passes.toFixed(0)} passes a second):`);
        for (const [name, t] of [...withCalls.entries()].filter(([n]) => n.includes('::'))
          .sort((x, y) => y[1] - x[1]).slice(0, 40)) {
          console.log(`${(t / 1000).toFixed(0).padStart(6)} ms  ${name.slice(0, 150)}`);
        }
      }
    }
  } finally {
    await b.close();
    s.server.close();
    s.server.closeAllConnections();
  }
})().catch((e) => {
  console.error(`profile-play: ${e.message}`);
  process.exit(1);
});
