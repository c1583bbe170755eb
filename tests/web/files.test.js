// Files for the player on the phone: the picture saved as a download; the session's replay saved
// (twice: each save is the session up to then), played by pelmark-headless on Linux and watched in
// the page; and the volume and the mute, kept with the game's settings across a reload.
'use strict';

const { test } = require('node:test');
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const h = require('./lib/helpers');
const { check, GAME, HEADLESS, ROOT, TITLE } = h;

const run = h.startChromium();

async function tapOn(page, selector) {
  const b = await h.box(page, selector);
  await page.touchscreen.tap(b.x + b.width / 2, b.y + b.height / 2);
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

test('the page\'s Picture saves the game\'s 480x640 pixels as a PNG', async (t) => {
  if (await h.unsupported(t, 'the picture downloaded', 'downloads')) return;
  const { page, errors } = await h.titlePage(run.browser, run.url);
  await h.openKeys(page);
  const before = fs.readdirSync(run.downloads);
  await tapOn(page, '#shot');
  const png = await h.waitForDownload(run.downloads, /^pelmark-.*\.png$/, before);
  const head = png ? fs.readFileSync(png) : Buffer.alloc(0);
  const size = head.length >= 24 && head.toString('latin1', 12, 16) === 'IHDR' ?
    `${head.readUInt32BE(16)}x${head.readUInt32BE(20)}` : 'none';
  await check(t, 'the page\'s Picture saves the game\'s 480x640 pixels as a PNG', size === '480x640',
    `${png ? path.basename(png) : 'no download'}: ${size}`);
  await h.noErrors(t, page, errors);
});

test('a session\'s replay: saved twice, played again by pelmark-headless, watched in the page', async (t) => {
  if (await h.unsupported(t, 'the replay downloaded and chosen', 'downloads', 'file-chooser')) return;
  const { page, errors } = await h.titlePage(run.browser, run.url);
  await h.instantTap(page, await h.gamePoint(page, 240, 440));
  await check(t, '(session) an instant tap starts the game', await h.waitScene(page, GAME, 8000));
  await h.waitForScreen(page, 'session-play', (s) => s.blue > 0.5 && s.countDigit === 0, 15000, 100);
  // Instant taps in the field each fire a shot (a shot waits half a second after the last).
  const TAPS = 3;
  for (let i = 0; i < TAPS; i++) {
    await h.waitPasses(page, 45);
    await h.instantTap(page, await h.gamePoint(page, 240, 200));
  }
  await h.waitPasses(page, 30);
  await h.openKeys(page);
  await h.touchKey(page, 'Escape', async () => { await h.waitScene(page, TITLE, 8000); });
  await h.waitPasses(page, 20);

  // The replay of the session so far.
  const before = fs.readdirSync(run.downloads);
  await tapOn(page, '#save-replay');
  const replay = await h.waitForDownload(run.downloads, /^pelmark-.*\.replay$/, before);
  await check(t, 'the page\'s Save replay downloads the session', replay, replay && path.basename(replay));
  if (!replay) return;
  const text = fs.readFileSync(replay, 'utf8');
  const end = /# end (\d+) check [0-9a-f]{8}\n$/.exec(text);
  const presses = (text.match(/ press left\n/g) || []).length;
  await check(t, 'the replay is whole and holds every instant tap', end && presses >= TAPS + 1,
    `${end ? end[1] + ' passes' : 'no end line'}, ${presses} presses of the left button`);
  const passesRecorded = end ? Number(end[1]) : 0;
  const browserRuns = (await page.evaluate(() => Module.pelmarkScenes)).filter((r) => r.from < passesRecorded);

  // The same game in pelmark-headless on Linux: the same scenes, changing at the same passes, and
  // a shot for each tap in the field.
  if (!fs.existsSync(HEADLESS)) {
    await h.skip(t, 'the replay plays the same game in pelmark-headless', `${HEADLESS} is not built`);
  } else {
    const trace = path.join(run.downloads, 'replay-trace.jsonl');
    let ran = '';
    try {
      execFileSync(HEADLESS, ['--input', replay, '--trace', trace, '--trace-ops', 'change_scene'],
        { cwd: ROOT, stdio: ['ignore', 'ignore', 'pipe'] });
    } catch (e) {
      ran = `${HEADLESS} failed: ${e.stderr || e.message}`;
    }
    const headless = ran ? { runs: [] } : h.readTrace(trace);
    await check(t, 'the replay plays the same game in pelmark-headless',
      !ran && h.describeRuns(headless.runs) === h.describeRuns(browserRuns),
      ran || `browser ${h.describeRuns(browserRuns)}; headless ${h.describeRuns(headless.runs)}`);
    let fired = null;
    try {
      if (!ran) fired = shotsFired(text, replay, run.downloads);
    } catch (e) {
      ran = `${HEADLESS} failed: ${e.stderr || e.message}`;
    }
    await check(t, 'each instant tap in the field fired a shot', fired && fired.control && fired.shots === TAPS,
      fired ? `${fired.shots} of ${TAPS} taps changed the picture` +
        `${fired.control ? '' : ' (the runs differ before the taps)'}` : ran);
  }

  // Saved again after more of the session: the recording went on, so the second file is longer,
  // and the first is its beginning up to the first one's end line.
  await h.waitPasses(page, 30);
  await h.instantTap(page, await h.gamePoint(page, 240, 440));
  await h.waitScene(page, GAME, 8000);
  await h.waitPasses(page, 30);
  const beforeSecond = fs.readdirSync(run.downloads);
  await tapOn(page, '#save-replay');
  const second = await h.waitForDownload(run.downloads, /^pelmark-.*\.replay$/, beforeSecond);
  const secondText = second ? fs.readFileSync(second, 'utf8') : '';
  const body = text.slice(0, text.lastIndexOf('# end '));
  const secondEnd = /# end (\d+) check [0-9a-f]{8}\n$/.exec(secondText);
  await check(t, 'a second save holds the session up to then, the first one\'s body its beginning',
    second && secondText !== text && secondText.startsWith(body) && secondEnd && Number(secondEnd[1]) > passesRecorded,
    second ? `${passesRecorded} then ${secondEnd ? secondEnd[1] : 'no end line'} passes` : 'no second download');

  // Watching the replay in the page: the file opened plays the same scenes to its end.
  const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 5000 }), tapOn(page, '#watch-replay')]);
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), chooser.accept([replay])]);
  await h.waitForGame(page);
  const ended = await page.waitForFunction(() => /replay has ended/.test(document.getElementById('status').textContent),
    { timeout: passesRecorded / 60 * 1000 * 4 + 30000 }).then(() => true, () => false);
  const watchedRuns = await page.evaluate(() => Module.pelmarkScenes);
  await check(t, 'a replay opened in the page plays the same game to its end',
    ended && h.describeRuns(watchedRuns) === h.describeRuns(browserRuns),
    `${ended ? 'ended' : 'did not end'}; watched ${h.describeRuns(watchedRuns)}`);
  await h.noErrors(t, page, errors, 'the session\'s page');
});

test('the volume and the mute are kept at once and survive a reload', async (t) => {
  const { page, errors } = await h.titlePage(run.browser, run.url);
  await h.openKeys(page);
  await page.evaluate(() => {
    const v = document.getElementById('volume');
    v.value = '40';
    v.dispatchEvent(new Event('input'));
  });
  await tapOn(page, '#mute');
  // Written, and the copy in IndexedDB arrived, before the reload.
  const keptInTime = await page.waitForFunction(() =>
    document.getElementById('mute').getAttribute('aria-pressed') === 'true' &&
    !Module.pelmarkSavePending() && Module.pelmarkSaved > 0, { timeout: 5000 }).then(() => true, () => false);
  await check(t, 'the volume is kept at once', keptInTime);
  await page.reload({ waitUntil: 'load' });
  await h.waitForGame(page);
  const kept = await page.evaluate(() => ({
    level: document.getElementById('volume').value,
    muted: document.getElementById('mute').getAttribute('aria-pressed'),
    settings: FS.readFile('/libsdl/pelmark/settings.ini', { encoding: 'utf8' }),
  }));
  await check(t, 'the volume and the mute survive a reload', kept.level === '40' && kept.muted === 'true' &&
    /volume = 0\n/.test(kept.settings),
  `slider ${kept.level}, muted ${kept.muted}; ${kept.settings.split('\n').filter((l) => /volume/.test(l))}`);
  const mutedPeak = await h.soundPeak(page, 1500);
  await check(t, 'muted, the title is silent', mutedPeak >= 0 && mutedPeak < 0.01, `peak ${mutedPeak.toFixed(3)}`);
  await h.openKeys(page);
  await tapOn(page, '#mute');
  await page.waitForFunction(() => document.getElementById('mute').getAttribute('aria-pressed') === 'false' &&
    !Module.pelmarkSavePending(), { timeout: 5000 }).catch(() => {});
  const unmuted = await page.evaluate(() => FS.readFile('/libsdl/pelmark/settings.ini', { encoding: 'utf8' }));
  const loud = await h.soundPeak(page);
  await check(t, 'unmuted, the remembered level is heard', /volume = 40\n/.test(unmuted) && loud >= 0.02,
    `peak ${loud.toFixed(3)}`);
  await h.noErrors(t, page, errors);
});
