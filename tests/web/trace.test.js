// The page plays whole scripted games and hands back their traces, which must equal the Linux
// build's byte for byte.
'use strict';

const { test } = require('node:test');
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const h = require('./lib/helpers');
const { serve } = require('./serve');
const { check, BUILD, HEADLESS, ROOT, SHOTS } = h;

const run = h.startChromium();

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
// The same run again with pelmark-play.data (what play opens) held back by the server: the play
// scene's set-up waits where it opens its first file, with the page's progress bar shown, no pass
// runs meanwhile, and the trace is still the Linux build's.
const REST_HELD_MS = 4000;
async function traceMatchesLinux(t, browser, url, workDir) {
  const name = 'the page\'s trace of a whole game is the Linux build\'s';
  const heldName = 'with the play scene\'s files held back, the game waits for them and its trace is the Linux build\'s';
  if (!fs.existsSync(HEADLESS)) {
    await check(t, name, false, `${HEADLESS} is not built (scripts/test-web.sh builds it)`);
    return;
  }
  const script = TRACE_RUN.inputs.map((f) => fs.readFileSync(path.join(ROOT, f), 'utf8')).join('');
  const linux = await linuxTrace(t, name, workDir, script, TRACE_RUN.frames, 'linux.jsonl');
  if (!linux) return;
  const page = path.join(workDir, 'browser.jsonl');
  await tracePageRun(t, browser, url, workDir, name, script, linux, page, false);
  const held = await serve(BUILD, 0, { hold: { 'pelmark-play.data': REST_HELD_MS } });
  try {
    await tracePageRun(t, browser, held.url, workDir, heldName, script, linux, path.join(workDir, 'browser-held.jsonl'), true);
  } finally {
    held.server.close();
    held.server.closeAllConnections();
  }
}

// pelmark-headless's trace of `script` for `frames` passes, in workDir/`file`; null (said) if it fails.
async function linuxTrace(t, name, workDir, script, frames, file, seed = TRACE_RUN.seed) {
  const input = path.join(workDir, `${file}.input`);
  const linux = path.join(workDir, file);
  fs.writeFileSync(input, script);
  try {
    execFileSync(HEADLESS, ['--frames', String(frames), '--seed', String(seed), '--input', input,
      '--trace', linux, '--trace-ops', TRACE_RUN.ops], { cwd: workDir, stdio: ['ignore', 'ignore', 'pipe'],
      env: Object.assign({}, process.env, { SDL_AUDIODRIVER: 'dummy' }) });
  } catch (e) {
    await check(t, name, false, `${HEADLESS} failed: ${e.stderr || e.message}`);
    return null;
  }
  return linux;
}

// `short`: { frames, prepare(tab), seed, during(tab) } for a run of its own (not the whole game, its
// figures not kept): prepare before the page is opened, during once it runs.
async function tracePageRun(t, browser, url, workDir, name, script, linux, page, held, short = null) {
  // A browser context of its own where the engine has them; WebKit's one window otherwise.
  const context = h.IN_WEBKIT ? null : await browser.createBrowserContext();
  try {
    const tab = await (context || browser).newPage();
    const errors = [];
    h.pageErrors(tab, errors);
    const frames = short ? short.frames : TRACE_RUN.frames;
    const traceRun = { script, seed: short && short.seed !== undefined ? short.seed : TRACE_RUN.seed, frames, ops: TRACE_RUN.ops };
    if (short) await short.prepare(tab);
    if (h.IN_WEBKIT) {
      // No script before the page's own there: the run is put in the tab's session storage first,
      // from the page asked for a run it has not got (it says so and starts no game).
      await tab.goto(url + 'pelmark.html?trace-run');
      await tab.evaluate((run) => sessionStorage.setItem('pelmark-trace-run', JSON.stringify(run)), traceRun);
    } else {
      await tab.evaluateOnNewDocument((run) => sessionStorage.setItem('pelmark-trace-run', JSON.stringify(run)), traceRun);
    }
    const start = Date.now();
    await tab.goto(url + 'pelmark.html?trace-run', { waitUntil: 'load' });
    if (!h.IN_WEBKIT) await tab.bringToFront();
    if (short && short.during) await short.during(tab);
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
      if (bar && bar.shown) await h.shoot(tab, 'rest-held');
    }
    const done = await tab.waitForFunction(() => Module.pelmarkTraceDone === true, { timeout: 600000, polling: 500 })
      .then(() => true, () => false);
    const seconds = (Date.now() - start) / 1000;
    if (!done) {
      await check(t, name, false, `the page's run did not end within ${seconds.toFixed(0)} s ` +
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
    if (!held && !short) h.figures.traceRun = { seconds, frames, same };
    const waited = held ? await tab.evaluate(() => ({
      waited: Module.pelmarkRest.waited, arrivedMs: Math.round(Module.pelmarkRest.arrivedMs) })) : null;
    const ok = same && (!held || (bar && bar.shown && bar.still && waited.waited));
    await check(t, name, ok, `${out.trim()} (${frames} passes in the page in ${seconds.toFixed(1)} s)` +
      (held ? `; the progress bar ${JSON.stringify(bar)}, ${JSON.stringify(waited)}` : '') +
      (same ? '' : `; both traces kept in ${SHOTS}`));
    await check(t, '(trace run) no errors on the page', errors.length === 0, errors.slice(0, 5).join(' | '));
  } finally {
    if (context) await context.close();
  }
}

test('the page\'s trace of a whole game is the Linux build\'s, also with the play scene\'s files held back', async (t) => {
  // WebKitGTK 2.50's web process dies a few seconds into the run, its passes back to back (not so
  // with the game paced, as players have it: the phone test plays a whole game there).
  if (h.IN_WEBKIT && process.env.PELMARK_WEB_WEBKIT_TRACE !== '1') {
    await h.skip(t, '(WebKit) the whole-game trace', 'WebKitGTK\'s web process crashes in the unpaced run ' +
      '(PELMARK_WEB_WEBKIT_TRACE=1 runs it)');
    return;
  }
  await traceMatchesLinux(t, run.browser, run.url, run.workDir);
});

// A mission cleared before the celebration's movie has come: pelmark-play.data sends it last, and
// the server holds it back until the game stands still for it. The game opens it where a clear first
// plays it, so play runs on to that pass (were it opened at play's set-up, the game would wait there,
// and the movie would never be sent), waits there with the page's progress bar, and goes on once it
// has come: the trace is the Linux build's.
const CLEAR_RUN = { input: 'tests/scores/clear_one_1.input', seed: 7, frames: 2400 };
test('a mission cleared before the celebration\'s movie has come waits for it where it is first played', async (t) => {
  if (h.IN_WEBKIT && process.env.PELMARK_WEB_WEBKIT_TRACE !== '1') {
    await h.skip(t, '(WebKit) the cleared mission\'s trace', 'WebKitGTK\'s web process crashes in the unpaced run ' +
      '(PELMARK_WEB_WEBKIT_TRACE=1 runs it)');
    return;
  }
  const name = 'with the celebration\'s movie late, the trace of a cleared mission is the Linux build\'s';
  if (!fs.existsSync(HEADLESS)) {
    await check(t, name, false, `${HEADLESS} is not built (scripts/test-web.sh builds it)`);
    return;
  }
  const script = fs.readFileSync(path.join(ROOT, CLEAR_RUN.input), 'utf8');
  const linux = await linuxTrace(t, name, run.workDir, script, CLEAR_RUN.frames, 'linux-clear.jsonl', CLEAR_RUN.seed);
  if (!linux) return;
  const clear = fs.readFileSync(linux, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line))
    .find((f) => f.events.some((e) => e.op === 'movie' && e.file === 'pic/movie2.gif' && e.action === 'play'));
  if (!clear) {
    await check(t, name, false, `${CLEAR_RUN.input} clears no mission within ${CLEAR_RUN.frames} passes`);
    return;
  }
  // The package: a 4-byte length, that much JSON ([{name, start, size}]), then the files.
  const pack = fs.readFileSync(path.join(BUILD, 'pelmark-play.data'));
  const headLength = pack.readUInt32LE(0);
  const movie = JSON.parse(pack.subarray(4, 4 + headLength).toString('utf8')).find((e) => e.name === 'pic/movie2.gif');
  let release = () => {};
  const released = new Promise((resolve) => { release = resolve; });
  const served = await serve(BUILD, 0, { hold: { 'pelmark-play.data': { after: 4 + headLength + movie.start, until: released } } });
  const prepare = async (tab) => {
    // The passes at which the game stands still for a file (showWaiting is called again and again
    // while one waits).
    await tab.evaluateOnNewDocument(() => {
      const waits = window.pelmarkWaits = [];
      const hook = setInterval(() => {
        const M = window.Module, rest = M && M.pelmarkRest;
        if (!rest || !rest.showWaiting) return;
        clearInterval(hook);
        const show = rest.showWaiting;
        rest.showWaiting = () => {
          if (waits[waits.length - 1] !== M.pelmarkPasses) waits.push(M.pelmarkPasses);
          return show();
        };
      }, 1);
    });
  };
  const during = async (tab) => {
    const stood = await tab.waitForFunction((pass) => window.pelmarkWaits.some((p) => p >= pass - 1),
      { timeout: 120000, polling: 50 }, clear.frame).then(() => true, () => false);
    const seen = await tab.evaluate(async () => {
      const passes = Module.pelmarkPasses;
      await new Promise((r) => setTimeout(r, 500));
      const status = document.getElementById('status');
      return { waits: window.pelmarkWaits.slice(), passes, still: Module.pelmarkPasses === passes,
        bar: getComputedStyle(status).display !== 'none' };
    });
    release();
    const atClear = seen.waits.some((p) => Math.abs(p - clear.frame) <= 1);
    await check(t, 'play runs on to the clear without the celebration\'s movie, and stands still there for it',
      stood && atClear && seen.still && seen.bar, JSON.stringify(Object.assign({ clearPass: clear.frame }, seen)));
  };
  try {
    await tracePageRun(t, run.browser, served.url, run.workDir, name, script, linux,
      path.join(run.workDir, 'browser-clear.jsonl'), false, { frames: CLEAR_RUN.frames, seed: CLEAR_RUN.seed, prepare, during });
  } finally {
    release();
    served.server.close();
    served.server.closeAllConnections();
  }
});

// A WebAssembly without SIMD (Safari before 16.4; here the page's feature test is told so) is
// given the game built without it, which plays the same game: the title, a game started and a dozen
// shots, the Linux build's trace pass for pass. The code it must not fetch is not fetched.
const SCALAR_FRAMES = 700;
test('without SIMD the page runs the code built without it, and its trace is the Linux build\'s', async (t) => {
  if (await h.unsupported(t, 'the code without SIMD', 'before-load')) return;
  const name = 'without SIMD the page\'s trace of a title and a game is the Linux build\'s';
  if (!fs.existsSync(HEADLESS)) {
    await check(t, name, false, `${HEADLESS} is not built (scripts/test-web.sh builds it)`);
    return;
  }
  // The whole game's script up to that pass (a replay holds no input past its end).
  const script = fs.readFileSync(path.join(ROOT, TRACE_RUN.inputs[0]), 'utf8').split('\n')
    .filter((line) => !/^\d+ /.test(line) || Number(line.split(' ')[0]) < SCALAR_FRAMES).join('\n');
  const linux = await linuxTrace(t, name, run.workDir, script, SCALAR_FRAMES, 'linux-scalar.jsonl');
  if (!linux) return;
  let code = null;
  const prepare = async (tab) => {
    await h.hideSimd(tab);
    tab.on('requestfinished', (request) => {
      const file = request.url().split('/').pop();
      if (/^pelmark(-scalar)?\.wasm$/.test(file)) code = code ? `${code}, ${file}` : file;
    });
  };
  await tracePageRun(t, run.browser, run.url, run.workDir, name, script, linux,
    path.join(run.workDir, 'browser-scalar.jsonl'), false, { frames: SCALAR_FRAMES, prepare });
  await check(t, 'without SIMD the page fetched pelmark-scalar.wasm alone', code === 'pelmark-scalar.wasm', String(code));
});
