// A replay the page cannot play is said in the page, in the game's own words (the line and what is
// wrong), and the page goes back to the title; a file too large for a replay is refused before it
// is read, and said so. Each case starts from the title of a page of its own.
'use strict';

const { test } = require('node:test');
const fs = require('fs');
const path = require('path');
const h = require('./lib/helpers');
const { check, TITLE } = h;

const run = h.startChromium();

// A whole replay: the start button tapped (its check made by the game's writer, as pelmark writes it).
const WHOLE = '# pelmark replay 1 seed 5\n0 mouse 240 440\n30 press left\n34 release left\n# end 240 check dcef4881\n';
const CASES = [
  { name: 'a truncated replay', text: WHOLE.slice(0, WHOLE.indexOf('34 release')), says: /line 3: .*truncated/ },
  { name: 'a replay with a changed byte', text: WHOLE.replace('30 press', '31 press'), says: /line 5: .*check does not match/ },
  { name: 'random bytes', text: Buffer.from(Array.from({ length: 300 }, (_, i) => (i * 73 + 11) % 256)),
    says: /line 1: not a replay/ },
  { name: 'an empty file', text: '', says: /line 1: empty file/ },
];

async function chooseReplay(page, file) {
  await h.openKeys(page);
  const b = await h.box(page, '#watch-replay');
  const [chooser] = await Promise.all([
    page.waitForFileChooser({ timeout: 5000 }),
    page.touchscreen.tap(b.x + b.width / 2, b.y + b.height / 2),
  ]);
  await chooser.accept([file]);
}

for (const c of CASES) {
  test(`${c.name} is said in the page, and the page goes back to the title`, async (t) => {
    const { page, errors } = await h.titlePage(run.browser, run.url);
    const file = path.join(run.workDir, `${c.name.replace(/\W+/g, '-')}.replay`);
    fs.writeFileSync(file, c.text);
    if (h.IN_WEBKIT) {
      // WebKit's driver picks no file: the file's text is handed on as Watch replay hands it on
      // (the tab's session storage, then ?watch), as File.text() reads it.
      const text = new TextDecoder().decode(fs.readFileSync(file));
      await page.evaluate((s) => {
        sessionStorage.setItem('pelmark-watch', s);
        location.href = `${location.pathname}?watch`;
      }, text);
      await page.waitForNavigation({ timeout: 30000 });
    } else {
      await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), chooseReplay(page, file)]);
    }
    // ?watch first, which finds the fault and goes on to the title.
    await page.waitForFunction(() => !/[?&]watch/.test(location.search) && typeof Module !== 'undefined' &&
      (Module.pelmarkPasses || 0) > 0, { timeout: 30000 }).catch(() => {});
    const shown = await page.evaluate(() => {
      const box = document.getElementById('notice');
      return { text: box.textContent, visible: getComputedStyle(box).display !== 'none', search: location.search };
    });
    await check(t, `${c.name}: the game's reason is said`, shown.visible && c.says.test(shown.text), JSON.stringify(shown));
    await check(t, `${c.name}: the page is back at the title and the game runs`,
      shown.search === '' && await h.waitScene(page, TITLE, 10000), shown.search);
    await h.noErrors(t, page, errors);
  });
}

test('a file too large for a replay is refused before it is read, and said so', async (t) => {
  if (await h.unsupported(t, 'a file too large', 'file-chooser')) return;
  const { page, errors } = await h.titlePage(run.browser, run.url);
  const file = path.join(run.workDir, 'large.replay');
  fs.writeFileSync(file, Buffer.alloc(50 * 1024 * 1024, 0x41));
  await chooseReplay(page, file);
  const said = await page.waitForFunction(() => /at most 4 MB/.test(document.getElementById('status').textContent),
    { timeout: 10000 }).then(() => true, () => false);
  const where = await page.evaluate(() => ({ search: location.search, status: document.getElementById('status').textContent }));
  await check(t, 'a 50 MB file is refused and said so, the page staying where it is', said && where.search === '',
    JSON.stringify(where));
  fs.rmSync(file);
  await h.noErrors(t, page, errors);
});
