// What goes wrong on the way to a game is said as a player understands it, with what to do: no
// JavaScript, no WebAssembly, the game's code cut short, and the rest of the game's files missing
// (asked for again with a growing pause, and said after a few tries). Each case on a page of its own.
'use strict';

const { test } = require('node:test');
const h = require('./lib/helpers');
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
// Serves `name` as `answer(request)` gives it (a respond() argument) or as it is (null).
async function intercept(page, name, answer) {
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    if (request.isInterceptResolutionHandled()) return;
    const file = new URL(request.url()).pathname.split('/').pop();
    const given = file === name ? answer(request) : null;
    if (given) request.respond(given);
    else request.continue();
  });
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

test('the game\'s code cut short is said, with what to do', async (t) => {
  if (await h.unsupported(t, 'the code cut short', 'intercept')) return;
  const page = await h.phonePage(run.browser);
  const fs = require('fs');
  const wasm = fs.readFileSync(require('path').join(h.BUILD, 'pelmark.wasm'));
  await intercept(page, 'pelmark.wasm', () => ({ status: 200, contentType: 'application/wasm', body: wasm.subarray(0, 4096) }));
  await page.goto(run.url + PAGE, { waitUntil: 'load' });
  const said = await waitSaid(page, /damaged or cut short\. Reload the page/);
  const text = await statusText(page);
  await check(t, 'a truncated pelmark.wasm is said in plain words', said && !/CompileError/.test(text), text);
  await page.close();
});

test('the rest of the game\'s files missing: asked for again, and said after a few tries', async (t) => {
  if (await h.unsupported(t, 'the rest of the files missing', 'intercept')) return;
  const page = await h.phonePage(run.browser);
  await intercept(page, 'pelmark-rest.data', () => ({ status: 404, contentType: 'text/plain', body: 'not found\n' }));
  await page.goto(run.url + PAGE, { waitUntil: 'load' });
  await h.waitForGame(page);
  await h.waitForScreen(page, 'missing-rest-title', (s) => s.nonBlack > 0.5, 30000);
  await h.waitPasses(page, 30);
  await h.instantTap(page, await h.gamePoint(page, 240, 440));
  const said = await waitSaid(page, /files have not come \(pelmark-rest\.data: 404.*Trying again/, 60000);
  const tries = await page.evaluate(() => Module.pelmarkRest.tries);
  await check(t, 'a missing pelmark-rest.data is said while the game waits, and asked for again', said && tries >= 3,
    `${await statusText(page)} (${tries} tries)`);
  await page.close();
});
