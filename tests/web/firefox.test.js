// Debian's Firefox ESR, over WebDriver BiDi: the title, a game started by a click, and 60 passes
// (and frames) a second on the title (skipped, said so, when it is not installed).
'use strict';

const { test } = require('node:test');
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');
const h = require('./lib/helpers');
const { check, DESKTOP, FIREFOX, GAME, MIN_SHOWN, PAGE } = h;

// The build served (and Chromium, unused here, started alongside).
const run = h.startChromium();

test('Firefox ESR plays the title and a game', async (t) => {
  const { url, workDir } = run;
  if (h.IN_WEBKIT) {
    await h.skip(t, '(WebKit) Firefox ESR plays the game', 'Firefox\'s own test, run with Chromium\'s');
    return;
  }
  if (!fs.existsSync(FIREFOX)) {
    await h.skip(t, 'Firefox ESR plays the game', `${FIREFOX} is not installed (apt-get install firefox-esr)`);
    return;
  }
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: FIREFOX, headless: true, userDataDir: path.join(workDir, 'firefox'),
    extraPrefsFirefox: { 'media.autoplay.default': 0, 'media.autoplay.block-webaudio': false },
  });
  try {
    const page = await browser.newPage();
    await page.setViewport(DESKTOP);
    const errors = [];
    h.pageErrors(page, errors);
    await page.goto(url + PAGE, { waitUntil: 'load' });
    await h.waitForGame(page);
    const title = await h.waitForScreen(page, 'firefox-title', (s) => s.nonBlack > 0.5, 30000);
    await check(t, '(Firefox) title screen is drawn', title);
    const rate = await h.measureRate(page);
    await h.checkRate(t, '(Firefox) game runs 60 passes a second on the title', rate);
    await h.checkShown(t, `(Firefox) the title shows ${MIN_SHOWN} frames a second`, rate);
    const start = await h.gamePoint(page, 240, 440);
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    await h.waitPasses(page, 3);
    await page.mouse.up();
    const countdown = await h.waitForScreen(page, 'firefox-countdown', (s) => s.blue > 0.5 && s.countDigit > 400, 10000, 100);
    await check(t, '(Firefox) a click starts a game', countdown && await h.waitScene(page, GAME, 1000));
    const play = await h.waitForScreen(page, 'firefox-drops', (s) => s.countDigit === 0 && s.dropLike > 500, 15000, 200);
    await check(t, '(Firefox) drops come into the play field', play);
    await check(t, '(Firefox) no errors on the page', errors.length === 0, errors.slice(0, 5).join(' | '));
    h.figures.firefoxTitle = rate;
  } finally {
    await browser.close();
  }
});
