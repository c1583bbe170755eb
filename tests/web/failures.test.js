// What goes wrong on the way to a game is said as a player understands it, with what to do: no
// JavaScript, no WebAssembly, the game's code cut short, and the rest of the game's files missing
// (asked for again with a growing pause, and said after a few tries); a WebAssembly without SIMD,
// which plays the code built without it. Each case on a page of its own.
'use strict';

const { test } = require('node:test');
const fs = require('fs');
const path = require('path');
const h = require('./lib/helpers');
const { serve } = require('./serve');
const { check, PAGE } = h;

const run = h.startChromium();

const statusText = (page) => page.evaluate(() => {
  const box = document.getElementById('status');
  return getComputedStyle(box).display === 'none' ? '' : box.textContent;
});
async function waitSaid(page, pattern, timeout = 30000) {
  return page.waitForFunction((source) => {
    const box = document.getElementById('status');
    return getComputedStyle(box).display !== 'none' && new RegExp(source).test(box.textContent);
  }, { timeout }, pattern.source).then(() => true, () => false);
}
// The build served with `name` answered as `answer` ({ status, type, body }): a server of its own
// for the test, stopped after `fn(url)`.
async function servedWith(name, answer, fn) {
  const { server, url } = await serve(h.BUILD, 0, { answers: { [name]: answer } });
  try {
    await fn(url);
  } finally {
    await h.stopServer(server);
  }
}

test('with JavaScript off the page says the game needs it', async (t) => {
  if (await h.unsupported(t, 'JavaScript off', 'no-js')) return;
  const page = await h.phonePage(run.browser);
  await page.setJavaScriptEnabled(false);
  await page.goto(run.url + PAGE, { waitUntil: 'load' });
  const text = await page.evaluate(() => document.body.innerText);
  await check(t, 'the page says to turn JavaScript on or use another browser', /needs JavaScript/.test(text) &&
    !/Loading/.test(text), JSON.stringify(text.slice(0, 200)));
  await page.close();
});

test('without WebAssembly the page says the browser cannot run the game', async (t) => {
  if (await h.unsupported(t, 'no WebAssembly', 'before-load')) return;
  const page = await h.phonePage(run.browser);
  await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
  await page.goto(run.url + PAGE, { waitUntil: 'load' });
  const said = await waitSaid(page, /no WebAssembly.*Open the page in a current/);
  await check(t, 'the page says the browser has no WebAssembly and what to use', said, await statusText(page));
  await page.close();
});

// Not a failure any more: the game is built without SIMD too, and such a browser plays that one.
test('a WebAssembly without SIMD plays the game built without it, and fetches no code it cannot compile', async (t) => {
  if (await h.unsupported(t, 'no SIMD', 'before-load')) return;
  const page = await h.phonePage(run.browser);
  const errors = [];
  h.pageErrors(page, errors);
  await h.hideSimd(page);
  await page.goto(run.url + PAGE, { waitUntil: 'load' });
  await h.waitForGame(page);
  const title = await h.waitForScreen(page, 'no-simd-title', (s) => s.nonBlack > 0.5, 30000);
  await h.waitPasses(page, 30);
  await h.instantTap(page, await h.gamePoint(page, 240, 440));
  const played = title && await h.waitScene(page, h.GAME, 15000) &&
    await h.waitPasses(page, 60).then(() => true, () => false);
  const fetched = await page.evaluate(() => performance.getEntriesByType('resource')
    .map((e) => e.name.split('/').pop()).filter((n) => /^pelmark(-scalar)?\.wasm$/.test(n)));
  await check(t, 'without SIMD the page reaches the title and a game, with pelmark-scalar.wasm alone',
    played && fetched.join() === 'pelmark-scalar.wasm', JSON.stringify({ title, played, fetched }));
  await h.noErrors(t, page, errors);
});

test('the game\'s code cut short is said, with what to do', async (t) => {
  const wasm = fs.readFileSync(path.join(h.BUILD, 'pelmark.wasm'));
  await servedWith('pelmark.wasm', { status: 200, type: 'application/wasm', body: wasm.subarray(0, 4096) }, async (url) => {
    const page = await h.phonePage(run.browser);
    await page.goto(url + PAGE, { waitUntil: 'load' });
    const said = await waitSaid(page, /damaged or cut short\. Reload the page/);
    const text = await statusText(page);
    await check(t, 'a truncated pelmark.wasm is said in plain words', said && !/CompileError/.test(text), text);
    await page.close();
  });
});

test('the play scene\'s files missing: asked for again, and said after a few tries', async (t) => {
  await servedWith('pelmark-play.data', { status: 404, type: 'text/plain', body: Buffer.from('not found\n') },
    (url) => restMissing(t, url));
});
async function restMissing(t, url) {
  const page = await h.phonePage(run.browser);
  await page.goto(url + PAGE, { waitUntil: 'load' });
  await h.waitForGame(page);
  await h.waitForScreen(page, 'missing-rest-title', (s) => s.nonBlack > 0.5, 30000);
  await h.waitPasses(page, 30);
  await h.instantTap(page, await h.gamePoint(page, 240, 440));
  const said = await waitSaid(page, /files have not come \(pelmark-play\.data: 404.*Trying again/, 60000);
  const tries = await page.evaluate(() => Module.pelmarkRest.tries);
  await check(t, 'a missing pelmark-play.data is said while the game waits for it, and asked for again', said && tries >= 3,
    `${await statusText(page)} (${tries} tries)`);
  await page.close();
}
