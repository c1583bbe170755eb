// WebKit for the browser tests: Debian's WebKitGTK (its MiniBrowser, under a virtual X server of its
// own) driven through WebKitWebDriver, the W3C WebDriver of the engine every iPhone browser uses.
// WebKit's driver speaks only classic WebDriver (no BiDi, no CDP), so puppeteer cannot drive it;
// this gives the tests the few parts of puppeteer's browser and page they use, over WebDriver's HTTP
// commands. What WebDriver cannot do (a script before the page's own, the network's or the CPU's
// emulation, requests answered by the test) throws an Unsupported error naming it, and the helpers'
// `unsupported()` turns that into a skip with the reason.
'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');

const DRIVER = process.env.PELMARK_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
const MINIBROWSER = process.env.PELMARK_WEBKIT_BROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const XVFB = '/usr/bin/Xvfb';

class Unsupported extends Error {
  constructor(what) {
    super(`WebKit's WebDriver cannot ${what}`);
    this.name = 'Unsupported';
  }
}
class TimeoutError extends Error {}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// What is missing for WebKit's run, or '' when it can run.
function missing() {
  for (const f of [DRIVER, MINIBROWSER, XVFB]) {
    if (!fs.existsSync(f)) return `${f} is not installed (apt-get install webkit2gtk-driver xvfb)`;
  }
  return '';
}

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// Waits for `cond()` (polled) within `ms`; returns its value or throws.
async function until(cond, ms, what) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await cond();
    if (v) return v;
    if (Date.now() > end) throw new TimeoutError(`${what}: not within ${ms} ms`);
    await sleep(50);
  }
}

// A virtual X server on a display of its own (Xvfb picks a free one and tells it).
function startXvfb() {
  return new Promise((resolve, reject) => {
    const x = spawn(XVFB, ['-displayfd', '1', '-screen', '0', '1600x1200x24', '-nolisten', 'tcp'],
      { stdio: ['ignore', 'pipe', 'ignore'] });
    let out = '';
    const timer = setTimeout(() => { x.kill(); reject(new Error('Xvfb did not start within 30 s')); }, 30000);
    x.on('error', (e) => { clearTimeout(timer); reject(e); });
    x.stdout.on('data', (d) => {
      out += d;
      const m = /^(\d+)\n/.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve({ proc: x, display: `:${m[1]}` });
      }
    });
  });
}

// WebDriver's key values for the keys the tests press (the rest are themselves).
const KEYS = { Escape: '\uE00C', Enter: '\uE007', ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014',
  ArrowDown: '\uE015', Shift: '\uE008', Tab: '\uE004', Backspace: '\uE003', ' ': ' ' };

class Browser {
  constructor() {
    this.pages = [];
    this.handle = null;
    this.current = null;
    this.queue = Promise.resolve();
  }

  async start() {
    // A home of its own (no cache, cookies or service workers from another run), and GTK's widgets
    // around the page shrunk to nothing: the MiniBrowser's toolbar would hold the window at 447 px
    // or more, wider than a phone.
    this.home = fs.mkdtempSync(path.join(os.tmpdir(), 'pelmark-webkit-'));
    fs.mkdirSync(path.join(this.home, 'config/gtk-3.0'), { recursive: true });
    for (const d of ['data', 'cache']) fs.mkdirSync(path.join(this.home, d));
    fs.writeFileSync(path.join(this.home, 'config/gtk-3.0/gtk.css'), '* { font-size: 1px; min-width: 0; ' +
      'min-height: 0; padding: 0; margin: 0; border-width: 0; -gtk-icon-transform: scale(0.1); }\n');
    this.x = await startXvfb();
    started.add(this.x.proc);
    this.port = await freePort();
    this.driver = spawn(DRIVER, [`--port=${this.port}`], {
      env: Object.assign({}, process.env, {
        DISPLAY: this.x.display, XDG_CONFIG_HOME: path.join(this.home, 'config'),
        XDG_DATA_HOME: path.join(this.home, 'data'), XDG_CACHE_HOME: path.join(this.home, 'cache'),
      }),
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    started.add(this.driver);
    // What the driver says (shown with PELMARK_WEB_TEST_VERBOSE).
    let partial = '';
    const onOutput = (d) => {
      partial += d;
      const lines = partial.split('\n');
      partial = lines.pop();
      for (const line of lines) this.consoleLine(line);
    };
    this.driver.stdout.on('data', onOutput);
    this.driver.stderr.on('data', onOutput);
    this.base = `http://127.0.0.1:${this.port}`;
    await until(async () => {
      try {
        return (await (await fetch(`${this.base}/status`)).json()).value.ready;
      } catch {
        return false;
      }
    }, 30000, 'WebKitWebDriver answering');
    const made = await this.raw('POST', '/session', {
      capabilities: { alwaysMatch: {
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': {
          binary: MINIBROWSER,
          args: ['--automation', '--enable-webaudio=true'],
        },
      } },
    });
    this.session = made.sessionId;
    this.capabilities = made.capabilities;
    await this.cmd('POST', '/timeouts', { script: 300000, pageLoad: 120000, implicit: 0 });
  }

  consoleLine(line) {
    if (process.env.PELMARK_WEB_TEST_VERBOSE && line.trim()) console.log(`  [webkit] ${line}`);
  }

  async raw(method, path, body) {
    const res = await fetch(this.base + path, {
      method, headers: { 'content-type': 'application/json; charset=utf-8' },
      body: body === undefined ? (method === 'POST' ? '{}' : undefined) : JSON.stringify(body),
    });
    const json = await res.json();
    if (!res.ok || (json.value && json.value.error)) {
      const v = json.value || {};
      const e = new Error(`WebDriver ${method} ${path}: ${v.error || res.status}: ${v.message || ''}`);
      e.webdriver = v.error;
      throw e;
    }
    return json.value;
  }

  cmd(method, path, body) {
    return this.raw(method, `/session/${this.session}${path}`, body);
  }

  // Runs `fn` with `page`'s window the current one; one page's commands at a time.
  on(page, fn) {
    const run = this.queue.then(async () => {
      if (this.current !== page.handle) {
        await this.cmd('POST', '/window', { handle: page.handle });
        this.current = page.handle;
      }
      return fn();
    });
    this.queue = run.catch(() => {});
    return run;
  }

  // Pages open one after another in one window: a second tab would be a hidden one, whose animation
  // frames (and so the game's passes) the browser holds back. A page closed leaves the window blank
  // for the next.
  async newPage() {
    // The page before (a test that failed half-way leaves its page open) gives way to the new one.
    this.pages.length = 0;
    if (!this.handle) this.handle = await this.cmd('GET', '/window');
    const page = new Page(this, this.handle);
    this.pages.push(page);
    return page;
  }

  async createBrowserContext() {
    throw new Unsupported('open a browser context of its own');
  }

  target() {
    throw new Unsupported('reach the browser over CDP');
  }

  async close() {
    try {
      if (this.session) await this.cmd('DELETE', '');
    } catch { /* already gone */ }
    if (this.driver) this.driver.kill();
    if (this.x) this.x.proc.kill();
    if (this.home) fs.rmSync(this.home, { recursive: true, force: true });
  }
}

// The page's console errors and warnings and its uncaught errors, kept in the page from the moment
// the page has loaded (WebDriver runs nothing sooner, and the browser's own console output does not
// reach its driver): each evaluate() hands on what came since the last.
const WATCH_CONSOLE = `if (!window.pelmarkConsoleSeen) {
  window.pelmarkConsoleSeen = [];
  const keep = (type, text) => window.pelmarkConsoleSeen.push([type, String(text)]);
  for (const type of ['error', 'warn']) {
    const own = console[type].bind(console);
    console[type] = (...a) => { keep(type, a.join(' ')); own(...a); };
  }
  window.addEventListener('error', (e) => keep('pageerror', e.message));
  window.addEventListener('unhandledrejection', (e) => keep('pageerror', e.reason && e.reason.message || e.reason));
}`;

// The script WebDriver runs for page.evaluate(fn, ...args): fn's value (awaited) or its error, and
// what the page's console said meanwhile.
function evaluateScript(fn) {
  const body = typeof fn === 'function' ? `(${fn.toString()})` : `(() => (${fn}))`;
  return `const done = arguments[arguments.length - 1];
    const args = Array.prototype.slice.call(arguments, 0, arguments.length - 1);
    ${WATCH_CONSOLE}
    const said = () => window.pelmarkConsoleSeen.splice(0);
    Promise.resolve().then(() => ${body}.apply(null, args))
      .then((v) => done({ ok: v === undefined ? null : v, said: said() }),
            (e) => done({ error: String(e && e.stack ? e.message + '\\n' + e.stack : e), said: said() }));`;
}

class Page {
  constructor(browser, handle) {
    this.browser = browser;
    this.handle = handle;
    this.listeners = { console: [], pageerror: [] };
    this.pointer = { x: 0, y: 0 };
    this.viewport = null;
    this.mouse = {
      move: (x, y) => this.pointerActions('mouse', [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y) }], { x, y }),
      down: () => this.pointerActions('mouse', [{ type: 'pointerDown', button: 0 }]),
      up: () => this.pointerActions('mouse', [{ type: 'pointerUp', button: 0 }]),
      click: (x, y) => this.pointerActions('mouse', [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y) },
        { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }], { x, y }),
    };
    // WebKitGTK's driver has no touch pointer: a finger is the mouse here (the page takes both).
    this.touchscreen = {
      tap: (x, y) => this.mouse.click(x, y),
      touchStart: (x, y) => this.pointerActions('mouse', [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y) },
        { type: 'pointerDown', button: 0 }], { x, y }),
      touchEnd: () => this.mouse.up(),
    };
    this.keyboard = {
      down: (key) => this.keyActions([{ type: 'keyDown', value: KEYS[key] || key }]),
      up: (key) => this.keyActions([{ type: 'keyUp', value: KEYS[key] || key }]),
      press: (key) => this.keyActions([{ type: 'keyDown', value: KEYS[key] || key }, { type: 'keyUp', value: KEYS[key] || key }]),
    };
  }

  cmd(method, path, body) {
    return this.browser.on(this, () => this.browser.cmd(method, path, body));
  }

  on(event, cb) {
    if (!this.listeners[event]) throw new Unsupported(`report the page's "${event}" events`);
    this.listeners[event].push(cb);
  }

  pointerActions(kind, steps, at) {
    if (at) this.pointer = at;
    const actions = steps.map((s) => (s.type === 'pointerMove' ? Object.assign({ duration: 0, origin: 'viewport' }, s) : s));
    return this.cmd('POST', '/actions', {
      actions: [{ type: 'pointer', id: kind, parameters: { pointerType: kind }, actions }],
    });
  }

  keyActions(actions) {
    return this.cmd('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  async evaluate(fn, ...args) {
    const r = await this.cmd('POST', '/execute/async', { script: evaluateScript(fn), args });
    for (const [type, text] of (r && r.said) || []) {
      if (type === 'pageerror') for (const cb of this.listeners.pageerror) cb(new Error(text));
      else for (const cb of this.listeners.console) cb({ type: () => type, text: () => text });
    }
    if (r && r.error !== undefined) throw new Error(`in the page: ${r.error}`);
    return r ? r.ok : null;
  }

  async waitForFunction(fn, options = {}, ...args) {
    const timeout = options.timeout === undefined ? 30000 : options.timeout;
    const end = Date.now() + timeout;
    for (;;) {
      const v = await this.evaluate(fn, ...args);
      if (v) return { jsonValue: async () => v };
      if (Date.now() > end) throw new TimeoutError(`waitForFunction: not within ${timeout} ms`);
      await sleep(options.polling === undefined || typeof options.polling !== 'number' ? 50 : options.polling);
    }
  }

  async goto(url) {
    await this.cmd('POST', '/url', { url });
    await this.evaluate(() => null).catch(() => {});
    if (this.viewport) await this.fitViewport();
  }

  async reload() {
    await this.cmd('POST', '/refresh');
    await this.evaluate(() => null).catch(() => {});
  }

  async goBack() {
    await this.cmd('POST', '/back');
  }

  async title() {
    return this.cmd('GET', '/title');
  }

  // The window is sized so that its page (the viewport) gets the size asked for: the window's frame
  // and toolbar are measured and added.
  async setViewport(v) {
    this.viewport = { width: v.width, height: v.height };
    await this.fitViewport();
  }

  async emulate({ viewport }) {
    if (viewport) await this.setViewport(viewport);
  }

  async fitViewport() {
    const { width, height } = this.viewport;
    let rect = { width, height };
    let inner = null;
    for (let i = 0; i < 4; i++) {
      await this.cmd('POST', '/window/rect', { x: 0, y: 0, width: rect.width, height: rect.height });
      inner = await this.evaluate(() => [window.innerWidth, window.innerHeight]);
      if (inner[0] === width && inner[1] === height) return;
      rect = { width: Math.max(1, rect.width + width - inner[0]), height: Math.max(1, rect.height + height - inner[1]) };
    }
    throw new Error(`the window gives a page of ${inner[0]}x${inner[1]}, not ${width}x${height}`);
  }

  async $(selector) {
    try {
      await this.cmd('POST', '/element', { using: 'css selector', value: selector });
    } catch (e) {
      if (e.webdriver === 'no such element') return null;
      throw e;
    }
    return {
      boundingBox: () => this.evaluate((s) => {
        const r = document.querySelector(s).getBoundingClientRect();
        return r.width === 0 && r.height === 0 ? null : { x: r.left, y: r.top, width: r.width, height: r.height };
      }, selector),
      // WebKitGTK's own element shots lose the part of the element in the window's upper half, and
      // its window shots shade colours a little: a 2D canvas gives its own pixels; anything else is
      // cut out of a shot of the whole window (in the page, which decodes PNGs).
      screenshot: async () => {
        const own = await this.evaluate((s) => {
          const e = document.querySelector(s);
          if (!(e instanceof HTMLCanvasElement) || !Module.pelmarkPage) return null;
          return e.toDataURL('image/png').split(',')[1];
        }, selector).catch(() => null);
        if (own) return Buffer.from(own, 'base64');
        const whole = await this.screenshot();
        const cut = await this.evaluate(async (s, b64) => {
          const r = document.querySelector(s).getBoundingClientRect();
          const img = new Image();
          img.src = 'data:image/png;base64,' + b64;
          await img.decode();
          const k = img.naturalWidth / window.innerWidth;
          const c = document.createElement('canvas');
          c.width = Math.round(r.width * k);
          c.height = Math.round(r.height * k);
          c.getContext('2d').drawImage(img, r.left * k, r.top * k, r.width * k, r.height * k, 0, 0, c.width, c.height);
          return c.toDataURL('image/png').split(',')[1];
        }, selector, whole.toString('base64'));
        return Buffer.from(cut, 'base64');
      },
    };
  }

  async screenshot() {
    return Buffer.from(await this.cmd('GET', '/screenshot'), 'base64');
  }

  async close() {
    const i = this.browser.pages.indexOf(this);
    if (i >= 0) this.browser.pages.splice(i, 1);
    await this.cmd('POST', '/url', { url: 'about:blank' });
  }

  async evaluateOnNewDocument() {
    throw new Unsupported('run a script before the page\'s own');
  }

  async createCDPSession() {
    throw new Unsupported('speak CDP (network and CPU emulation, the page\'s own metrics)');
  }

  async setRequestInterception() {
    throw new Unsupported('answer the page\'s requests itself');
  }

  async setJavaScriptEnabled() {
    throw new Unsupported('turn JavaScript off for one page');
  }

  async setOfflineMode() {
    throw new Unsupported('take the page offline');
  }

  async waitForFileChooser() {
    throw new Unsupported('choose a file for the page');
  }

  async waitForNavigation({ timeout = 30000 } = {}) {
    const start = await this.evaluate(() => performance.timeOrigin).catch(() => null);
    await until(async () => {
      const now = await this.evaluate(() => document.readyState === 'complete' && performance.timeOrigin).catch(() => null);
      return now && now !== start;
    }, timeout, 'a navigation');
  }
}

// The X server and the driver (and its browser) go with the tests, however they end.
const started = new Set();
process.on('exit', () => {
  for (const p of started) p.kill();
});

async function launch() {
  const browser = new Browser();
  try {
    await browser.start();
  } catch (e) {
    await browser.close();
    throw e;
  }
  return browser;
}

module.exports = { launch, missing, Unsupported, TimeoutError };
