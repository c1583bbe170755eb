// Plays the browser build as a phone plays it, in Debian's Chromium made a 390x844 touch phone: the
// page's layout upright and sideways, the title, the sound room by keys and by the page's touch keys,
// a game started by an instant tap and played out to the result screen (about a minute), the
// browser's back gesture and the page's Esc key leaving a game. Each test starts from the title of
// a page of its own. The frame rates of the scenes, and what a pass costs the page (as this machine
// runs it and with the CPU slowed 4x), are measured on the way.
'use strict';

const { test } = require('node:test');
const h = require('./lib/helpers');
const { check, GAME, GAME_H, GAME_W, MIN_SHOWN, PHONE, ROOM, TITLE } = h;

const run = h.startChromium();

test('the page fits the phone: the picture at 3:4, the keys\' handle below it, no scrolling', async (t) => {
  const { page, errors, loadMs } = await h.titlePage(run.browser, run.url);
  await check(t, 'page loads and the game loop runs', true, `${loadMs} ms to the first pass`);
  await check(t, 'window caption becomes the page title', (await page.title()) === 'Pelmark!', await page.title());
  // The game's code and the title's files come once each (WebKit took up no preload of them, and
  // fetched each a second time for the game).
  const asked = await page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name.split('/').pop())
    .filter((n) => n === 'pelmark.wasm' || n === 'pelmark.data'));
  await check(t, 'the game\'s code and the title\'s files come once each',
    asked.filter((n) => n === 'pelmark.wasm').length === 1 && asked.filter((n) => n === 'pelmark.data').length === 1,
    asked.join(' '));
  const b = await h.box(page, '#canvas');
  const scale = b.width / GAME_W;
  await check(t, 'canvas keeps the 3:4 aspect', Math.abs(b.height - GAME_H * scale) <= 1.5,
    `${b.width.toFixed(1)}x${b.height.toFixed(1)}`);
  await check(t, 'canvas fills the window',
    Math.abs(b.height - PHONE.height) <= 1.5 || Math.abs(b.width - PHONE.width) <= 1.5,
    `viewport ${PHONE.width}x${PHONE.height}`);
  const hb = await h.box(page, '#handle');
  const layout = await page.evaluate(() => ({
    scrollW: document.documentElement.scrollWidth, scrollH: document.documentElement.scrollHeight,
    viewport: document.querySelector('meta[name=viewport]').content,
  }));
  await check(t, 'the keys\' handle lies below the picture, on the screen',
    hb.y >= b.y + b.height && hb.y + hb.height <= PHONE.height,
    `handle at y ${hb.y.toFixed(0)}, picture ends at ${(b.y + b.height).toFixed(0)}`);
  await check(t, 'the page neither scrolls nor zooms', layout.scrollW <= PHONE.width && layout.scrollH <= PHONE.height &&
    /viewport-fit=cover/.test(layout.viewport) && /user-scalable=no/.test(layout.viewport),
    `${layout.scrollW}x${layout.scrollH}; ${layout.viewport}`);
  // Safari's pinch comes as gesture events, whatever the viewport says; and its ring switch silences a
  // page that does not say it plays (navigator.audioSession, where the engine has it).
  const apple = await page.evaluate(() => {
    const pinch = new Event('gesturestart', { bubbles: true, cancelable: true });
    document.getElementById('canvas').dispatchEvent(pinch);
    return { pinchHeld: pinch.defaultPrevented, session: navigator.audioSession ? navigator.audioSession.type : 'none' };
  });
  await check(t, 'a pinch\'s gesture is held off, and the sound plays as a game\'s', apple.pinchHeld &&
    ['playback', 'none'].includes(apple.session), JSON.stringify(apple));

  // Turned sideways the picture is letterboxed: the full height, centred, the keys beside it.
  await page.setViewport(Object.assign({}, PHONE, { width: PHONE.height, height: PHONE.width }));
  const sideways = await page.waitForFunction((height) => {
    const c = document.getElementById('canvas').getBoundingClientRect();
    const p = document.getElementById('pad').getBoundingClientRect();
    return Math.abs(c.height - height) <= 1.5 && { left: c.left, right: window.innerWidth - c.right, pad: p.left - c.right };
  }, { timeout: 5000 }, PHONE.width).then((r) => r.jsonValue(), () => null);
  await check(t, 'held sideways the picture is letterboxed with the keys beside it', sideways &&
    Math.abs(sideways.left - sideways.right) <= 1.5 && sideways.pad >= 0, JSON.stringify(sideways));
  await h.noErrors(t, page, errors);
});

test('the title is drawn at 60 passes a second', async (t) => {
  const { page, errors, title } = await h.titlePage(run.browser, run.url);
  await check(t, 'title screen is drawn', title, `non-black ${(title.nonBlack * 100).toFixed(0)}%`);
  // The title has the most drawing of any screen: game passes (60 a second by design) and
  // animation frames shown.
  const rate = await h.measureScene(page, 'title');
  await h.checkRate(t, 'game runs 60 passes a second on the title', rate);
  await h.checkShown(t, `the title shows ${MIN_SHOWN} frames a second`, rate);
  await h.noErrors(t, page, errors);
});

test('the sound room by the keyboard: its texts, and Escape back to the title', async (t) => {
  const { page, errors } = await h.titlePage(run.browser, run.url);
  // The sound room (S on the title) draws its Japanese captions with the fonts the page ships.
  await h.pressKey(page, 's');
  const room = await h.waitForScreen(page, 'sound-room', (s) => s.blue < 0.5 && s.light > 0.01 && s.light < 0.4, 8000);
  await check(t, 'sound room shows its texts', room, room && `text pixels ${(room.light * 100).toFixed(1)}%`);
  await h.waitPasses(page, 60);  // past the room's first frames, which load its fonts and texts
  const rate = await h.measureScene(page, 'sound room');
  await h.checkRate(t, 'game runs 60 passes a second in the sound room', rate);
  await h.checkShown(t, `the sound room shows ${MIN_SHOWN} frames a second`, rate);
  await h.pressKey(page, 'Escape');
  const back = await h.waitForScreen(page, 'title-again', (s) => s.nonBlack > 0.5 && s.light > 0.4, 8000);
  await check(t, 'Escape leads back to the title', back);
  await h.noErrors(t, page, errors);
});

test('every key a player uses, by touch: the sound room opened, walked, played and left', async (t) => {
  const { page, errors } = await h.titlePage(run.browser, run.url);
  // Each of the page's keys is a real key event with the code SDL maps from (the arrows the game
  // does not use included).
  await h.openKeys(page);
  const seen = await page.evaluate(() => {
    window.pelmarkSeenKeys = [];
    const note = (e) => window.pelmarkSeenKeys.push(`${e.type} ${e.key} ${e.keyCode} ${e.isTrusted ? 'real' : 'made'}`);
    window.addEventListener('keydown', note);
    window.addEventListener('keyup', note);
    return Array.from(document.querySelectorAll('.key')).map((k) => k.dataset.key);
  });
  const CODES = { Escape: 27, Enter: 13, s: 83, ArrowUp: 38, ArrowDown: 40, ArrowLeft: 37, ArrowRight: 39 };
  await check(t, 'the page has a key for each key the game reads', Object.keys(CODES).every((k) => seen.includes(k)),
    seen.join(' '));
  await h.waitForScreen(page, 'keys-open', (s) => s.nonBlack > 0.5, 5000);
  // Holding S on the title opens the hidden room; the arrows move its marker; Enter plays the
  // track and Enter again stops it; Esc leaves.
  let roomByTouch = false;
  await h.touchKey(page, 's', async () => { roomByTouch = await h.waitScene(page, ROOM, 8000); });
  await check(t, 'holding the page\'s S key opens the sound room', roomByTouch);
  const keyEvents = await page.evaluate(() => window.pelmarkSeenKeys.slice());
  await check(t, 'the S key comes as the key SDL maps',
    keyEvents.includes('keydown s 83 made') && keyEvents.includes('keyup s 83 made'), keyEvents.join(', '));
  await h.waitPasses(page, 30);
  const marker0 = h.markerRow(await h.roomMarker(page));
  // A pass between taps: two taps inside one pass are one press to the game, as a quick player's are.
  await h.touchKey(page, 'ArrowDown');
  await h.waitPasses(page, 3);
  await h.touchKey(page, 'ArrowDown');
  await h.waitPasses(page, 3);
  await h.touchKey(page, 'ArrowUp');
  await h.waitPasses(page, 4);
  const marker1 = h.markerRow(await h.roomMarker(page));
  await check(t, 'the page\'s arrows move the sound room\'s marker', marker0 === 0 && marker1 === 1,
    `row ${marker0} -> ${marker1}`);
  await h.soundStops(page);
  await h.touchKey(page, 'Enter');
  const playing = await h.soundPeak(page);
  await check(t, 'the page\'s Enter plays a track', playing >= 0.02, `peak ${playing.toFixed(3)}`);
  await h.touchKey(page, 'Enter');
  await check(t, 'the page\'s Enter again stops it', await h.soundStops(page));
  for (const key of ['ArrowLeft', 'ArrowRight']) await h.touchKey(page, key);
  const arrows = await page.evaluate(() => window.pelmarkSeenKeys.slice());
  await check(t, 'the page\'s left and right arrows come as the keys SDL maps',
    arrows.includes('keydown ArrowLeft 37 made') && arrows.includes('keydown ArrowRight 39 made'));
  let leftRoom = false;
  await h.touchKey(page, 'Escape', async () => { leftRoom = await h.waitScene(page, TITLE, 8000); });
  await check(t, 'the page\'s Esc key leaves the sound room', leftRoom);
  await h.noErrors(t, page, errors);
});

test('a game started by an instant tap plays out to the result screen; back leaves it', async (t) => {
  const { page, errors } = await h.titlePage(run.browser, run.url);
  await h.waitPasses(page, 30);
  // An instant tap (touchstart and touchend in one go) on the start button starts the game.
  await h.instantTap(page, await h.gamePoint(page, 240, 440));
  const audio = await page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext) ? Module.SDL2.audioContext.state : 'none');
  await check(t, 'audio runs after the tap', audio === 'running', `AudioContext ${audio}`);
  await check(t, 'an instant tap on the start button starts a game', await h.waitScene(page, GAME, 8000));

  const countdown = await h.waitForScreen(page, 'countdown', (s) => s.blue > 0.5 && s.countDigit > 400, 8000, 100);
  await check(t, 'countdown shows after the tap', countdown, countdown && `digit pixels ${countdown.countDigit}`);
  const play = await h.waitForScreen(page, 'play', (s) => s.blue > 0.5 && s.countDigit === 0, 8000, 100);
  await check(t, 'countdown ends and play starts', play);
  // What the mixer hands the browser is heard (the play's music is streamed).
  const peak = await h.soundPeak(page);
  await check(t, 'sound comes out', peak >= 0.02, `peak ${peak.toFixed(3)}`);

  // Drops fall into the field: drop-coloured pixels appear and move (the mission banner does not).
  const drops = await h.waitForScreen(page, 'drops', (s) => s.countDigit === 0 && s.dropLike > 500, 10000, 200);
  await check(t, 'drops come into the play field', drops, drops && `drop pixels ${drops.dropLike}`);
  await h.waitPasses(page, 60);
  const later = await h.waitForScreen(page, 'drops-later', (s) => s.moved > 200, 5000, 200, 'drops');
  await check(t, 'the drops move', later, later && `${later.moved} drop pixels changed in about a second`);

  const playRate = await h.measureScene(page, 'play');
  await h.checkRate(t, 'game runs 60 passes a second in play', playRate);
  await h.checkShown(t, `play shows ${MIN_SHOWN} frames a second`, playRate);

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
  await h.waitPasses(page, 10).catch(() => {});
  const resumed = await h.passes(page);
  await check(t, 'the game holds while the page has no focus, and goes on after',
    blurred.held1 === blurred.held0 && resumed > blurred.held1,
    `passes ${blurred.held0} -> ${blurred.held1} while blurred, ${resumed} after`);

  // The game plays out (about 55 s from the tap at 60 passes a second, longer on a slower page)
  // and the result screen comes: its headline, then the verdict under it.
  const result = await h.waitForScreen(page, 'result', (s) => s.headline > 8000 && s.buttonRim > 1000, 180000, 1000);
  await check(t, 'the game ends on the result screen', result, result && `headline pixels ${result.headline}`);
  if (result) {
    const verdict = await h.waitForScreen(page, 'result-verdict',
      (s) => s.headline > 8000 && s.buttonRim > 1000 && s.verdict > 3500, 10000, 200);
    await check(t, 'the result screen shows its verdict', verdict, verdict && `verdict pixels ${verdict.verdict}`);
    const resultRate = await h.measureScene(page, 'result');
    await h.checkRate(t, 'game runs 60 passes a second on the result screen', resultRate);
    await h.checkShown(t, `the result screen shows ${MIN_SHOWN} frames a second`, resultRate);
  }
  // The browser's back gesture is Escape while a game (or its result) is on.
  await page.goBack({ timeout: 5000 }).catch(() => {});
  await check(t, 'the browser\'s back leaves the result screen for the title', await h.waitScene(page, TITLE, 8000));
  await h.noErrors(t, page, errors);
});

test('the browser\'s back gesture: kept in the countdown, leaves a game in play', async (t) => {
  const { page, errors } = await h.titlePage(run.browser, run.url);
  await h.waitPasses(page, 30);
  await h.instantTap(page, await h.gamePoint(page, 240, 440));
  const started = await h.waitScene(page, GAME, 8000);
  // The countdown lets Escape pass (the game's own rule): a back gesture then leaves the page where it is.
  await page.goBack({ timeout: 5000 }).catch(() => {});
  await h.waitPasses(page, 10);
  const held = await page.evaluate(() => ({ state: history.state, scene: Module.pelmarkScenes.slice(-1)[0].scene }));
  await check(t, 'a back gesture in the countdown keeps the game and the page', started && held.scene === GAME &&
    held.state && held.state.pelmark === 'inside', JSON.stringify(held));
  await h.waitForScreen(page, 'back-play', (s) => s.blue > 0.5 && s.countDigit === 0, 8000, 100);
  await page.goBack({ timeout: 5000 }).catch(() => {});
  await check(t, 'the browser\'s back leaves a game for the title', started && await h.waitScene(page, TITLE, 8000));
  // On the title it is the browser's own again (the page's history entry is gone).
  const pageStill = await page.evaluate(() => ({ href: location.href, state: history.state }));
  await check(t, 'the back gesture stays on the game\'s page', /pelmark\.html/.test(pageStill.href) && !pageStill.state,
    JSON.stringify(pageStill));
  await h.noErrors(t, page, errors);
});

test('the page\'s Esc key leaves a game', async (t) => {
  const { page, errors } = await h.titlePage(run.browser, run.url);
  await h.waitPasses(page, 30);
  await h.instantTap(page, await h.gamePoint(page, 240, 440));
  const started = await h.waitScene(page, GAME, 8000);
  await h.waitForScreen(page, 'esc-play', (s) => s.blue > 0.5 && s.countDigit === 0, 8000, 100);
  await h.openKeys(page);
  let leftGame = false;
  await h.touchKey(page, 'Escape', async () => { leftGame = await h.waitScene(page, TITLE, 8000); });
  await check(t, 'the page\'s Esc key leaves a game', started && leftGame);
  await h.noErrors(t, page, errors);
});
