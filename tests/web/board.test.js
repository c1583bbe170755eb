// The page plays for a real world score board (pelmark-scores on loopback over SQLite, its verifier
// the native pelmark-headless), the page and the board on two origins, in Chromium and in Firefox
// ESR: a name taken and one made, a challenge before the first pass (the session played from its
// seed), a game played by a tap to its result, put on the board and verified with the missions the
// native re-play finds, Forget me; the board stopped during a submission, the page reloaded, the
// board started again: the outbox delivers it; a board that does not answer (or does not answer
// this origin): the game starts within the 3 seconds and says the session cannot go on the board;
// Watch plays the board's top run, and a damaged replay from the board is said, not shown black.
'use strict';

const { test } = require('node:test');
const { serve } = require('./serve');
const { spawn, spawnSync } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const net = require('net');
const path = require('path');
const puppeteer = require('puppeteer-core');
const h = require('./lib/helpers');
const { check, DESKTOP, FIREFOX, GAME, HEADLESS, PAGE, RESULT, ROOT, TITLE } = h;

const SCORES = process.env.PELMARK_SCORES || path.join(ROOT, 'build/src/scores/pelmark-scores');
const DATA = path.join(ROOT, 'assets');
// A game left alone plays out in about 55 s; a busy machine's page may take longer.
const GAME_MS = 240000;
const VERDICT_MS = 240000;
// The network errors a browser logs itself when a board is down or does not answer this origin.
const NETWORK_NOISE = /Failed to load resource|ERR_CONNECTION|ERR_EMPTY_RESPONSE|CORS|NetworkError|Cross-Origin/i;

const run = h.startChromium();

// ---- the board ----
class Board {
  constructor(dir, origin) {
    this.db = path.join(dir, `board-${Date.now()}-${Math.random().toString(16).slice(2)}.db`);
    this.origin = origin;
    this.port = 0;
    this.log = path.join(dir, 'board.log');
  }

  async start({ allowOrigin = true } = {}) {
    const args = ['serve', '--database', this.db, '--listen', `127.0.0.1:${this.port}`, '--game', HEADLESS,
      '--data', DATA, '--verifiers', '2'];
    if (allowOrigin) args.push('--allow-origin', this.origin);
    const log = fs.openSync(this.log, 'a');
    this.proc = spawn(SCORES, args, { stdio: ['ignore', 'pipe', log] });
    fs.closeSync(log);
    const line = await new Promise((resolve, reject) => {
      let out = '';
      const timer = setTimeout(() => reject(new Error(`pelmark-scores did not start: ${out}`)), 60000);
      this.proc.stdout.on('data', (d) => {
        out += d;
        if (out.includes('\n')) {
          clearTimeout(timer);
          resolve(out.split('\n')[0]);
        }
      });
      this.proc.on('exit', (code) => reject(new Error(`pelmark-scores exited ${code}: ${fs.readFileSync(this.log, 'utf8')}`)));
    });
    const m = /listening on http:\/\/127\.0\.0\.1:(\d+)/.exec(line);
    if (!m) throw new Error(`pelmark-scores said ${line}`);
    this.port = Number(m[1]);
    this.url = `http://127.0.0.1:${this.port}`;
    return this;
  }

  async stop() {
    if (!this.proc || this.proc.exitCode !== null) return;
    const exited = new Promise((resolve) => this.proc.once('exit', resolve));
    this.proc.kill('SIGTERM');
    await exited;
  }

  async call(method, where, body) {
    const r = await fetch(this.url + where, { method, headers: body ? { 'Content-Type': 'application/json' } : {},
      body: body ? JSON.stringify(body) : undefined });
    const text = await r.text();
    let json = null;
    try {
      json = JSON.parse(text);
    } catch {
      json = null;
    }
    return { status: r.status, json, text };
  }

  // What the tests cannot wait for, as the board's own tests do: a challenge issued an hour ago
  // (a game takes its time), with the seed a recorded game was played from.
  rigChallenge(token, seed) {
    const hash = crypto.createHash('sha256').update(token).digest('hex');
    const done = spawnSync('/usr/bin/python3', ['-c', `import sqlite3, sys
with sqlite3.connect(sys.argv[1], timeout=30) as c:
    c.execute("UPDATE challenges SET issued = issued - 3600000, seed = ? WHERE token_hash = ?", (int(sys.argv[3]), sys.argv[2]))`,
    this.db, hash, String(seed)], { encoding: 'utf8' });
    if (done.status !== 0) throw new Error(`challenge not rigged: ${done.stderr}`);
  }

  // A replay damaged in the board's own database (as a disk or a copy might).
  damageReplay(id) {
    const done = spawnSync('/usr/bin/python3', ['-c', `import sqlite3, sys
with sqlite3.connect(sys.argv[1], timeout=30) as c:
    c.execute("UPDATE runs SET replay = substr(replay, 1, 80) WHERE id = ?", (int(sys.argv[2]),))`,
    this.db, String(id)], { encoding: 'utf8' });
    if (done.status !== 0) throw new Error(`replay not damaged: ${done.stderr}`);
  }

  async verdict(id, ms = VERDICT_MS) {
    const end = Date.now() + ms;
    while (Date.now() < end) {
      const r = await this.call('GET', `/api/runs/${id}`);
      if (r.status === 200 && r.json.status !== 'pending') return r.json;
      await h.sleep(200);
    }
    throw new Error(`run ${id} had no verdict within ${ms} ms`);
  }
}

function fnv1a(bytes) {
  let hash = 2166136261;
  for (const c of bytes) hash = Math.imul(hash ^ c, 16777619) >>> 0;
  return hash;
}
// A replay as the game records one: the script's lines before `passes`, and the end line.
function makeReplay(seed, script, passes) {
  let body = `# pelmark replay 1 seed ${seed}\n`;
  for (const raw of script.split('\n')) {
    const line = raw.trim();
    if (line && !line.startsWith('#') && Number(line.split(' ')[0]) < passes) body += `${line}\n`;
  }
  return `${body}# end ${passes} check ${fnv1a(Buffer.from(body)).toString(16).padStart(8, '0')}\n`;
}

// The missions each game of `replay` clears, as the native runner finds them on its own.
function nativeClears(replay) {
  const file = path.join(run.workDir, `verify-${crypto.createHash('sha256').update(replay).digest('hex').slice(0, 12)}.replay`);
  fs.writeFileSync(file, replay);
  const done = spawnSync(HEADLESS, ['--verify', '--input', file, '--data', DATA], { encoding: 'utf8',
    env: Object.assign({}, process.env, { SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy' }) });
  if (done.status !== 0) throw new Error(`pelmark-headless --verify: ${done.status} ${done.stderr}`);
  return Array.from(done.stdout.matchAll(/^game \d+ cleared (\d+)/gm), (m) => Number(m[1]));
}

// A TCP port that takes connections and never answers: a board that hangs.
function silentBoard() {
  const sockets = new Set();
  const server = net.createServer((s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}`,
    close: () => new Promise((done) => {
      sockets.forEach((s) => s.destroy());
      server.close(done);
    }),
  })));
}

// ---- the browsers: Chromium as a touch phone, Firefox ESR as a desktop ----
const BROWSERS = [
  {
    name: 'Chromium',
    open: async () => ({ browser: run.browser, page: await h.phonePage(run.browser), close: async () => {} }),
    tap: (page, p) => page.touchscreen.tap(p.x, p.y),
  },
  {
    name: 'Firefox',
    open: async () => {
      const browser = await puppeteer.launch({
        browser: 'firefox', executablePath: FIREFOX, headless: true,
        userDataDir: path.join(run.workDir, `firefox-${Date.now()}`),
        extraPrefsFirefox: { 'media.autoplay.default': 0, 'media.autoplay.block-webaudio': false },
      });
      const page = await browser.newPage();
      await page.setViewport(DESKTOP);
      return { browser, page, close: () => browser.close() };
    },
    tap: async (page, p) => {
      await page.mouse.move(p.x, p.y);
      await page.mouse.down();
      await h.waitPasses(page, 3);
      await page.mouse.up();
    },
  },
];

function noted(page) {
  const errors = [];
  h.pageErrors(page, errors);
  return () => errors.filter((e) => !NETWORK_NOISE.test(e));
}

const boardState = (page) => page.evaluate(() => JSON.parse(JSON.stringify(Module.pelmarkBoard || null)));
async function waitSaid(page, pattern, ms) {
  return page.waitForFunction((source) => {
    const s = Module.pelmarkBoard;
    return s && new RegExp(source).test(s.said) && s.said;
  }, { timeout: ms, polling: 200 }, pattern.source).then((r) => r.jsonValue(), () => null);
}
async function shown(page, selector) {
  return page.evaluate((sel) => {
    const e = document.querySelector(sel);
    return !!e && !e.closest('[hidden]') && e.getClientRects().length > 0;
  }, selector);
}
async function openPage(page, url) {
  await page.goto(url, { waitUntil: 'load' });
  await h.waitForGame(page);
}
// The player's name and key as this page keeps them for `board`, put there before the page loads
// (once: a reload keeps what the page then has).
function knownPlayer(page, board, player) {
  return page.evaluateOnNewDocument((key, value) => {
    if (!localStorage.getItem(key)) localStorage.setItem(key, value);
  }, `pelmark-player ${board}`, JSON.stringify(player));
}
// A game started from the title by a tap, played out to the result screen, "Put on the board" on show.
async function playToResult(b, page) {
  await h.waitScene(page, TITLE, 20000);
  await h.waitPasses(page, 30);
  await b.tap(page, await h.gamePoint(page, 240, 440));
  const started = await h.waitScene(page, GAME, 10000);
  const ended = started && await h.waitScene(page, RESULT, GAME_MS);
  const put = ended && await page.waitForFunction(() => {
    const e = document.getElementById('board-put');
    return !e.hidden && e.getClientRects().length > 0;
  }, { timeout: 5000 }).then(() => true, () => false);
  return { started, ended, put };
}

for (const b of BROWSERS) {
  const needsFirefox = b.name === 'Firefox' && !fs.existsSync(FIREFOX);
  // These drive Chromium and Firefox themselves (typing, clicks and scripts before the page's, which
  // WebKit's WebDriver lacks): they run once, in the Chromium pass.
  const skipWhy = h.IN_WEBKIT ? 'the board\'s games are played in Chromium and Firefox, in the Chromium pass' :
    needsFirefox ? `${FIREFOX} is not installed (apt-get install firefox-esr)` :
      !fs.existsSync(SCORES) ? `${SCORES} is missing (build pelmark-scores)` : null;

  test(`(${b.name}) a name, a challenge before the first pass, a game put on the board and verified, Forget me`,
    { skip: skipWhy || false }, async (t) => {
      const origin = new URL(run.url).origin;
      const board = await new Board(run.workDir, origin).start();
      const { page, close } = await b.open();
      const errors = noted(page);
      try {
        const taken = await board.call('POST', '/api/players', { name: 'Zoé' });
        const address = `${run.url}${PAGE}${PAGE.includes('?') ? '&' : '?'}board=${encodeURIComponent(board.url)}`;
        await openPage(page, address);
        await check(t, `(${b.name}) with no name known the page asks for one, beside the picture`,
          taken.status === 201 && await shown(page, '#board-name') && /Choose a name/.test((await boardState(page)).said),
          (await boardState(page)).said);
        await page.type('#board-name', 'zoé');
        await page.click('#board-join button');
        const takenSaid = await waitSaid(page, /is taken/, 20000);
        await check(t, `(${b.name}) a taken name is said as such`, takenSaid, takenSaid || (await boardState(page)).said);
        await page.evaluate(() => {
          document.getElementById('board-name').value = '';
        });
        await page.type('#board-name', 'Pia');
        await page.click('#board-join button');
        const named = await waitSaid(page, /You are Pia/, 20000);
        const kept = await page.evaluate((k) => JSON.parse(localStorage.getItem(k) || 'null'), `pelmark-player ${board.url}`);
        await check(t, `(${b.name}) a new name is made and kept with its key`,
          named && kept && kept.name === 'Pia' && kept.key.length >= 22, named || JSON.stringify(kept));

        // A new session: the challenge comes before the game's first pass, which plays from its seed.
        await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('#board-again')]);
        await h.waitForGame(page);
        const s = await boardState(page);
        await check(t, `(${b.name}) the session takes a challenge before its first pass`,
          s.challenge && s.seed !== null && s.firstPassAt === 0 && /play for the board as Pia/.test(s.said),
          JSON.stringify({ seed: s.seed, firstPassAt: s.firstPassAt, waitedMs: s.waitedMs, said: s.said }));

        const played = await playToResult(b, page);
        await check(t, `(${b.name}) a game played by a tap reaches its result, and "Put on the board" shows`,
          played.started && played.ended && played.put, JSON.stringify(played));
        await page.click('#board-put');
        const verdict = await waitSaid(page, /On the board|Verified|refused/, VERDICT_MS);
        const after = await boardState(page);
        const runs = Object.values(after.runs);
        const boardRun = runs.length === 1 ? await board.call('GET', `/api/runs/${runs[0].run}`) : null;
        const replay = boardRun ? (await board.call('GET', `/api/runs/${runs[0].run}/replay`)).text : '';
        const header = /^# pelmark replay \d+ seed (\d+)/.exec(replay);
        const clears = replay ? nativeClears(replay) : [];
        await check(t, `(${b.name}) the game is verified on the board, with the missions the native re-play finds`,
          verdict && /On the board|Verified/.test(verdict) && boardRun.json.status === 'verified' &&
          header && Number(header[1]) === s.seed && clears.length >= 1 &&
          boardRun.json.cleared === Math.max(...clears) && verdict.includes(`${boardRun.json.cleared} mission`),
          `${verdict}; board ${boardRun && boardRun.text}; native ${clears}`);
        await check(t, `(${b.name}) the replay sent ends at the result while the recording goes on`,
          /# end \d+ check [0-9a-f]{8}\n$/.test(replay) && await h.waitPasses(page, 30).then(() => true, () => false));

        await h.openKeys(page);
        await page.click('#board-forget');
        const forgotten = await waitSaid(page, /Forgotten/, 10000);
        const left = await page.evaluate((k) => localStorage.getItem(k), `pelmark-player ${board.url}`);
        await check(t, `(${b.name}) Forget me removes the name and key, and the page asks for a name again`,
          forgotten && left === null && await shown(page, '#board-name'), forgotten || left);
        await check(t, `(${b.name}) no errors on the page`, errors().length === 0, errors().slice(0, 5).join(' | '));
      } finally {
        await page.close().catch(() => {});
        await close();
        await board.stop();
      }
    });

  test(`(${b.name}) the board down during a submission, the page reloaded, the board up: the outbox delivers it`,
    { skip: skipWhy || false }, async (t) => {
      const origin = new URL(run.url).origin;
      const board = await new Board(run.workDir, origin).start();
      const { page, close } = await b.open();
      const errors = noted(page);
      try {
        const player = (await board.call('POST', '/api/players', { name: 'Outbox' })).json;
        await knownPlayer(page, board.url, player);
        const address = `${run.url}${PAGE}${PAGE.includes('?') ? '&' : '?'}board=${encodeURIComponent(board.url)}`;
        await openPage(page, address);
        const s = await boardState(page);
        const played = await playToResult(b, page);
        await check(t, `(${b.name}) a session for the board played to its result`,
          s.challenge && played.ended && played.put, JSON.stringify({ said: s.said, played }));
        await board.stop();
        await page.click('#board-put');
        const waits = await waitSaid(page, /A game waits/, 60000);
        await check(t, `(${b.name}) with the board down the game waits in the outbox, and the page says so`,
          waits && (await boardState(page)).waiting === 1, waits || (await boardState(page)).said);

        await page.reload({ waitUntil: 'load' });
        await h.waitForGame(page);
        const still = await waitSaid(page, /A game waits/, 30000);
        await check(t, `(${b.name}) after a reload the game still waits`, still, still || (await boardState(page)).said);
        await board.start();
        const verdict = await waitSaid(page, /On the board|Verified|refused/, VERDICT_MS);
        const runs = Object.values((await boardState(page)).runs);
        const onBoard = runs.length === 1 ? await board.call('GET', `/api/runs/${runs[0].run}`) : null;
        await check(t, `(${b.name}) once the board is up the outbox sends it, and it is verified`,
          verdict && /On the board|Verified/.test(verdict) && onBoard && onBoard.json.status === 'verified' &&
          onBoard.json.name === 'Outbox' && (await boardState(page)).waiting === 0, `${verdict}; ${onBoard && onBoard.text}`);
        await check(t, `(${b.name}) no errors on the page`, errors().length === 0, errors().slice(0, 5).join(' | '));
      } finally {
        await page.close().catch(() => {});
        await close();
        await board.stop();
      }
    });

  test(`(${b.name}) no board answering: the game starts within 3 seconds, and says the session cannot go on the board`,
    { skip: skipWhy || false }, async (t) => {
      const origin = new URL(run.url).origin;
      const silent = await silentBoard();
      const closed = await new Board(run.workDir, origin).start({ allowOrigin: false });
      const CASES = [
        { name: 'a board that never answers', url: silent.url, says: /did not answer in time/ },
        { name: 'a board that does not answer this origin', url: closed.url, says: /could not be reached/ },
      ];
      const { page, close } = await b.open();
      const errors = noted(page);
      try {
        for (const c of CASES) {
          await knownPlayer(page, c.url, { name: 'Nobody', key: 'not-a-key-anyone-has' });
          await openPage(page, `${run.url}${PAGE}${PAGE.includes('?') ? '&' : '?'}board=${encodeURIComponent(c.url)}`);
          const s = await page.evaluate(() => ({ said: Module.pelmarkBoard.said, seed: Module.pelmarkBoard.seed,
            waited: Module.pelmarkBoard.waitedMs }));
          await check(t, `(${b.name}) ${c.name}: the first pass waits at most 3 s, and the page says why`,
            s.seed === null && s.waited <= 3300 && /cannot go on the board/.test(s.said) && c.says.test(s.said),
            JSON.stringify(s));
        }
        await check(t, `(${b.name}) no errors on the page`, errors().length === 0, errors().slice(0, 5).join(' | '));
      } finally {
        await page.close().catch(() => {});
        await close();
        await silent.close();
        await closed.stop();
      }
    });

  test(`(${b.name}) Watch plays the board's top run; a damaged replay from the board is said, not a black screen`,
    { skip: skipWhy || false }, async (t) => {
      const origin = new URL(run.url).origin;
      const board = await new Board(run.workDir, origin).start();
      const { page, close } = await b.open();
      const errors = noted(page);
      try {
        // The top run: a recorded game that clears its first mission from seed 7.
        const best = (await board.call('POST', '/api/players', { name: 'Best' })).json;
        const c = (await board.call('POST', '/api/challenges', { name: best.name, key: best.key })).json;
        board.rigChallenge(c.challenge, 7);
        const script = fs.readFileSync(path.join(ROOT, 'tests/scores/clear_one_1.input'), 'utf8');
        const sent = await board.call('POST', '/api/runs', { name: best.name, key: best.key, challenge: c.challenge,
          replay: makeReplay(7, script, 1800) });
        const verdict = await board.verdict(sent.json.run);
        await check(t, `(${b.name}) the board has a top run`, verdict.status === 'verified' && verdict.rank === 1,
          JSON.stringify(verdict));

        const address = `${run.url}${PAGE}${PAGE.includes('?') ? '&' : '?'}board=${encodeURIComponent(board.url)}`;
        await openPage(page, address);
        await h.openKeys(page);
        await page.click('#board-best');
        const listed = await page.waitForFunction(() => {
          const row = document.querySelector('#board-rows li');
          return row && row.textContent;
        }, { timeout: 20000 }).then((r) => r.jsonValue(), () => null);
        await check(t, `(${b.name}) the board's best runs are listed: name, missions, time`,
          listed && /1\. Best: 1 mission in 0:\d\d/.test(listed), listed);
        await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('#board-rows li button')]);
        await h.waitForGame(page);
        const watching = await h.waitScene(page, GAME, 20000);
        const picture = watching && await h.waitForScreen(page, `board-watch-${b.name}`, (st) => st.blue > 0.5, 10000, 200);
        await check(t, `(${b.name}) Watch plays the top run in the game`, watching && picture &&
          /[?&]watch/.test(await page.evaluate(() => location.search)));

        board.damageReplay(sent.json.run);
        await page.goto(address, { waitUntil: 'load' });
        await h.waitForGame(page);
        await h.openKeys(page);
        await page.click('#board-best');
        await page.waitForSelector('#board-rows li button', { timeout: 20000 });
        await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('#board-rows li button')]);
        await page.waitForFunction(() => !/[?&]watch/.test(location.search) && typeof Module !== 'undefined' &&
          (Module.pelmarkPasses || 0) > 0, { timeout: 30000 }).catch(() => {});
        const said = await page.evaluate(() => {
          const box = document.getElementById('notice');
          return { text: box.textContent, visible: getComputedStyle(box).display !== 'none', search: location.search };
        });
        await check(t, `(${b.name}) a damaged replay from the board is said, and the page is back at the title for the board`,
          said.visible && /cannot be played: line \d+/.test(said.text) && /board=/.test(said.search) &&
          await h.waitScene(page, TITLE, 10000), JSON.stringify(said));
        await check(t, `(${b.name}) no errors on the page`, errors().length === 0, errors().slice(0, 5).join(' | '));
      } finally {
        await page.close().catch(() => {});
        await close();
        await board.stop();
      }
    });
}

test('(Chromium) with a board named, every control on a 320x568 phone is on the screen and 44 px or more',
  { skip: fs.existsSync(SCORES) ? false : `${SCORES} is missing` }, async (t) => {
    const board = await new Board(run.workDir, new URL(run.url).origin).start();
    const page = await h.phonePage(run.browser);
    const errors = noted(page);
    try {
      await page.setViewport(Object.assign({}, h.PHONE, { width: 320, height: 568 }));
      await openPage(page, `${run.url}${PAGE}${PAGE.includes('?') ? '&' : '?'}board=${encodeURIComponent(board.url)}`);
      await h.openKeys(page);
      await page.waitForFunction(() => !document.getElementById('board-best').hidden);
      const found = await page.evaluate(() => {
        const c = document.getElementById('canvas').getBoundingClientRect();
        const bad = [];
        const all = Array.from(document.querySelectorAll('#pad button, #pad input'))
          .filter((e) => getComputedStyle(e).display !== 'none' && e.getClientRects().length > 0);
        for (const e of all) {
          const r = e.getBoundingClientRect();
          const name = e.id || e.dataset.key || e.textContent;
          if (r.left < 0 || r.top < 0 || r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5) bad.push(`${name} off the screen`);
          if (r.width < 43.5 || r.height < 43.5) bad.push(`${name} ${Math.round(r.width)}x${Math.round(r.height)}`);
          if (r.left < c.right && c.left < r.right && r.top < c.bottom && c.top < r.bottom) bad.push(`${name} over the picture`);
        }
        return { bad, count: all.length, names: all.map((e) => e.id || e.textContent) };
      });
      await check(t, 'the name field, its button and the board\'s keys are on the screen, 44 px or more, beside the picture',
        found.bad.length === 0 && found.names.includes('board-name') && found.names.includes('board-best'),
        found.bad.join(', ') || found.names.join(', '));
      await check(t, 'no errors on the page', errors().length === 0, errors().slice(0, 5).join(' | '));
    } finally {
      await page.close();
      await board.stop();
    }
  });

test('(Chromium) a board written into the page by the build is the one it plays for; ?board= names another',
  { skip: fs.existsSync(SCORES) ? false : `${SCORES} is missing` }, async (t) => {
    const board = await new Board(run.workDir, new URL(run.url).origin).start();
    // The build's page with its board (scripts/build-web.sh --board URL writes the meta tag).
    const built = path.join(run.workDir, 'built-for-a-board');
    for (const f of h.APP_FILES) {
      fs.mkdirSync(path.dirname(path.join(built, f)), { recursive: true });
      fs.copyFileSync(path.join(h.BUILD, f), path.join(built, f));
    }
    const html = path.join(built, 'pelmark.html');
    fs.writeFileSync(html, fs.readFileSync(html, 'utf8').replace(/(<meta name="pelmark-board" content=")[^"]*"/,
      `$1${board.url}"`));
    const site = await serve(built, 0);
    const page = await h.phonePage(run.browser);
    const errors = noted(page);
    try {
      const cases = [
        { query: '', expect: board.url },
        { query: `?board=${encodeURIComponent('http://127.0.0.1:9/other')}`, expect: 'http://127.0.0.1:9/other' },
      ];
      for (const c of cases) {
        await openPage(page, `${site.url}pelmark.html${c.query}`);
        const s = await boardState(page);
        await check(t, `the page ${c.query || 'as built'} plays for ${c.expect}`, s.board === c.expect &&
          await shown(page, '#board-name'), JSON.stringify(s));
      }
      await check(t, 'no errors on the page', errors().length === 0, errors().slice(0, 5).join(' | '));
    } finally {
      await page.close();
      await h.stopServer(site.server);
      await board.stop();
    }
  });
