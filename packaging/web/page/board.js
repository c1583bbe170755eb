// Playing for the world score board (pelmark-scores), all of it in the page's own controls beside the
// picture: the game's scenes stay as they are, and with no board named nothing here shows.
//
// A board is named by the page's address (pelmark.html?board=https://...) or by the build
// (scripts/build-web.sh --board URL, the pelmark-board meta tag). The first time, the player picks a
// name; the board's key for it is kept with it in localStorage. Each session asks the board for a
// challenge before the game's first pass and plays from its seed (the game's --seed); no answer
// within 3 seconds, or offline, and the session plays from the time as always, and cannot go on the
// board. After a game, "Put on the board" sends the session recorded so far (the recording goes on)
// through the outbox (outbox.js), which keeps it until the board has taken it, and the page follows
// the run from pending to its verdict. "Best runs" lists the board's top runs, each to watch.
import { Module, fs, passes, saveReplay } from './game.js';
import { emptyOutbox, outboxEntries, putInOutbox, takeFromOutbox } from './outbox.js';
import { relayout } from './layout.js';
import { onSceneChange } from './scenes.js';
import { pageAddress } from './notice.js';

// The first pass waits this long for a challenge, and not a moment more.
const CHALLENGE_MS = 3000;
// Any other call to the board: a phone on a slow link still gets there; a dead one is given up.
const CALL_MS = 20000;
// How long the page follows a run the board has taken but not yet checked.
const FOLLOW_MS = 30 * 60 * 1000;
const GAME = 'CGameScene';
const RESULT = 'CResultScene';
const SUBMITTED = '/pelmark-board.replay';
// A replay to watch is kept in sessionStorage for the next page (as a chosen file is).
const MAX_REPLAY_BYTES = 4 * 1024 * 1024;

/** The board this page plays for ('' when none): the address's ?board=, else the build's. */
export function boardOf(params) {
  const meta = document.querySelector('meta[name="pelmark-board"]');
  const named = params.get('board') || (meta ? meta.content : '');
  if (!named || named.startsWith('@')) return '';
  try {
    const url = new URL(named, location.href);
    if (url.protocol !== 'https:' && url.protocol !== 'http:') throw new Error(`${url.protocol} is not the web`);
    return url.href.replace(/\/+$/, '');
  } catch (err) {
    console.warn(`pelmark: no board at ${named}: ${err.message}`);
    return '';
  }
}

// ---- the board's API ----
class Unreachable extends Error {}

async function call(board, method, path, body, ms = CALL_MS) {
  const control = new AbortController();
  const timer = setTimeout(() => control.abort(), ms);
  try {
    let response;
    try {
      response = await fetch(board + path, {
        method,
        headers: body ? { 'Content-Type': 'application/json' } : {},
        body: body ? JSON.stringify(body) : undefined,
        signal: control.signal,
        cache: 'no-store',
        credentials: 'omit',
      });
    } catch (err) {
      throw new Unreachable(err.name === 'AbortError' ? 'the board did not answer in time' :
        'the board could not be reached');
    }
    const text = await response.text().catch(() => '');
    let json = null;
    try {
      json = JSON.parse(text);
    } catch {
      json = null;
    }
    return { status: response.status, json, text };
  } finally {
    clearTimeout(timer);
  }
}

const said = (r) => (r.json && typeof r.json.error === 'string' ? r.json.error : `${r.status}`);
// A board that is down, busy or behind a proxy that is: worth trying again later.
const passing = (status) => status === 408 || status === 429 || status >= 500;

// ---- the player, kept for each board ----
const playerKey = (board) => `pelmark-player ${board}`;
function readPlayer(board) {
  try {
    const p = JSON.parse(localStorage.getItem(playerKey(board)));
    return p && typeof p.name === 'string' && typeof p.key === 'string' ? p : null;
  } catch {
    return null;
  }
}

// ---- what the board says, in a player's words ----
const mmss = (passCount) => {
  const s = Math.round(passCount / 60);
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
};
const missions = (n) => `${n} mission${n === 1 ? '' : 's'}`;

/** Why the board refused a run, as a player understands it. */
export function refusalInWords(reason) {
  const r = String(reason || '');
  if (/challenge was used/.test(r)) {
    return 'it does not follow on from this session\'s game already on the board: reload the page for a new session';
  }
  if (/challenge expired|unknown challenge/.test(r)) {
    return 'this session began too long ago for the board (a session has 3 hours): reload the page for a new one';
  }
  if (/another player's/.test(r)) return 'it belongs to another player';
  if (/seed/.test(r)) return 'it was not played from the board\'s challenge';
  if (/too soon/.test(r)) return 'it reached the board sooner than the game can be played';
  if (/replay is refused|not a replay|check does not match|truncated/.test(r)) {
    return `the recording arrived damaged (${r})`;
  }
  if (/wrong (name or )?key|no such player/.test(r)) {
    return 'the board does not know this name with this key: Forget me, then choose a name again';
  }
  return r || 'the board gave no reason';
}

/**
 * The board's part of the page. `args` is the game's Module.arguments (a --seed is added to it
 * before the first pass); `active` is false for a replay watched or a test run, which never play
 * for the board. Module.pelmarkBoard keeps what happened, for the browser tests.
 */
export function startBoard({ board, active, args }) {
  const box = document.getElementById('board');
  const line = document.getElementById('board-said');
  const join = document.getElementById('board-join');
  const nameInput = document.getElementById('board-name');
  const put = document.getElementById('board-put');
  const again = document.getElementById('board-again');
  const best = document.getElementById('board-best');
  const forget = document.getElementById('board-forget');
  const list = document.getElementById('board-runs');
  const rows = document.getElementById('board-rows');
  const state = { board, challenge: null, seed: null, firstPassAt: -1, waitedMs: 0, noChallenge: '', said: '',
    runs: {}, waiting: 0, sent: 0 };
  Module.pelmarkBoard = state;
  if (!board) return { beforeFirstPass: () => {} };

  box.hidden = false;
  best.hidden = false;
  let player = readPlayer(board);

  function say(text) {
    state.said = text;
    line.textContent = text;
    relayout();
  }
  function show(element, on) {
    if (element.hidden !== !on) {
      element.hidden = !on;
      relayout();
    }
  }
  function showPlayer() {
    show(join, !player && active);
    show(forget, !!player);
  }

  // ---- the challenge, asked for at once; the first pass waits for it at most CHALLENGE_MS ----
  let challengeAsked = null;
  const askedAt = performance.now();
  if (active && player && navigator.onLine !== false) {
    const asked = call(board, 'POST', '/api/challenges', { name: player.name, key: player.key }, CHALLENGE_MS)
      .then((r) => {
        if (r.status === 201 && r.json && typeof r.json.challenge === 'string' && Number.isInteger(r.json.seed)) {
          return r.json;
        }
        throw new Error(r.status === 401 ? refusalInWords('wrong key') : `the board said ${said(r)}`);
      });
    const late = new Promise((resolve, reject) => {
      setTimeout(() => reject(new Unreachable('the board did not answer in time')), CHALLENGE_MS);
    });
    // Settled at once, whenever preRun comes: the challenge kept, or why there is none.
    challengeAsked = Promise.race([asked, late]).then((c) => {
      state.challenge = c.challenge;
      state.seed = c.seed >>> 0;
    }, (err) => {
      console.warn(`pelmark: no challenge from the board: ${err.message}`);
      state.noChallenge = err.message || String(err);
    }).finally(() => {
      state.waitedMs = Math.round(performance.now() - askedAt);
    });
  } else if (active) {
    state.noChallenge = player ? 'you are offline' : 'it began before you had a name on the board';
  }

  function sessionLine() {
    if (!active) return;
    if (state.challenge) say(`You play for the board as ${player.name}.`);
    else if (player) say(`This session cannot go on the board: ${state.noChallenge}.`);
    else say('Choose a name to put your games on the world board.');
  }

  /** In preRun: holds the first pass until the challenge has come, or CHALLENGE_MS have gone. */
  function beforeFirstPass({ hold, release }) {
    if (!challengeAsked) {
      sessionLine();
      return;
    }
    hold();
    challengeAsked.then(() => {
      if (state.challenge) args.push('--seed', String(state.seed));
      state.firstPassAt = passes();
      sessionLine();
      release();
    });
  }

  // ---- the player's name ----
  // What is typed there is the form's, not the game's (SDL takes every key that reaches the window).
  ['keydown', 'keyup', 'keypress'].forEach((type) => join.addEventListener(type, (e) => e.stopPropagation()));
  showPlayer();
  if (!active) say('');
  join.addEventListener('submit', async (e) => {
    e.preventDefault();
    const name = nameInput.value.trim();
    if (!name) {
      say('Type a name first: 1 to 20 letters, digits, spaces, - or _.');
      return;
    }
    say(`Asking the board for ${name}…`);
    let r;
    try {
      r = await call(board, 'POST', '/api/players', { name });
    } catch (err) {
      say(`The name could not be asked for: ${err.message}. Try again when online.`);
      return;
    }
    if (r.status === 409) {
      say(`${name} is taken on this board: choose another name.`);
    } else if (r.status === 201 && r.json && r.json.key) {
      player = { name: r.json.name, key: r.json.key };
      try {
        localStorage.setItem(playerKey(board), JSON.stringify(player));
      } catch (err) {
        say(`This browser would not keep your name (${err.name}): the board cannot be played from here.`);
        player = null;
        return;
      }
      showPlayer();
      say(`You are ${player.name} on the board. This session began without you: ` +
        'reload the page to play one for the board.');
      show(again, true);
    } else if (r.status === 400) {
      say(`That name cannot be used (${said(r)}): 1 to 20 letters, digits, spaces, - or _.`);
    } else {
      say(`The board could not make the name (${said(r)}). Try again in a while.`);
    }
  });
  again.addEventListener('click', () => location.reload());
  forget.addEventListener('click', async () => {
    localStorage.removeItem(playerKey(board));
    player = null;
    state.challenge = null;
    show(put, false);
    showPlayer();
    try {
      await emptyOutbox();
    } catch (err) {
      console.warn(`pelmark: outbox not emptied: ${err}`);
    }
    state.waiting = 0;
    say('Forgotten: this browser no longer keeps your name or key, nor games waiting to go out.');
  });

  // ---- following a run from pending to its verdict ----
  function verdictLine(run) {
    if (run.status === 'verified') {
      if (!run.cleared) return 'Verified: no mission cleared (0 missions). The board lists games that clear one.';
      const played = `${missions(run.cleared)} in ${mmss(run.passes)}`;
      if (run.rank) return `On the board: ${played}, rank ${run.rank}.`;
      return `Verified: ${played}. Your better run stays on the board.`;
    }
    return `The board refused the game: ${refusalInWords(run.reason)}.`;
  }
  async function follow(id) {
    state.runs[id] = { run: id, status: 'pending' };
    say('Sent: the board is playing the game again to check it…');
    // A board with no verifier running may take its time: the page stops asking after a while.
    const until = performance.now() + FOLLOW_MS;
    for (let wait = 500; ; wait = Math.min(5000, wait * 1.5)) {
      if (performance.now() > until) {
        say('The board has not checked the game yet: look for it on the board later.');
        return;
      }
      await new Promise((resolve) => setTimeout(resolve, wait));
      let r;
      try {
        r = await call(board, 'GET', `/api/runs/${id}`);
      } catch {
        continue;
      }
      if (r.status !== 200 || !r.json) {
        if (passing(r.status)) continue;
        say(`The board lost the game it took (${said(r)}).`);
        return;
      }
      state.runs[id] = r.json;
      if (r.json.status !== 'pending') {
        say(verdictLine(r.json));
        return;
      }
    }
  }

  // ---- the outbox: everything kept goes out whenever the page is online ----
  let sending = false;
  let retry = 0;
  let retryMs = 2000;
  async function sendOutbox() {
    if (sending) return;
    sending = true;
    clearTimeout(retry);
    let entries = [];
    try {
      entries = await outboxEntries();
    } catch (err) {
      console.warn(`pelmark: outbox not read: ${err}`);
    }
    let held = '';
    for (const entry of entries) {
      let r;
      try {
        r = await call(entry.board, 'POST', '/api/runs',
          { name: entry.name, key: entry.key, challenge: entry.challenge, replay: entry.replay });
      } catch (err) {
        held = err.message;
        break;
      }
      if (passing(r.status)) {
        held = `the board answered ${said(r)}`;
        break;
      }
      await takeFromOutbox(entry.id).catch((err) => console.warn(`pelmark: outbox: ${err}`));
      state.sent++;
      if (r.status === 202 && r.json && r.json.run) {
        if (entry.board === board) follow(r.json.run);
      } else {
        say(`The board refused the game: ${refusalInWords(said(r))}.`);
      }
    }
    try {
      state.waiting = (await outboxEntries()).length;
    } catch {
      state.waiting = 0;
    }
    sending = false;
    if (state.waiting > 0) {
      const games = state.waiting === 1 ? 'A game waits' : `${state.waiting} games wait`;
      say(`${games} to go on the board (${held || 'not sent yet'}): kept here, it goes out when the board ` +
        'answers again.');
      retry = setTimeout(sendOutbox, retryMs);
      retryMs = Math.min(60000, retryMs * 2);
    } else {
      retryMs = 2000;
    }
  }
  window.addEventListener('online', () => {
    retryMs = 2000;
    sendOutbox();
  });
  sendOutbox();

  async function putOnBoard() {
    if (!player || !state.challenge) return;
    if (!saveReplay(SUBMITTED)) {
      say('The game could not be put on the board: its recording could not be read.');
      return;
    }
    const replay = new TextDecoder().decode(fs().readFile(SUBMITTED));
    fs().unlink(SUBMITTED);
    const entry = { board, name: player.name, key: player.key, challenge: state.challenge, replay, at: Date.now() };
    // One game, one run: the next result offers the next game. A later game of the session goes in
    // as a run continuing this one, so the outbox sends them in the order they were put.
    show(put, false);
    try {
      await putInOutbox(entry);
    } catch (err) {
      // No IndexedDB (a private window): sent at once, kept in memory only.
      console.warn(`pelmark: outbox not kept: ${err}`);
      try {
        const r = await call(board, 'POST', '/api/runs', entry);
        if (r.status === 202 && r.json) follow(r.json.run);
        else {
          say(`The board refused the game: ${refusalInWords(said(r))}.`);
        }
      } catch (sendErr) {
        say(`The game could not be sent (${sendErr.message}), and this browser cannot keep it to send later.`);
      }
      return;
    }
    say('Sending the game to the board…');
    sendOutbox();
  }
  put.addEventListener('click', putOnBoard);
  onSceneChange((scene) => {
    if (scene === RESULT && state.challenge && player) {
      show(put, true);
    } else if (scene === GAME) {
      show(put, false);
    }
  });

  // ---- the board's best runs, to watch ----
  async function showBest() {
    rows.textContent = 'Asking the board…';
    list.hidden = false;
    let r;
    try {
      r = await call(board, 'GET', '/api/board?limit=10');
    } catch (err) {
      rows.textContent = `The board's runs could not be had: ${err.message}.`;
      return;
    }
    if (r.status !== 200 || !r.json || !Array.isArray(r.json.runs)) {
      rows.textContent = `The board's runs could not be had (${said(r)}).`;
      return;
    }
    rows.textContent = r.json.runs.length ? '' : 'No run is on the board yet.';
    for (const run of r.json.runs) {
      const row = document.createElement('li');
      const what = document.createElement('span');
      what.textContent = `${run.rank}. ${run.name}: ${missions(run.cleared)} in ${mmss(run.passes)}`;
      const watch = document.createElement('button');
      watch.type = 'button';
      watch.className = 'tool';
      watch.textContent = 'Watch';
      watch.addEventListener('click', () => watchRun(run, watch));
      row.append(what, watch);
      rows.append(row);
    }
  }
  async function watchRun(run, button) {
    button.textContent = 'Fetching…';
    const fail = (why) => {
      button.textContent = 'Watch';
      const note = document.createElement('p');
      note.textContent = `${run.name}'s run cannot be watched: ${why}.`;
      rows.append(note);
    };
    let r;
    try {
      r = await call(board, 'GET', `/api/runs/${run.run}/replay`);
    } catch (err) {
      fail(err.message);
      return;
    }
    if (r.status !== 200) {
      fail(`the board answered ${said(r)}`);
      return;
    }
    if (r.text.length > MAX_REPLAY_BYTES) {
      fail('it is larger than a replay of this game can be');
      return;
    }
    try {
      sessionStorage.setItem('pelmark-watch', r.text);
    } catch (err) {
      fail(`this browser would not keep it for playing (${err.name})`);
      return;
    }
    location.href = pageAddress('watch');
  }
  best.addEventListener('click', showBest);
  document.getElementById('board-close').addEventListener('click', () => {
    list.hidden = true;
  });

  return { beforeFirstPass };
}
